// A window for the search tests: a real text store (TestDoc) with a fake host that keeps
// the caret and the selection, applies edits to the store, counts undo groups, and
// records boxes, beeps and key-macro codes instead of showing or writing them. The
// shared option blocks are the fixture's own memory.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "search/SearchHost.h"
#include "search/SearchShared.h"
#include "search/SearchState.h"
#include "text/tests/TextTestSupport.h"

struct SearchDoc;

struct FakeBox {
  std::string text, caption;
  UINT flags;
};

struct FakeRecord {
  int kind;
  uint32_t value;
};

struct SearchDoc {
  TestDoc doc;
  SearchHost host;
  SEARCH_STATE* st;
  SEARCH_OPTIONS_BLOCK options;
  SEARCH_EX_BLOCK ex;
  uint16_t searchW[SEARCH_SHARED_UNITS];
  uint16_t replaceW[SEARCH_SHARED_UNITS];
  uint8_t findDialogOpen = 0, grepFullPath = 0, limitToSelection = 0, macroState = 0;
  uint64_t linkStart = 0, linkNext = 0;

  // the window as the host's calls give it
  CText* text = nullptr;
  ColorView* colours = nullptr;
  HWND frame = nullptr;
  uint32_t windowState = SEARCH_WINDOW_HIDDEN;   // hidden: no progress box

  // the window's caret and selection
  uint32_t caretRow = 0, caretColumn = 0;
  SearchSelection selection = {};
  int lastSelectKind = 0;
  uint32_t lastSelectLength = 0;
  int caretMoves = 0;

  // the editing engine
  int readOnly = 0;
  int undoDepth = 0, undoGroups = 0, edits = 0, editsOutsideGroup = 0, inRowEdits = 0;
  int maxUndoDepth = 0;

  std::vector<FakeBox> boxes;
  int boxAnswer = IDOK;
  std::vector<int> boxAnswers;      // taken first, one per box
  int beeps = 0;
  std::vector<FakeRecord> records;
  std::vector<std::string> titles;
  std::function<int(SEARCH_STATE*)> findDialog, replaceDialog, replacePrompt;
  std::vector<std::pair<int, std::string>> history;

  SearchDoc();
  ~SearchDoc();
  SearchDoc(const SearchDoc&) = delete;
  SearchDoc& operator=(const SearchDoc&) = delete;

  void Text(const std::string& text) { doc.AppendText(text); }
  std::string All() { return doc.Text(); }

  // The shared search string (internal text, code page 932) and replace string.
  void Find(const std::string& text);
  void Replace(const std::string& text);
  // Options in the shared block.
  void Options(int regex, int caseSensitive = 1, int wholeWord = 0, int fuzzy = 0);
  void Loop(int on) { ex.loop = (uint8_t)on; }

  // Caret of the window at (line, offset) of the logical lines.
  void CaretAt(uint32_t line, uint32_t offset);
  // Where the caret stands as (line, offset).
  std::pair<uint32_t, uint32_t> Caret();
  void Select(uint32_t line1, uint32_t offset1, uint32_t line2, uint32_t offset2);

  // Options loaded, string folded, the search compiled, a search run begun (ended by the
  // destructor or End()). 1 when the compile went through.
  int Prepare();
  void End();
  int began = 0;

  // Every match forward from the caret of the state as (line, offset, length), searching
  // with SearchDown and stepping past each match.
  std::vector<std::vector<uint32_t>> AllDown(int limit = 100000);
  std::vector<std::vector<uint32_t>> AllUp(int limit = 100000);
};

// "\x82\xA0" style Shift-JIS literals stay bytes; these are for readable cases.
std::string Sjis(const char* utf8);
