#include "files/DocumentSave.h"
#include "config/CommandNumbers.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include <stdio.h>
#include <string.h>

namespace {

constexpr DWORD SPLICE_BUFFER = 65536;

void ReportFileError(DocumentSave* s, const char* path, DWORD error, const char* firstLine) {
  if (s->showFileError) {
    s->showFileError(s->context, path, error, firstLine);
    return;
  }
  char text[1600];
  DWORD attributes = path ? GetFileAttributesText(path) : INVALID_FILE_ATTRIBUTES;
  int folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  FormatFileErrorText(text, sizeof text, path, error, firstLine, folder);
  MessageBoxText(s->owner ? s->owner->window : nullptr, text, nullptr, MB_ICONERROR);
}

int ReportWriteError(DocumentSave* s, int line) {
  if (s->showFileWriteError) return s->showFileWriteError(s->context, line);
  char text[600];
  FormatFileWriteErrorText(text, sizeof text, line, 1);
  return MessageBoxText(s->owner ? s->owner->window : nullptr, text, nullptr, MB_ICONERROR | MB_ABORTRETRYIGNORE);
}

// The path made absolute against the window's current folder.
bool FullPathOf(const DocumentSave* s, const char* path, char* out, int size) {
  char joined[MAX_PATH * 2];
  bool absolute = (path[0] && path[1] == ':') || (path[0] == '\\' && path[1] == '\\');
  if (!absolute && s->currentFolder && s->currentFolder[0]) {
    if (!CombinePath(joined, sizeof joined, s->currentFolder, path)) return false;
    path = joined;
  }
  DWORD n = GetFullPathNameText(path, (DWORD)size, out, nullptr);
  return n > 0 && n < (DWORD)size;
}

bool FolderOf(const char* path, char* out) {
  CopyTextBounded(out, path, MAX_PATH);
  char* slash = LastPathSeparator(out);
  if (!slash) return false;
  slash[1] = 0;
  return true;
}

const char* NameOf(const char* path) {
  const char* slash = LastPathSeparator(path);
  return slash ? slash + 1 : path;
}

bool SameName(const char* a, const char* b) { return CompareNoCase(a, b) == 0; }

DWORD LinkCount(const char* path) {
  HANDLE h = CreateFileText(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  BY_HANDLE_FILE_INFORMATION info;
  DWORD links = GetFileInformationByHandle(h, &info) ? info.nNumberOfLinks : 1;
  CloseHandle(h);
  return links;
}

// Moves (when allowed and possible) or copies a file; 1 when either worked.
int MoveOrCopy(const char* from, const char* to, bool move) {
  if (move && MoveFileExText(from, to, MOVEFILE_REPLACE_EXISTING)) return 1;
  return CopyFileText(from, to, FALSE) ? 1 : 0;
}

// A file's access rules (its DACL) as a self-relative descriptor to TW_FREE; null when
// they cannot be read.
void* ReadAccessRules(const WCHAR* path) {
  DWORD needed = 0;
  GetFileSecurityW(path, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (!needed || needed >= 65536) return nullptr;
  void* descriptor = TW_ALLOC(LMEM_FIXED, needed);
  if (descriptor && !GetFileSecurityW(path, DACL_SECURITY_INFORMATION, descriptor, needed, &needed)) {
    TW_FREE(descriptor);
    descriptor = nullptr;
  }
  return descriptor;
}

// The two descriptors hold the same rules, protected from inheritance or not alike.
bool SameAccessRules(void* a, void* b) {
  if (!a || !b) return false;
  BOOL presentA = FALSE, presentB = FALSE, defaultedA = FALSE, defaultedB = FALSE;
  PACL aclA = nullptr, aclB = nullptr;
  SECURITY_DESCRIPTOR_CONTROL controlA = 0, controlB = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorDacl(a, &presentA, &aclA, &defaultedA) ||
      !GetSecurityDescriptorDacl(b, &presentB, &aclB, &defaultedB) ||
      !GetSecurityDescriptorControl(a, &controlA, &revision) || !GetSecurityDescriptorControl(b, &controlB, &revision))
    return false;
  if (presentA != presentB || (controlA & SE_DACL_PROTECTED) != (controlB & SE_DACL_PROTECTED)) return false;
  if (!presentA || !aclA || !aclB) return aclA == aclB;
  return aclA->AclSize == aclB->AclSize && memcmp(aclA, aclB, aclA->AclSize) == 0;
}

// The old file's attributes, access rules and creation time go to the new one before it
// takes the old one's place. The rules are written only when the new file's differ: a new
// file in the same folder mostly has them already, inherited from the folder, and writing
// them again would make inherited rules the file's own (and, under Wine, rewrites the Unix
// mode from them: a 0644 file became 0775).
void TakeOverIdentity(const WCHAR* from, const WCHAR* to, DWORD attributes) {
  if (void* rules = ReadAccessRules(from)) {
    void* fresh = ReadAccessRules(to);
    if (!SameAccessRules(rules, fresh)) SetFileSecurityW(to, DACL_SECURITY_INFORMATION, rules);
    TW_FREE(fresh);
    TW_FREE(rules);
  }
  HANDLE old = CreateFileW(from, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (old != INVALID_HANDLE_VALUE) {
    FILETIME created;
    if (GetFileTime(old, &created, nullptr, nullptr)) {
      HANDLE fresh = CreateFileW(to, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
      if (fresh != INVALID_HANDLE_VALUE) {
        SetFileTime(fresh, &created, nullptr, nullptr);
        CloseHandle(fresh);
      }
    }
    CloseHandle(old);
  }
  SetFileAttributesW(to, (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
                             FILE_ATTRIBUTE_ARCHIVE);
}

// Renames from over the existing file to. A name whose file another program holds open (a
// search reading it, a viewer, a scanner) is not replaced while it is open, though it
// reads only for a moment: the rename is tried again for a short while before the save
// fails. A read-only file is refused at once.
constexpr DWORD kReplaceHeldFileMs = 2000;
BOOL RenameOverHeldFile(const WCHAR* from, const WCHAR* to) {
  for (const DWORD start = GetTickCount();;) {
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return TRUE;
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(to);
    const bool held = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
                      attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
    if (!held || GetTickCount() - start >= kReplaceHeldFileMs) {
      SetLastError(error);
      return FALSE;
    }
    Sleep(20);
  }
}

// Puts the finished temporary file in place of fullPath: one rename, so that the path
// names the whole old file until it names the whole new one. (A replace through the
// system's ReplaceFile leaves a moment without the file on some systems.) backupPath
// (may be null) receives the old file, as a second name of it where the file system has
// hard links. 1, or 0 with *error (the temporary file is then still there).
int CommitTemporary(DocumentSave* s, const char* temp, const char* fullPath, const char* backupPath, DWORD attributes,
                    DWORD* error) {
  bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  WIDETEXT target, replacement, backup;
  WideTextOf(&target, fullPath);
  WideTextOf(&replacement, temp);
  bool moveBackup = false;
  if (existed) {
    TakeOverIdentity(target.text, replacement.text, attributes);
    if (backupPath && backupPath[0]) {
      DeleteFileText(backupPath);
      WideTextOf(&backup, backupPath);
      moveBackup = !CreateHardLinkW(backup.text, target.text, nullptr);
      // Without links the old file moves to its backup name first: both stay whole.
      if (moveBackup && !MoveFileExW(target.text, backup.text, MOVEFILE_WRITE_THROUGH)) {
        moveBackup = false;
        if (!CopyFileText(fullPath, backupPath, FALSE)) ReportFileError(s, backupPath, GetLastError(), "Backup-file creation failed.");
      }
    }
  }
  if (!RenameOverHeldFile(replacement.text, target.text)) {
    *error = GetLastError();
    if (moveBackup) MoveFileExW(backup.text, target.text, MOVEFILE_WRITE_THROUGH);
    return 0;
  }
  return 1;
}

bool MakeTempFileIn(const char* folder, const char* prefix, char* out) {
  return folder && folder[0] && GetTempFileNameText(folder, prefix, 0, out) != 0;
}

// A save's own temporary file, noted while it exists (DocumentSave::noteTemporary). The
// name is noted before the file is made: a forced end between the two leaves no file
// that is not noted.
bool MakeSaveTemp(DocumentSave* s, const char* folder, const char* prefix, char* out) {
  if (!folder || !folder[0]) return false;
  const UINT first = GetTickCount();
  for (UINT attempt = 0; attempt < 256; ++attempt) {
    const UINT unique = ((first + attempt * 40503u) & 0xFFFF) | 1;
    if (!GetTempFileNameText(folder, prefix, unique, out)) return false;
    if (s->noteTemporary) s->noteTemporary(s->context, out, 1);
    HANDLE made = CreateFileText(out, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
      CloseHandle(made);
      return true;
    }
    const DWORD error = GetLastError();
    if (s->noteTemporary) s->noteTemporary(s->context, out, 0);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      SetLastError(error);
      return false;
    }
  }
  return false;
}

void DropSaveTemp(DocumentSave* s, const char* path, bool remove) {
  if (remove) DeleteFileText(path);
  if (s->noteTemporary) s->noteTemporary(s->context, path, 0);
}

// While a long save writes its file, what it has written already goes to the disk: a
// thread flushes the file every few milliseconds through a handle of its own (a flush
// through the writer's handle would hold up its writes), so that the flush before the
// file takes the old one's place finds little left to do. Only a help to that flush:
// its results do not count, and a save too short for its first turn never sees it.
struct EarlyFlush {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE stop = nullptr;
  HANDLE thread = nullptr;
};

constexpr DWORD EARLY_FLUSH_MS = 10;

DWORD WINAPI EarlyFlushLoop(void* context) {
  EarlyFlush* f = static_cast<EarlyFlush*>(context);
  while (WaitForSingleObject(f->stop, EARLY_FLUSH_MS) == WAIT_TIMEOUT) FlushFileBuffers(f->file);
  return 0;
}

void StopEarlyFlush(EarlyFlush* f) {
  if (f->thread) {
    SetEvent(f->stop);
    WaitForSingleObject(f->thread, INFINITE);
    CloseHandle(f->thread);
  }
  if (f->stop) CloseHandle(f->stop);
  if (f->file != INVALID_HANDLE_VALUE) CloseHandle(f->file);
  *f = EarlyFlush();
}

void StartEarlyFlush(EarlyFlush* f, const char* path) {
  f->file = CreateFileText(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  f->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (f->file != INVALID_HANDLE_VALUE && f->stop) f->thread = CreateThread(nullptr, 0, EarlyFlushLoop, f, 0, nullptr);
  if (!f->thread) StopEarlyFlush(f);
}

// Writes the document into path, which the caller created; DOCUMENT_WRITE_*.
int WriteInto(DocumentSave* s, const char* path, DWORD* error, bool flush) {
  FileMan w;
  InitFileMan(&w, s->owner);
  DWORD opened = OpenFileManForWrite(&w, path);
  if (!IsFileManOpen(&w)) {
    *error = opened;
    return DOCUMENT_WRITE_ERROR;
  }
  EarlyFlush early;
  if (flush) StartEarlyFlush(&early, path);
  int result = s->writeText ? s->writeText(s->context, &w, s->encodeByte, s->bom) : DOCUMENT_WRITE_ERROR;
  StopEarlyFlush(&early);
  if (DocumentWritten(result) && flush && !FlushFileBuffers(w.handle)) {
    *error = GetLastError();
    g_FileIoError.step = 2;
    g_FileIoError.writeError = *error;
    g_FileIoError.writeLine = __LINE__;
    result = DOCUMENT_WRITE_ERROR;
  }
  CloseFileMan(&w);
  return result;
}

// Builds the whole file of a part-of-file document beside it: the old bytes before the
// part, the new part, the old bytes after it.
int BuildSplicedFile(DocumentSave* s, const char* fullPath, const char* part, const char* out, DWORD* error) {
  HANDLE original = CreateFileText(fullPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE piece = CreateFileText(part, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE target = CreateFileText(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  *error = GetLastError();
  void* buffer = TW_ALLOC(LMEM_FIXED, SPLICE_BUFFER);
  int ok = 0;
  if (original != INVALID_HANDLE_VALUE && piece != INVALID_HANDLE_VALUE && target != INVALID_HANDLE_VALUE && buffer) {
    int64_t h = GetFileSize64(original), g = GetFileSize64(piece);
    int64_t o = s->partOffset < h ? s->partOffset : h;
    int64_t l = s->partLength < h - o ? s->partLength : h - o;
    ok = CopyFileRangeForward(target, 0, original, 0, o, buffer, SPLICE_BUFFER) &&
         CopyFileRangeForward(target, o, piece, 0, g, buffer, SPLICE_BUFFER) &&
         CopyFileRangeForward(target, o + g, original, o + l, h - o - l, buffer, SPLICE_BUFFER) &&
         FlushFileBuffers(target);
    if (!ok) *error = GetLastError();
    else s->partLength = g;
  }
  TW_FREE(buffer);
  if (original != INVALID_HANDLE_VALUE) CloseHandle(original);
  if (piece != INVALID_HANDLE_VALUE) CloseHandle(piece);
  if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
  return ok;
}

void ReopenDocument(DocumentSave* s, const char* fullPath) {
  if (!s->man || !s->accessWord || s->isWinIni) return;
  DWORD attributes = GetFileAttributesText(fullPath);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  uint32_t access = s->accessWord;
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) access = (access & ~3u) | FILEMAN_READWRITE;
  OpenFileMan(s->man, fullPath, access, 0, 0, nullptr);
}

void CloseWindowFile(DocumentSave* s) {
  if (s->man && IsFileManOpen(s->man)) {
    CloseFileMan(s->man);
    InitFileMan(s->man, s->owner);
  }
}

}  // namespace

// --- backup folders and names --------------------------------------------------------------

int EnsureBackupFolder(const char* path, int ask, HWND owner) {
  char folder[MAX_PATH];
  CopyTextBounded(folder, path, sizeof folder);
  RemoveTrailingBackslashKeepRoot(folder);
  if (!folder[0]) return 0;
  size_t n = strlen(folder);
  if ((n == 3 && folder[1] == ':' && folder[2] == '\\') || (n == 2 && folder[1] == ':')) return 1;
  DWORD attributes = GetFileAttributesText(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  if (ask) {
    char text[MAX_PATH + 80];
    snprintf(text, sizeof text, "Backup folder\n\n%s\n\nFolder is not exist. Make folder?\n", folder);
    if (MessageBoxText(owner, text, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  }
  // Parents first: every backslash after the root ends a folder to make.
  const char* end = folder + n;
  const char* p = folder;
  if (folder[0] == '\\' && folder[1] == '\\') {
    // \\server\share is the root of a network path.
    int seps = 0;
    for (p = folder + 2; p < end && seps < 2;) {
      int k = InternalCharBytes(p, end);
      if (k == 1 && *p == '\\') ++seps;
      p += k;
    }
  } else if (n > 2 && folder[1] == ':') {
    p = folder + 3;
  }
  while (p < end) {
    int k = InternalCharBytes(p, end);
    if (k == 1 && *p == '\\') {
      char part[MAX_PATH];
      memcpy(part, folder, (size_t)(p - folder));
      part[p - folder] = 0;
      if (GetFileAttributesText(part) == INVALID_FILE_ATTRIBUTES) CreateDirectoryText(part, nullptr);
    }
    p += k;
  }
  if (!CreateDirectoryText(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return 0;
  return 1;
}

int MakeBackupPath(const BackupSettings* b, const char* fullPath, char* out, int outSize) {
  char folder[MAX_PATH];
  char base[MAX_PATH * 2];
  const char* name = NameOf(fullPath);
  bool inFolder = b->folder[0] != 0;
  if (inFolder) {
    CopyTextBounded(folder, b->folder, sizeof folder);
    AddTrailingBackslash(folder);
    if (b->folderMode == 2) {
      // The document's folder rebuilt under the backup folder: "C:\a\b\" -> "C\a\b\",
      // "\\server\share\a\" -> "server\share\a\".
      size_t fl = strlen(folder);
      if (_strnicmp(fullPath, folder, fl) == 0) return 0;
      char docFolder[MAX_PATH];
      if (!FolderOf(fullPath, docFolder)) return 0;
      const char* rest = docFolder;
      char drive[3] = {0, 0, 0};
      if (rest[0] == '\\' && rest[1] == '\\') rest += 2;
      else if (rest[0] && rest[1] == ':') {
        drive[0] = rest[0];
        rest += 2;
        if (*rest == '\\') ++rest;
      }
      snprintf(base, sizeof base, "%s%s%s%s", folder, drive, drive[0] ? "\\" : "", rest);
    } else if (b->folderMode == 1) {
      char docFolder[MAX_PATH];
      if (!FolderOf(fullPath, docFolder)) return 0;
      snprintf(base, sizeof base, "%s%s", docFolder, b->folder);
      AddTrailingBackslash(base);
    } else {
      snprintf(base, sizeof base, "%s", folder);
    }
    size_t bl = strlen(base);
    snprintf(base + bl, sizeof base - bl, "%s", name);
  } else {
    CopyTextBounded(base, fullPath, sizeof base);
  }
  int style = b->naming;
  if (inFolder && style == 0 && !b->numbered) style = 255;
  const char* suffix = b->numbered ? ".BAK001" : ".BAK";
  size_t bl = strlen(base);
  switch (style) {
    case 1: snprintf(base + bl, sizeof base - bl, "%s", suffix); break;
    case 2: snprintf(base + bl, sizeof base - bl, "%s", b->numbered ? "~001" : "~"); break;
    case 0: {
      char* nameStart = LastPathSeparator(base);
      nameStart = nameStart ? nameStart + 1 : base;
      char* dot = const_cast<char*>(StrRChrText(nameStart, '.'));
      if (dot) *dot = 0;
      bl = strlen(base);
      snprintf(base + bl, sizeof base - bl, "%s", suffix);
      break;
    }
    default: break;
  }
  if ((int)strlen(base) >= outSize) return 0;
  CopyTextBounded(out, base, outSize);
  return 1;
}

int MakeBackupFile(DocumentSave* s, int reason) {
  s->pendingBackup[0] = 0;
  const BackupSettings* b = s->backup;
  if (!b || !b->enabled) return 1;
  HWND owner = s->owner ? s->owner->window : nullptr;
  if (s->partOfFile) {
    int answer = MessageBoxText(owner,
                                "When opened part of file, can not make back-up file.\n\n[Yes] to continue save "
                                "process.\n[No] to cancel save process.",
                                nullptr, MB_YESNO | MB_ICONWARNING);
    return answer == IDNO ? 0 : 1;
  }
  if (IsUrl(s->path)) {
    if (IsFtpUrl(s->path) && b->folder[0] && b->folderMode == 0 && EnsureBackupFolder(b->folder, 1, owner)) {
      char target[MAX_PATH];
      const char* last = LastSlash(s->path);
      if (CombinePath(target, sizeof target, b->folder, last ? last + 1 : s->path)) SaveDocumentCopy(s, target, 0);
    }
    return 1;
  }
  char full[MAX_PATH];
  if (!FullPathOf(s, s->path, full, sizeof full)) return 1;
  DWORD attributes = GetFileAttributesText(full);
  bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  if (s->man && !IsFileManOpen(s->man) && readOnly) return 1;
  CloseWindowFile(s);
  if (!readOnly) {
    char backup[MAX_PATH];
    if (!MakeBackupPath(b, full, backup, sizeof backup)) return 1;
    if (b->folder[0]) {
      char folder[MAX_PATH];
      if (FolderOf(backup, folder) && !EnsureBackupFolder(folder, b->folderMode == 0, owner)) return 1;
    }
    if (SameName(backup, full)) return 1;
    bool move = b->move && LinkCount(full) <= 1;
    int n = b->generations > 255 ? 255 : b->generations;
    size_t bl = strlen(backup);
    if (b->numbered && n > 1 && bl >= 3) {
      char older[MAX_PATH], newer[MAX_PATH];
      CopyTextBounded(newer, backup, sizeof newer);
      snprintf(newer + bl - 3, 4, "%03d", n);
      DeleteFileText(newer);
      for (int k = n; k >= 2; --k) {
        CopyTextBounded(older, backup, sizeof older);
        snprintf(older + bl - 3, 4, "%03d", k - 1);
        snprintf(newer + bl - 3, 4, "%03d", k);
        if (GetFileAttributesText(older) == INVALID_FILE_ATTRIBUTES) continue;
        MoveOrCopy(older, newer, b->move && LinkCount(older) <= 1);
      }
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (reason == 3) return 1;
    } else if (move) {
      // The old file goes to its backup name when the new one takes its place, so that
      // the document's path never lacks a whole file.
      CopyTextBounded(s->pendingBackup, backup, sizeof s->pendingBackup);
    } else {
      DeleteFileText(backup);
      if (!CopyFileText(full, backup, FALSE)) ReportFileError(s, backup, GetLastError(), "Backup-file creation failed.");
    }
  }
  return 1;
}

// --- writing ------------------------------------------------------------------------------------

int WriteFileSafely(DocumentSave* s, const char* fullPath, const char* backupPath, DWORD* error) {
  *error = 0;
  DWORD attributes = GetFileAttributesText(fullPath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    *error = ERROR_ACCESS_DENIED;
    return DOCUMENT_WRITE_ERROR;
  }
  char folder[MAX_PATH], temp[MAX_PATH];
  if (!FolderOf(fullPath, folder) || !MakeSaveTemp(s, folder, "SAV", temp)) {
    *error = GetLastError();
    return DOCUMENT_WRITE_ERROR;
  }
  int result = WriteInto(s, temp, error, true);
  if (DocumentWritten(result) && !CommitTemporary(s, temp, fullPath, backupPath, attributes, error))
    result = DOCUMENT_WRITE_ERROR;
  DropSaveTemp(s, temp, !DocumentWritten(result));
  return result;
}

int WriteDocumentFile(DocumentSave* s, int reason) {
  ClearFileIoError();
  bool url = IsUrl(s->path) != 0;
  if (!url && s->windowState == 4 && reason == CMD_SAVE) {
    s->pendingSave = 0;
    return 0;
  }
  if (url) {
    // A fetched document goes back through the network add-in from its temporary copy.
    FileMan w;
    InitFileMan(&w, s->owner);
    OpenFileMan(&w, s->path, FILEMAN_READWRITE, 0, FILEMAN_WRITE_BACK, nullptr);
    if (!IsFileManOpen(&w)) OpenFileManForWrite(&w, s->path);
    if (!IsFileManOpen(&w)) {
      ReportFileError(s, s->path, w.lastError, nullptr);
      CloseFileMan(&w);
      return 0;
    }
    int result = s->writeText ? s->writeText(s->context, &w, s->encodeByte, s->bom) : DOCUMENT_WRITE_ERROR;
    if (DocumentWritten(result)) FileManSetEndOfFile(&w, __LINE__);
    int closed = CloseFileMan(&w);
    if (result == DOCUMENT_WRITE_STOPPED && s->markModified) s->markModified(s->context);
    if (result == DOCUMENT_WRITE_ERROR) ReportWriteError(s, __LINE__);
    if (!DocumentWritten(result)) return 0;
    if (!closed) {
      ReportWriteError(s, __LINE__);
      return 0;
    }
    return result;
  }

  char full[MAX_PATH];
  if (!FullPathOf(s, s->path, full, sizeof full)) {
    ReportFileError(s, s->path, ERROR_BAD_PATHNAME, nullptr);
    return 0;
  }
  CloseWindowFile(s);
  DWORD error = 0;
  int result;
  if (s->partOfFile) {
    char tempFolder[MAX_PATH], part[MAX_PATH], folder[MAX_PATH], whole[MAX_PATH];
    result = DOCUMENT_WRITE_ERROR;
    if (GetTempPathText(MAX_PATH, tempFolder) && MakeSaveTemp(s, tempFolder, "TARP", part)) {
      result = WriteInto(s, part, &error, false);
      if (DocumentWritten(result)) {
        DWORD attributes = GetFileAttributesText(full);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) {
          error = attributes == INVALID_FILE_ATTRIBUTES ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
          result = DOCUMENT_WRITE_ERROR;
        } else if (!FolderOf(full, folder) || !MakeSaveTemp(s, folder, "SAV", whole)) {
          error = GetLastError();
          result = DOCUMENT_WRITE_ERROR;
        } else {
          int64_t keepLength = s->partLength;
          if (!BuildSplicedFile(s, full, part, whole, &error) ||
              !CommitTemporary(s, whole, full, nullptr, attributes, &error)) {
            s->partLength = keepLength;
            DeleteFileText(whole);
            result = DOCUMENT_WRITE_ERROR;
          }
          DropSaveTemp(s, whole, false);
        }
      }
      DropSaveTemp(s, part, true);
    } else {
      error = GetLastError();
    }
  } else {
    result = WriteFileSafely(s, full, s->pendingBackup, &error);
  }
  s->pendingBackup[0] = 0;
  if (result == DOCUMENT_WRITE_STOPPED) {
    if (s->markModified) s->markModified(s->context);
    ReopenDocument(s, full);
    return 0;
  }
  if (!DocumentWritten(result)) {
    // Nothing of the file was changed: the old file stays whole.
    if (result == DOCUMENT_WRITE_ERROR) {
      if (g_FileIoError.step) ReportWriteError(s, __LINE__);
      else ReportFileError(s, full, error, nullptr);
    }
    ReopenDocument(s, full);
    return 0;
  }
  if (s->man) {
    OpenFileMan(s->man, full, FILEMAN_READ | FILEMAN_SHARE_DENY_NONE, 0, 0, nullptr);
    if (IsFileManOpen(s->man) && s->rememberFileTime) s->rememberFileTime(s->context, s->man);
    CloseFileMan(s->man);
    InitFileMan(s->man, s->owner);
  }
  ReopenDocument(s, full);
  return result;
}

int SaveDocumentCopy(DocumentSave* s, char* path, int useTempFolder) {
  ClearFileIoError();
  bool localName = s->path && s->path[0] && !IsUrl(s->path);
  if (!path[0]) {
    char folder[MAX_PATH] = "";
    int place = s->backup ? s->backup->autoSavePlace : 0;
    if (!useTempFolder && place == 2 && s->backup->autoSaveFolder[0]) CopyTextBounded(folder, s->backup->autoSaveFolder, sizeof folder);
    else if (!useTempFolder && place == 3 && localName && s->currentFolder) CopyTextBounded(folder, s->currentFolder, sizeof folder);
    else GetTempPathText(MAX_PATH, folder);
    if (!MakeTempFileIn(folder, "SAV", path)) {
      ReportFileError(s, folder, GetLastError(), nullptr);
      path[0] = 0;
      return 0;
    }
    if (localName && !useTempFolder) {
      char named[MAX_PATH];
      CopyTextBounded(named, path, sizeof named);
      char* slash = LastPathSeparator(named);
      char* at = slash ? slash + 1 : named;
      int room = (int)(sizeof named - (size_t)(at - named));
      int n = snprintf(at, (size_t)room, "%s%s", NameOf(s->path), place == 3 ? ".SAV" : "");
      if (n > 0 && n < room && GetFileAttributesText(named) == INVALID_FILE_ATTRIBUTES) {
        DeleteFileText(path);
        CopyTextBounded(path, named, MAX_PATH);
      }
    }
  }
  char full[MAX_PATH];
  if (!FullPathOf(s, path, full, sizeof full)) CopyTextBounded(full, path, sizeof full);
  DWORD error = 0;
  int result = WriteFileSafely(s, full, nullptr, &error);
  if (result != DOCUMENT_WRITE_OK) {
    path[0] = 0;
    if (result == DOCUMENT_WRITE_STOPPED) {
      if (s->markModified) s->markModified(s->context);
    } else if (result == DOCUMENT_WRITE_ERROR) {
      if (g_FileIoError.step) ReportWriteError(s, __LINE__);
      else ReportFileError(s, full, error, nullptr);
    }
    return 0;
  }
  return s->refreshPage ? s->refreshPage(s->context) : 1;
}
