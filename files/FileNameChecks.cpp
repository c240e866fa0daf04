// The checks the hooked dialogs make when OK is pressed: a folder name must exist, a
// save name gets the selected type's extension and an overwrite question, an open name
// must exist, be found in the search folders or be confirmed as a new file.
#include <stdio.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "files/FileDialog.h"
#include "files/FileDialogInt.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

int IsBareDrive(const char* name) {
  return ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':' && !name[2];
}

int IsDriveRoot(const char* name) {
  return ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z') && name[1] == ':' && name[2] == '\\' && !name[3];
}


}  // namespace

int CheckFolderName(FileDialogContext* fd, const char* name) {
  if (strcmp(name, "\\") == 0) return 1;
  if (!HasTrailingBackslash(name) || IsDriveRoot(name)) return 1;
  char folder[FD_PATH_BYTES];
  CopyTextBounded(folder, name, sizeof folder);
  RemoveTrailingBackslash(folder);
  if (FileDialogFolderExists(folder)) return 1;
  char text[FD_PATH_BYTES + 64];
  snprintf(text, sizeof text, "%s\nPath not found.", name);
  FileDialogMessage(fd, FileDialogOwnerWindow(fd), text, nullptr, MB_OK | MB_ICONWARNING);
  return 0;
}

int CheckSaveNameWithType(FileDialogContext* fd, HWND owner, char* name, const char* typeExt, const char* caption) {
  char work[FD_PATH_BYTES];
  CopyTextBounded(work, name, FD_PATH_BYTES);
  if (!work[0] || DbcsStrChr(work, '?') || DbcsStrChr(work, '*') || IsBareDrive(work) ||
      HasTrailingBackslash(work) || FileDialogFolderExists(work))
    return 1;
  const SettingsRecord* s = FileDialogSettings(fd);
  // The settings hold byte 49 of "ExEnv2" inverted, as the environment dialog shows it: 1
  // while the stored switch is 0 (the default), when a typed extension stays.
  int alwaysAppend = s && !s->fields.env.ExEnv2[49];
  const char* base = LastPathSeparator(work);
  base = base ? base + 1 : work;
  bool keepExtension = false;
  if (!alwaysAppend) {
    if (work[0] == '\\' && work[1] == '\\') {
      int backslashes = 0;
      for (const char* p = work; *p; p += InternalCharBytes(p, p + strlen(p)))
        if (*p == '\\') backslashes++;
      if (backslashes <= 3) return 1;
    }
    keepExtension = DbcsStrChr(base, '.') != nullptr;
  }
  if (!keepExtension && typeExt && typeExt[0] == '.' && typeExt[1]) {
    char docExt[64];
    FileDialogDocumentExtension(fd, docExt, sizeof docExt);
    const char* ext = docExt[0] && CompareNoCase(docExt, typeExt) == 0 ? docExt : typeExt;
    size_t n = strlen(work);
    if (n + strlen(ext) < FD_PATH_BYTES - 1) memcpy(work + n, ext, strlen(ext) + 1);
  }
  if (FileDialogFileExists(work)) {
    char question[FD_PATH_BYTES + 200], tail[200];
    FileDialogString(IDS_REPLACE_ASK, tail, sizeof tail);
    snprintf(question, sizeof question, "%s%s", work, tail);
    if (FileDialogMessage(fd, owner, question, caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES) return 0;
  }
  CopyTextBounded(name, work, FD_PATH_BYTES);
  return 1;
}

int CheckSaveName(FileDialogContext* fd, HWND dialog, char* name) {
  if (!fd->isSave) return 1;
  const SettingsRecord* s = FileDialogSettings(fd);
  char typeExt[64] = "";
  int index = (int)SendDlgItemMessageW(dialog, IDC_SYS_FILE_TYPE, CB_GETCURSEL, 0, 0);
  int saveRows = s && s->filterRows ? s->saveasSpecNum : 0;
  if (index >= 0 && index < saveRows) {
    CopyTextBounded(typeExt, s->filterRows[s->openSpecNum + index].extension, sizeof typeExt);
  } else {
    FileDialogDocumentExtension(fd, typeExt, sizeof typeExt);
    if (!typeExt[0]) CopyTextBounded(typeExt, ".txt", sizeof typeExt);
  }
  char caption[300] = "";
  GetWindowTextText(dialog, caption, sizeof caption);
  return CheckSaveNameWithType(fd, dialog, name, typeExt, caption[0] ? caption : nullptr);
}

int CheckOpenName(FileDialogContext* fd, HWND dialog) {
  if ((fd->generation == 4 || fd->generation == 6) && IsDriveRoot(fd->path)) return 6;
  if (fd->mode == FDMODE_CHOOSEOPEN) return 6;
  if (FileDialogFileExists(fd->path)) return 6;
  int found = FindInSearchPath(fd, dialog);
  if (found == 6) return 6;
  if (found == 2) return 2;
  if (fd->mode == FDMODE_INSERT) return 7;
  const SettingsRecord* s = FileDialogSettings(fd);
  if (s && !s->fields.env.NewFilePrompt[0]) return 6;
  char question[FD_PATH_BYTES + 200], tail[200];
  FileDialogString(IDS_CREATE_ASK, tail, sizeof tail);
  snprintf(question, sizeof question, "%s%s", fd->path, tail);
  int answer = FileDialogMessage(fd, dialog, question, fd->path, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDYES) return 6;
  if (answer == IDNO) return 7;
  return 2;
}
