#include "app/OpenOptions.h"

#include "shell/EditorInstance.h"
#include "config/SettingsAccessors.h"
#include "window/WindowLayout.h"

namespace {

constexpr int kNoWrapColumn = 4000;
constexpr uint8_t kWrapModeNone = 2;   // AutoAdjustOrikaeshi: no wrap at all

}  // namespace

int PartOfFileRange(uint32_t flags, int64_t* start, int64_t* length, int64_t fileSize) {
  if (flags & PART_NO_RANGE) return 0;
  if (flags & PART_BYTES) {
    if (*start < 0) {
      *length += *start;
      *start = 0;
    }
    if (*length <= 0) return 0;
    if (*start >= fileSize) *start = fileSize;
    if (*length > fileSize - *start) *length = fileSize - *start;
    return *start == 0 && *length >= fileSize ? 0 : 2;
  }
  if (*start < 0) *start = 0;
  if (*length <= 0) return 0;
  return *start == 0 && *length >= fileSize ? 0 : 1;
}

void ClearPartialOpenRange(EditorInstance* instance) {
  DocumentPart* document = &instance->document;
  document->request.partial = 0;
  document->request.partStart = document->request.partLength = 0;
  document->request.partMode = 0;
  document->partOfFile = 0;
  document->partStart = document->partLength = 0;
  document->partTruncated = 0;
}

int ApplyOpenOptions(EditorInstance* instance, int64_t fileSize) {
  OpenRequest* request = &instance->document.request;
  if (!request->partial) return 0;
  const uint32_t flags = static_cast<uint32_t>(request->partMode);
  int64_t start = request->partStart, length = request->partLength;
  const int kind = PartOfFileRange(flags, &start, &length, fileSize);
  if (kind == 0) {
    ClearPartialOpenRange(instance);
  } else {
    request->partStart = start;
    request->partLength = length;
  }
  ConfigFields& c = instance->config.live.fields.config;
  // The plain view: the display extras go for this open (not saved with the configuration).
  // The four are the line numbers, the ruler and the marks of tabs and full-width spaces.
  if (flags & PART_PLAIN_VIEW) {
    instance->client.configChanged = 1;
    c.more.ShowLineNo = 0;
    c.more.Ruler = 0;
    c.more.ShowTab = 0;
    c.more.ShowBox = 0;
    if (instance->hwndClient) {
      UpdateRulerHeight(instance);
      AdjustWindowForNumberWidth(instance);
      InvalidateRect(instance->hwndClient, nullptr, FALSE);
    }
  }
  if ((flags & PART_NO_WRAP) && c.AutoAdjustOrikaeshi != kWrapModeNone) {
    instance->client.configChanged = 1;
    c.AutoAdjustOrikaeshi = kWrapModeNone;
    c.WrapColumn = kNoWrapColumn;
    EffectiveWrapColumn(&instance->config, 0);
  }
  if ((flags & PART_READ_ONLY) && !instance->edit.readOnly) {
    instance->edit.readOnly = 1;
  }
  return kind == 2;
}
