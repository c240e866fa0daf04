// The install round trip, run by tests/InstallRoundTrip.sh inside a Wine prefix of its
// own: the setup program as a user and the editor meet it. The silent install puts the
// files, the Uninstall entry, the associations and the shortcuts in place; the installed
// editor starts; the association, browser and shortcut pages started as the editor's
// Associate page starts them change what they show; a second install over a library the
// shell holds moves it aside; the removal runs in its two processes and takes away what
// the installation put there and nothing else. Then the association writer's rules on
// their own.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commctrl.h>
#include <prsht.h>
#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/CheckedAlloc.h"
#include "platform/tests/Wait.h"
#include "setup/SetupAssoc.h"
#include "setup/SetupAssocList.h"
#include "setup/SetupState.h"

namespace {

// An unset variable gives an empty text, which the round trip's SetUp turns into a failure.
std::wstring Env(const wchar_t* name) {
  wchar_t value[1024] = L"";
  GetEnvironmentVariableW(name, value, 1024);
  return value;
}

// Read once while the program starts, before a test runs. The source folder holds the setup
// program and its files; the destination is where they are installed.
const std::wstring kSource = Env(L"TW_SETUP_SOURCE");
const std::wstring kDest = Env(L"TW_SETUP_DEST");
const std::wstring kUninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vessa";
// The upper limit of a single wait in milliseconds. The waits end as soon as their condition
// holds, so a long limit costs time only when something fails.
constexpr DWORD kWait = 60000;

// Used for the failure messages, which are narrow. The count includes the terminator, hence n - 1;
// a text that does not fit in the buffer comes back empty.
std::string Utf8(const std::wstring& text) {
  char out[8192];
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return n > 0 ? std::string(out, (size_t)(n - 1)) : std::string();
}

// Windows compares paths and file names without regard to case, so the tests lower both sides
// before they compare.
std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), ::towlower);
  return text;
}


// --- registry and files ------------------------------------------------------------------

// The value as text (REG_SZ) or "(missing)"; a REG_MULTI_SZ with its parts joined by "|".
std::wstring ReadValue(HKEY root, const std::wstring& path, const wchar_t* name, REGSAM view = 0) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return L"(missing)";
  wchar_t data[4096] = {};
  // Four bytes of the zeroed array are held back, so a value stored without its terminator still
  // ends with zeros.
  DWORD type = 0, size = sizeof data - 4;
  LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return L"(missing)";
  // A number comes back as decimal text, so callers compare numbers and strings in the same way.
  if (type == REG_DWORD) {
    DWORD number;
    memcpy(&number, data, sizeof number);
    return std::to_wstring(number);
  }
  if (type == REG_MULTI_SZ) {
    // Over the whole value: the pending renames hold empty strings between their parts.
    std::wstring joined;
    const wchar_t* end = data + size / sizeof(wchar_t);
    // Goes on over empty strings until only the last unit is left. With the units a 0 0 b 0 0 it
    // takes "a", steps over the empty string, takes "b" and stops at the last zero: "a|b|".
    // Stopping at the first empty string would lose "b".
    for (const wchar_t* p = data; p < end && (*p || p + 1 < end); p += wcslen(p) + 1)
      if (*p) joined += std::wstring(p) + L"|";
    return joined;
  }
  return data;
}

bool KeyExists(HKEY root, const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Creates the key and missing keys above it; a null name writes the default value. It returns
// nothing because ASSERT_EQ can only be used in a void function.
void WriteValue(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& text) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 (DWORD)((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  // A file that cannot be opened for whatever reason reads as this text, also one that another
  // handle holds open for writing, since this open does not share writing.
  if (f == INVALID_HANDLE_VALUE) return "(missing)";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
  CloseHandle(f);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f) << Utf8(path);
  DWORD written = 0;
  WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(f);
}

// True for folders as well as files.
bool FileExistsW(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in the folder, lower-cased, without "." and "..".
std::set<std::wstring> FolderNames(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
  // A folder that does not exist gives the same empty set as an empty one.
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.insert(Lower(name));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

// Stays empty when the system has no such folder.
std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// The flag separates a shortcut that could not be read from one whose fields are empty.
struct LinkInfo {
  bool loaded = false;
  std::wstring target, folder;
  int show = 0;
};

// Needs COM to be initialized on this thread, which the fixture's SetUp does. The link object is
// created first, then asked for the interface that loads it from a file; each is released on the
// way out.
LinkInfo ReadLink(const std::wstring& path) {
  LinkInfo info;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return info;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t text[MAX_PATH] = L"";
      link->GetPath(text, MAX_PATH, nullptr, 0);
      info.target = text;
      link->GetWorkingDirectory(text, MAX_PATH);
      info.folder = text;
      info.loaded = true;
    }
    file->Release();
  }
  link->Release();
  // The show command as the file holds it (the header's field at byte 60): Wine's link
  // object does not read it back.
  std::string bytes = ReadFileBytes(path);
  // The field takes bytes 60 to 63, so at least 64 are needed. The "(missing)" text of an
  // unreadable file is shorter and leaves the value at 0.
  if (bytes.size() >= 64) memcpy(&info.show, bytes.data() + 60, sizeof info.show);
  return info;
}

// --- processes and windows ------------------------------------------------------------------

struct Process {
  // Zeroed so that the destructor can tell a process that was never started. The object owns both
  // handles and must not be copied, or they would be closed twice.
  PROCESS_INFORMATION pi = {};
  bool Start(const std::wstring& commandLine) {
    STARTUPINFOW startup = {sizeof startup};
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::wstring line = commandLine;
    return CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &pi) != 0;
  }
  // The exit code, or STILL_ACTIVE when it did not end in time.
  DWORD Wait(DWORD milliseconds) {
    // A process that never started answers the same as one that is still running, so callers check
    // Start first.
    if (!pi.hProcess) return STILL_ACTIVE;
    WaitForSingleObject(pi.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
  ~Process() {
    // A case that failed early leaves its setup program behind: it is ended by its own
    // handle, so the next case meets no dialog of it.
    if (pi.hProcess && Wait(0) == STILL_ACTIVE) TerminateProcess(pi.hProcess, 1);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
  }
};

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

DWORD RunToEnd(const std::wstring& commandLine) {
  Process p;
  // This code stands for a start that failed and differs from STILL_ACTIVE, which means the run
  // took too long.
  if (!p.Start(commandLine)) return 0xFFFFFFFF;
  return p.Wait(kWait);
}

// The exit code of a run whose standard error goes to *said.
DWORD RunToEndSaying(const std::wstring& commandLine, std::string* said) {
  wchar_t folder[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"tws", 0, path);
  // Two things let the child write to the file: this handle is inheritable, and CreateProcessW is
  // called with inheritance on.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE error = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup = {sizeof startup};
  // Makes the child use the handles given here. Only the error handle is set; input and output
  // stay null.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = error;
  Process p;
  std::wstring line = commandLine;
  DWORD code = 0xFFFFFFFF;
  if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &p.pi)) code = p.Wait(kWait);
  // Closed before the file is read, because ReadFileBytes cannot open a file that still has a
  // writing handle.
  CloseHandle(error);
  *said = ReadFileBytes(path);
  DeleteFileW(path);
  return code;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// Searches the whole tree below the window, whereas GetDlgItem sees only direct children; the
// wizard's controls are children of a page inside the frame. Returns the first match, or null.
HWND Descendant(HWND root, int id) {
  struct Search {
    int id;
    HWND found;
  } search = {id, nullptr};
  EnumChildWindows(
      root,
      [](HWND w, LPARAM p) -> BOOL {
        Search* s = reinterpret_cast<Search*>(p);
        if (GetDlgCtrlID(w) == s->id) {
          s->found = w;
          // Answering FALSE ends the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A null window gives an empty text, so the result of a failed search can be compared without a
// check of its own.
std::wstring TextOf(HWND window) {
  wchar_t text[2048] = L"";
  if (window) GetWindowTextW(window, text, 2048);
  return text;
}

// A visible top-level dialog for which the test holds.
HWND FindDialog(const std::function<bool(HWND)>& test) {
  // The callback must be a lambda without captures, so the test and the result travel through its
  // LPARAM in this structure.
  struct Search {
    const std::function<bool(HWND)>* test;
    HWND found;
  } search = {&test, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        Search* s = reinterpret_cast<Search*>(p);
        wchar_t cls[64] = L"";
        GetClassNameW(w, cls, 64);
        // "#32770" is the system's dialog class, which message boxes and property sheets share.
        // Dialogs of other processes are seen too, so a test that needs a certain process has to
        // check ProcessOf itself.
        if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w) || !(*s->test)(w)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForDialog(const std::function<bool(HWND)>& test, DWORD milliseconds = kWait) {
  HWND found = nullptr;
  // Keeps the window of the last try. After a timeout that is null, which callers take as "no such
  // dialog".
  WaitFor([&] { return (found = FindDialog(test)) != nullptr; }, milliseconds);
  return found;
}

// A message box: its text is the static 0xFFFF.
HWND WaitForBox(const std::wstring& text) {
  return WaitForDialog([&](HWND w) {
    // The process is not checked; the exact text alone identifies the box.
    HWND label = GetDlgItem(w, 0xFFFF);
    return label && TextOf(label) == text;
  });
}

// Posted, not sent: the command may open a modal box, as the uninstall question does, and a sent
// message would not return until that box was closed.
void Press(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id)); }

// Sent, so the box has its new state before a later posted message, such as Finish, is handled.
// BM_SETCHECK changes the mark without a click notification.
void SetCheck(HWND page, int id, bool on) {
  SendMessageW(Descendant(page, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
bool IsChecked(HWND page, int id) { return SendMessageW(Descendant(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The page of the wizard frame that holds the control, once it is shown.
HWND WizardPageWith(HWND frame, int id) {
  HWND control = nullptr;
  // A control may exist while its page is still hidden, so both its presence and its visibility
  // are awaited.
  WaitFor([&] { return (control = Descendant(frame, id)) != nullptr && IsWindowVisible(control); }, kWait);
  return control ? GetParent(control) : nullptr;
}

// A visible editor frame of the process, or null.
// A shown top-level window of the process with the class, or null.
HWND VisibleWindowOf(DWORD pid, const wchar_t* className) {
  struct Search {
    DWORD pid;
    const wchar_t* className;
    HWND found;
  } search = {pid, className, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t cls[64] = L"";
        GetClassNameW(w, cls, 64);
        // Class, visibility and process must all fit; hidden windows and those of another running
        // copy are passed over.
        if (wcscmp(cls, s->className) != 0 || !IsWindowVisible(w) || ProcessOf(w) != s->pid) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND VisibleFrameOf(DWORD pid) { return VisibleWindowOf(pid, L"Tarnwick32Class"); }

// The texts of a box's items, one a line (what it asks).
std::wstring BoxTexts(HWND box) {
  std::wstring all;
  // Walks the direct children, so the captions of the buttons appear next to the question itself.
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    wchar_t text[512] = L"";
    if (GetWindowTextW(item, text, 512) > 0) all += std::wstring(text) + L"\n";
  }
  return all;
}

// The extensions associated with the editor, in the order the association page lists
// them (the order of HKEY_CLASSES_ROOT's keys).
std::vector<std::wstring> EditorExtensions() {
  std::vector<std::wstring> list;
  wchar_t name[300];
  for (DWORD i = 0; RegEnumKeyW(HKEY_CLASSES_ROOT, i, name, 300) == ERROR_SUCCESS; ++i) {
    if (name[0] != L'.') continue;
    std::wstring progId = ReadValue(HKEY_CLASSES_ROOT, name, nullptr);
    // The prefix has 9 characters, and what follows must be the key's own extension: ".txt" with
    // "tarnwick.txt" counts, ".abc" with "tarnwick.txt" does not. The prefix is compared exactly,
    // the extension without regard to case.
    if (progId.rfind(L"tarnwick.", 0) == 0 && Lower(progId.substr(9)) == Lower(name + 1)) list.push_back(name + 1);
  }
  return list;
}

// Starts the installed setup program with a switch, as the editor's Associate page does.
struct PageRun {
  Process process;
  HWND frame = nullptr;
  // Waits for the first dialog of this process that holds the given control, so success also shows
  // that the switch opened the expected page.
  bool Start(const std::wstring& sw, int controlOnPage) {
    if (!process.Start(Quoted(kDest + L"\\TwSetup.exe") + L" " + sw)) return false;
    DWORD pid = process.pi.dwProcessId;
    frame = WaitForDialog([&](HWND w) { return ProcessOf(w) == pid && Descendant(w, controlOnPage); });
    return frame != nullptr;
  }
  // Posted because finishing leads to a further dialog; a sent message could keep the test from
  // ever pressing that dialog's OK.
  void Finish() { PostMessageW(frame, PSM_PRESSBUTTON, PSBTN_FINISH, 0); }
  // The final dialog of this run: press its OK.
  bool CloseFinalDialog(int idOnIt) {
    DWORD pid = process.pi.dwProcessId;
    // The wizard frame is ruled out by its handle, since it may still be visible and hold a
    // control with the same number.
    HWND last = WaitForDialog([&](HWND w) { return ProcessOf(w) == pid && Descendant(w, idOnIt) && w != frame; });
    if (!last) return false;
    Press(last, IDOK);
    return true;
  }
};

// --- the round trip --------------------------------------------------------------------------

class InstallRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here skips the test body, so without the script's environment no installation is
    // attempted.
    ASSERT_FALSE(kSource.empty()) << "TW_SETUP_SOURCE is not set: run tests/InstallRoundTrip.sh";
    CoInitialize(nullptr);
  }
  void TearDown() override { CoUninitialize(); }
  std::wstring Installed(const std::wstring& name) { return kDest + L"\\" + name; }
};

// One long case, because each part starts from what the one before left: the install makes five
// associations, the "/A" part takes one away, and the removal must find what remains. The parts
// cannot be reordered or run alone.
TEST_F(InstallRoundTrip, InstallUseAndRemove) {
  const std::wstring editor = Installed(L"Vessa.exe");
  const std::wstring quotedEditor = Quoted(editor);

  // -- a silent install refused: status 1, and the reason on its standard error -----------------
  std::string said;
  // "C:\" has 3 characters and counts as a root, which the destination check refuses. The silent
  // install then answers 0, and WinMain turns that into exit code 1.
  EXPECT_EQ(1u, RunToEndSaying(Quoted(kSource + L"\\TwSetup.exe") + L" /G C:\\", &said));
  EXPECT_NE(std::string::npos, said.find("TwSetup: ")) << "the refusal says nothing: " << said;
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "a refused install wrote its entry";

  // -- the silent install into a folder with blanks: status 0, nothing said ---------------------
  ASSERT_EQ(0u, RunToEndSaying(Quoted(kSource + L"\\TwSetup.exe") + L" /G " + Quoted(kDest), &said));
  EXPECT_EQ("", said);
  std::wstring recorded = ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstalledFiles");
  ASSERT_NE(L"(missing)", recorded);
  std::set<std::wstring> installed;
  // ReadValue puts a bar after each part, so the loop needs no step for a last one: "a|b|" gives
  // "a" and "b".
  for (size_t start = 0, bar; (bar = recorded.find(L'|', start)) != std::wstring::npos; start = bar + 1)
    installed.insert(Lower(recorded.substr(start, bar - start)));
  for (const wchar_t* name : {L"vessa.exe", L"twsetup.exe", L"tarnmsub.dll", L"tarnmac.dll", L"twjre.dll",
                              L"twshellex64.dll", L"default.key", L"c-function.hilight", L"twoutputpane.dll"})
    EXPECT_TRUE(installed.count(name)) << Utf8(name) << " is not recorded as installed";
  // Compared as whole sets: a file without a record fails as surely as a record without its file.
  EXPECT_EQ(installed, FolderNames(kDest)) << "the folder holds what the record names";
  for (const std::wstring& name : installed) {
    SCOPED_TRACE(Utf8(name));
    std::string copy = ReadFileBytes(Installed(name));
    EXPECT_TRUE(copy == ReadFileBytes(kSource + L"\\" + name)) << "not the source's bytes";
  }

  // -- the Uninstall entry -------------------------------------------------------------------
  EXPECT_EQ(L"\"" + kDest + L"\\twsetup.exe\" /R", ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"));
  EXPECT_EQ(kDest, ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"));
  EXPECT_EQ(editor, ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayIcon"));
  EXPECT_EQ(L"8.42", ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"));
  EXPECT_EQ(L"Vessa Editor 64 (8.42)", ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"));
  EXPECT_EQ(L"Orvande Corporation", ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher"));

  // -- the associations of the default list ---------------------------------------------------
  struct Assoc {
    const wchar_t* extension;
    const wchar_t* icon;
  } const defaults[] = {{L"txt", L"-1102"}, {L"mac", L"-1114"}, {L"c", L"-1116"}, {L"cpp", L"-1117"}, {L"h", L"-1118"}};
  for (const Assoc& a : defaults) {
    SCOPED_TRACE(Utf8(a.extension));
    std::wstring progId = std::wstring(L"tarnwick.") + a.extension;
    EXPECT_EQ(progId, ReadValue(HKEY_CLASSES_ROOT, std::wstring(L".") + a.extension, nullptr));
    EXPECT_EQ(quotedEditor + L" %1", ReadValue(HKEY_CLASSES_ROOT, progId + L"\\shell\\open\\command", nullptr));
    EXPECT_EQ(quotedEditor + L" /p %1", ReadValue(HKEY_CLASSES_ROOT, progId + L"\\shell\\print\\command", nullptr));
    std::wstring icon = ReadValue(HKEY_CLASSES_ROOT, progId + L"\\DefaultIcon", nullptr);
    EXPECT_EQ(Installed(L"TwSetup.exe,") + a.icon, icon) << "the icon moves into the install folder";
    // A negative number asks ExtractIconW for the icon with that resource number: "-1102" becomes
    // -1102 and selects the icon 1102, not a position in the file.
    HICON extracted = ExtractIconW(nullptr, Installed(L"TwSetup.exe").c_str(), (UINT)_wtoi(a.icon));
    // ExtractIconW answers null when it finds no icon and 1 when the file is of no kind that holds
    // icons; neither is a handle.
    EXPECT_TRUE(extracted && reinterpret_cast<INT_PTR>(extracted) != 1) << "no icon " << Utf8(a.icon);
    if (extracted) DestroyIcon(extracted);
    EXPECT_EQ(progId, ReadValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvande\\Tarnwick\\Capabilities\\FileAssociations",
                                (std::wstring(L".") + a.extension).c_str()));
  }
  // Empty differs from "(missing)" here: the value has to exist, with no text in it.
  EXPECT_EQ(L"", ReadValue(HKEY_CLASSES_ROOT, L".txt\\ShellNew", L"NullFile"));
  EXPECT_EQ(L"{5e941d80-bf96-11cd-b579-08002b30bfeb}", ReadValue(HKEY_CLASSES_ROOT, L".txt\\PersistentHandler", nullptr));
  EXPECT_EQ(L"SOFTWARE\\Orvande\\Tarnwick\\Capabilities",
            ReadValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"TarnwickEditor"));
  wchar_t profile[600] = L"";
  // Reads the Extensions section of the system's old profile, where the editor must be entered
  // next to its registry associations.
  GetProfileStringW(L"Extensions", L"txt", L"", profile, 600);
  EXPECT_EQ(editor + L" ^.txt", profile);

  // -- shortcuts, environment values, browser entries ---------------------------------------
  struct Shortcut {
    int csidl;
    // The shortcut in the startup folder is the one that starts minimized and without taking the
    // focus.
    int show;
  } const shortcuts[] = {{CSIDL_COMMON_PROGRAMS, SW_SHOWNORMAL}, {CSIDL_COMMON_DESKTOPDIRECTORY, SW_SHOWNORMAL},
                         {CSIDL_STARTUP, SW_SHOWMINNOACTIVE}};
  for (const Shortcut& s : shortcuts) {
    std::wstring path = ShellFolder(s.csidl) + L"\\Vessa.lnk";
    SCOPED_TRACE(Utf8(path));
    LinkInfo link = ReadLink(path);
    ASSERT_TRUE(link.loaded) << "no shortcut";
    // Compared without case, as the link may hold the path in another spelling of the same folder.
    EXPECT_EQ(Lower(editor), Lower(link.target));
    EXPECT_EQ(Lower(kDest), Lower(link.folder));
    EXPECT_EQ(s.show, link.show);
  }
  const std::wstring env = L"Software\\Orvande\\Vessa\\Env";
  EXPECT_EQ(L"1", ReadValue(HKEY_CURRENT_USER, env, L"Resident"));
  EXPECT_EQ(L"3656", ReadValue(HKEY_CURRENT_USER, env, L"ResidentHotkey"));
  EXPECT_EQ(L"32", ReadValue(HKEY_CURRENT_USER, env, L"CacheMax"));
  EXPECT_EQ(L"1", ReadValue(HKEY_CURRENT_USER, env, L"StatusBar"));
  // A silent install must leave this value out altogether; an empty one would fail here.
  EXPECT_EQ(L"(missing)", ReadValue(HKEY_CURRENT_USER, env, L"DefaultKeyFile"));
  // Checked under both the user's and the machine's root, and used again after the browser page,
  // which must remove both.
  const std::wstring viewSource = L"SOFTWARE\\Microsoft\\Internet Explorer\\View Source Editor\\Editor Name";
  EXPECT_EQ(quotedEditor, ReadValue(HKEY_CURRENT_USER, viewSource, nullptr));
  EXPECT_EQ(quotedEditor, ReadValue(HKEY_LOCAL_MACHINE, viewSource, nullptr));
  EXPECT_EQ(quotedEditor + L" %1",
            ReadValue(HKEY_CLASSES_ROOT, L".htm\\OpenWithList\\tarnwick\\shell\\edit\\command", nullptr));

  // -- the editor reads its highlight definitions out of the installed setup program ----------
  HMODULE setup = LoadLibraryExW(Installed(L"TwSetup.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, setup);
  int definitions = 0;
  EnumResourceNamesW(
      setup, L"HILIGHT",
      [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR count) -> BOOL {
        // The language is 0x11 with sublanguage 1, and (1 << 10) | 0x11 = 1041. The last parameter
        // carries the address of the counter.
        if (FindResourceExW(module, type, name, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT))) ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&definitions));
  EXPECT_EQ(26, definitions) << "HILIGHT resources of language 1041";
  EXPECT_NE(nullptr, FindResourceA(setup, "RUBY.HILIGHT", "hilight")) << "the editor asks with the type in lower case";
  FreeLibrary(setup);

  // -- the installed editor starts from there, its first start asking nothing ----------------
  // (the install leaves the state a first start expects, the hang check's mark among it)
  {
    // The block limits the life of the process object: if an ASSERT leaves it early, the
    // destructor ends the editor.
    Process vessa;
    ASSERT_TRUE(vessa.Start(quotedEditor));
    HWND frame = nullptr, box = nullptr;
    // Ends at whichever window comes first. A dialog is looked for before the frame, so a question
    // asked at startup is not mistaken for a slow start.
    ASSERT_TRUE(WaitFor([&] {
      box = VisibleWindowOf(vessa.pi.dwProcessId, L"#32770");
      return box || (frame = VisibleFrameOf(vessa.pi.dwProcessId)) != nullptr;
    }, kWait)) << "the installed editor shows no window";
    ASSERT_EQ(box, nullptr) << "the first start asked: " << Utf8(BoxTexts(box));
    // A question the frame shows at once after it stands.
    WaitFor([&] { return (box = VisibleWindowOf(vessa.pi.dwProcessId, L"#32770")) != nullptr || IsWindowEnabled(frame); }, kWait);
    // A modal box disables its owner, so the wait above ends when a box appears or when the frame
    // is enabled. The dialog is then looked for once more.
    EXPECT_EQ(VisibleWindowOf(vessa.pi.dwProcessId, L"#32770"), nullptr) << "the first start asked: " << Utf8(BoxTexts(box));
    wchar_t module[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    QueryFullProcessImageNameW(vessa.pi.hProcess, 0, module, &size);
    EXPECT_EQ(Lower(editor), Lower(module));
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_NE((DWORD)STILL_ACTIVE, vessa.Wait(kWait)) << "the editor did not end on WM_CLOSE";
    // The install turned "Resident" on: the first editor started the resident process,
    // which stays when the editor ends and holds the installed program. The test ends it,
    // as the one process that editor started.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = snapshot != INVALID_HANDLE_VALUE && Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
      // The snapshot still names the parent of a process after that parent has ended. Parent and
      // program name must both match, so other running copies are left alone.
      if (entry.th32ParentProcessID != vessa.pi.dwProcessId || _wcsicmp(entry.szExeFile, L"Vessa.exe") != 0) continue;
      if (HANDLE resident = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
        TerminateProcess(resident, 0);
        // TerminateProcess returns before the process is gone. The wait makes sure it has let go
        // of the program file, which a later part installs again.
        WaitForSingleObject(resident, kWait);
        CloseHandle(resident);
      }
    }
    if (snapshot != INVALID_HANDLE_VALUE) CloseHandle(snapshot);
  }

  // -- "/A": the association page alone; removing txt gives .txt back to the system -----------
  {
    std::vector<std::wstring> listed = EditorExtensions();
    ASSERT_EQ(5u, listed.size());
    // The page lists the extensions in the order of the registry keys, so the position found here
    // is also the row in the list box.
    int txt = (int)(std::find(listed.begin(), listed.end(), L"txt") - listed.begin());
    PageRun run;
    ASSERT_TRUE(run.Start(L"/A", 101)) << "no association page";
    HWND page = WizardPageWith(run.frame, 101);
    HWND list = Descendant(page, 101);
    EXPECT_EQ(5, (int)SendMessageW(list, LB_GETCOUNT, 0, 0)) << "the page lists the current associations";
    SendMessageW(list, LB_SETCURSEL, (WPARAM)txt, 0);
    // LB_SETCURSEL does not notify the parent, so the notification a user's click would cause is
    // sent by hand; the page enables Remove in answer to it.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), (LPARAM)list);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(Descendant(page, 103)) != 0; }, kWait)) << "Remove stays disabled";
    // Sent, so the entry is already gone from the list when the next line counts.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(103, BN_CLICKED), (LPARAM)Descendant(page, 103));
    EXPECT_EQ(4, (int)SendMessageW(list, LB_GETCOUNT, 0, 0));
    run.Finish();
    // Windows Vista and later end with the dialog that points to Default Programs.
    ASSERT_TRUE(run.CloseFinalDialog(1019)) << "no final dialog after the association page";
    // Only "/G" and "/R" have their result turned into a script's status. For this switch WinMain
    // passes on the setup's own 1 for done.
    EXPECT_EQ(1u, run.process.Wait(kWait));
    // The extension goes back to the system's own type instead of losing its default value, and
    // the profile entry below goes back to Notepad.
    EXPECT_EQ(L"txtfile", ReadValue(HKEY_CLASSES_ROOT, L".txt", nullptr));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"tarnwick.txt"));
    EXPECT_EQ(L"{5e941d80-bf96-11cd-b579-08002b30bfeb}", ReadValue(HKEY_CLASSES_ROOT, L".txt\\PersistentHandler", nullptr));
    GetProfileStringW(L"Extensions", L"txt", L"", profile, 600);
    EXPECT_STREQ(L"notepad.exe ^.txt", profile);
    EXPECT_EQ(L"tarnwick.c", ReadValue(HKEY_CLASSES_ROOT, L".c", nullptr)) << "the others stay";
    // The machine-wide list of the editor's types has to lose the extension as well, or it would
    // still be offered there.
    EXPECT_EQ(L"(missing)", ReadValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvande\\Tarnwick\\Capabilities\\FileAssociations", L".txt"));
  }

  // -- "/L": the browser page alone; clearing both boxes takes the entries away --------------
  {
    PageRun run;
    ASSERT_TRUE(run.Start(L"/L", 1012)) << "no browser page";
    HWND page = WizardPageWith(run.frame, 1012);
    // Both boxes must reflect the entries the silent install made. Clearing them afterwards is
    // then a real change, not a box left as it was.
    EXPECT_TRUE(IsChecked(page, 1011)) << "the page does not show the source viewer that is set";
    EXPECT_TRUE(IsChecked(page, 1012)) << "the page does not show the HTML editor entry that is there";
    SetCheck(page, 1011, false);
    SetCheck(page, 1012, false);
    run.Finish();
    ASSERT_TRUE(run.CloseFinalDialog(1043));
    EXPECT_EQ(1u, run.process.Wait(kWait));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, viewSource));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, viewSource));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L".htm\\OpenWithList\\tarnwick"));
  }

  // -- "/M": the shortcut page alone; "Send To" is made -------------------------------------
  {
    PageRun run;
    ASSERT_TRUE(run.Start(L"/M", 1053)) << "no shortcut page";
    HWND page = WizardPageWith(run.frame, 1053);
    // The label says "again" because the Start menu shortcut already exists from the install.
    EXPECT_EQ(L"&Register to Start menu, again", TextOf(Descendant(page, 1010)));
    // Only this box is changed; the other choices stay as the page showed them.
    SetCheck(page, 1053, true);
    run.Finish();
    ASSERT_TRUE(run.CloseFinalDialog(1043));
    EXPECT_EQ(1u, run.process.Wait(kWait));
    LinkInfo link = ReadLink(ShellFolder(CSIDL_SENDTO) + L"\\Vessa.lnk");
    EXPECT_TRUE(link.loaded) << "no Send To shortcut";
    EXPECT_EQ(Lower(editor), Lower(link.target));
  }

  // -- a second install while the shell holds the extension library -------------------------
  const std::wstring library = Installed(L"TwShellEx64.dll");
  // Loading the library into the test process stands in for the shell: a mapped file cannot be
  // overwritten, but it can be renamed. It stays loaded until the end, so the removal meets it as
  // well.
  HMODULE held = LoadLibraryW(library.c_str());
  ASSERT_NE(nullptr, held);
  // The text differs from the file in the source, so an overwritten copy would be noticed.
  WriteFileBytes(Installed(L"DEFAULT.KEY"), "the user's own keys");
  ASSERT_EQ(0u, RunToEnd(Quoted(kSource + L"\\TwSetup.exe") + L" /G " + Quoted(kDest)));
  EXPECT_EQ("the user's own keys", ReadFileBytes(Installed(L"DEFAULT.KEY"))) << "a silent install keeps user files";
  EXPECT_TRUE(FileExistsW(library + L".000")) << "the held library was not moved aside";
  // With the old library moved aside, the new one must have taken its usual name.
  EXPECT_TRUE(ReadFileBytes(library) == ReadFileBytes(kSource + L"\\TwShellEx64.dll"));
  const std::wstring sessionManager = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  EXPECT_NE(std::wstring::npos,
            Lower(ReadValue(HKEY_LOCAL_MACHINE, sessionManager, L"PendingFileRenameOperations")).find(Lower(library + L".000")))
      << "the moved library is not deleted at restart";

  // -- the removal, in its two processes ----------------------------------------------------
  WriteFileBytes(Installed(L"notes.txt"), "the user's notes");
  // The two files test different mistakes: deleting whatever lies in the folder, and deleting by a
  // fixed list of names instead of by what this installation recorded.
  WriteFileBytes(Installed(L"KEY.TXT"), "a file of the list this installation never had");
  WriteFileBytes(L"C:\\precious.txt", "named by the recent-file list");
  {
    // The recent-file list names a file the removal would delete; the list is the user's.
    std::string records(20 * 565, '\0');
    // Record 3 starts at byte 3 * 565 = 1695, and the path is put 264 bytes into it. The 15 bytes
    // are the characters alone; the zero fill ends the string.
    memcpy(&records[3 * 565 + 264], "C:\\precious.txt", 15);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvande\\Vessa\\Tarnwick.dat", 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, nullptr));
    RegSetValueExW(key, L"Open", 0, REG_BINARY, reinterpret_cast<const BYTE*>(records.data()), (DWORD)records.size());
    RegCloseKey(key);
  }
  // Read before the removal starts, since the removal deletes the key. It is run exactly as
  // stored, so its quoting is tested too.
  std::wstring uninstall = ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString");
  Process first;
  ASSERT_TRUE(first.Start(uninstall)) << "the UninstallString does not start: " << Utf8(uninstall);
  HWND question = WaitForDialog([&](HWND w) { return ProcessOf(w) == first.pi.dwProcessId && GetDlgItem(w, 1027); });
  ASSERT_NE(nullptr, question) << "no uninstall question";
  Press(question, 1027);
  HWND really = WaitForBox(L"Really?");
  ASSERT_NE(nullptr, really);
  Press(really, IDYES);
  // The first process must end by itself while the second does the work. For "/R" WinMain answers
  // 0 when the work was done.
  EXPECT_EQ(0u, first.Wait(kWait)) << "the first process stays, or ends with a failure";
  // Found by its text, because the number of the second process is not known yet; the dialog
  // itself then provides it.
  HWND done = WaitForDialog([](HWND w) { return TextOf(GetDlgItem(w, 1043)) == L"Uninstall is complete."; });
  ASSERT_NE(nullptr, done) << "the removal shows no result";
  EXPECT_EQ(L"Reboot computer to delete file completely.", TextOf(GetDlgItem(done, 1044)));
  // Opened while the dialog still keeps the process alive. After OK the process ends, and its exit
  // code can be read only through a handle that is already open.
  HANDLE second = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessOf(done));
  ASSERT_NE(nullptr, second);
  wchar_t image[MAX_PATH] = L"";
  DWORD size = MAX_PATH;
  QueryFullProcessImageNameW(second, 0, image, &size);
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  // Running from a copy outside the install folder lets the removal delete the installed setup
  // program too.
  EXPECT_EQ(Lower(std::wstring(system) + L"\\twsetup.exe"), Lower(image)) << "the removal runs from the system folder";
  Press(done, IDOK);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, kWait)) << "the second process stays";
  DWORD secondCode = STILL_ACTIVE;
  GetExitCodeProcess(second, &secondCode);
  EXPECT_EQ(0u, secondCode) << "the removal's second process ends with a failure";
  CloseHandle(second);

  std::set<std::wstring> left = FolderNames(kDest);
  // Two files belong to the user. The third is the moved library, which this process still has
  // loaded, so it can go only at restart.
  EXPECT_EQ((std::set<std::wstring>{L"notes.txt", L"key.txt", L"twshellex64.dll.000"}), left)
      << "the removal took what the installation did not put there, or left what it did";
  std::wstring pending = Lower(ReadValue(HKEY_LOCAL_MACHINE, sessionManager, L"PendingFileRenameOperations"));
  // A running program cannot delete its own file, so the copy has to be entered for deletion at
  // the next start.
  EXPECT_NE(std::wstring::npos, pending.find(Lower(std::wstring(system) + L"\\twsetup.exe")))
      << "the copy in the system folder is not deleted at restart: " << Utf8(pending);
  EXPECT_TRUE(FileExistsW(L"C:\\precious.txt")) << "a path from the user's settings was deleted with raised rights";
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvande\\Tarnwick"));
  // The settings tree goes as a whole, with the recent-file list written above, while the file
  // that list named stays.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Orvande\\Vessa"));
  EXPECT_EQ(L"(missing)", ReadValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"TarnwickEditor"));
  EXPECT_TRUE(EditorExtensions().empty());
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"tarnwick.c"));
  EXPECT_EQ(L"txtfile", ReadValue(HKEY_CLASSES_ROOT, L".txt", nullptr));
  for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTUP, CSIDL_SENDTO})
    EXPECT_FALSE(FileExistsW(ShellFolder(csidl) + L"\\Vessa.lnk")) << csidl;
  // Released only now: had it been freed before the removal, the moved library could have been
  // deleted at once and the expected remains would differ.
  FreeLibrary(held);
}

// --- the association writer's rules, in this process --------------------------------------

class AssociationRules : public ::testing::Test {
 protected:
  // Fills in by hand the parts of the setup's global state that the association functions use, so
  // they run here without a wizard or an installation. The folders are only names; nothing is
  // copied.
  void SetUp() override {
    InitSetupPlaces(GetModuleHandleW(nullptr));
    strcpy(g_Setup.setupFolder, "C:\\setup-source");
    strcpy(g_Setup.installFolder, "C:\\Rules Folder");
    g_Setup.vista = 1;
    g_Setup.assoc.entries = static_cast<ASSOCENTRY*>(
        TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(ASSOCENTRY) * ASSOC_LIST_CAPACITY));
    ASSERT_NE(nullptr, g_Setup.assoc.entries);
    g_Setup.assoc.count = 0;
  }
  void TearDown() override {
    // The list is emptied first, so the cleanup starts from no entries. The keys of the cases are
    // then deleted by name, whatever a failed case left in them.
    g_Setup.assoc.count = 0;
    UnregisterFileTypes();
    for (const wchar_t* key : {L"tarnwick.zzq", L".zzq", L".abc", L"tarnwick.abc"}) RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
    // Freed only after UnregisterFileTypes has run, as the list is shared state. The pointer is
    // cleared so that nothing later reaches the freed memory.
    TW_FREE(g_Setup.assoc.entries);
    g_Setup.assoc.entries = nullptr;
  }
};

TEST_F(AssociationRules, AForeignVerbKeepsItsKeys) {
  ASSERT_EQ(1, AddAssocEntry("zzq", "C:\\Elsewhere\\icons.dll,3", "ZZQ file", "/r %1", ""));
  RegisterFileTypes();
  // The entry's "/r %1" is put after the quoted path of the editor; the quotes are needed because
  // the folder holds a blank.
  EXPECT_EQ(L"\"C:\\Rules Folder\\Vessa.exe\" /r %1", ReadValue(HKEY_CLASSES_ROOT, L"tarnwick.zzq\\shell\\open\\command", nullptr));
  EXPECT_EQ(L"C:\\Elsewhere\\icons.dll,3", ReadValue(HKEY_CLASSES_ROOT, L"tarnwick.zzq\\DefaultIcon", nullptr))
      << "an icon outside the setup folder is written as it is";
  // Another program adds its own verb below the editor's type, which the removal must respect.
  WriteValue(HKEY_CLASSES_ROOT, L"tarnwick.zzq\\shell\\edit\\command", nullptr, L"other.exe %1");
  UnregisterFileTypes();
  EXPECT_EQ(L"(missing)", ReadValue(HKEY_CLASSES_ROOT, L".zzq", nullptr));
  // The editor's own verb and icon go. The "edit" branch stays, and with it the keys above it, as
  // they are not empty.
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"tarnwick.zzq\\shell\\open"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"tarnwick.zzq\\DefaultIcon"));
  EXPECT_EQ(L"other.exe %1", ReadValue(HKEY_CLASSES_ROOT, L"tarnwick.zzq\\shell\\edit\\command", nullptr))
      << "only empty keys go";
}

TEST_F(AssociationRules, RepairTouchesOnlyTextLikeTypesOfTheEditor) {
  // The first type belongs to the editor and holds text, so it gets a handler. The second is the
  // editor's but not known as text, and the third belongs to the system; both must be left alone.
  struct Case {
    const wchar_t* key;
    const wchar_t* progId;
    bool handler;
  } const cases[] = {{L".ini", L"tarnwick.ini", true}, {L".abc", L"tarnwick.abc", false}, {L".bat", L"batfile", false}};
  std::vector<std::wstring> saved;
  for (const Case& c : cases) {
    // Saved before it is overwritten, so the system's own types can be put back after the check.
    saved.push_back(ReadValue(HKEY_CLASSES_ROOT, c.key, nullptr));
    WriteValue(HKEY_CLASSES_ROOT, c.key, nullptr, c.progId);
    // An existing handler is removed first, so one found afterwards can only come from the repair.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(c.key) + L"\\PersistentHandler").c_str());
  }
  RepairPersistentHandlers();
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(Utf8(c.key));
    EXPECT_EQ(c.handler, KeyExists(HKEY_CLASSES_ROOT, std::wstring(c.key) + L"\\PersistentHandler"));
    EXPECT_EQ(c.progId, ReadValue(HKEY_CLASSES_ROOT, c.key, nullptr)) << "the repair changed a ProgID";
    // Only a value that existed is restored. The key made for ".abc" is deleted in TearDown.
    if (saved[i] != L"(missing)") WriteValue(HKEY_CLASSES_ROOT, c.key, nullptr, saved[i]);
  }
}

TEST_F(AssociationRules, AnEmptyListStillNamesTheApplication) {
  // An entry left from before: registering an empty list must take it away, yet still write the
  // application's name and an empty list of types.
  WriteValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"TarnwickEditor", L"old");
  RegisterFileTypes();
  EXPECT_EQ(L"(missing)", ReadValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", L"TarnwickEditor"));
  EXPECT_EQ(L"Vessa Editor", ReadValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvande\\Tarnwick\\Capabilities", L"ApplicationName"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvande\\Tarnwick\\Capabilities\\FileAssociations"));
  // This machine-wide key is not among those TearDown deletes by name, so the case removes it
  // itself.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvande\\Tarnwick");
}

}  // namespace
