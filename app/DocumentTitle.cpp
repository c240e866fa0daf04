// The window title: the document's label, its state words and tags, " - Vessa". The
// caption is set only when it changed: about fifty places ask for it, most of them
// without a change to show.
#include <stdio.h>
#include <string.h>

#include "shell/EditorProcesses.h"
#include "shell/AppShell.h"
#include "app/Document.h"
#include "platform/Messages.h"
#include "config/CommandNames.h"
#include "draw/FontList.h"
#include "files/EncodingKinds.h"
#include "files/FileMan.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "text/TextLoad.h"
#include "shell/WindowQueries.h"

namespace {

void Append(char* out, int outSize, const char* text) {
  size_t used = strlen(out);
  if (used + 1 >= static_cast<size_t>(outSize)) return;
  lstrcpynA(out + used, text, outSize - static_cast<int>(used));
}

void AppendString(char* out, int outSize, UINT id) {
  char text[300];
  Append(out, outSize, LoadStringInternal(id, text, sizeof text));
}

const char* NamePart(const char* path) {
  const char* last = LastPathSeparator(path);
  return last ? last + 1 : path;
}

bool IsUnc(const char* path) { return path[0] == '\\' && path[1] == '\\'; }

// The folder of a local document (the window's current folder), without a trailing backslash.
void FolderOf(EditorInstance* instance, char* out, int outSize) {
  lstrcpynA(out, instance->currentDirectory, outSize);
  if (!out[0]) {
    lstrcpynA(out, instance->edit.docPath, outSize);
    char* last = LastPathSeparator(out);
    if (last) *last = 0;
    else out[0] = 0;
  }
  size_t n = strlen(out);
  if (n && out[n - 1] == '\\') out[n - 1] = 0;
}

// The first folder, "...", the last component: for titles longer than 64 bytes.
void ShrinkPath(char* text, int outSize) {
  if (strlen(text) <= 64) return;
  const char* start = text;
  int skip = IsUnc(text) ? 4 : 2;  // \\server\share\ stays whole; so does the drive and its first folder
  const char* p = text;
  int seen = 0;
  while (*p && seen < skip) {
    if (*p == '\\') ++seen;
    p += IsDBCSLeadByteEx(932, static_cast<BYTE>(*p)) && p[1] ? 2 : 1;
  }
  const char* last = LastPathSeparator(text);
  if (!*p || !last || last < p) return;
  char shrunk[2400];
  snprintf(shrunk, sizeof shrunk, "%.*s...%s", static_cast<int>(p - start), start, last);
  lstrcpynA(text, shrunk, outSize);
}

bool IsActiveWindow(EditorInstance* instance) {
  HWND foreground = GetForegroundWindow();
  for (int i = 0; foreground && i < 16; ++i) {
    HWND parent = GetParent(foreground);
    if (!parent) break;
    foreground = parent;
  }
  return foreground && foreground == instance->hwndTop;
}

bool FrameMinimised(EditorInstance* instance) {
  int sizing = instance->document.sizeTypeInProgress;
  if (sizing) return sizing == 1;
  return instance->hwndTop && IsIconic(instance->hwndTop);
}

}  // namespace

void BuildDocumentLabel(EditorInstance* instance, char* out, int outSize, int pathMode) {
  out[0] = 0;
  const EditPart& edit = instance->edit;
  if (instance->grepLoad.active) {
    Append(out, outSize, "processing");
    return;
  }
  if (edit.docKind == 4) {
    Append(out, outSize, edit.docPath);
    Append(out, outSize, " ");
    return;
  }
  if (edit.docKind == 2 || edit.docKind == 3) {
    // Grep and run results are named by the shared queries that answer for them.
    char name[1040];
    WriteWindowQueryText(instance, WMX_QUERY_DISPLAYNAME, name, sizeof name);
    Append(out, outSize, name);
    return;
  }
  if (!edit.docPath[0]) {
    AppendString(out, outSize, IDS_UNTITLED);
    return;
  }
  char folder[1040];
  FolderOf(instance, folder, sizeof folder);
  const char* name = IsUnc(edit.docPath) ? edit.docPath : NamePart(edit.docPath);
  if (pathMode == 2) {
    snprintf(out, outSize, "%s [%s\\%s]", NamePart(edit.docPath), folder, NamePart(edit.docPath));
    return;
  }
  if (pathMode == 1 && !IsUnc(edit.docPath)) snprintf(out, outSize, "%s\\%s ", folder, name);
  else if (pathMode == 1) snprintf(out, outSize, "%s ", edit.docPath);
  else snprintf(out, outSize, "%s ", NamePart(edit.docPath));
  if (instance->config.live.fields.env.ShrinkPathName && strlen(out) > 64) {
    size_t n = strlen(out);
    out[n - 1] = 0;
    ShrinkPath(out, outSize - 1);
    Append(out, outSize, " ");
  }
}

void BuildTitleHead(EditorInstance* instance, char* out, int outSize) {
  const EnvFields& env = instance->config.live.fields.env;
  int pathMode = 0;
  if (env.FullPath) {
    bool active = IsActiveWindow(instance);
    if (env.InactiveBasenameOnly) pathMode = active ? 1 : 0;
    else if (env.IconBasenameOnly) pathMode = active || !FrameMinimised(instance) ? 1 : 0;
    else pathMode = 1;
    if ((env.InactiveBasenameOnly || env.IconBasenameOnly) && instance->client.hiddenState == 3) pathMode = 0;
  }
  BuildDocumentLabel(instance, out, outSize, pathMode);
  const EditPart& edit = instance->edit;
  if (edit.docKind == 1 && edit.docPath[0]) AppendString(out, outSize, IDS_NEW_MARK);
  if (edit.modified) AppendString(out, outSize, IDS_UPDATED_MARK);
  if (instance->client.browseMode) AppendString(out, outSize, IDS_BROWSING_MARK);
  else if (edit.readOnly) AppendString(out, outSize, IDS_READONLY_MARK);
  if (instance->document.partOfFile) Append(out, outSize, "(Part of file)");
  if (instance->document.linesNotLoaded) Append(out, outSize, "(Not all lines loaded)");
  if (instance->document.lossFilePath[0]) AppendString(out, outSize, IDS_LOSSY_LOAD_MARK);
}

void AppendTitleStatusTags(EditorInstance* instance, char* out, int outSize) {
  const EnvFields& env = instance->config.live.fields.env;
  TextLoad* load = instance->pLoad;
  if (load && load->loading) {
    lstrcpynA(out, " [Loading", outSize);
    uint64_t read = load->reader ? load->reader->totalRead : 0;
    uint64_t total = load->partOfFile ? static_cast<uint64_t>(load->partLength) : static_cast<uint64_t>(load->fileSize);
    if (read && total) {
      char progress[64];
      snprintf(progress, sizeof progress, " %d%%, %u lines", static_cast<int>(read * 100 / total),
               static_cast<unsigned>(load->text ? load->text->store->rowCount : 0));
      Append(out, outSize, progress);
    }
    Append(out, outSize, "...] ");
    return;
  }
  int kind = instance->edit.encodeByte & 0x3F;
  if (env.ShowCharCode && kind != 0 && (kind != 1 || (env.ShowCharCodeType & 2))) {
    static const char* const kTags[29] = {nullptr, " [Shift-JIS]", " [Unicode]", " [EUC]", " [JIS]", " [UTF-7]",
                                          " [UTF-8]", " [Unicode(Big-Endian)]", " [Euro]", " [GB2312]", " [Big5]",
                                          " [HANGUL]"};
    const char* tag = kind < 12 ? kTags[kind] : kind == 26 ? " [Binary mode]" : kind == 27 ? " [UTF32]"
                                                          : kind == 28 ? " [UTF32,BE]" : nullptr;
    char other[64];
    if (!tag) {
      char name[48];
      CharsetName(name, sizeof name, EncodingKindToCharset(kind));
      snprintf(other, sizeof other, " [%s]", name);
      tag = other;
    }
    Append(out, outSize, tag);
    if ((env.ShowCharCodeType & 1) && kind != 26) {
      int ends = instance->edit.encodeByte & 0xC0;
      Append(out, outSize, ends == 0x80 ? " [CR]" : ends == 0x40 ? " [LF]" : " [CR+LF]");
    }
  }
  int range = instance->client.rangeEditState;
  if (range) Append(out, outSize, range < 0 ? " [In Range-edit by Selection]" : " [In Range-edit]");
}

void BuildWindowTitle(EditorInstance* instance, char* out, int outSize) {
  out[0] = 0;
  if (instance->edit.docPath[0] == 1) {
    LoadStringInternal(IDS_PROGRAM_CAPTION, out, outSize);
    return;
  }
  BuildTitleHead(instance, out, outSize);
  AppendTitleStatusTags(instance, out, outSize);
  Append(out, outSize, " - Vessa");
  if (g_dwTroubleFlags) Append(out, outSize, "*");
}

void UpdateWindowTitle(EditorInstance* instance) {
  // A grep's load mode shows file after file, a macro its own text: the title stays until
  // the run ends.
  if (instance->fClosing || !instance->hwndFrame || instance->fResident || instance->grepLoad.active ||
      instance->macroRun.titleShown)
    return;
  char title[2400];
  BuildWindowTitle(instance, title, sizeof title);
  WIDETEXT w;
  const WCHAR* wide = WideTextOf(&w, title);
  WCHAR shown[2400];
  if (!GetWindowTextW(instance->hwndFrame, shown, 2400) || lstrcmpW(shown, wide) != 0) {
    SetWindowTextW(instance->hwndFrame, wide);
    PostPaneRefresh(instance);
  }
  if (instance->hwndTop && instance->hwndTop != instance->hwndFrame) {
    if (!GetWindowTextW(instance->hwndTop, shown, 2400) || lstrcmpW(shown, wide) != 0)
      SetWindowTextW(instance->hwndTop, wide);
  }
  UpdateWindowTableEntry(instance);
}
