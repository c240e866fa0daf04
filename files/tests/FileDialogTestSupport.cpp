/*
 * Builds the fakes the dialog tests run against. The FakeHost constructor fills a FileDialogHost
 * with callbacks that find their way back through host.context, so what the dialog code reads or
 * reports lands in plain fields a test can set and check. ScratchFolder supplies real files on
 * disk and clears them away, while DialogSteps turns a test's predicates into box steps. Pump and
 * Click drive the dialog from the test's own thread.
 */
#include "files/tests/FileDialogTestSupport.h"

#include <stdio.h>
#include <string.h>

#include "config/SettingsStore.h"

namespace fdtest {
namespace {

int RecordMessage(FileDialogHost* host, HWND, const char* text, const char*, UINT) {
  FakeHost* f = static_cast<FakeHost*>(host->context);
  // The text is recorded before an answer is picked. With answers {IDNO, IDYES} the first box gets
  // IDNO, the second IDYES and later ones IDOK.
  f->messages.push_back(text ? text : "");
  if (f->answers.empty()) return IDOK;
  int answer = f->answers.front();
  f->answers.erase(f->answers.begin());
  return answer;
}

void FillDocument(FileDialogHost* host, FileDialogDocument* out) { *out = static_cast<FakeHost*>(host->context)->doc; }

int OpenFile(FileDialogHost* host, const char* text, int) {
  static_cast<FakeHost*>(host->context)->opened.push_back(text);
  return 1;
}

}  // namespace

FakeHost::FakeHost() {
  // Zeroed memory, so settings not set below read as 0; calloc pairs with the free in the
  // destructor.
  settings = static_cast<SettingsPart*>(calloc(1, sizeof(SettingsPart)));
  settings->SortByName = 1;
  settings->live.fields.env.OpenDlgKind = 5;
  // As the environment loads its inverted switches when nothing is stored: the first line
  // proposes an untitled document's name, a typed extension stays.
  settings->live.fields.env.ExEnv2[40] = settings->live.fields.env.ExEnv2[49] = 1;
  // The context and several pointers lead into this object, so a FakeHost must stay where it was
  // constructed.
  host.context = this;
  host.settings = settings;
  host.vistaOrLater = -1;
  host.messageBox = RecordMessage;
  host.document = FillDocument;
  host.openFile = OpenFile;
  host.filterPatterns = [](FileDialogHost* h) -> char* { return static_cast<FakeHost*>(h->context)->filterPatterns; };
  host.lastSettingsFile = [](FileDialogHost* h) -> char* { return static_cast<FakeHost*>(h->context)->lastSettingsFile; };
  host.openDialogWords = [](FileDialogHost* h) -> int32_t* { return static_cast<FakeHost*>(h->context)->dialogWords; };
  host.dateSortState = [](FileDialogHost* h) -> uint8_t* { return &static_cast<FakeHost*>(h->context)->dateSort; };
  host.currentDirectory = currentDirectory;
  doc.name = "";
  doc.state = 1;
  doc.editable = 1;
  doc.encode = 1;
  doc.effectiveKind = 1;
}

FakeHost::~FakeHost() { free(settings); }

void FakeHost::SetDocument(const std::string& name, uint8_t encode) {
  // doc.name points into docName, so the copy comes first and the caller's string may be a
  // temporary.
  docName = name;
  doc.name = docName.c_str();
  doc.state = name.empty() ? 1 : 0;
  doc.encode = encode;
  // Only the low six bits choose the kind: 0x45 gives 5, while 0x40 leaves 0 and falls back to 1.
  doc.effectiveKind = encode & 0x3F ? encode & 0x3F : 1;
}

ScratchFolder::ScratchFolder(const char* name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  char unique[MAX_PATH + 64];
  // GetTempPathA ends its path with a backslash, so none is added. The process id keeps parallel
  // runs apart.
  snprintf(unique, sizeof unique, "%s%s_%lu", temp, name, GetCurrentProcessId());
  path = unique;
  CreateDirectoryA(path.c_str(), nullptr);
}

namespace {
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // Following these two entries would recurse into the folder itself or its parent.
      if (!strcmp(found.cFileName, ".") || !strcmp(found.cFileName, "..")) continue;
      std::string p = folder + "\\" + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(p);
      else {
        // DeleteFileA refuses a read-only file, so the attribute goes first.
        SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(p.c_str());
      }
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  RemoveDirectoryA(folder.c_str());
}
}  // namespace

ScratchFolder::~ScratchFolder() {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  // Windows does not remove a process's current directory; the prefix test also catches a
  // subfolder of it.
  if (_strnicmp(cwd, path.c_str(), path.size()) == 0) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    SetCurrentDirectoryA(temp);
  }
  RemoveTree(path);
}

std::string ScratchFolder::File(const char* name, const std::string& content) const {
  std::string p = path + "\\" + name;
  HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (h != INVALID_HANDLE_VALUE) {
    WriteFile(h, content.data(), (DWORD)content.size(), &written, nullptr);
    CloseHandle(h);
  }
  return p;
}

std::string ScratchFolder::Folder(const char* name) const {
  std::string p = path + "\\" + name;
  CreateDirectoryA(p.c_str(), nullptr);
  return p;
}

static std::vector<BoxStep> AsBoxSteps(std::vector<std::function<bool()>> steps) {
  std::vector<BoxStep> out;
  for (std::function<bool()>& step : steps) out.push_back(BoxUntil([step](HWND) { return step(); }, "the test's step"));
  return out;
}

DialogSteps::DialogSteps(std::vector<std::function<bool()>> steps) : BoxScript(AsBoxSteps(std::move(steps))) {}

HWND OpenDialog() { return StandingBox(); }

std::wstring ItemText(HWND dialog, int id) {
  WCHAR text[1024] = {};
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

void Pump(int rounds) {
  for (int i = 0; i < rounds; i++) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(10);
  }
}

void Click(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void UseScratchSettings() {
  char root[80];
  snprintf(root, sizeof root, "Software\\TarnwickTest\\FileDialogs%lu\\", GetCurrentProcessId());
  // Static, because the settings code is handed a pointer that must outlive this call.
  static char kept[80];
  memcpy(kept, root, sizeof kept);
  SetSettingsRootPathForTest(kept);
}

}  // namespace fdtest
