// The encoding, return-code and BOM choices read from a dialog's controls (seen through a
// fake control layer), the EUC-drive check, the search for characters an encoding lacks,
// and the file name made of a text.
#include <windows.h>
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "config/DefaultConfigs.h"
#include "config/SettingsStore.h"
#include "files/EncodingKinds.h"
#include "files/EncodingOptions.h"
#include "files/tests/FileDialogTestSupport.h"
#include "platform/InternalText.h"

namespace {

using fdtest::FakeHost;

// Controls of a dialog as plain values.
struct FakeControls {
  // The callback table under test finds its way back through c.context, which the constructor sets
  // to this object. A copy of a FakeControls would still act on the original, so the tests build
  // one in place and pass &controls.c.
  EncodingControls c = {};
  int selected[2] = {0, 0};
  std::vector<std::string> rows[2];
  int bomEnabled = -1;    // -1: no BOM control
  int bomChecked = 0;
  std::map<int, int> checked;
  std::map<int, int> enabled;
  std::string typed;

  // Recovers the fake from the table's context pointer. The callbacks need this because they are
  // lambdas without captures, the only kind that converts to a plain function pointer.
  static FakeControls* Of(EncodingControls* c) { return static_cast<FakeControls*>(c->context); }
  // A nonzero save gives the dialog both the return-code list and the BOM box. A test that wants
  // only one of them sets the flag on c afterwards.
  FakeControls(int kind, int save) {
    c.context = this;
    c.kind = kind;
    c.hasReturnCode = save;
    c.hasBom = save;
    c.selected = [](EncodingControls* c, int combo) { return Of(c)->selected[combo]; };
    c.select = [](EncodingControls* c, int combo, int row) { Of(c)->selected[combo] = row; };
    // Grows the list when the row does not exist yet, so writing row 0 of an empty list leaves
    // exactly one row. The row counts in the return-entry test rely on this.
    c.setRowText = [](EncodingControls* c, int combo, int row, const char* text) {
      auto& rows = Of(c)->rows[combo];
      if ((int)rows.size() <= row) rows.resize(row + 1);
      rows[row] = text;
    };
    c.clear = [](EncodingControls* c, int combo) { Of(c)->rows[combo].clear(); };
    c.addRow = [](EncodingControls* c, int combo, const char* text) { Of(c)->rows[combo].push_back(text); };
    // A disabled box (0) and an absent one (-1) both read as -1. The check mark is reported only
    // while the box is enabled, whatever bomChecked holds.
    c.bomState = [](EncodingControls* c) {
      FakeControls* f = Of(c);
      return f->bomEnabled <= 0 ? -1 : f->bomChecked;
    };
    c.setBom = [](EncodingControls* c, int enabled, int checked) {
      Of(c)->bomEnabled = enabled;
      Of(c)->bomChecked = checked;
    };
    // Looks with count first, so that asking about a box the test never set gives 0 without adding
    // an entry to the map.
    c.checked = [](EncodingControls* c, int id) { return Of(c)->checked.count(id) ? Of(c)->checked[id] : 0; };
    c.visible = [](EncodingControls*, int) { return 1; };
    c.enable = [](EncodingControls* c, int id, int on) { Of(c)->enabled[id] = on; };
    c.typedName = [](EncodingControls* c, char* out, int size) { lstrcpynA(out, Of(c)->typed.c_str(), size); };
    c.currentFilePath = [](EncodingControls*, char* out, int) { out[0] = 0; };
    c.retypeName = nullptr;
  }
};

// Lets a case name the encoding by kind instead of by list position, so the tables survive a
// reordering of the list. Kind 0 stands for the automatic row.
int RowOf(int kind) { return EncodingRowOfKind(kind); }

// The encode byte holds the encoding kind in its low six bits and the line end above them, 0x40
// for LF and 0x80 for CR. UTF-8 is 6, so choosing LF gives 0x46; Shift-JIS is 1, so choosing CR
// gives 0x81. UTF-16 with Auto stays at 0x02 until preferLf adds 0x40.
TEST(ReadOptions, SaveChoicesGiveTheEncodeByte) {
  struct Case {
    const char* label;
    int kind;           // the chosen encoding row's kind
    int returnRow;      // 0 Auto, 1 Not modify, 2 CR+LF, 3 LF, 4 CR
    uint8_t docEncode;
    int preferLf;
    uint8_t expected;
  } cases[] = {
      {"EUC with Auto takes the row's LF", ENC_EUCJP, 0, 0xC1, 0, 0x43},
      {"UTF-8 with LF chosen", ENC_UTF8, 3, 0xC1, 0, 0x46},
      {"the document's own kind keeps its line end", ENC_SJIS, 0, 0x41, 0, 0x41},
      {"CR chosen", ENC_SJIS, 4, 0x41, 0, 0x81},
      {"UTF-16 with Auto has no line end", ENC_UTF16LE, 0, 0xC1, 0, 0x02},
      {"... which preferLf makes LF", ENC_UTF16LE, 0, 0xC1, 1, 0x42},
      {"Not modify with preferLf is LF", ENC_SJIS, 1, 0x01, 1, 0x41},
  };
  for (const Case& c : cases) {
    FakeHost f;
    f.SetDocument("C:\\doc.txt", c.docEncode);
    FileDialogContext fd = {};
    fd.host = &f.host;
    fd.isSave = 1;
    fd.mode = FDMODE_SAVEAS;
    fd.preferLf = (uint32_t)c.preferLf;
    FakeControls controls(FDKIND_EXPLORER, 1);
    controls.selected[ENC_COMBO_ENCODING] = RowOf(c.kind);
    controls.selected[ENC_COMBO_RETURN] = c.returnRow;
    // A result of 1 means the options were accepted. The assertion stops the test here, so that
    // fd.encode is not judged after a refused read.
    ASSERT_EQ(1, ReadFileDialogOptions(&fd, &controls.c, "C:\\new.txt")) << c.label;
    EXPECT_EQ(c.expected, fd.encode) << c.label;
  }
}

// The choice has three states: 1 writes a BOM, 2 leaves it out, and 0 means that the box offered
// no choice. The case {0, 1} expects 0, because the check mark of a disabled box must not count.
TEST(ReadOptions, TheBomBoxGivesTheBomChoice) {
  struct Case {
    int enabled, checked;
    uint8_t expected;
  } cases[] = {{1, 1, 1}, {1, 0, 2}, {0, 1, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    FakeHost f;
    f.SetDocument("C:\\doc.txt", 0xC1);
    FileDialogContext fd = {};
    fd.host = &f.host;
    fd.isSave = 1;
    FakeControls controls(FDKIND_EXPLORER, 1);
    controls.selected[ENC_COMBO_ENCODING] = RowOf(ENC_UTF8);
    controls.bomEnabled = c.enabled;
    controls.bomChecked = c.checked;
    ASSERT_EQ(1, ReadFileDialogOptions(&fd, &controls.c, "C:\\new.txt"));
    EXPECT_EQ(c.expected, fd.bomChoice) << c.enabled << "/" << c.checked;
  }
}

// The binary box replaces the chosen encoding only when UseBinaryMode is on: with Shift-JIS
// selected, the result is ENC_BINARY with the option and ENC_SJIS without it. In the item dialog
// case the fake reports the three boxes as checked, yet they must have no effect.
TEST(ReadOptions, OpenChoicesReadTheBoxes) {
  struct Case {
    const char* label;
    int kind, dialogKind, readOnly, browse, binaryBox, useBinary;
    uint8_t encode, expectReadOnly, expectBrowse;
  } cases[] = {
      {"EUC read only", ENC_EUCJP, FDKIND_EXPLORER, 1, 0, 0, 1, ENC_EUCJP, 1, 0},
      {"automatic in browse mode", 0, FDKIND_WIN2000, 0, 1, 0, 1, 0, 0, 1},
      {"binary box with the option", ENC_SJIS, FDKIND_EXPLORER, 0, 0, 1, 1, ENC_BINARY, 0, 0},
      {"binary box without the option", ENC_SJIS, FDKIND_EXPLORER, 0, 0, 1, 0, ENC_SJIS, 0, 0},
      {"the item dialog has no boxes", ENC_UTF8, FDKIND_VISTA, 1, 1, 1, 1, ENC_UTF8, 0, 0},
  };
  for (const Case& c : cases) {
    FakeHost f;
    f.Record().fields.env.UseBinaryMode = (uint8_t)c.useBinary;
    FileDialogContext fd = {};
    fd.host = &f.host;
    fd.mode = FDMODE_OPEN;
    // Starts at 1 so that the final check proves the read clears it.
    fd.partRequested = 1;
    FakeControls controls(c.dialogKind, 0);
    controls.selected[ENC_COMBO_ENCODING] = RowOf(c.kind);
    controls.checked[IDC_READ_ONLY] = c.readOnly;
    controls.checked[IDC_BROWSE_MODE] = c.browse;
    controls.checked[IDC_BINARY_MODE] = c.binaryBox;
    ASSERT_EQ(1, ReadFileDialogOptions(&fd, &controls.c, "C:\\a.txt")) << c.label;
    EXPECT_EQ(c.encode, fd.encode) << c.label;
    EXPECT_EQ(c.expectReadOnly, fd.readOnly) << c.label;
    EXPECT_EQ(c.expectBrowse, fd.browseMode) << c.label;
    EXPECT_EQ(0, fd.partRequested) << c.label;
  }
}

// In a choose mode the read succeeds but leaves encode at 0, even though the EUC row is selected.
TEST(ReadOptions, ChooseModesTakeNoOptions) {
  FakeHost f;
  FileDialogContext fd = {};
  fd.host = &f.host;
  fd.mode = FDMODE_CHOOSEOPEN;
  fd.isChoose = 1;
  FakeControls controls(FDKIND_EXPLORER, 0);
  controls.selected[ENC_COMBO_ENCODING] = RowOf(ENC_EUCJP);
  EXPECT_EQ(1, ReadFileDialogOptions(&fd, &controls.c, "C:\\a.mac"));
  EXPECT_EQ(0, fd.encode);
}

// The file type of ".txt" configured as UTF-8 with its byte-order mark.
struct TxtAsUtf8 {
  FakeHost f;
  TxtAsUtf8() {
    // Must come before the writes below, so that the association and the type's key land in the
    // scratch settings.
    fdtest::UseScratchSettings();
    WriteAssociation(f.settings, 0, ".txt", "Text");
    HKEY k = OpenSettingsKey("Config\\Text", 1);
    // The low part, 6, is the UTF-8 kind and 0x10000 adds the byte-order mark. The automatic save
    // test sees the two again as ENC_UTF8 and a bomChoice of 1.
    WriteSettingDword(k, "FiletypeCharcode", 0x10006);
    CloseSettingsKey(k);
  }
};

// The encoding list stays at row 0, the automatic one, for three calls on the same context.
// Cancelling the question makes the read return 0, OK takes over the file type's encoding and BOM,
// and a name of a type without a setting falls back to the document.
TEST(ReadOptions, AutomaticSaveAsksForTheFileTypesEncoding) {
  TxtAsUtf8 config;
  FakeHost& f = config.f;
  f.SetDocument("C:\\doc.txt", 0xC1);
  FileDialogContext fd = {};
  fd.host = &f.host;
  fd.isSave = 1;
  fd.mode = FDMODE_SAVEAS;
  FakeControls controls(FDKIND_EXPLORER, 1);
  // An enabled, unchecked box would by itself give a bomChoice of 2. The 1 expected after OK
  // therefore shows that the file type's setting overrides the box.
  controls.bomEnabled = 1;
  controls.bomChecked = 0;

  f.answers = {IDCANCEL};
  EXPECT_EQ(0, ReadFileDialogOptions(&fd, &controls.c, "C:\\work\\a.txt"));
  ASSERT_EQ(1u, f.messages.size());
  EXPECT_EQ("Change encoding to setting of each file type.\n\nEncode : Unicode(UTF-8)\nBOM:ON", f.messages[0]);

  f.answers = {IDOK};
  EXPECT_EQ(1, ReadFileDialogOptions(&fd, &controls.c, "C:\\work\\a.txt"));
  EXPECT_EQ(ENC_UTF8, fd.encode);
  EXPECT_EQ(1, fd.bomChoice);

  // A name of another type asks nothing and keeps the document's encoding.
  f.messages.clear();
  EXPECT_EQ(1, ReadFileDialogOptions(&fd, &controls.c, "C:\\work\\a.zzq"));
  EXPECT_TRUE(f.messages.empty());
  // The mask drops the line-end bits, because only the kind matters here: 0xC1 & 0x3F is 1,
  // Shift-JIS.
  EXPECT_EQ(ENC_SJIS, fd.encode & 0x3F);
}

// docBom matters only for the automatic row, where the box follows the document. With Shift-JIS
// chosen outright, or automatic on a Shift-JIS document, the box is switched off even though
// docBom is 1.
TEST(EncodingSelection, TheBomBoxFollowsTheChosenEncoding) {
  struct Case {
    const char* label;
    int kind;
    uint8_t docEncode;
    int docBom;
    int enabled, checked;
  } cases[] = {
      {"UTF-8 enables it unchecked", ENC_UTF8, 0xC1, 0, 1, 0},
      {"UTF-16 checks it", ENC_UTF16LE, 0xC1, 0, 1, 1},
      {"UTF-32 big-endian checks it", 28, 0xC1, 0, 1, 1},
      {"Shift-JIS disables it", ENC_SJIS, 0xC1, 1, 0, 0},
      {"automatic for a UTF-8 document with a BOM", 0, ENC_UTF8, 1, 1, 1},
      {"automatic for a Shift-JIS document", 0, 0xC1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    FakeHost f;
    // The extension has no file type set up by these tests, so the automatic cases rest on the
    // document's own encoding and BOM.
    f.SetDocument("C:\\doc.zzq", c.docEncode);
    f.doc.bom = c.docBom;
    FileDialogContext fd = {};
    fd.host = &f.host;
    fd.isSave = 1;
    FakeControls controls(FDKIND_EXPLORER, 0);
    controls.c.hasBom = 1;
    controls.bomEnabled = 1;
    // Starts from the opposite of the expected state, so a handler that leaves the box untouched
    // fails in each case.
    controls.bomChecked = 1 - c.checked;
    controls.selected[ENC_COMBO_ENCODING] = RowOf(c.kind);
    OnEncodingSelected(&fd, &controls.c);
    EXPECT_EQ(c.enabled, controls.bomEnabled) << c.label;
    EXPECT_EQ(c.checked, controls.bomChecked) << c.label;
  }
}

// The first entry spells out what Auto would do for the chosen encoding. An Explorer dialog has
// only that entry rewritten, hence one row in the initially empty fake, while the item dialog gets
// its whole list of five, with the text written as "Auto - LF".
TEST(EncodingSelection, TheAutomaticReturnEntryNamesTheLineEnd) {
  struct Case {
    int kind;
    int dialogKind;
    std::string first;
    size_t rows;
  } cases[] = {
      {ENC_EUCJP, FDKIND_EXPLORER, "Auto(LF)", 1},
      {ENC_EUROPEAN, FDKIND_EXPLORER, "Auto(CR+LF)", 1},
      {ENC_SJIS, FDKIND_EXPLORER, "Auto(Not modify)", 1},
      {ENC_UTF8, FDKIND_EXPLORER, "Auto(Not modify)", 1},
      {ENC_EUCJP, FDKIND_VISTA, "Auto - LF", 5},
  };
  for (const Case& c : cases) {
    FakeHost f;
    f.SetDocument("C:\\doc.zzq", 0x01);
    FileDialogContext fd = {};
    fd.host = &f.host;
    fd.isSave = 1;
    FakeControls controls(c.dialogKind, 1);
    controls.selected[ENC_COMBO_ENCODING] = RowOf(c.kind);
    OnEncodingSelected(&fd, &controls.c);
    // Asserted rather than expected, because the next check indexes row 0 and an empty list would
    // be read out of bounds.
    ASSERT_EQ(c.rows, controls.rows[ENC_COMBO_RETURN].size()) << c.first;
    EXPECT_EQ(c.first, controls.rows[ENC_COMBO_RETURN][0]);
    EXPECT_EQ(0, controls.selected[ENC_COMBO_RETURN]);
  }
}

// CheckEucDrive returns 1 to go on and 2 when the question is cancelled. Drive letters match
// without case, so "c" covers C:\work\a.txt. Saving as EUC also sets LF, giving 0x43; a byte that
// already holds this value raises no question.
TEST(EucDrive, ANameOnAnEucDriveIsSavedAsEuc) {
  struct Case {
    const char* label;
    const char* drives;
    int ask;
    uint8_t encode;
    std::vector<int> answers;
    int result;
    uint8_t expected;
    size_t questions;
  } cases[] = {
      {"not listed", "DE", 1, ENC_SJIS, {}, 1, ENC_SJIS, 0},
      {"listed, no question", "CD", 0, ENC_SJIS, {}, 1, 0x43, 0},
      {"listed, yes", "c", 1, ENC_SJIS, {IDYES}, 1, 0x43, 1},
      {"listed, no", "c", 1, ENC_SJIS, {IDNO}, 1, ENC_SJIS, 1},
      {"listed, cancel", "c", 1, ENC_SJIS, {IDCANCEL}, 2, ENC_SJIS, 1},
      {"already EUC with LF", "c", 1, 0x43, {}, 1, 0x43, 0},
  };
  for (const Case& c : cases) {
    FakeHost f;
    strcpy(f.Record().fields.env.EucDrives, c.drives);
    f.Record().fields.env.EucDrivesMsg = (uint8_t)c.ask;
    f.answers = c.answers;
    FileDialogContext fd = {};
    fd.host = &f.host;
    strcpy(fd.path, "C:\\work\\a.txt");
    fd.encode = c.encode;
    EXPECT_EQ(c.result, CheckEucDrive(&fd)) << c.label;
    EXPECT_EQ(c.expected, fd.encode) << c.label;
    EXPECT_EQ(c.questions, f.messages.size()) << c.label;
  }
}

// Rows of internal text as the host hands them out.
struct RowsHost {
  FakeHost f;
  std::vector<std::string> rows;
  RowsHost() {
    f.host.rowCount = [](FileDialogHost* h) { return (uint32_t)static_cast<FakeHost*>(h->context)->opened.size(); };
    // The pointer handed out leads into the strings of opened, so it stays valid only until Set
    // replaces them. A row past the end returns 0 and leaves both outputs alone.
    f.host.rowText = [](FileDialogHost* h, uint32_t row, const char** bytes, uint32_t* length) {
      auto& r = static_cast<FakeHost*>(h->context)->opened;
      if (row >= r.size()) return 0;
      *bytes = r[row].data();
      *length = (uint32_t)r[row].size();
      return 1;
    };
  }
  void Set(std::vector<std::string> text) { f.opened = std::move(text); }
};

// An escaped character takes four bytes in internal text. The explicit length keeps the four
// together even if one of them is zero.
std::string Escaped(WCHAR u) {
  unsigned char e[4];
  EncodeEscapeChar(u, e);
  return std::string(reinterpret_cast<char*>(e), 4);
}

// Columns count bytes from 0, so the two é of row 1 stand at 2 and 5. A forward search includes
// its start column: from 3 it finds 5, and from 6 nothing. A backward search excludes it: from 5
// it finds 2, and from row 2, column 0 it moves up to 5.
TEST(LostCharacters, TheFirstCharacterTheEncodingLacksIsFound) {
  RowsHost h;
  h.f.doc.codePage = 1252;
  h.f.doc.fontCharset = 0;
  h.f.doc.encode = 0x08;                       // European
  // The literal is split after \xE9 because a hex escape takes in all hex digits that follow, and
  // c and d are hex digits.
  h.Set({"plain", "ab\xE9" "cd\xE9", "end"});  // é is not in the Greek code page
  FileDialogContext fd = {};
  fd.host = &h.f.host;
  struct Case {
    const char* label;
    uint8_t target;
    uint32_t startRow, startColumn;
    int backwards, found;
    uint32_t row, column;
  } cases[] = {
      {"from the start", 15, 0, 0, 0, 1, 1, 2},
      {"after the first", 15, 1, 3, 0, 1, 1, 5},
      {"after the last", 15, 1, 6, 0, 0, 0, 0},
      {"backwards from the end", 15, 2, 0, 1, 1, 1, 5},
      {"backwards before the second", 15, 1, 5, 1, 1, 1, 2},
      {"a Unicode target loses nothing", ENC_UTF8, 0, 0, 0, 0, 0, 0},
      {"the same character set is not checked", 0x08, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Set to 99 afresh for each case, so that a position left over from the previous one cannot
    // pass.
    uint32_t row = 99, column = 99;
    EXPECT_EQ(c.found, FindUnconvertibleChar(&fd, c.target, c.startRow, c.startColumn, &row, &column, c.backwards))
        << c.label;
    if (c.found) {
      EXPECT_EQ(c.row, row) << c.label;
      EXPECT_EQ(c.column, column) << c.label;
    }
  }
  // An escaped character outside the code page, checked although the sets agree.
  h.Set({"x" + Escaped(0x4E00) + "y"});
  // Target 0x08 equals the document's encoding, which the last case above shows is normally
  // skipped. This flag forces the check, and the escape is found at column 1, right after the x.
  h.f.doc.checkEqualCharset = 1;
  uint32_t row = 99, column = 99;
  EXPECT_EQ(1, FindUnconvertibleChar(&fd, 0x08, 0, 0, &row, &column, 0));
  EXPECT_EQ(0u, row);
  EXPECT_EQ(1u, column);
}

// A run of forbidden characters becomes one underscore only between kept characters: three tabs
// give "a_b", but "<<title>>" gives "title". With dropRuns set the run vanishes, so "2024/05"
// becomes "202405". An escaped character disappears without an underscore. Under code page 932,
// double-byte pairs and single-byte katakana are kept whole.
TEST(NameFromText, KeptCharactersAndOneUnderscorePerRun) {
  struct Case {
    std::string text;
    int dropRuns;
    std::string expected;
  } cases[] = {
      {"Meeting notes: 2024/05", 0, "Meeting notes_ 2024_05"},
      {"Meeting notes: 2024/05", 1, "Meeting notes 202405"},
      {"<<title>>", 0, "title"},
      {"a\t\t\tb", 0, "a_b"},
      {"x" + Escaped(0x4E00) + "y", 0, "xy"},
      {"\x82\xa0\x82\xa2?", 0, "\x82\xa0\x82\xa2"},
      {"\xb1\xb2*\xb3", 0, "\xb1\xb2_\xb3"},
  };
  for (const Case& c : cases) {
    char out[200];
    TextToFileName(932, out, c.text.data(), (int)c.text.size(), c.dropRuns);
    EXPECT_EQ(c.expected, out) << c.text;
  }
}

}  // namespace
