// TwRegIni.dll: the registry functions the editor binds, keeping the key tree in
// "TwRegIni.ini" beside this library instead of the system registry.
//
// Changes are held in memory and written when a changed key is closed (and when the
// process lets the library go). Several processes share the file: before each call
// the file is read again when another process rewrote it and this one holds no
// unwritten change; when both changed, the writer reads the other's file first and
// applies its own changes on top, so the last writer wins value by value, not file
// by file.
//
// A file this library could not read whole (another program holds it without sharing,
// it is too large, a read fails) is never written over: the process runs on what it
// has, keeps its changes, and writes them only once a later try reads the file whole.
// Lines of the file it cannot use are kept as comments, and the first read's trouble
// is handed once to the program (TwRegReadNotice) to tell the user.
#include <windows.h>
#include <set>
#include <string>
#include <vector>
#include "config/twregini/IniTree.h"

namespace {

const uint32_t kHandleMagic = 0x54524B59;   // "YKRT"
// ERROR_KEY_DELETED: an open handle whose key another call removed.
const LONG kKeyDeleted = 1018;

struct IniHandle {
  uint32_t magic;
  IniPath path;
};

struct JournalOp {
  enum Kind { kSetValue, kDeleteValue, kCreateKey, kDeleteKey } kind;
  IniPath path;
  std::string name;
  uint32_t type;
  std::string data;
};

CRITICAL_SECTION g_lock;
HMODULE g_module;
IniKey g_root;
std::set<IniHandle*> g_handles;
std::wstring g_iniPath;
HANDLE g_fileMutex;
bool g_loaded;
bool g_dirty;
FILETIME g_knownTime;
ULONGLONG g_knownSize;
bool g_knownExists;
std::vector<JournalOp> g_journal;

struct Lock {
  Lock() { EnterCriticalSection(&g_lock); }
  ~Lock() { LeaveCriticalSection(&g_lock); }
};

struct FileLock {
  bool held;
  FileLock() : held(false) {
    if (g_fileMutex) {
      DWORD r = WaitForSingleObject(g_fileMutex, 5000);
      held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
  }
  ~FileLock() {
    if (held) ReleaseMutex(g_fileMutex);
  }
};

bool FileStamp(FILETIME* time, ULONGLONG* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(g_iniPath.c_str(), GetFileExInfoStandard, &data)) return false;
  *time = data.ftLastWriteTime;
  *size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  return true;
}

bool StampChanged() {
  FILETIME t;
  ULONGLONG s;
  bool exists = FileStamp(&t, &s);
  if (exists != g_knownExists) return true;
  if (!exists) return false;
  return s != g_knownSize || CompareFileTime(&t, &g_knownTime) != 0;
}

// TwRegReadNotice's problem codes.
enum ReadResult : DWORD { kReadWhole = 0, kReadHeld = 1, kReadTooLarge = 2, kReadFailed = 3 };

// Files this size or larger are not read (the tree would not fit the address space well).
const ULONGLONG kLargestFile = 0x40000000;
// How long the first read waits for another program to let the file go.
const DWORD kHeldWaitMs = 3000;
// A file not read whole is tried again at most this often.
const ULONGLONG kRetryEveryMs = 1000;

bool g_readWhole;                        // the tree holds the whole file (or there is no file)
ULONGLONG g_lastTry;
bool g_noticeTaken;
DWORD g_noticeProblem;
std::vector<IniSkippedPart> g_noticeParts;

// Reads the file into root; root is replaced only when the file was read whole or
// does not exist (an empty tree), and is left as it was otherwise.
ReadResult ReadFileInto(IniKey* root, std::vector<IniSkippedPart>* skipped) {
  FILETIME time;
  ULONGLONG stampSize = 0;
  bool exists = FileStamp(&time, &stampSize);
  HANDLE f = CreateFileW(g_iniPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ReadResult result = kReadWhole;
  std::string text;
  if (f == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return kReadHeld;
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return kReadFailed;
  } else {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f, &size)) result = kReadFailed;
    else if ((ULONGLONG)size.QuadPart >= kLargestFile) result = kReadTooLarge;
    else if (size.QuadPart > 0) {
      try {
        text.resize((size_t)size.QuadPart);
      } catch (...) {
        result = kReadFailed;
      }
      DWORD got = 0;
      if (result == kReadWhole && (!ReadFile(f, &text[0], (DWORD)text.size(), &got, nullptr) || got != text.size())) {
        DWORD error = GetLastError();
        result = error == ERROR_LOCK_VIOLATION ? kReadHeld : kReadFailed;
      }
    }
    CloseHandle(f);
    if (result != kReadWhole) return result;
  }
  IniKey fresh;
  IniParse(&fresh, text.data(), text.size(), skipped);
  root->values.swap(fresh.values);
  root->children.swap(fresh.children);
  root->comments.swap(fresh.comments);
  g_knownExists = exists;
  g_knownTime = time;
  g_knownSize = stampSize;
  return kReadWhole;
}

// The first read: waits a while for another program holding the file, then runs on an
// empty tree and keeps what went wrong for the notice.
void FirstRead() {
  ULONGLONG start = GetTickCount64();
  ReadResult r;
  for (;;) {
    g_noticeParts.clear();
    r = ReadFileInto(&g_root, &g_noticeParts);
    if (r != kReadHeld || GetTickCount64() - start >= kHeldWaitMs) break;
    Sleep(100);
  }
  g_readWhole = r == kReadWhole;
  g_noticeProblem = r;
  g_lastTry = GetTickCount64();
}

// For a tree that does not hold the whole file: one more try, not more often than
// kRetryEveryMs. When it reads, the changes made meanwhile go on top of what it read.
bool TryReadWholeAgain() {
  if (g_readWhole) return true;
  ULONGLONG now = GetTickCount64();
  if (now - g_lastTry < kRetryEveryMs) return false;
  g_lastTry = now;
  if (ReadFileInto(&g_root, nullptr) != kReadWhole) return false;
  g_readWhole = true;
  return true;
}

void Replay(const JournalOp& op) {
  switch (op.kind) {
    case JournalOp::kCreateKey:
      IniCreateKey(&g_root, op.path, nullptr);
      break;
    case JournalOp::kDeleteKey:
      IniRemoveKey(&g_root, op.path);
      break;
    case JournalOp::kSetValue:
      IniSetValue(IniCreateKey(&g_root, op.path, nullptr), op.name, op.type, op.data);
      break;
    case JournalOp::kDeleteValue:
      if (IniKey* k = IniFindKey(&g_root, op.path)) IniDeleteValue(k, op.name);
      break;
  }
}

void Sync() {
  if (!g_loaded) {
    FileLock fl;
    FirstRead();
    g_loaded = true;
    return;
  }
  if (!g_readWhole) {
    FileLock fl;
    if (TryReadWholeAgain())
      for (const JournalOp& op : g_journal) Replay(op);
    return;
  }
  if (g_dirty || !StampChanged()) return;
  FileLock fl;
  // A file another process holds now is read on a later call; the tree stays as it is.
  ReadFileInto(&g_root, nullptr);
}

void Flush() {
  if (!g_dirty) return;
  FileLock fl;
  if (!g_readWhole) {
    if (!TryReadWholeAgain()) return;   // stays dirty: nothing is written over a file not read whole
    for (const JournalOp& op : g_journal) Replay(op);
  } else if (StampChanged()) {
    if (ReadFileInto(&g_root, nullptr) != kReadWhole) return;
    for (const JournalOp& op : g_journal) Replay(op);
  }
  std::string text = IniSerialize(&g_root);
  std::wstring temp = g_iniPath + L".tmp";
  HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;   // stays dirty: the next close tries again
  DWORD written = 0;
  BOOL ok = WriteFile(f, text.data(), (DWORD)text.size(), &written, nullptr) && written == text.size();
  CloseHandle(f);
  if (!ok || !MoveFileExW(temp.c_str(), g_iniPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    return;
  }
  g_knownExists = FileStamp(&g_knownTime, &g_knownSize);
  g_dirty = false;
  g_journal.clear();
}

void Record(JournalOp op) {
  g_dirty = true;
  g_journal.push_back(std::move(op));
}

const char* HiveName(HKEY key) {
  // The predefined keys are 0x80000000 + n, sign-extended in a 64-bit handle.
  ULONG_PTR high = (ULONG_PTR)key >> 32;
  if (high != 0 && high != 0xFFFFFFFFu) return nullptr;
  switch ((uint32_t)(ULONG_PTR)key) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
  }
  return nullptr;
}

// The path a handle stands for; false for a handle this library did not give out.
bool HandlePath(HKEY key, IniPath* path) {
  if (const char* hive = HiveName(key)) {
    path->assign(1, hive);
    return true;
  }
  IniHandle* h = reinterpret_cast<IniHandle*>(key);
  if (!h || g_handles.find(h) == g_handles.end() || h->magic != kHandleMagic) return false;
  *path = h->path;
  return true;
}

// The key of an open handle, with the status to answer when there is none.
IniKey* KeyOf(HKEY key, LONG* status, IniPath* path = nullptr) {
  IniPath p;
  if (!HandlePath(key, &p)) {
    *status = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  IniKey* k = IniFindKey(&g_root, p);
  if (!k) {
    // A hive always exists, even in an empty file.
    if (p.size() == 1) k = IniCreateKey(&g_root, p, nullptr);
    else {
      *status = kKeyDeleted;
      return nullptr;
    }
  }
  if (path) *path = p;
  *status = ERROR_SUCCESS;
  return k;
}

HKEY NewHandle(const IniPath& path) {
  IniHandle* h = new IniHandle{kHandleMagic, path};
  g_handles.insert(h);
  return reinterpret_cast<HKEY>(h);
}

std::string NameText(LPCSTR name) { return name ? std::string(name) : std::string(); }

LONG CopyOut(const std::string& data, LPBYTE out, LPDWORD size) {
  if (!size) return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD need = (DWORD)data.size();
  if (!out) {
    *size = need;
    return ERROR_SUCCESS;
  }
  if (*size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  if (need) memcpy(out, data.data(), need);
  *size = need;
  return ERROR_SUCCESS;
}

LONG CopyName(const std::string& name, LPSTR out, DWORD capacity, LPDWORD written) {
  if (!out) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > capacity) return ERROR_MORE_DATA;
  memcpy(out, name.c_str(), name.size() + 1);
  if (written) *written = (DWORD)name.size();
  return ERROR_SUCCESS;
}

template <class F>
LONG Guarded(F f) {
  // No exception may leave an export; an allocation failure is the caller's error.
  try {
    Lock lock;
    Sync();
    return f();
  } catch (...) {
    return ERROR_OUTOFMEMORY;
  }
}

}  // namespace

extern "C" {

LONG WINAPI TwRegOpenKeyEx(HKEY key, LPCSTR subkey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return Guarded([&]() -> LONG {
    LONG status;
    IniPath path;
    if (!KeyOf(key, &status, &path)) return status;
    if (!IniAppendSubkey(&path, subkey)) return ERROR_INVALID_PARAMETER;
    if (!IniFindKey(&g_root, path)) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
  });
}

LONG WINAPI TwRegCreateKeyEx(HKEY key, LPCSTR subkey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                             PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return Guarded([&]() -> LONG {
    LONG status;
    IniPath path;
    if (!KeyOf(key, &status, &path)) return status;
    if (!IniAppendSubkey(&path, subkey)) return ERROR_INVALID_PARAMETER;
    int created = 0;
    IniCreateKey(&g_root, path, &created);
    if (created) Record(JournalOp{JournalOp::kCreateKey, path, std::string(), 0, std::string()});
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
  });
}

LONG WINAPI TwRegCloseKey(HKEY key) {
  return Guarded([&]() -> LONG {
    if (HiveName(key)) {
      Flush();
      return ERROR_SUCCESS;
    }
    IniHandle* h = reinterpret_cast<IniHandle*>(key);
    auto it = g_handles.find(h);
    if (!h || it == g_handles.end()) return ERROR_INVALID_HANDLE;
    g_handles.erase(it);
    h->magic = 0;
    delete h;
    Flush();
    return ERROR_SUCCESS;
  });
}

LONG WINAPI TwRegQueryValueEx(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return Guarded([&]() -> LONG {
    LONG status;
    IniKey* k = KeyOf(key, &status);
    if (!k) return status;
    IniValue* v = IniFindValue(k, NameText(name));
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->type;
    return CopyOut(v->data, data, size);
  });
}

LONG WINAPI TwRegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return Guarded([&]() -> LONG {
    LONG status;
    IniPath path;
    IniKey* k = KeyOf(key, &status, &path);
    if (!k) return status;
    if (!data && size) return ERROR_NOACCESS;
    std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    IniSetValue(k, NameText(name), type, bytes);
    Record(JournalOp{JournalOp::kSetValue, path, NameText(name), type, bytes});
    return ERROR_SUCCESS;
  });
}

LONG WINAPI TwRegDeleteValue(HKEY key, LPCSTR name) {
  return Guarded([&]() -> LONG {
    LONG status;
    IniPath path;
    IniKey* k = KeyOf(key, &status, &path);
    if (!k) return status;
    if (!IniDeleteValue(k, NameText(name))) return ERROR_FILE_NOT_FOUND;
    Record(JournalOp{JournalOp::kDeleteValue, path, NameText(name), 0, std::string()});
    return ERROR_SUCCESS;
  });
}

LONG WINAPI TwRegDeleteKey(HKEY key, LPCSTR subkey) {
  return Guarded([&]() -> LONG {
    LONG status;
    IniPath path;
    if (!KeyOf(key, &status, &path)) return status;
    if (!IniAppendSubkey(&path, subkey)) return ERROR_INVALID_PARAMETER;
    if (path.size() <= 1) return ERROR_ACCESS_DENIED;   // a hive stays
    IniKey* k = IniFindKey(&g_root, path);
    if (!k) return ERROR_FILE_NOT_FOUND;
    // As in the registry: only a key without subkeys goes.
    if (!k->children.empty()) return ERROR_ACCESS_DENIED;
    IniRemoveKey(&g_root, path);
    Record(JournalOp{JournalOp::kDeleteKey, path, std::string(), 0, std::string()});
    Flush();
    return ERROR_SUCCESS;
  });
}

LONG WINAPI TwRegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
  return Guarded([&]() -> LONG {
    LONG status;
    IniKey* k = KeyOf(key, &status);
    if (!k) return status;
    if (index >= k->children.size()) return ERROR_NO_MORE_ITEMS;
    return CopyName(k->children[index]->name, name, nameSize, nullptr);
  });
}

LONG WINAPI TwRegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass,
                           LPDWORD classSize, PFILETIME lastWrite) {
  return Guarded([&]() -> LONG {
    LONG status;
    IniKey* k = KeyOf(key, &status);
    if (!k) return status;
    if (!nameSize) return ERROR_INVALID_PARAMETER;
    if (index >= k->children.size()) return ERROR_NO_MORE_ITEMS;
    LONG r = CopyName(k->children[index]->name, name, *nameSize, nameSize);
    if (r != ERROR_SUCCESS) return r;
    if (keyClass && classSize && *classSize) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (lastWrite) GetSystemTimeAsFileTime(lastWrite);
    return ERROR_SUCCESS;
  });
}

LONG WINAPI TwRegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                           LPDWORD dataSize) {
  return Guarded([&]() -> LONG {
    LONG status;
    IniKey* k = KeyOf(key, &status);
    if (!k) return status;
    if (!nameSize) return ERROR_INVALID_PARAMETER;
    if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const IniValue& v = k->values[index];
    LONG r = CopyName(v.name, name, *nameSize, nameSize);
    if (r != ERROR_SUCCESS) return r;
    if (type) *type = v.type;
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    return CopyOut(v.data, data, dataSize);
  });
}

// The trouble of the first read, handed out once per process (0 and an empty text on
// later calls, and when the file was read whole without a skipped line). problem gets
// 1 (held by another program), 2 (too large), 3 (a read failed) or 0. text (capacity
// size) gets the file's path as internal text and a line end, then one line per run of
// skipped lines: first line number, a tab, last line number, a tab, the first line's
// text (bytes below 0x20 as '?'), a line end; what does not fit is left off at a line
// end. Returns the number of skipped runs.
DWORD WINAPI TwRegReadNotice(DWORD* problem, char* text, DWORD size) {
  if (problem) *problem = 0;
  if (text && size) text[0] = 0;
  try {
    Lock lock;
    Sync();
    if (g_noticeTaken) return 0;
    g_noticeTaken = true;
    if (problem) *problem = g_noticeProblem;
    std::string out;
    char path[MAX_PATH * 3];
    if (!WideCharToMultiByte(CP_ACP, 0, g_iniPath.c_str(), -1, path, sizeof path, nullptr, nullptr)) path[0] = 0;
    out = std::string(path) + "\r\n";
    for (const IniSkippedPart& part : g_noticeParts) {
      std::string line = std::to_string(part.firstLine) + "\t" + std::to_string(part.lastLine) + "\t";
      for (char c : part.text) line.push_back((unsigned char)c < 0x20 ? '?' : c);
      line += "\r\n";
      if (text && out.size() + line.size() < size) out += line;
    }
    if (text && size) lstrcpynA(text, out.c_str(), (int)size);
    return (DWORD)g_noticeParts.size();
  } catch (...) {
    return 0;
  }
}

const char* WINAPI TwRegCopyright() { return "TwRegIni: settings kept in TwRegIni.ini beside the program"; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    InitializeCriticalSection(&g_lock);
    bool table[256];
    for (int b = 0; b < 256; b++) table[b] = IsDBCSLeadByte((BYTE)b) != 0;
    IniSetLeadBytes(table);
    WCHAR path[MAX_PATH + 16];
    DWORD n = GetModuleFileNameW(instance, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return FALSE;
    WCHAR* slash = wcsrchr(path, L'\\');
    wcscpy(slash ? slash + 1 : path, L"TwRegIni.ini");
    g_iniPath = path;
    // One lock per settings file, so that two installs do not wait for each other.
    uint32_t hash = 2166136261u;
    for (const WCHAR* p = path; *p; p++) {
      WCHAR c = (WCHAR)(ULONG_PTR)CharUpperW((LPWSTR)(ULONG_PTR)*p);
      hash = (hash ^ c) * 16777619u;
    }
    WCHAR mutexName[40];
    wsprintfW(mutexName, L"TwRegIniFile_%08X", hash);
    g_fileMutex = CreateMutexW(nullptr, FALSE, mutexName);
  } else if (reason == DLL_PROCESS_DETACH) {
    // At process end other threads are gone; a FreeLibrary still flushes under the lock.
    if (!reserved) {
      Lock lock;
      Flush();
    } else {
      Flush();
    }
  }
  return TRUE;
}

}  // extern "C"
