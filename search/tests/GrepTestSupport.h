// A grep window for the tests: the search tests' document and host (a real text store),
// a GrepHost whose document calls load and save real files through the file manager and
// the text store's load and save, and fakes that record boxes, error dialogs and modal
// dialogs (answering from queues) instead of showing them. Trees of files are made in
// the temporary folder and removed again.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "files/FileMan.h"
#include "search/GrepState.h"
#include "search/tests/SearchTestSupport.h"
#include "text/TextLoad.h"

// A folder of files below the temporary folder, removed with everything in it.
struct TempTree {
  std::string root;            // ends with a backslash
  explicit TempTree(const std::string& name);
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  // Writes the bytes (folders made as needed); path relative to the root with '\'.
  void Write(const std::string& path, const std::string& bytes);
  std::string Read(const std::string& path) const;
  bool Exists(const std::string& path) const;
  // The files below the root, relative and sorted.
  std::vector<std::string> Files() const;
};
// Removes a folder and everything in it.
void RemoveTree(const std::string& folder);

// The text in an encoding: "sjis", "euc", "utf8", "utf8bom", "utf16le", "utf16be" (both
// with their byte-order marks).
std::string Encode(const std::string& utf8, const std::string& encoding);
// Internal text (code page 932 with the escapes of other characters) to UTF-8.
std::string InternalToUtf8(const std::string& internal);

struct GrepWindow {
  SearchDoc sd;
  GrepHost host;
  GREP_STATE* g;
  char target[GREP_TARGET_BYTES] = "";
  uint32_t progressOptions = 0;
  uint64_t lastResult = 0, paneRequester = 0;
  uint8_t paneBusy = 0;
  uint32_t paneTick = 0;

  // the document as the window keeps it
  GrepDocumentInfo doc = {};
  std::string loadedPath;
  uint8_t loadedEncoding = 0;
  int loads = 0, saves = 0, saveFails = 0;
  bool failSaves = false;      // every save fails
  bool readOnlyFiles = false;  // loaded documents are read-only
  std::vector<std::string> decodeErrorFiles;   // loads of these names report a decode error
  std::vector<std::string> savedPaths;
  int backups = 0;
  int loadModeBegun = 0, loadModeEnded = 0;

  // dialogs: the id and the text or answer
  struct Shown {
    int id;
    std::string text;
  };
  std::vector<Shown> errorDialogs;
  std::vector<INT_PTR> errorAnswers;   // taken first, then IDABORT
  std::vector<int> dialogs;            // modal dialogs asked for
  std::vector<INT_PTR> dialogAnswers;  // taken first, then IDCANCEL
  // When set, modal dialogs run for real and this is called with each once it is up.
  std::function<void(int id, HWND dialog)> driveDialog;
  std::vector<std::string> status;     // status-bar texts
  std::vector<std::string> history[3];
  std::vector<std::string> fileHistory;   // added grep targets
  std::vector<std::string> started;       // command lines of new processes
  int startCode = 32;
  std::vector<std::string> paneLines;     // command lines to the output pane

  // Runs call with driveDialog called for each dialog it opens (the id given for dialogs
  // that do not come through the host, such as the system's open dialog).
  void Driven(int id, const std::function<void()>& call);

  GrepWindow();
  ~GrepWindow();
  GrepWindow(const GrepWindow&) = delete;
  GrepWindow& operator=(const GrepWindow&) = delete;

  // The search in the shared UTF-16 copy (from UTF-8) and the options.
  void Search(const std::string& utf8, int regex = 0, int caseSensitive = 1, int wholeWord = 0);
  void ReplaceWith(const std::string& utf8);
  void Target(const std::string& masks);
  // RunGrep in the folder (made current for the run); the result document as UTF-8.
  std::string Run(const std::string& folder, int dryRun = 0);
  std::string Result();
  std::string Status();        // the run's status text, "\r\n" made "\n"
};
