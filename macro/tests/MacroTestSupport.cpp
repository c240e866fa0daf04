/*
 * Runs macros against a text buffer instead of a real editor. The callbacks in the first half
 * receive the host record, find the FakeEditor behind its context, change the buffer and caret and
 * append a line to its log. Commands and keys come in by another road, as messages to the fake's
 * own window. The constructor makes the window and folder, fills the host record and only then
 * starts the run state. After that come file helpers and a child process that is spoken to one
 * line at a time over two pipes.
 */
#include "MacroTestSupport.h"

#include <stdio.h>
#include <string.h>

#include <gtest/gtest.h>

#include "macro/MacroEval.h"
#include "macro/MacroLoad.h"

namespace {

const wchar_t kClass[] = L"TarnwickMacroFakeEditor";

// The downcast holds only for a host whose context was set from a FakeEditor, as the constructor
// does; a plain StandInWindow must not be given these callbacks.
FakeEditor* Self(MacroHost* host) { return static_cast<FakeEditor*>(StandInOf(host)); }

// The box is recorded before an answer is chosen, so it is listed even when the queue is empty.
// Null texts become "" because a std::string cannot be built from null.
int Box(MacroHost* host, const char* text, const char* caption, UINT flags) {
  FakeEditor* f = Self(host);
  f->boxes.push_back({text ? text : "", caption ? caption : "", flags});
  f->log.push_back(std::string("box ") + (text ? text : ""));
  if (f->answers.empty()) return IDOK;
  int a = f->answers.front();
  f->answers.pop_front();
  return a;
}

void Beep(MacroHost* host) { Self(host)->log.push_back("beep"); }

void View(MacroHost* host, MacroViewState* out) {
  FakeEditor* f = Self(host);
  size_t lineStart = 0;
  for (size_t i = 0; i < f->caret && i < f->text.size(); ++i)
    if (f->text[i] == '\n') lineStart = i + 1;
  out->lineNumber = f->LineNumber();
  out->lineCount = f->LineCount();
  out->caretRow = static_cast<uint32_t>(out->lineNumber - 1);
  out->caretColumn = static_cast<int32_t>(f->caret - lineStart);
  size_t lineEnd = f->text.find('\n', lineStart);
  // The second test covers a last line without a newline: for "ab\n" with caret 3, find gives
  // npos, but the line starts at the end of the text and is therefore empty.
  out->emptyLineEnd = lineEnd == lineStart || (lineEnd == std::string::npos && lineStart == f->text.size());
}

void Insert(MacroHost* host, const char* text, int, int, int64_t) {
  FakeEditor* f = Self(host);
  // The caret must not lie beyond the end of the text, or std::string::insert throws.
  f->text.insert(f->caret, text);
  f->caret += strlen(text);
  f->log.push_back(std::string("insert ") + text);
}

void Type(MacroHost* host, unsigned code, int kind) {
  FakeEditor* f = Self(host);
  std::string bytes;
  // A double-byte character arrives as one number with its lead byte on top: 0x82A0 is stored as
  // 0x82, then 0xA0.
  if (kind == MACRO_CHAR_DOUBLE) bytes = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  else bytes = std::string(1, static_cast<char>(code));
  // With the caret on a newline or at the end of the text nothing is erased, so typing there
  // lengthens the line.
  if (f->overwrite && f->caret < f->text.size() && f->text[f->caret] != '\n') f->text.erase(f->caret, bytes.size());
  f->text.insert(f->caret, bytes);
  f->caret += bytes.size();
  char line[40];
  snprintf(line, sizeof line, "type %d 0x%X", kind, code);
  f->log.push_back(line);
}

int Overwrite(MacroHost* host, int on) {
  FakeEditor* f = Self(host);
  int was = f->overwrite;
  f->overwrite = on != 0;
  return was;
}

// Nothing is searched and the caret stays put; the request is only logged, and the run sees a
// result of 1.
void Search(MacroHost* host, const MacroSearchRequest* r) {
  FakeEditor* f = Self(host);
  char line[80];
  snprintf(line, sizeof line, "search %d flags 0x%X wrap %d", r->kind, r->flags, r->wrap);
  f->log.push_back(line);
  *host->result = 1;
}

// Each window routine is logged as "act N n0 n1 n2 n3 s0" and answered by onAction (0, as
// a window without the routine, when there is none).
int64_t Action(MacroHost* host, int action, MacroActionArgs* args) {
  FakeEditor* f = Self(host);
  // A zeroed block takes the place of null arguments, so the log line and onAction can read them
  // without a check of their own.
  MacroActionArgs none = {};
  if (!args) args = &none;
  char line[400];
  snprintf(line, sizeof line, "act %d %lld %lld %lld %lld %s", action, static_cast<long long>(args->n[0]),
           static_cast<long long>(args->n[1]), static_cast<long long>(args->n[2]), static_cast<long long>(args->n[3]),
           args->s[0] ? args->s[0] : "-");
  f->log.push_back(line);
  return f->onAction ? f->onAction(action, args) : 0;
}

// The folder must end in a backslash, as the search pattern is made by adding "*". Contents go
// first because RemoveDirectory takes only an empty folder.
void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &d);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // Without this test "." would recurse into the same folder and ".." into its parent.
      if (d.cFileName[0] == '.') continue;
      std::string p = folder + d.cFileName;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFolder(p + "\\");
      else DeleteFileA(p.c_str());
    } while (FindNextFileA(h, &d));
    FindClose(h);
  }
  RemoveDirectoryA(folder.c_str());
}

// Binds the engine once and routes its boxes, and the platform's, to the same answers.
class BoxHooks : public ::testing::Environment {
 public:
  void SetUp() override {
    SystemBoxes();
    FakeEditor editor;
    // Binding has to come first, since the hook's address is looked up in the module it loads. The
    // editor is needed only to supply a run state.
    if (!BindMacroEngine(&editor.rs)) return;
    auto set = reinterpret_cast<TarnmacTestSetMessageBoxHookFn>(
        GetProcAddress(g_MacroEngine.module, "TarnmacTestSetMessageBoxHook"));
    if (set) set(BoxAnswers::HookFunction());
  }
};

// The initialiser registers the environment before the tests run; GoogleTest takes ownership of
// the object and deletes it.
[[maybe_unused]] const bool kHooksAdded = (::testing::AddGlobalTestEnvironment(new BoxHooks), true);

}  // namespace

BoxAnswers& SystemBoxes() {
  static BoxAnswers boxes(IDOK);
  return boxes;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  // From "C:\t\a.exe" the last backslash is at 4, so the first 5 characters, "C:\t\", are kept.
  return s.substr(0, s.rfind('\\') + 1);
}

std::string FreshFolder(const char* tag) {
  static int counter = 0;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  char name[MAX_PATH + 64];
  // The process id and the counter keep parallel programs and repeated calls apart. A folder left
  // by an earlier process with the same id is emptied first.
  snprintf(name, sizeof name, "%stwmacro_%s_%lu_%d\\", temp, tag, GetCurrentProcessId(), ++counter);
  RemoveFolder(name);
  CreateDirectoryA(name, nullptr);
  return name;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD n = 0;
  if (h == INVALID_HANDLE_VALUE) return;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

std::string ReadFileBytes(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::string s(GetFileSize(h, nullptr), '\0');
  DWORD n = 0;
  if (!s.empty()) ReadFile(h, &s[0], static_cast<DWORD>(s.size()), &n, nullptr);
  CloseHandle(h);
  // Cutting to the bytes really read makes a failed read look like an empty file, the same answer
  // a missing file gives.
  s.resize(n);
  return s;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

FakeEditor::FakeEditor() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    registered = true;
  }
  frame = CreateWindowExW(0, kClass, L"fake editor", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  // Messages sent while the window is being created arrive before this pointer is set, so Proc
  // must accept a null one.
  SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  folder = FreshFolder("run");
  topWindow = textWindow = frame;
  UseStandInWindow(&host, this);
  // The host record points into this object, which is why a FakeEditor cannot be copied.
  host.result = &result;
  host.macroRunning = &running;
  host.errorsOff = &errorsOff;
  host.inCommand = &inCommand;
  host.messageShown = &messageShown;
  host.fromMacroSearch = &fromSearch;
  lstrcpynA(host.programFolder, ProgramFolder().c_str(), sizeof host.programFolder);
  lstrcpynA(macroFolder, folder.c_str(), sizeof macroFolder);
  codePage = 932;
  host.messageBox = Box;
  host.beep = Beep;
  host.viewState = View;
  host.insertText = Insert;
  host.typeChar = Type;
  host.overwriteMode = Overwrite;
  host.runSearch = Search;
  host.editorAction = Action;
  MacroRunInit(&rs, &host);
}

FakeEditor::~FakeEditor() {
  MacroRunDestroy(&rs);
  DestroyWindow(frame);
  RemoveFolder(folder);
}

int FakeEditor::Run(const std::string& source, const char* name) {
  std::string path = folder + name;
  WriteFileBytes(path, source);
  return RunMacroFile(&rs, path.c_str(), name, 0);
}

int FakeEditor::Compile(const std::string& source, std::vector<uint8_t>* code) {
  code->assign(MACRO_CODE_BYTES, 0);
  int n = CallLoadMacro(&rs, frame, "test.mac", source.c_str(), static_cast<int>(source.size()), code->data(),
                        static_cast<int>(code->size()));
  // A failed compile leaves the vector empty, while the engine's own return value still goes to
  // the caller.
  code->resize(n > 0 ? n : 0);
  return n;
}

void FakeEditor::UseCode(const std::vector<uint8_t>& code) {
  // These are bare pointers into the vector: it must outlive the run and must not be resized
  // meanwhile.
  rs.codeStart = rs.current = code.data();
  rs.codeEnd = code.data() + code.size();
  rs.codeMapping = nullptr;
  rs.codeView = nullptr;
}

int64_t FakeEditor::Num(const char* name) { return GetNumberVariable(&rs, name); }

std::string FakeEditor::Str(const char* name) {
  const char* s = GetStringVariable(&rs, name);
  return s ? s : "";
}

int FakeEditor::LineNumber() const {
  int n = 1;
  for (size_t i = 0; i < caret && i < text.size(); ++i) n += text[i] == '\n';
  return n;
}

int FakeEditor::LineCount() const {
  int n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

void FakeEditor::Key(unsigned vk, unsigned repeat) {
  char line[40];
  snprintf(line, sizeof line, "key %u n%u", vk, repeat);
  log.push_back(line);
  // A count of 0 still moves once. Up and Down go to the start of the neighbouring line and do not
  // keep the column.
  for (unsigned i = 0; i < (repeat ? repeat : 1); ++i) {
    if (vk == VK_RIGHT && caret < text.size()) ++caret;
    else if (vk == VK_LEFT && caret > 0) --caret;
    else if (vk == VK_DOWN) {
      size_t end = text.find('\n', caret);
      if (end == std::string::npos) break;
      caret = end + 1;
    } else if (vk == VK_UP) {
      // The first search finds the newline ending the line above, the second the one before it. In
      // "ab\ncd\nef" with caret 7 they are 5 and 2, so the caret goes to 3. The zero checks stop
      // the subtraction from wrapping round.
      size_t start = caret ? text.rfind('\n', caret - 1) : std::string::npos;
      if (start == std::string::npos) break;
      size_t before = start ? text.rfind('\n', start - 1) : std::string::npos;
      caret = before == std::string::npos ? 0 : before + 1;
    }
  }
}

LRESULT CALLBACK FakeEditor::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* f = reinterpret_cast<FakeEditor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (f && message == WM_COMMAND) {
    f->log.push_back("cmd " + std::to_string(LOWORD(wParam)));
    if (f->onCommand) f->onCommand(LOWORD(wParam));
    return 0;
  }
  if (f && message == WM_KEYDOWN) {
    // The count is taken from bits 18 to 24, so an lParam of 0xC0000 means 3 and 127 is the
    // largest.
    f->Key(static_cast<unsigned>(wParam), static_cast<unsigned>((lParam >> 18) & 0x7F));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

ChildProcess::ChildProcess(const std::string& arguments) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE inRead, outWrite;
  if (!CreatePipe(&inRead, &in_, &sa, 0)) return;
  if (!CreatePipe(&out_, &outWrite, &sa, 0)) return;
  // The parent's ends must not be inherited: a child holding the write end of its own input would
  // never see that input close.
  SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  si.hStdOutput = outWrite;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi = {};
  std::string line = "\"" + ProgramFolder() + "MacroRunChild.exe\" " + arguments;
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back(0);
  if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    process_ = pi.hProcess;
    CloseHandle(pi.hThread);
  }
  // Once the parent drops its copies, a read in Ask ends when the child exits instead of waiting
  // for ever.
  CloseHandle(inRead);
  CloseHandle(outWrite);
}

ChildProcess::~ChildProcess() {
  if (process_) {
    Ask("exit");
    if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }
  if (in_) CloseHandle(in_);
  if (out_) CloseHandle(out_);
}

std::string ChildProcess::Ask(const std::string& line) {
  std::string l = line + "\n";
  DWORD n = 0;
  if (!WriteFile(in_, l.data(), static_cast<DWORD>(l.size()), &n, nullptr)) return "";
  std::string answer;
  char c;
  // Reading one byte at a time leaves whatever follows the newline in the pipe for the next call.
  // If the pipe closes early, the part received so far is returned.
  while (ReadFile(out_, &c, 1, &n, nullptr) && n == 1) {
    if (c == '\n') break;
    if (c != '\r') answer += c;
  }
  return answer;
}

void ChildProcess::Kill() {
  if (!process_) return;
  TerminateProcess(process_, 9);
  // The wait makes sure the process is gone on return. Clearing the handle afterwards keeps the
  // destructor from asking a dead child to exit.
  WaitForSingleObject(process_, 10000);
  CloseHandle(process_);
  process_ = nullptr;
}
