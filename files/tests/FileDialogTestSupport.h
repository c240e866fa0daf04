// What the file-dialog tests share: a host record with fakes, a scratch folder with files,
// a settings record, and steps run on a timer while a modal dialog runs.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/SettingsRecord.h"
#include "files/FileDialog.h"
#include "platform/tests/Boxes.h"

namespace fdtest {

// A host whose message boxes are recorded and answered from a queue (IDOK when empty).
struct FakeHost {
  FileDialogHost host = {};
  SettingsPart* settings = nullptr;
  FileDialogDocument doc = {};
  std::string docName;
  std::vector<std::string> messages;
  std::vector<int> answers;
  char filterPatterns[260] = "*.txt";
  char lastSettingsFile[520] = "";
  int32_t dialogWords[4] = {0, 0, -1, 0};
  uint8_t dateSort = 0;
  char currentDirectory[1040] = "";
  std::vector<std::string> opened;

  FakeHost();
  ~FakeHost();
  void SetDocument(const std::string& name, uint8_t encode);
  SettingsRecord& Record() { return settings->live; }
};

// A folder under the temporary folder, removed with everything in it at the end.
struct ScratchFolder {
  std::string path;   // without a trailing backslash
  explicit ScratchFolder(const char* name);
  ~ScratchFolder();
  std::string File(const char* name, const std::string& content = "text\r\n") const;
  std::string Folder(const char* name) const;
};

// The steps run in turn inside the modal loops while a dialog runs (a BoxScript); each
// finds the dialog it needs itself (OpenDialog) and returns true when it is done. A step
// not done in its bound ends every dialog of the thread, and Done() says so.
struct DialogSteps : BoxScript {
  explicit DialogSteps(std::vector<std::function<bool()>> steps);
};

// The dialog of this thread that is open now (StandingBox: the innermost modal one), or null.
HWND OpenDialog();
std::wstring ItemText(HWND dialog, int id);
// Pumps this thread's messages for a moment.
void Pump(int rounds = 5);
// Clicks a button of a dialog through its notification.
void Click(HWND dialog, int id);
// The name of a temporary settings root for this test program.
void UseScratchSettings();

}  // namespace fdtest
