#include "platform/tests/Boxes.h"
#include "platform/tests/Wait.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

constexpr DWORD kTurnMs = 10;          // a script's turns, inside the modal loops
constexpr DWORD kReadMs = 2000;        // a text asked of a window that may be another process's
constexpr DWORD kLingerMs = 5000;      // a box that ignores its answer that long is ended
constexpr DWORD kFocusMs = 10000;      // a window's focus, before keys are typed into it
constexpr DWORD kToolMs = 20000;       // one run of xdotool

std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kReadMs, &length)) return L"";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                           kReadMs, &got))
    return L"";
  text.resize(got < text.size() ? got : text.size() - 1);
  return text;
}

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// Of the candidates, one that owns no other: the innermost of a nest of modal windows.
HWND Innermost(const std::vector<HWND>& candidates) {
  for (HWND w : candidates) {
    bool owner = false;
    for (HWND other : candidates)
      for (HWND up = GetWindow(other, GW_OWNER); up && !owner; up = GetWindow(up, GW_OWNER)) owner = up == w;
    if (!owner) return w;
  }
  return candidates.empty() ? nullptr : candidates.front();
}

bool Stands(HWND w) { return IsBoxWindow(w) && IsWindowVisible(w) && IsWindowEnabled(w); }

// A text as one word of a shell's command (in single quotes).
std::wstring ShellWord(const std::wstring& text) {
  std::wstring out = L"'";
  for (wchar_t c : text) out += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
  return out + L"'";
}

// An argument as the command line of a process carries it (the host's programs get their
// arguments split by these rules).
std::wstring CommandLineWord(const std::wstring& text) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : text) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

// Runs xdotool with the arguments (a shell's words) and waits for it; whether it ended with
// 0. The handle of a program of the host system tells nothing of its end, so the shell that
// runs it leaves its exit code in a file of its own, and the wait is on that file.
// The file is in the host's /tmp, which every lane shares, and each lane's Wine server
// numbers its processes from the same start: the process id alone would name another
// lane's file too, so the moment this process first ran one goes into the name. With
// output, what xdotool printed goes to a file beside it, read back into *output.
bool RunXdotool(const std::wstring& arguments, std::string* output = nullptr) {
  static LONG runs = 0;
  static const LONGLONG firstRun = [] {
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
  }();
  const std::wstring name = L"tw-xdotool-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(firstRun) +
                            L"-" + std::to_wstring(InterlockedIncrement(&runs)) + L".code";
  const std::wstring done = L"Z:\\tmp\\" + name, printed = done + L".out";
  DeleteFileW(done.c_str());
  std::wstring line = L"/bin/sh -c " + CommandLineWord(L"/usr/bin/xdotool " + arguments +
                                                       (output ? L" > /tmp/" + name + L".out" : L"") +
                                                       L"; echo $? > /tmp/" + name);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(L"/bin/sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    fprintf(stderr, "xdotool did not start (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  char code[16] = "";
  for (DWORD start = GetTickCount();; Sleep(20)) {
    HANDLE file = CreateFileW(done.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD got = 0;
      ReadFile(file, code, sizeof code - 1, &got, nullptr);
      CloseHandle(file);
      code[got] = 0;
      if (strchr(code, '\n')) break;   // the shell wrote the whole line
    }
    if (GetTickCount() - start > kToolMs) {
      fprintf(stderr, "xdotool did not end: %ls\n", arguments.c_str());
      return false;
    }
  }
  DeleteFileW(done.c_str());
  if (output) {
    output->clear();
    HANDLE file = CreateFileW(printed.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    char buffer[256];
    DWORD got = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got)
      output->append(buffer, got);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileW(printed.c_str());
  }
  if (atoi(code) != 0) fprintf(stderr, "xdotool ended with %s: %ls\n", code, arguments.c_str());
  return atoi(code) == 0;
}

// The X window Wine made for the window's top-level window, or 0.
uintptr_t DisplayWindowOf(HWND window) {
  HWND top = GetAncestor(window, GA_ROOT);
  return reinterpret_cast<uintptr_t>(GetPropW(top ? top : window, L"__wine_x11_whole_window"));
}

bool FocusIn(HWND window) {
  GUITHREADINFO info = {sizeof info};
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus) return false;
  return info.hwndFocus == window || IsChild(window, info.hwndFocus);
}

// The window on the display takes the focus, and the window's own focus stands inside it.
bool FocusWindow(HWND window) {
  const uintptr_t display = DisplayWindowOf(window);
  if (!display) {
    fprintf(stderr, "the window has no window on the display\n");
    return false;
  }
  if (!RunXdotool(L"windowfocus --sync " + std::to_wstring(display))) return false;
  for (DWORD start = GetTickCount(); !FocusIn(window); Sleep(20))
    if (GetTickCount() - start > kFocusMs) {
      fprintf(stderr, "the window's focus did not come into it\n");
      return false;
    }
  return true;
}

// The scripts whose turns run, by thread and timer.
struct Turning {
  DWORD thread;
  UINT_PTR timer;
  BoxScript* script;
};
std::mutex g_turningLock;
std::vector<Turning> g_turning;
thread_local BoxScript* t_running = nullptr;

// The answers alive, newest last, and the hook that was there before the first of them.
std::mutex g_answersLock;
std::vector<BoxAnswers*> g_answers;
PlatformMessageBoxHookFn g_hookBefore = nullptr;

}  // namespace

// --- what a box shows ------------------------------------------------------------------------------

std::string BoxUtf8(const std::wstring& text) {
  if (text.empty()) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::string SeenBox::Text() const { return BoxUtf8(text); }
std::string SeenBox::Caption() const { return BoxUtf8(caption); }

bool SeenBox::Holds(const wchar_t* part) const {
  return !part || caption.find(part) != std::wstring::npos || text.find(part) != std::wstring::npos;
}

bool IsBoxWindow(HWND window) {
  WCHAR name[16] = L"";
  return window && GetClassNameW(window, name, 16) && wcscmp(name, L"#32770") == 0;
}

SeenBox ReadBox(HWND box) {
  SeenBox seen;
  seen.window = box;
  if (!box) return seen;
  seen.caption = WindowText(box);
  // A box's message is one of its items (a static) beside its buttons.
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    std::wstring piece = WindowText(item);
    if (piece.empty()) continue;
    if (!seen.text.empty()) seen.text += L"\n";
    seen.text += piece;
  }
  return seen;
}

void PressBox(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

void PostKeyToBox(HWND box, WPARAM key) {
  GUITHREADINFO info = {sizeof info};
  HWND focus = nullptr;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) && info.hwndFocus &&
      (info.hwndFocus == box || IsChild(box, info.hwndFocus)))
    focus = info.hwndFocus;
  HWND target = focus ? focus : box;
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

void DismissBox(HWND box) { PressBox(box, IDCANCEL); }

// --- boxes through the wrapper ---------------------------------------------------------------------

BoxAnswers::BoxAnswers(int answer) : default_(answer) {
  std::lock_guard<std::mutex> hold(g_answersLock);
  if (g_answers.empty()) g_hookBefore = SetPlatformMessageBoxHook(&Hook);
  g_answers.push_back(this);
}

BoxAnswers::BoxAnswers(Rule rule) : BoxAnswers(IDOK) { rule_ = std::move(rule); }

BoxAnswers::~BoxAnswers() {
  std::lock_guard<std::mutex> hold(g_answersLock);
  for (size_t i = 0; i < g_answers.size(); ++i)
    if (g_answers[i] == this) {
      g_answers.erase(g_answers.begin() + i);
      break;
    }
  if (g_answers.empty()) SetPlatformMessageBoxHook(g_hookBefore);
}

int BoxAnswers::Hook(HWND, const WCHAR* text, const WCHAR* caption, UINT flags) {
  BoxAnswers* answers = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_answersLock);
    if (!g_answers.empty()) answers = g_answers.back();
  }
  return answers ? answers->Answer(text, caption, flags) : 0;
}

int BoxAnswers::Answer(const WCHAR* text, const WCHAR* caption, UINT flags) {
  SeenBox box;
  box.text = text ? text : L"";
  box.caption = caption ? caption : L"";
  box.flags = flags;
  int answer = 0;
  bool fromRule = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!next_.empty()) {
      answer = next_.front();
      next_.erase(next_.begin());
    } else if (rule_) {
      fromRule = true;
    } else {
      answer = default_;
    }
  }
  // Outside the lock: a rule may show a box of its own.
  if (fromRule) answer = rule_(box);
  box.answer = answer;
  std::lock_guard<std::mutex> hold(lock_);
  seen_.push_back(box);
  return answer;
}

void BoxAnswers::Next(std::initializer_list<int> answers) {
  std::lock_guard<std::mutex> hold(lock_);
  next_.assign(answers.begin(), answers.end());
}

void BoxAnswers::Default(int answer) {
  std::lock_guard<std::mutex> hold(lock_);
  default_ = answer;
}

void BoxAnswers::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  seen_.clear();
}

std::vector<SeenBox> BoxAnswers::Seen() const {
  std::lock_guard<std::mutex> hold(lock_);
  return seen_;
}

std::vector<std::string> BoxAnswers::Texts() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::string> texts;
  for (const SeenBox& box : seen_) texts.push_back(box.Text());
  return texts;
}

size_t BoxAnswers::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return seen_.size();
}

std::string BoxAnswers::Text(size_t index) const {
  std::lock_guard<std::mutex> hold(lock_);
  return index < seen_.size() ? seen_[index].Text() : "";
}

std::string BoxAnswers::Last() const {
  std::lock_guard<std::mutex> hold(lock_);
  return seen_.empty() ? "" : seen_.back().Text();
}

// --- this thread's modal loops ----------------------------------------------------------------------

HWND StandingBox() {
  std::vector<HWND> candidates;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        if (Stands(w)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&candidates));
  return Innermost(candidates);
}

HWND FindBox(const wchar_t* caption, int item) {
  struct Search {
    const wchar_t* caption;
    int item;
    HWND found;
  } search = {caption, item, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (!IsBoxWindow(w) || (s->item && !GetDlgItem(w, s->item)) || (s->caption && WindowText(w) != s->caption))
          return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BoxStep BoxDo(std::function<void(HWND box)> action, const char* what, const wchar_t* part) {
  std::wstring wanted = part ? part : L"";
  return {[action, wanted](HWND box) {
            if (!box || (!wanted.empty() && !ReadBox(box).Holds(wanted.c_str()))) return false;
            action(box);
            return true;
          },
          what, false};
}

BoxStep BoxUntil(std::function<bool(HWND box)> condition, const char* what) { return {std::move(condition), what, true}; }

BoxStep BoxPress(int button, const wchar_t* part) {
  std::wstring wanted = part ? part : L"";
  std::string what = "press " + std::to_string(button);
  if (part) what += " in the box that says \"" + BoxUtf8(wanted) + "\"";
  return {[button, wanted](HWND box) {
            if (!box) return false;
            SeenBox seen = ReadBox(box);
            if (!wanted.empty() && !seen.Holds(wanted.c_str())) return false;
            seen.answer = button;
            if (BoxScript* script = BoxScript::Running()) script->Note(seen);
            PressBox(box, button);
            return true;
          },
          what, false};
}

BoxScript::BoxScript(std::vector<BoxStep> steps) : BoxScript(std::move(steps), Options()) {}

BoxScript::BoxScript(std::vector<BoxStep> steps, Options options) : steps_(std::move(steps)), options_(std::move(options)) {
  stepStart_ = doneAt_ = GetTickCount();
  timer_ = SetTimer(nullptr, 0, kTurnMs, Turn);
  static const ATOM kNudgeClass = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = NudgeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwBoxScriptNudge";
    return RegisterClassW(&wc);
  }();
  if (kNudgeClass) {
    nudge_ = CreateWindowExW(0, L"TwBoxScriptNudge", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    if (nudge_) SetWindowLongPtrW(nudge_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  if (options_.atInit) {
    initHook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, InitHook, nullptr, GetCurrentThreadId());
    options_.box = [this] { return InitialisedBox(); };
  }
  std::lock_guard<std::mutex> hold(g_turningLock);
  g_turning.push_back({GetCurrentThreadId(), timer_, this});
}

BoxScript::Options BoxScript::AnswerEvery(int button) {
  Options options;
  options.thenAnswer = button;
  options.everyBox = true;
  return options;
}

BoxScript::~BoxScript() { Finish(); }

BoxScript* BoxScript::Running() { return t_running; }

// The newest script of the thread that meets dialogs at their init notes each one and turns
// before the dialog's loop goes idle.
LRESULT CALLBACK BoxScript::InitHook(int code, WPARAM wParam, LPARAM lParam) {
  const CWPRETSTRUCT* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && m->message == WM_INITDIALOG) {
    BoxScript* script = nullptr;
    {
      std::lock_guard<std::mutex> hold(g_turningLock);
      for (const Turning& t : g_turning)
        if (t.thread == GetCurrentThreadId() && t.script->options_.atInit) script = t.script;
    }
    // Nested scripts each hook the thread: the dialog is noted once.
    std::vector<HWND>* noted = script && !script->finished_ ? &script->initialised_ : nullptr;
    if (noted && std::find(noted->begin(), noted->end(), m->hwnd) == noted->end()) {
      noted->push_back(m->hwnd);
      script->Nudge();
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND BoxScript::InitialisedBox() {
  while (!initialised_.empty() && !IsWindow(initialised_.front())) initialised_.erase(initialised_.begin());
  return initialised_.empty() ? nullptr : initialised_.front();
}

void BoxScript::Nudge() {
  if (nudge_) PostMessageW(nudge_, WM_APP, 0, 0);
}

LRESULT CALLBACK BoxScript::NudgeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    if (auto* script = reinterpret_cast<BoxScript*>(GetWindowLongPtrW(window, GWLP_USERDATA))) script->OneTurn();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void CALLBACK BoxScript::Turn(HWND, UINT, UINT_PTR timer, DWORD) {
  // Only the newest script of the thread turns.
  BoxScript* script = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_turningLock);
    for (const Turning& t : g_turning)
      if (t.thread == GetCurrentThreadId()) script = t.timer == timer ? t.script : nullptr;
  }
  if (script) script->OneTurn();
}

void BoxScript::OneTurn() {
  // A step that runs a modal loop of its own turns the timer again: that turn waits.
  if (inTurn_ || finished_) return;
  inTurn_ = true;
  BoxScript* outer = t_running;
  t_running = this;
  HWND box = options_.box ? options_.box() : StandingBox();
  const DWORD now = GetTickCount();
  if (next_ < steps_.size()) {
    if (steps_[next_].run(box)) {
      ++next_;
      stepStart_ = doneAt_ = now;
    } else if (now - stepStart_ > options_.stepBoundMs) {
      SeenBox seen = ReadBox(box);
      Force("step " + std::to_string(next_ + 1) + " (" + steps_[next_].what + ") not done in " +
            std::to_string(options_.stepBoundMs / 1000) + " s; " +
            (box ? "standing: '" + seen.Caption() + "' " + seen.Text() : std::string("no box stood")));
    }
  } else if (box) {
    // What stands once the steps are done is answered once; a box that stays for long is ended.
    if (answered_ && !IsWindow(answered_)) answered_ = nullptr;   // a new box may take its handle
    if (box != answered_) {
      answered_ = box;
      doneAt_ = now;
      SeenBox seen = ReadBox(box);
      if (options_.each) {
        // Given once; a dialog met at its init is let go, so the next one comes up.
        seen_.push_back(seen);
        if (options_.atInit && !initialised_.empty() && initialised_.front() == box) {
          initialised_.erase(initialised_.begin());
          answered_ = nullptr;
        }
        options_.each(box);
      } else if (options_.thenAnswer) {
        seen.answer = options_.thenAnswer;
        if (options_.everyBox) seen_.push_back(seen);
        PressBox(box, options_.thenAnswer);
      } else {
        DismissBox(box);
      }
    } else if (!options_.each && now - doneAt_ > kLingerMs) {
      doneAt_ = now;
      End();
    }
  }
  t_running = outer;
  inTurn_ = false;
}

void BoxScript::Force(const std::string& why) {
  failures_.push_back(why);
  steps_.resize(next_);   // the steps left are not run
  End();
}

void BoxScript::End() {
  if (options_.onForce) options_.onForce();
  // First as Escape would; a box that did not take that ends its loop here and now (this
  // is its own thread), so that no case waits on it for ever.
  const bool firmly = ends_++ > 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM firm) -> BOOL {
        if (!IsBoxWindow(w)) return TRUE;
        if (firm) EndDialog(w, IDCANCEL);
        else DismissBox(w);
        return TRUE;
      },
      firmly);
  answered_ = nullptr;
}

void BoxScript::Finish() {
  if (finished_) return;
  finished_ = true;
  KillTimer(nullptr, timer_);
  if (nudge_) DestroyWindow(nudge_);
  nudge_ = nullptr;
  if (initHook_) UnhookWindowsHookEx(initHook_);
  initHook_ = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_turningLock);
    for (size_t i = 0; i < g_turning.size(); ++i)
      if (g_turning[i].script == this) {
        g_turning.erase(g_turning.begin() + i);
        break;
      }
  }
  BoxScript* outer = t_running;
  t_running = this;
  while (next_ < steps_.size() && steps_[next_].waits && steps_[next_].run(nullptr)) ++next_;
  t_running = outer;
  if (next_ < steps_.size())
    failures_.push_back(std::to_string(steps_.size() - next_) + " step(s) left, the first: step " +
                        std::to_string(next_ + 1) + " (" + steps_[next_].what + "); no box stood for it");
}

bool BoxScript::Done() const { return failures_.empty() && next_ == steps_.size(); }

const std::vector<std::string>& BoxScript::Failures() const { return failures_; }

std::string BoxScript::Report() const {
  std::string all;
  for (const std::string& f : failures_) all += f + "\n";
  return all;
}

const std::vector<SeenBox>& BoxScript::Seen() const { return seen_; }

// --- boxes of another process ------------------------------------------------------------------------

bool BoxMatch::Fits(HWND box) const {
  if (item && !GetDlgItem(box, item)) return false;
  if (caption && WindowText(box) != caption) return false;
  return !part || ReadBox(box).Holds(part);
}

HWND StandingBoxOf(DWORD pid, const BoxMatch& match) { return Innermost(StandingBoxesOf(pid, match)); }

std::vector<HWND> StandingBoxesOf(DWORD pid, const BoxMatch& match) {
  if (!pid) return {};
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search = {pid, {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (ProcessOf(w) == s->pid && Stands(w)) s->found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  std::vector<HWND> matching;
  for (HWND w : search.found)
    if (match.Fits(w)) matching.push_back(w);
  return matching;
}

SeenBox WaitForBoxOf(DWORD pid, const BoxMatch& match, DWORD boundMs) {
  for (DWORD start = GetTickCount();; Sleep(20)) {
    if (HWND box = StandingBoxOf(pid, match)) return ReadBox(box);
    if (GetTickCount() - start > boundMs) return SeenBox();
  }
}

SeenBox AnswerBoxOf(DWORD pid, int button, const BoxMatch& match, DWORD boundMs) {
  SeenBox box = WaitForBoxOf(pid, match, boundMs);
  if (!box.window) return box;
  box.answer = button;
  PressBox(box.window, button);
  WaitBoxGone(box.window, boundMs);
  return box;
}

bool WaitBoxGone(HWND box, DWORD boundMs) {
  for (DWORD start = GetTickCount(); IsWindow(box) && IsWindowVisible(box); Sleep(20))
    if (GetTickCount() - start > boundMs) return false;
  return true;
}

int DismissBoxesOf(DWORD pid, DWORD boundMs) {
  int dismissed = 0;
  for (DWORD start = GetTickCount(); GetTickCount() - start <= boundMs;) {
    HWND box = StandingBoxOf(pid);
    if (!box) break;
    DismissBox(box);
    ++dismissed;
    WaitBoxGone(box, 2000);
  }
  return dismissed;
}

std::string BoxesShownBy(DWORD pid) {
  struct List {
    DWORD pid;
    std::string text;
  } list = {pid, ""};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* l = reinterpret_cast<List*>(p);
        if (ProcessOf(w) != l->pid || !IsWindowVisible(w)) return TRUE;
        char name[64] = "";
        GetClassNameA(w, name, sizeof name);
        l->text += std::string(" ") + name + " '" + BoxUtf8(WindowText(w)) + "'";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&list));
  return list.text.empty() ? " no window" : list.text;
}

std::string BoxTextsOf(DWORD pid) {
  std::string text;
  for (HWND box : StandingBoxesOf(pid)) {
    SeenBox seen = ReadBox(box);
    for (wchar_t& c : seen.text)
      if (c == L'\n') c = L'|';
    text += " '" + seen.Caption() + "': " + seen.Text();
  }
  return text.empty() ? " no box" : text;
}

bool TypeInto(HWND window, const std::wstring& text) {
  return FocusWindow(window) && RunXdotool(L"type --delay 40 " + ShellWord(text));
}

bool FocusOnDisplay(HWND window) { return FocusWindow(window); }

bool KeysInto(HWND window, const char* keys) {
  std::string narrow(keys);
  return FocusWindow(window) && RunXdotool(L"key --delay 40 " + std::wstring(narrow.begin(), narrow.end()));
}

bool ClickInto(HWND window, POINT client, int button) {
  HWND top = GetAncestor(window, GA_ROOT);
  const uintptr_t display = DisplayWindowOf(top);
  if (!display) {
    fprintf(stderr, "the window has no window on the display\n");
    return false;
  }
  // At the point of the screen, whose coordinates are the display's: the display window
  // need not cover the whole top-level window (where a window manager draws the caption
  // and the edges, it covers the rest).
  POINT at = client;
  ClientToScreen(window, &at);
  return RunXdotool(L"mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y) + L" click " +
                    std::to_wstring(button));
}

bool ManagerHoldsActive(HWND window) {
  std::string active;
  // Without a window manager xdotool finds no active window and says so.
  if (!RunXdotool(L"getactivewindow 2>/dev/null", &active)) return true;
  return strtoull(active.c_str(), nullptr, 10) == DisplayWindowOf(window);
}

bool MovePointerOnDisplay(POINT screen) {
  if (!RunXdotool(L"mousemove --sync " + std::to_wstring(screen.x) + L" " + std::to_wstring(screen.y))) return false;
  POINT now = {};
  for (const DWORD start = GetTickCount(); GetCursorPos(&now) && (now.x != screen.x || now.y != screen.y); Sleep(20))
    if (GetTickCount() - start > kToolMs) {
      fprintf(stderr, "the pointer did not come to %ld,%ld (it stands at %ld,%ld)\n", screen.x, screen.y, now.x, now.y);
      return false;
    }
  return true;
}

bool ButtonOnDisplay(int button, bool down) {
  return RunXdotool(std::wstring(down ? L"mousedown " : L"mouseup ") + std::to_wstring(button));
}

bool HoldKeyOnDisplay(const char* key, WORD vk, bool down) {
  if (!RunXdotool(std::wstring(down ? L"keydown " : L"keyup ") + std::wstring(key, key + strlen(key)))) return false;
  const DWORD start = GetTickCount();
  while (((GetAsyncKeyState(vk) & 0x8000) != 0) != down) {
    if (GetTickCount() - start > kToolMs) {
      fprintf(stderr, "the key %s did not go %s\n", key, down ? "down" : "up");
      return false;
    }
    Sleep(20);
  }
  return true;
}


namespace {

constexpr COLORREF kBehindFill = RGB(230, 40, 160);   // the probe's first window
constexpr COLORREF kFrontFill = RGB(40, 170, 230);    // the second, shown over it

LRESULT CALLBACK FillProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(window, &r);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
    DeleteObject(brush);
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

COLORREF ScreenPixel(POINT p) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return c;
}

bool MeasureForegroundOnScreen(std::string* how) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = FillProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"TwForegroundProbe";
  RegisterClassW(&wc);
  // Framed windows, as an editor's are: those are the ones a window manager activates.
  auto make = [&](const wchar_t* title, int x, COLORREF fill) {
    HWND w = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, x, 150, 320, 240, nullptr, nullptr,
                             wc.hInstance, nullptr);
    if (w) SetWindowLongPtrW(w, GWLP_USERDATA, fill);
    return w;
  };
  HWND behind = make(L"foreground probe, behind", 300, kBehindFill);
  HWND front = make(L"foreground probe, front", 420, kFrontFill);
  if (!behind || !front) {
    if (behind) DestroyWindow(behind);
    *how = "the probe's windows were not made";
    return true;
  }
  RECT b, f, both;
  ShowWindow(behind, SW_SHOW);
  GetClientRect(behind, &b);
  MapWindowPoints(behind, nullptr, reinterpret_cast<POINT*>(&b), 2);
  const POINT lone = {b.left + 20, (b.top + b.bottom) / 2};
  PumpUntil([&] { return ScreenPixel(lone) == kBehindFill; }, 5000);
  ShowWindow(front, SW_SHOW);
  GetClientRect(front, &f);
  MapWindowPoints(front, nullptr, reinterpret_cast<POINT*>(&f), 2);
  IntersectRect(&both, &b, &f);
  const POINT over = {(both.left + both.right) / 2, (both.top + both.bottom) / 2};
  // The second stands over the first on the screen; a window manager's activation of the
  // new window is taken before the call (taken after it, it would win the front back).
  const bool shownOver = PumpUntil([&] { return ScreenPixel(over) == kFrontFill; }, 5000);
  PumpUntil([&] { return GetForegroundWindow() == front; }, 1000);
  bool shows = false, system = false;
  if (shownOver) {
    SetForegroundWindow(behind);
    shows = PumpUntil([&] { return ScreenPixel(over) == kBehindFill; }, 3000);
    system = GetForegroundWindow() == behind;
  }
  const COLORREF seen = ScreenPixel(over);
  char pixel[16];
  snprintf(pixel, sizeof pixel, "%02x%02x%02x", GetRValue(seen), GetGValue(seen), GetBValue(seen));
  if (!shownOver)
    *how = std::string("the probe's second window never stood over the first on the screen (") + pixel + ")";
  else if (shows)
    *how = "SetForegroundWindow brought the window behind to the front on the screen";
  else
    *how = std::string("SetForegroundWindow left the window behind where it stood on the screen (") + pixel +
           (system ? " over it); the system's foreground moved to it" : " over it); the system's foreground stayed too");
  DestroyWindow(front);
  DestroyWindow(behind);
  PumpUntil([] { return false; }, 0);
  UnregisterClassW(wc.lpszClassName, wc.hInstance);
  // Nothing measured (the probe's own windows did not show) is taken for a screen that follows.
  return !shownOver || shows;
}

}  // namespace

bool ForegroundCallShowsOnScreen(std::string* how) {
  static std::once_flag once;
  static bool shows = true;
  static std::string seen;
  std::call_once(once, [] { shows = MeasureForegroundOnScreen(&seen); });
  if (how) *how = seen;
  return shows;
}
