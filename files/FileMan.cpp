/*
 * Opens, closes and writes a document file through a Windows handle, and puts a local temporary
 * file in place of network and add-in sources. OpenFileMan first settles which path to open, then
 * prepares the read ahead and creates the handle. CloseFileMan goes the other way: it closes the
 * handle, sends the temporary file back where asked, and then deletes it. InitFileMan must run
 * before either of them. Seeks, writes and end-of-file changes pass through tracked wrappers that
 * note a failure in one process-wide record, which FormatFileWriteErrorText prints later.
 */
#include "files/FileMan.h"
#include "files/ReadAhead.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include <stdio.h>
#include <string.h>

// A success never clears the record, and each kind of step has its own fields, so a seek error can
// still stand beside a later write error; step names the latest failure.
FileIoErrorRecord g_FileIoError;

void ClearFileIoError() { memset(&g_FileIoError, 0, sizeof g_FileIoError); }

// --- tracked wrappers ---------------------------------------------------------------

int64_t SeekFile64Tracked(HANDLE file, int64_t distance, DWORD method, int line) {
  // A valid position is never negative, so -1 cannot be mistaken for a result.
  LARGE_INTEGER d, now;
  d.QuadPart = distance;
  if (!SetFilePointerEx(file, d, &now, method)) {
    g_FileIoError.step = 1;
    g_FileIoError.seekError = GetLastError();
    g_FileIoError.seekLine = line;
    return -1;
  }
  return now.QuadPart;
}

DWORD WriteFileTracked(HANDLE file, const void* data, DWORD bytes, int line) {
  DWORD done = 0;
  BOOL ok = WriteFile(file, data, bytes, &done, nullptr);
  // A write the system accepts but cuts short sets no system error, so it is recorded as
  // ERROR_DISK_FULL. With 4096 bytes asked and 1000 written the result is 1000, while a failed
  // call gives 0; callers therefore compare the result with the count they asked for.
  if (!ok || done != bytes) {
    g_FileIoError.step = 2;
    g_FileIoError.writeError = ok ? ERROR_DISK_FULL : GetLastError();
    g_FileIoError.writeLine = line;
    g_FileIoError.writeRequested = bytes;
    g_FileIoError.writeDone = done;
    if (!ok) done = 0;
  }
  return done;
}

BOOL SetEndOfFileTracked(HANDLE file, int line) {
  if (SetEndOfFile(file)) return TRUE;
  g_FileIoError.step = 3;
  g_FileIoError.setEndError = GetLastError();
  g_FileIoError.setEndLine = line;
  return FALSE;
}

// --- small helpers -------------------------------------------------------------------

static char* CopyText(const char* text, uint32_t bytes) {
  // bytes is the capacity of the block and longer text is cut to it. The block is zeroed, so a
  // null text gives an empty string with room to be filled later, as OpenFileMan does for the
  // address a fetch reports.
  char* copy = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, bytes));
  if (copy && text) CopyTextBounded(copy, text, (int)bytes);
  return copy;
}

// --- object ---------------------------------------------------------------------------------

void InitFileMan(FileMan* m, FileManOwner* owner) {
  // Nothing is freed here, so the object must be new or already closed. Zero would not read as a
  // closed handle, hence INVALID_HANDLE_VALUE. tempPath points into the object itself, so a plain
  // copy of the structure would still use the first object's buffer.
  memset(m, 0, sizeof *m);
  CodecStateInit(&m->codec, GetACP(), 0, 0, nullptr);
  m->handle = INVALID_HANDLE_VALUE;
  m->owner = owner;
  m->tempPath = m->tempPathBuffer;
}

// Names are made and files deleted only for the object's own buffer. A caller's buffer must
// already hold a usable path, and that file stays the caller's to delete.
void FileManSetTempPath(FileMan* m, char* buffer) { m->tempPath = buffer ? buffer : m->tempPathBuffer; }

int FileManIsDeviceName(const char* path) {
  if (!path) return 0;
  // The last element: after the last separator (a trail byte 0x5C is no backslash).
  const char* last = path;
  const char* end = path + strlen(path);
  for (const char* p = path; p < end;) {
    int n = InternalCharBytes(p, end);
    if (n == 1 && (*p == '\\' || *p == '/' || *p == ':')) last = p + 1;
    p += n;
  }
  // The system drops trailing dots and blanks from a name, so "CON." is the device too.
  size_t n = (size_t)(end - last);
  while (n > 0 && (last[n - 1] == '.' || last[n - 1] == ' ')) --n;
  // The whole element must match: "C:\dir\con. " is cut to "con" and refused, while "con.txt" (7
  // characters) and "COM10" (5) are ordinary names.
  if (n != 3 && n != 4) return 0;
  // Five bytes leave a terminating zero after four characters. Only ASCII letters are raised, so
  // the locale has no influence.
  char name[5] = {0};
  for (size_t i = 0; i < n; ++i) {
    char c = last[i];
    name[i] = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
  }
  if (n == 3) return !strcmp(name, "AUX") || !strcmp(name, "CON") || !strcmp(name, "NUL") || !strcmp(name, "PRN");
  if (!strncmp(name, "COM", 3)) return name[3] >= '0' && name[3] <= '9';
  return !strcmp(name, "LPT1") || !strcmp(name, "LPT2");
}

static void OwnerShellOpen(FileMan* m, const char* url) {
  FileManOwner* o = m->owner;
  if (o && o->shellOpen) o->shellOpen(o, url);
  else ShellExecuteText(m->ownerWindow, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
}

// 0 no content type, 1 handed to another program, 2 web page, 3 text or ftp file,
// 4 fetch failed; -1 the add-in could not be made.
static int FetchNetworkSource(FileMan* m, HWND window, const char* source, const char* tempPath, char* finalUrl) {
  FileManOwner* o = m->owner;
  const FileManNetEx* net = o ? o->netEx : nullptr;
  // An empty finalUrl is the sign of a failed fetch below, so it is cleared before the add-in can
  // fill it. The buffer must hold FILEMAN_FINAL_URL_BYTES.
  finalUrl[0] = 0;
  if (!net || !net->create || !net->create(net->context)) return 4;
  char plain[FILEMAN_FINAL_URL_BYTES];
  CopyTextBounded(plain, source, sizeof plain);
  // The add-in gets the address without its fragment; the full source is put back at the end if
  // the address did not change.
  if (char* hash = strchr(plain, '#')) *hash = 0;
  if (o->referer && net->setReferer) net->setReferer(net->context, o->referer);
  if (m->openFlags & FILEMAN_FETCH_ALWAYS) {
    int form = 0;
    // The form number follows the prefix directly: "<form2" gives 2 and is passed as 3, and a
    // source without the prefix is passed as 1.
    if (!strncmp(plain, "<form", 5)) form = atoi(plain + 5);
    int mode = m->codec.kind == ENC_UTF8 ? 3 : m->codec.kind == ENC_EUCJP ? 2 : 1;
    if (net->showForm) net->showForm(net->context, window, tempPath, mode, form + 1, finalUrl, FILEMAN_FINAL_URL_BYTES);
  } else {
    // The close item and fetchBusy are switched back whatever loadFile achieved, because success
    // is judged only afterwards from finalUrl.
    if (o->setCloseEnabled) o->setCloseEnabled(o, 0);
    o->fetchBusy = 1;
    if (net->loadFile) net->loadFile(net->context, window, plain, tempPath, finalUrl, FILEMAN_FINAL_URL_BYTES);
    o->fetchBusy = 0;
    if (o->setCloseEnabled) o->setCloseEnabled(o, 1);
    if (window) InvalidateRect(window, nullptr, TRUE);
  }
  // Ends the text even if the add-in filled the whole buffer.
  finalUrl[FILEMAN_FINAL_URL_BYTES - 1] = 0;
  if (!finalUrl[0]) {
    if (net->release) net->release(net->context);
    return 4;
  }
  int32_t openType = 0, capability = 0, analysis = 0;
  char contentType[101] = "";
  bool ftp = IsFtpUrl(source) != 0;
  if (net->getProperty) {
    if (ftp) {
      // OpenType is asked for only when the capability bit is there; otherwise it stays 0 and
      // neither of its bits takes effect below.
      if (net->getProperty(net->context, "Capability", &capability, nullptr, 0) && (capability & 4))
        net->getProperty(net->context, "OpenType", &openType, nullptr, 0);
    } else {
      net->getProperty(net->context, "ContentType", nullptr, contentType, sizeof contentType);
      contentType[sizeof contentType - 1] = 0;
    }
    if (net->getProperty(net->context, "IsAnalysis", &analysis, nullptr, 0) && analysis) m->addinAnalysis = 1;
  }
  if (net->release) net->release(net->context);
  int cls;
  if (ftp) {
    if (openType & 2) m->addinBinary = 1;
    if (openType & 4) m->sniffedKind = ENC_BINARY;
    cls = 3;
  } else {
    const char* cs = strstr(contentType, "charset=");
    // With "text/html; charset=utf-8" the lookup starts at "utf-8".
    m->sniffedKind = cs ? (uint8_t)LookupCharsetName(nullptr, cs + 8) : 0;
    if (!contentType[0]) cls = 0;
    else if (!_strnicmp(contentType, "text/html", 9)) cls = 2;
    else if (!_strnicmp(contentType, "text/plain", 10)) cls = 3;
    else {
      // Content that is neither a page nor plain text goes to the shell by its address, and class
      // 1 makes OpenFileMan drop the temporary file and return 2.
      if (IsUrl(finalUrl)) OwnerShellOpen(m, finalUrl);
      cls = 1;
    }
  }
  // A source "page#top" was fetched as "page"; if that is also the final address, the caller gets
  // "page#top" back. After a redirect the new address stays as reported.
  if (!strcmp(finalUrl, plain)) CopyTextBounded(finalUrl, source, FILEMAN_FINAL_URL_BYTES);
  return cls;
}

static bool MakeTempName(char* out, const char* prefix) {
  char folder[MAX_PATH];
  if (!GetTempPathText(MAX_PATH, folder)) return false;
  // With the number 0 the system also creates an empty file under the name it picks. That reserves
  // the name, and it means a file has to be deleted even if nothing was written to it. out needs
  // MAX_PATH bytes.
  return GetTempFileNameText(folder, prefix, 0, out) != 0;
}

static void FreeConversion(FileMan* m) {
  m->sourcePath = static_cast<char*>(TW_FREE(m->sourcePath));
  m->convBuffer = static_cast<unsigned char*>(TW_FREE(m->convBuffer));
  m->convBuffer2 = static_cast<unsigned char*>(TW_FREE(m->convBuffer2));
}

// openPath starts as the caller's path and is replaced when a temporary or local copy stands in,
// while sourcePath keeps the source. The old handle is overwritten without being closed, so an
// earlier file must be closed first.
int OpenFileMan(FileMan* m, const char* path, uint32_t access, int startThread, uint32_t openFlags,
                const char* localCopy) {
  if (FileManIsDeviceName(path)) {
    m->handle = INVALID_HANDLE_VALUE;
    m->lastError = ERROR_ACCESS_DENIED;
    return 0;
  }
  FreeConversion(m);
  FileManOwner* o = m->owner;
  m->ownerWindow = o ? o->window : nullptr;
  m->openFlags = openFlags;
  // An empty buffer means there is no temporary file to delete.
  m->tempPathBuffer[0] = 0;
  m->preConverted = 0;
  m->addinAnalysis = 0;
  ClearFileIoError();
  const char* openPath = path;

  bool mdoc = o && o->mdocMode;
  // Local paths come this way too when a page is to be converted or a fetch is forced. A document
  // of the edit-mode add-in has its own branch further down.
  if (o && o->useNetEx && o->netEx && !mdoc && (IsUrl(path) || (openFlags & (FILEMAN_CONVERT_PAGE | FILEMAN_FETCH_ALWAYS)))) {
    if (m->tempPath == m->tempPathBuffer) MakeTempName(m->tempPathBuffer, "TARN");
    // Nothing is fetched for a write-back. An ftp target makes the caller write into the temporary
    // file, and CloseFileMan uploads that file to sourcePath; other targets are opened directly.
    if (openFlags & FILEMAN_WRITE_BACK) {
      if (IsFtpUrl(path)) {
        m->sourcePath = CopyText(path, FILEMAN_SOURCE_BYTES);
        openPath = m->tempPath;
      }
    } else {
      if (!(openFlags & FILEMAN_FETCH_ALWAYS) && !IsUrl(path) && (openFlags & FILEMAN_CONVERT_PAGE)) {
        if (!FileExists(path)) {
          MessageBoxText(m->ownerWindow, "File not found.", nullptr, MB_ICONERROR);
          m->lastError = ERROR_FILE_NOT_FOUND;
          return 2;
        }
        // A page already on disk takes the same way as a copy supplied by the caller, so no fetch
        // is made.
        localCopy = path;
      }
      // Starts empty because FetchNetworkSource writes the final address into it; its 1168 bytes
      // exceed the 1040 the fetch may fill.
      m->sourcePath = CopyText(nullptr, FILEMAN_SOURCE_BYTES);
      if (!m->sourcePath) {
        m->lastError = ERROR_NOT_ENOUGH_MEMORY;
        return 2;
      }
      if (localCopy) {
        CopyTextBounded(m->sourcePath, path, FILEMAN_SOURCE_BYTES);
        m->preConverted = (openFlags & FILEMAN_CONVERT_PAGE) ? 1 : 0;
        openPath = localCopy;
      } else {
        int cls = FetchNetworkSource(m, m->ownerWindow, path, m->tempPath, m->sourcePath);
        if (cls == 2) {
          m->preConverted = (openFlags & FILEMAN_CONVERT_PAGE) ? 1 : 0;
          openPath = m->tempPath;
        } else if (cls == 3) {
          openPath = m->tempPath;
        } else if (cls == 0 || cls == 1 || cls == 4) {
          // Only a failed fetch is remembered. A missing content type or a hand-over to another
          // program also ends with 2 but leaves fetchFailed alone.
          if (cls == 4 && o->webBrowse) o->fetchFailed = 1;
          FreeConversion(m);
          if (m->tempPathBuffer[0]) {
            DeleteFileText(m->tempPathBuffer);
            m->tempPathBuffer[0] = 0;
          }
          return 2;
        } else {
          openPath = m->tempPath;
        }
      }
    }
  }

  if (mdoc && o->mdoc) {
    if (openFlags & FILEMAN_WRITE_BACK) {
      if (m->tempPath == m->tempPathBuffer) MakeTempName(m->tempPathBuffer, "TARN");
      m->sourcePath = CopyText(path, FILEMAN_SOURCE_BYTES);
      openPath = m->tempPath;
    } else if (o->mdoc->loadDocument) {
      SIZE_T size = 0;
      HGLOBAL block = o->mdoc->loadDocument(o->mdoc->context, path, &size);
      // Without a block the caller's path itself is opened below.
      if (block) {
        if (m->tempPath == m->tempPathBuffer) MakeTempName(m->tempPathBuffer, "TARN");
        HANDLE temp = CreateFileText(m->tempPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (temp != INVALID_HANDLE_VALUE) {
          void* bytes = GlobalLock(block);
          SIZE_T left = bytes ? size : 0;
          const char* at = static_cast<const char*>(bytes);
          while (left > 0) {
            // WriteFile takes a 32-bit count while the block size may be 64-bit. A block of
            // 0x50000000 bytes goes out as 0x40000000 and then 0x10000000.
            DWORD piece = left > 0x40000000 ? 0x40000000 : (DWORD)left;
            if (WriteFileTracked(temp, at, piece, __LINE__) != piece) break;
            at += piece;
            left -= piece;
          }
          // This handle shares nothing, so the open further down would fail while it exists.
          CloseHandle(temp);
          if (bytes) GlobalUnlock(block);
        }
        // The block belongs to this function once loadDocument has returned it.
        GlobalFree(block);
        m->sourcePath = CopyText(path, FILEMAN_SOURCE_BYTES);
        openPath = m->tempPath;
      }
    }
  }

  m->sniffHtml = o ? o->senseHtmlLoad : 0;
  // An http source is searched for a charset whatever its name; other paths need a web page
  // extension.
  if (m->sniffHtml && !IsHttpUrl(path)) {
    char copy[MAX_PATH * 2];
    CopyTextBounded(copy, path, sizeof copy);
    char ext[80];
    GetFileExtension(copy, ext, 64 + 16);
    if (!IsWebPageExtension(ext)) m->sniffHtml = 0;
  }

  // The low two bits choose the access and the 0x70 bits the sharing: 0x22 opens for reading and
  // writing and lets others only read.
  DWORD desired = (access & 3) == FILEMAN_WRITE ? GENERIC_WRITE
                : (access & 3) == FILEMAN_READWRITE ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  DWORD share;
  switch (access & 0x70) {
    case FILEMAN_SHARE_EXCLUSIVE: share = 0; break;
    case FILEMAN_SHARE_DENY_WRITE: share = FILE_SHARE_READ; break;
    case FILEMAN_SHARE_DENY_READ: share = FILE_SHARE_WRITE; break;
    default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
  }

  // Comes before the file is opened, so a failure here leaves no file handle to close.
  if (!ReadAheadOpen(m, startThread)) {
    m->handle = INVALID_HANDLE_VALUE;
    return 0;
  }

  // OPEN_EXISTING also suits a write-back, because MakeTempName has already created the temporary
  // file.
  m->handle = CreateFileText(openPath, desired, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Taken at once, before the cleanup calls below can change it. It tells a failure only when the
  // handle is invalid.
  m->lastError = GetLastError();
  m->openedByWindow = 0;
  m->totalRead = 0;
  if (m->handle == INVALID_HANDLE_VALUE) {
    FreeConversion(m);
    StopReadAhead(m);
  } else {
    ReadAheadAttachFile(m);
  }
  // A part end set before the open is lost; it must be set afterwards.
  m->partEnd = 0;
  return 1;
}

DWORD OpenFileManForWrite(FileMan* m, const char* path) {
  // OPEN_ALWAYS keeps the content of an existing file, so after writing less than before the
  // caller must cut the rest with FileManSetEndOfFile.
  m->handle = CreateFileText(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  // Saved before ReadAheadOpen, which may change the system error. A nonzero value need not be a
  // failure: ERROR_ALREADY_EXISTS comes with a valid handle.
  DWORD error = GetLastError();
  m->openedByWindow = 0;
  ReadAheadOpen(m, 0);
  m->partEnd = 0;
  m->lastError = error;
  return error;
}

static void FreeHeldBlocks(FileMan* m) {
  for (int i = 0; i < m->heldCount; ++i) {
    // Lent bytes are a slot's buffer and must not be freed here; the snapshot is owned in both
    // cases.
    if (m->held[i].lentSlot < 0) TW_FREE(m->held[i].bytes);
    TW_FREE(m->held[i].snapshot);
  }
  m->held = static_cast<FileManHeldBlock*>(TW_FREE(m->held));
  m->heldCount = m->heldCapacity = 0;
}

// The temporary copy goes back to the edit-mode add-in.
static void WriteBackToMdoc(FileMan* m) {
  FileManOwner* o = m->owner;
  HANDLE temp = CreateFileText(m->tempPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (temp == INVALID_HANDLE_VALUE) return;
  int64_t size = GetFileSize64(temp);
  if (size >= 0 && size < 0x7FFFFFFF) {
    // The extra byte keeps the request above zero, so an empty file is saved as an empty document.
    // If the block cannot be had or the read comes up short, saveDocument is not called.
    void* bytes = TW_ALLOC(LMEM_FIXED, (uint32_t)size + 1);
    DWORD got = 0;
    if (bytes && ReadFile(temp, bytes, (DWORD)size, &got, nullptr) && got == (DWORD)size)
      o->mdoc->saveDocument(o->mdoc->context, m->sourcePath, bytes, (SIZE_T)size);
    TW_FREE(bytes);
  }
  CloseHandle(temp);
}

int CloseFileMan(FileMan* m) {
  int result = 1;
  // The temporary file must be closed before it is sent back: WriteBackToMdoc opens it without
  // sharing, which an open handle would prevent.
  if (m->handle != INVALID_HANDLE_VALUE) CloseHandle(m->handle);
  m->handle = INVALID_HANDLE_VALUE;
  m->openedByWindow = 0;
  FileManOwner* o = m->owner;
  if ((m->openFlags & FILEMAN_WRITE_BACK) && m->sourcePath) {
    // Setting bit 0x20 turns "F" (0x46) into "f" (0x66), so the case of the scheme does not
    // matter.
    if (IsUrl(m->sourcePath) && (m->sourcePath[0] | 0x20) == 'f') {
      const FileManNetEx* net = o ? o->netEx : nullptr;
      // Stays 0 when the add-in is missing or cannot be created, so the caller learns that the
      // upload did not happen.
      result = 0;
      if (net && net->create && net->create(net->context)) {
        if (net->saveFile) result = net->saveFile(net->context, m->ownerWindow, m->sourcePath, m->tempPath) ? 1 : 0;
        if (net->release) net->release(net->context);
      }
    }
    if (o && o->mdocMode && o->mdoc && o->mdoc->saveDocument) WriteBackToMdoc(m);
  }
  // Only now, since both ways of writing back need sourcePath and the temporary file.
  FreeConversion(m);
  if (m->tempPathBuffer[0]) {
    DeleteFileText(m->tempPathBuffer);
    m->tempPathBuffer[0] = 0;
  }
  FreeHeldBlocks(m);
  ReadAheadClose(m);
  m->partEnd = 0;
  return result;
}

int64_t FileManSeek(FileMan* m, int64_t position, DWORD method, int line) {
  return SeekFile64Tracked(m->handle, position, method, line);
}

DWORD FileManWrite(FileMan* m, const void* data, DWORD bytes, int line) {
  // Here 0 is no failure and g_FileIoError is left alone, so callers must compare with the
  // requested count.
  if (bytes == 0) return 0;
  return WriteFileTracked(m->handle, data, bytes, line);
}

int FileManSetEndOfFile(FileMan* m, int line) {
  if (SetEndOfFileTracked(m->handle, line)) return 1;
  // Seek and write failures stay in g_FileIoError only; this one is also copied to lastError.
  m->lastError = g_FileIoError.setEndError;
  return 0;
}

int64_t GetFileSize64(HANDLE file) {
  LARGE_INTEGER size;
  // A size that cannot be read comes back as 0, the same as an empty file.
  if (!GetFileSizeEx(file, &size)) return 0;
  return size.QuadPart;
}

int64_t FileManGetSize(FileMan* m) { return GetFileSize64(m->handle); }

int64_t GetFileSizeByName(const char* path) {
  FINDDATATEXT found;
  // The size comes from the directory entry, so the file itself is not opened; a path that is not
  // found gives 0.
  HANDLE h = FindFirstFileText(path, &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  // The high half is widened before the shift: high 1 and low 5 give 4294967301.
  return ((int64_t)found.nFileSizeHigh << 32) | found.nFileSizeLow;
}

BOOL FileManGetInfo(FileMan* m, BY_HANDLE_FILE_INFORMATION* info) { return GetFileInformationByHandle(m->handle, info); }

// --- copying ranges ----------------------------------------------------------------------

int CopyFileRangeForward(HANDLE toFile, int64_t to, HANDLE fromFile, int64_t from, int64_t length, void* buffer,
                         DWORD bufferSize) {
  // bufferSize must be above 0, or length would never shrink. 10000 bytes through a 4096-byte
  // buffer go as 4096, 4096 and 1808. A length of 0 or less succeeds without touching the files.
  while (length > 0) {
    DWORD piece = length > bufferSize ? bufferSize : (DWORD)length;
    DWORD got = 0;
    // Both positions are set anew for each piece, because the two handles may be the same one with
    // a single file pointer.
    if (SeekFile64Tracked(fromFile, from, FILE_BEGIN, __LINE__) < 0) return 0;
    // Fewer bytes than asked means the range runs past the end of the file, which counts as a
    // failure. Pieces copied before it stay written.
    if (!ReadFile(fromFile, buffer, piece, &got, nullptr) || got != piece) return 0;
    if (SeekFile64Tracked(toFile, to, FILE_BEGIN, __LINE__) < 0) return 0;
    if (WriteFileTracked(toFile, buffer, piece, __LINE__) != piece) return 0;
    from += piece;
    to += piece;
    length -= piece;
  }
  return 1;
}

// --- error texts --------------------------------------------------------------------------

void FormatFileErrorText(char* out, int size, const char* path, DWORD error, const char* firstLine, int isFolder) {
  if (size <= 0) return;
  const char* known = nullptr;
  switch (error) {
    case 2: known = "File not found."; break;
    case 3: known = "File path not found."; break;
    case 5: known = isFolder ? "Folder access." : "Access denied."; break;
    case 15: known = "Invalid drive."; break;
    case 19: known = "Write protect."; break;
    case 21: known = "Not ready."; break;
    case 23: known = "CRC Error."; break;
    case 32: known = "Sharing vioration error."; break;
    case 112: known = "Disk full error."; break;
    case 0: known = "File access error."; break;
  }
  char code[48] = "";
  if (!known) snprintf(code, sizeof code, "File access error. \ncode = %lu", (unsigned long)error);
  // snprintf returns the length the full text would have had. A 30-character text in a 20-byte
  // buffer gives 30, so the n < size tests below stop further appending and keep size - n
  // positive.
  int n = snprintf(out, (size_t)size, "%s%s%s", firstLine && *firstLine ? firstLine : "",
                   firstLine && *firstLine ? "\n" : "", known ? known : code);
  if (path && n >= 0 && n < size) n += snprintf(out + n, (size_t)(size - n), "\nFile name = %s", path);
  if (!known && error && n >= 0 && n < size) {
    char system[512] = "";
    // System messages may contain inserts such as %1; no arguments are passed for them, so they
    // must be left as they are.
    if (FormatMessageText(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, system,
                          sizeof system, nullptr))
      snprintf(out + n, (size_t)(size - n), "\nCode %lu : %s", (unsigned long)error, system);
  }
}

void FormatFileWriteErrorText(char* out, int size, int line, int wasModified) {
  const FileIoErrorRecord& r = g_FileIoError;
  // Step 0, no failure recorded, takes the write fields like step 2. The record has to be printed
  // before the next OpenFileMan clears it.
  DWORD error = r.step == 1 ? r.seekError : r.step == 3 ? r.setEndError : r.writeError;
  int stepLine = r.step == 1 ? r.seekLine : r.step == 3 ? r.setEndLine : r.writeLine;
  // Line is the caller's own line, while the first Detail number is the line recorded with the
  // failing step.
  snprintf(out, (size_t)size,
           "Error at file write.\n%s\nLine:%d\nFunction:%d\nError:%lu\nDetail:%d,%lu,%lu,%lu,%lu,%lu,%lu",
           wasModified ? "" : "\n[Updated] flag has been set.\n", line, r.step, (unsigned long)error, stepLine,
           (unsigned long)error, (unsigned long)r.seekError, (unsigned long)r.writeError, (unsigned long)r.setEndError,
           (unsigned long)r.writeRequested, (unsigned long)r.writeDone);
}
