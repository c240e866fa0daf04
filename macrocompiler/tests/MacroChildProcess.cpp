// The second process of the hand-over tests. It loads TARNMAC.DLL by name like the
// editor, owns a message-only window (the hand-over target) and runs one command
// per line read from standard input, answering one line on standard output.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "TarnmacLoader.h"

namespace {

// Loads the macro library in a process of its own and lets another program drive it over standard
// input and output. The first answer is the window handle in decimal, which the other side can use
// as a SwitchProcess target. After that ReadLine and the dispatch loop in main turn each line into
// library calls and one Answer, so both sides stay in step. If the library does not load, the one
// answer is noload and the exit code is 1. The exit command and the end of input both stop the
// loop without an answer.
HANDLE g_out;

void Answer(const std::string& s) {
  std::string line = s + "\n";
  DWORD n = 0;
  WriteFile(g_out, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
}

// Answers OK at once, since a real box would halt the command loop until someone closed it.
int AnswerBox(HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; }

// A last line without a line feed still counts when it holds text; end of input with nothing
// gathered gives false.
bool ReadLine(HANDLE in, std::string* line) {
  line->clear();
  char c;
  DWORD n;
  while (ReadFile(in, &c, 1, &n, nullptr) && n == 1) {
    if (c == '\n') return true;
    if (c != '\r') *line += c;
  }
  return !line->empty();
}

std::string FillText(int i) { return "text of variable number " + std::to_string(i) + " with some padding"; }

// The bytes behind the code-mapping handle of a frame, as text.
std::string CodeText(HANDLE code) {
  if (!code) return "nocode";
  const char* view = static_cast<const char*>(MapViewOfFile(code, FILE_MAP_READ, 0, 0, 64));
  if (!view) return "unmappable";
  std::string s(view, strnlen(view, 63));
  UnmapViewOfFile(view);
  return s;
}

}  // namespace

int main() {
  g_out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  TarnmacApi* t = Tarnmac();
  if (!t) {
    Answer("noload");
    return 1;
  }
  t->TestSetMessageBoxHook(AnswerBox);
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  Answer(std::to_string(reinterpret_cast<uintptr_t>(window)));

  std::string line;
  while (ReadLine(in, &line)) {
    char cmd[64] = {0}, a[256] = {0}, b[256] = {0};
    // The widths leave room for the ending 0 in each buffer. Blanks split the words, so an
    // argument cannot contain one.
    sscanf(line.c_str(), "%63s %255s %255s", cmd, a, b);
    std::string c = cmd;
    if (c == "exit") break;
    if (c == "slot") Answer(std::to_string(t->GetNumVar2(atoi(a))));
    else if (c == "setslot") Answer(std::to_string(t->SetNumVar2(atoi(a), _atoi64(b))));
    else if (c == "label") Answer(std::to_string(t->GetLabelCache(a)));
    else if (c == "info") Answer(std::to_string(t->TestInfo(atoi(a))));
    else if (c == "begin") Answer(std::to_string(t->BeginMacro()));
    else if (c == "end") {
      t->EndMacro();
      Answer("1");
    } else if (c == "lock") Answer(std::to_string(t->VarLock()));
    else if (c == "unlock") Answer(std::to_string(t->VarUnlock()));
    else if (c == "getnum") Answer(std::to_string(t->GetNumVar(a)));
    else if (c == "setnum") Answer(std::to_string(t->SetNumVar(a, _atoi64(b))));
    else if (c == "getstr") Answer(t->GetStrVar(a));
    else if (c == "switch") Answer(std::to_string(t->SwitchProcess(reinterpret_cast<HWND>(_strtoui64(a, nullptr, 10)))));
    else if (c == "closedup") Answer(std::to_string(t->CloseHandleAfterDup()));
    else if (c == "fill" || c == "checkfill") {
      // a..b-1: set or verify string variables named f<i>
      int from = atoi(a), to = atoi(b), good = 0;
      for (int i = from; i < to; ++i) {
        std::string name = "f" + std::to_string(i);
        if (c == "fill") good += t->SetStrVar(&name[0], FillText(i).c_str());
        else good += FillText(i) == t->GetStrVar(&name[0]);
      }
      // For checkfill this is the number of texts that match, so "checkfill 0 100" answers 100
      // when every one is intact.
      Answer(std::to_string(good));
    } else if (c == "pop") {
      // Zeroed so that the handle stays null, and CodeText says nocode, when PopMacro leaves the
      // frame unfilled.
      unsigned char frame[MACRO_FRAME_BYTES] = {0};
      int r = t->PopMacro(frame);
      HANDLE code;
      memcpy(&code, frame + MACRO_FRAME_CODE_HANDLE, sizeof(code));
      char level[] = "level";
      Answer(std::to_string(r) + " " + std::string(reinterpret_cast<char*>(frame), strnlen((char*)frame, 16)) + " " +
             CodeText(code) + " " + std::to_string(t->GetNumVar(level)));
    } else {
      Answer("?");
    }
  }
  DestroyWindow(window);
  return 0;
}
