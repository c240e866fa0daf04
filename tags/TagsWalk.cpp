#include "tags/TagsWalk.h"

#include <stdio.h>
#include <string.h>

#include "standalone/SetupHelpers.h"
#include "tags/CScanner.h"
#include "tags/TagsIds.h"
#include "tags/TagsReport.h"

namespace {

int ReadFileBlock(void* context, void* buffer, int bytes) {
  UINT n = _lread((HFILE)(INT_PTR)context, buffer, (UINT)bytes);
  return n == (UINT)HFILE_ERROR ? -1 : (int)n;
}

HFILE OpenSource(TAGS_RUN* run, const char* path) {
  for (;;) {
    HFILE file = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
    if (file != HFILE_ERROR) return file;
    if (TagsPathErrorBox(run->progress, path, IDS_TAGS_OPEN_FAILED, MB_RETRYCANCEL) != IDRETRY) return HFILE_ERROR;
  }
}

// Whether the path, relative to the current folder, can be named to the system's narrow
// calls, whose full paths hold at most MAX_PATH - 1 characters (spare: the characters that
// must still fit after it, "*.*" to list a folder); otherwise it is named as skipped. The
// editor's tag jump could not open a longer one either.
bool PathFits(TAGS_RUN* run, const char* path, int spare) {
  int characters = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0) - 1;
  if (characters >= 0 && run->folderCharacters + characters + spare < MAX_PATH) return true;
  TagsPathErrorBox(run->progress, path, IDS_TAGS_PATH_TOO_LONG, MB_OK);
  return false;
}

void ScanFile(TAGS_RUN* run, const char* path) {
  if (!PathFits(run, path, 0)) return;
  HFILE file = OpenSource(run, path);
  if (file == HFILE_ERROR) return;
  unsigned char mark[3];
  UINT n = _lread(file, mark, 3);
  int markBytes = 0;
  int kind = SourceKindOfMark(mark, n == (UINT)HFILE_ERROR ? 0 : (int)n, &markBytes);
  _llseek(file, markBytes, FILE_BEGIN);
  if (run->progress) SetDlgItemTextA(run->progress, IDC_TAGS_FILE, path);
  TAG_SCAN* scan = &run->scan;
  TagSourceBegin(&scan->source, ReadFileBlock, (void*)(INT_PTR)file, kind);
  scan->path = path;
  int ruleKind = TagsRuleKindOf(run->options.rule);
  bool byRules = ruleKind == TAGS_RULE_FILE ||
                 (ruleKind == TAGS_RULE_AUTOMATIC && ChooseAutoRule(&run->rules, path, run->settingsRoot));
  if (byRules) ScanByRules(scan, &run->rules);
  else if (ReadSourceLine(scan)) ScanCFunctions(scan);
  _lclose(file);
}

bool IsFolder(const WIN32_FIND_DATAA& found) { return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

}  // namespace

int SourceKindOfMark(const unsigned char* bytes, int count, int* markBytes) {
  *markBytes = 0;
  if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    *markBytes = 2;
    return TAG_SOURCE_UTF16LE;
  }
  if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    *markBytes = 2;
    return TAG_SOURCE_UTF16BE;
  }
  if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    *markBytes = 3;
    return TAG_SOURCE_UTF8;
  }
  return TAG_SOURCE_BYTES;
}

void PumpMessages(TAGS_RUN* run) {
  // Asked after every fourth line; it looks at the queue only once a time slice has passed,
  // since under Wine each look is a call to the server that costs more than the scan of the
  // lines between them.
  DWORD now = GetTickCount();
  if (run->pumpedAt && now - run->pumpedAt < TAGS_PUMP_TICKS) return;
  run->pumpedAt = now ? now : 1;
  if (run->progress && run->output.count != run->shownCount) {
    run->shownCount = run->output.count;
    SetDlgItemInt(run->progress, IDC_TAGS_COUNT, run->shownCount, FALSE);
  }
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (run->progress && IsDialogMessageA(run->progress, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void ScanFolder(TAGS_RUN* run, const char* prefix) {
  char names[TAGS_TEXT];
  strcpy(names, run->options.names);
  char* p = names;
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    char* entry = p;
    while (*p && *p != ';' && *p != ' ') p += IsDBCSLeadByte((unsigned char)*p) && p[1] ? 2 : 1;
    char separator = *p;
    *p = 0;
    if (*entry) {
      char pattern[1100];
      snprintf(pattern, sizeof pattern, "%s%s", prefix, entry);
      WIN32_FIND_DATAA found;
      HANDLE search = PathFits(run, pattern, 0) ? FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
      if (search != INVALID_HANDLE_VALUE) {
        do {
          if (IsFolder(found)) continue;
          char path[1100];
          // "README." names the file README: a name without a dot gets one.
          snprintf(path, sizeof path, "%s%s%s", prefix, found.cFileName, strchr(found.cFileName, '.') ? "" : ".");
          ScanFile(run, path);
        } while (!run->stop && FindNextFileA(search, &found));
        FindClose(search);
      }
    }
    if (run->stop || !separator) break;
    ++p;
  }
}

void ScanFolderTree(TAGS_RUN* run, const char* prefix) {
  ScanFolder(run, prefix);
  if (run->stop) return;
  char pattern[1100];
  snprintf(pattern, sizeof pattern, "%s*.*", prefix);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!IsFolder(found) || found.cFileName[0] == '.') continue;
    char sub[1100];
    snprintf(sub, sizeof sub, "%s%s\\", prefix, found.cFileName);
    if (PathFits(run, sub, 3)) ScanFolderTree(run, sub);
  } while (!run->stop && FindNextFileA(search, &found));
  FindClose(search);
}
