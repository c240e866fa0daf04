// WMX_DRAG_QUERY: what a drag out of the text window carries, the selected text or the
// host of a link.
#include <string.h>
#include "window/TextMessages.h"

#include "shell/EditorInstance.h"
#include "platform/InternalText.h"
#include "text/CharClass.h"
#include "text/TextStore.h"
#include "shell/WindowDoc.h"
#include "window/WindowMacro.h"

namespace {

constexpr int kSelectionMaxBytes = 256;
constexpr int kHostMin = 4, kHostMax = 100;

bool StartsWith(const char* text, int length, const char* prefix) {
  int n = static_cast<int>(strlen(prefix));
  return length >= n && memcmp(text, prefix, n) == 0;
}

// The selection's bytes when it is one logical line below 256 bytes; -1 otherwise.
int OneLineSelection(EditorInstance* instance, char* out) {
  return OneLineSelectionBytes(instance, out, kSelectionMaxBytes - 1);
}

HGLOBAL WideBlock(UINT codePage, const char* bytes, int length) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(WCHAR));
  if (!block) return nullptr;
  auto* wide = static_cast<WCHAR*>(GlobalLock(block));
  int units = DecodeInternalCp(codePage, wide, bytes, length, nullptr) / 2;   // the decoder answers in bytes
  wide[units > 0 ? units : 0] = 0;
  GlobalUnlock(block);
  return block;
}

}  // namespace

int DragLinkHost(const CText* text, const char* link, int length, int* start) {
  *start = 0;
  if (!StartsWith(link, length, "http://") && !StartsWith(link, length, "https://")) return 0;
  int at = link[7] == '/' ? 8 : 7;
  if (StartsWith(link + at, length - at, "www.")) at += 4;
  const auto* p = reinterpret_cast<const unsigned char*>(link);
  int i = at;
  while (i < length) {
    unsigned char b = p[i];
    if (b == ESCAPE_LEAD && i + 4 <= length && IsEscapeSequence(p + i)) {
      i += 4;
    } else if (text && IsLeadByte(text, b) && i + 1 < length && p[i + 1] >= 0x20) {
      i += 2;
    } else if (b >= 0x21 && b <= 0x7A && b != ':' && b != '/' && b != '?') {
      i += 1;
    } else {
      break;
    }
  }
  int n = i - at;
  if (n < kHostMin || n > kHostMax) return 0;
  *start = at;
  return n;
}

LRESULT AnswerDragQuery(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  if (WindowMacroRunning(instance) || instance->edit.selection == 2) return 0;
  if (instance->edit.selection) {
    // Without bit 2 the cursor must lie in the selection: the caller asks only from there.
    if (!(wParam & 1)) return 0;
    char bytes[kSelectionMaxBytes];
    int n = OneLineSelection(instance, bytes);
    if (n < 0) return 0;
    if (lParam) return -1;
    return reinterpret_cast<LRESULT>(WideBlock(instance->doc.text.layout.codePage, bytes, n));
  }
  // A link under the point is found by the link finder of the menus; without one there is
  // nothing to drag.
  return 0;
}
