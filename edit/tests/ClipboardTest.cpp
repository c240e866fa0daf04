// Copy and paste through the real clipboard: a second process (ClipPeer) reads back what a
// copy wrote and writes what a paste reads.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "edit/Clipboard.h"
#include "text/Folds.h"
#include "edit/tests/ClipTestSupport.h"

namespace {

std::string PeerPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p(path, n);
  return p.substr(0, p.find_last_of('\\') + 1) + "ClipPeer.exe";
}

int RunPeer(const std::string& args) {
  std::string command = "\"" + PeerPath() + "\" " + args;
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return (int)code;
}

std::string Hex(const std::string& bytes) {
  std::string s;
  char b[3];
  for (unsigned char c : bytes) {
    snprintf(b, sizeof b, "%02X", c);
    s += b;
  }
  return s;
}

std::string Unhex(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s += (char)std::stoi(h.substr(i, 2), nullptr, 16);
  return s;
}

// The formats the other process sees, by name (TEXT, UNICODE, RTF, DSP, FOLD).
std::map<std::string, std::string> ReadBack() {
  char folder[MAX_PATH], file[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "clp", 0, file);
  std::map<std::string, std::string> formats;
  if (const int code = RunPeer(std::string("read \"") + file + "\""); code != 0) {
    ADD_FAILURE() << "the reading process ended with " << code << " (2: the clipboard could not be opened)";
    return formats;
  }
  FILE* f = fopen(file, "r");
  char line[1 << 16];
  while (f && fgets(line, sizeof line, f)) {
    std::string s(line);
    size_t space = s.find(' ');
    std::string value = s.substr(space + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    formats[s.substr(0, space)] = Unhex(value);
  }
  if (f) fclose(f);
  DeleteFileA(file);
  return formats;
}

// Up to the terminator (blocks may be rounded up).
std::string CText(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }
std::wstring WText(const std::string& bytes) {
  std::wstring w(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  return w.substr(0, w.find(L'\0'));
}
std::string Utf16(const std::wstring& w) {
  return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2) + std::string(2, '\0');
}

struct ClipTest : ClipEditFixture {
  ClipHost clip = {};
  ClipHost* h = &clip;
  void SetUp() override {
    ClipEditFixture::SetUp();
    strcpy(env().RefMark, "> ");
    env().RefMarkLength = 2;
    env().AutoJisPaste[1] = 1;   // Unicode paste on
    editHost.context = this;
    editHost.copySelection = [](EditHost* host, int append) {
      ClipTest* self = static_cast<ClipTest*>(host->context);
      return ClipboardCopyForCut(self->e, self->h, append);
    };
  }
  void SelectRows(uint32_t r0, int32_t c0, uint32_t r1, int32_t c1, int box = 0) {
    EditSetSelection(e, r0, c0, r1, c1, box);
  }
};

TEST_F(ClipTest, CopyWritesTheFormatsTheTextNeeds) {
  struct Case {
    const char* name;
    std::string text;
    size_t from, to;
    uint8_t unicodeMode;
    std::string cfText;
    bool rtf;
  } cases[] = {
      {"plain Japanese: code-page text alone", "ab" SJ_KAN SJ_JI "\ncd\n", 1, 8, 1, "b" SJ_KAN SJ_JI "\r\nc", false},
      {"to the end: no end mark", "one\ntwo", 0, 7, 1, "one\r\ntwo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewText(c.text);
    Select(c.from, c.to);
    clip.unicodeMode = c.unicodeMode;
    ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
    auto formats = ReadBack();
    EXPECT_EQ(c.cfText, CText(formats["TEXT"]));
    EXPECT_EQ(c.rtf, formats.count("RTF") == 1);
    EXPECT_EQ(0u, formats.count("DSP"));
    EXPECT_EQ(0u, formats.count("FOLD"));
  }
}

TEST_F(ClipTest, CharactersOutsideTheCodePageSurviveCopyAndPasteThroughAnotherProcess) {
  // An emoji (a surrogate pair), a Hangul syllable and an accented Latin letter.
  std::wstring wide = L"x\xD83D\xDE00\xD55C\x00E9y";
  std::string internal = "x" + Esc(doc->t, 0xD83D) + Esc(doc->t, 0xDE00) + Esc(doc->t, 0xD55C) +
                         Esc(doc->t, 0x00E9) + "y";
  NewText(internal + "\n");
  Select(0, internal.size());
  clip.unicodeMode = 1;
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
  auto formats = ReadBack();
  EXPECT_EQ(wide, WText(formats["UNICODE"]));
  ASSERT_EQ(1u, formats.count("RTF"));
  EXPECT_NE(std::string::npos, formats["RTF"].find("\\u55357?")) << formats["RTF"];
  EXPECT_EQ(0u, formats["RTF"].find("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset"));

  // The other process now owns the text; a second document pastes it.
  ASSERT_EQ(0, RunPeer("rewrite"));
  NewText("[]\n");
  CaretAt(1);
  ASSERT_EQ(1, PasteCommand(e, h, 0));
  EXPECT_EQ("[" + internal + "]\n", Doc());
  UndoExecute(u);
  EXPECT_EQ("[]\n", Doc());
}

// A copy of this window that needed only code-page text is pasted from that text while it
// is still on the clipboard; once another program has put something there, its text is
// the one pasted, characters outside the code page included.
TEST_F(ClipTest, AnOwnCopyIsPastedAsItsTextUntilAnotherProgramReplacesIt) {
  clip.unicodeMode = 1;
  NewText("abc\n");
  Select(0, 3);
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
  EditClearSelection(e);
  CaretAt(4);
  ASSERT_EQ(1, PasteCommand(e, h, 0));
  EXPECT_EQ("abc\nabc", Doc());
  ASSERT_EQ(0, RunPeer("put UNICODE " + Hex(Utf16(L"\x00E9"))));
  ASSERT_EQ(1, PasteCommand(e, h, 0));
  EXPECT_EQ("abc\nabc" + Esc(doc->t, 0x00E9), Doc());
}

TEST_F(ClipTest, WithoutUnicodePasteTheCodePageTextIsPasted) {
  ASSERT_EQ(0, RunPeer("put UNICODE " + Hex(Utf16(L"wide")) + " TEXT " + Hex(std::string("narrow") + '\0')));
  env().AutoJisPaste[1] = 0;
  clip.unicodeMode = 1;
  NewText("\n");
  ASSERT_EQ(1, PasteCommand(e, h, 0));
  EXPECT_EQ("narrow\n", Doc());
  env().AutoJisPaste[1] = 1;
  NewText("\n");
  ASSERT_EQ(1, PasteCommand(e, h, 0));
  EXPECT_EQ("wide\n", Doc());
}

TEST_F(ClipTest, BoxCopyTakesWholeCharactersAtBothEdgesAndMarksTheBox) {
  // Columns 1..3 cut the double-byte characters of the first row on both sides.
  NewText(SJ_KAN SJ_JI "ab\nx\n12345\n");
  SelectRows(0, 0, 2, 0, 1);
  view->selection.startColumn = 1;
  view->selection.endColumn = 3;
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
  auto formats = ReadBack();
  EXPECT_EQ(SJ_KAN SJ_JI "\r\n\r\n23\r\n", CText(formats["TEXT"]));
  EXPECT_EQ(std::string("BOX") + '\0', formats["DSP"].substr(0, 4));
}

// With a proportional font the box's edges are pixels: each row gives the characters that
// lie between them at its own widths ('i' 3 px, 'W' 12 px here).
TEST_F(ClipTest, BoxCopyByPixelEdgesTakesEachRowsOwnCharacters) {
  NewText("iiiiWW\nWWii\niW\n");
  doc->host.fitTextToWidth = [](TextHost*, const char* bytes, int length, int width) {
    int x = 0, n = 0;
    while (n < length && x + (bytes[n] == 'W' ? 12 : 3) <= width) x += bytes[n++] == 'W' ? 12 : 3;
    return n;
  };
  fontSet->proportional = 1;
  SelectRows(0, 2, 2, 1, 1);
  view->selection.startX = 6;
  view->selection.endX = 27;
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
  fontSet->proportional = 0;
  EXPECT_EQ("iiW\r\nWWi\r\nW\r\n", CText(ReadBack()["TEXT"]));
}

TEST_F(ClipTest, CopyOfAHiddenLineWritesTheFoldInformation) {
  NewText("one\ntwo\nthree\nfour\n");
  ASSERT_EQ(1, FoldInfoAdd(TextFoldList(doc->t), 1, 1));
  Select(0, 13);   // "one\ntwo\nthree"
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
  auto formats = ReadBack();
  EXPECT_EQ("010", CText(formats["FOLD"]));
  FoldInfoRemoveAt(TextFoldList(doc->t), 1);
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
  EXPECT_EQ(0u, ReadBack().count("FOLD"));
}

// The fold information travels with the text: pasted elsewhere, the line that was hidden
// is folded again over its new row.
TEST_F(ClipTest, PastedLinesAreFoldedAsTheyWereCopied) {
  NewText("one\ntwo\nthree\nfour\n");
  ASSERT_EQ(1, FoldInfoAdd(TextFoldList(doc->t), 1, 1));
  Select(0, 13);   // "one\ntwo\nthree", "two" hidden
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
  EditClearSelection(e);
  CaretAt(19);     // after "four"
  ASSERT_EQ(1, PasteCommand(e, h, 0));
  EXPECT_EQ("one\ntwo\nthree\nfour\none\ntwo\nthree", Doc());
  FoldList* folds = doc->t->folds;
  ASSERT_EQ(2, folds->count);
  EXPECT_EQ(5u, folds->entries[1].firstRow);
  EXPECT_EQ(5u, folds->entries[1].lastRow);
}

TEST_F(ClipTest, CopyWithTheReferenceMarkMarksEveryLineButAnEmptyLastOne) {
  NewText("one\ntwo\nthree\n");
  Select(0, 8);   // "one\ntwo\n": the last line is empty
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, CLIP_REF_MARK));
  EXPECT_EQ("> one\r\n> two\r\n", CText(ReadBack()["TEXT"]));
  EXPECT_EQ((int)strlen("> one\r\n> two\r\n") + 1, SelectionByteSize(e, CLIP_REF_MARK));
}

// A copy as wrapped on screen in Blockquote mode starts each continuation row with the
// blanks of its wrap indent, as the row stands on the screen; without Blockquote the row
// starts at its text. The size counts exactly what is written.
TEST_F(ClipTest, CopyAsWrappedIndentsTheContinuationRowsOfAQuote) {
  NewText("");
  Rows({"> one two \\", "three", "plain"});
  static const uint16_t quote[] = {'>', ' ', 0};
  doc->t->layout.wrapIndentMode = 1;
  doc->t->layout.indentChars = quote;
  struct Case {
    int blockquote;
    int32_t endRow, endCol;
    const char* text;
  } cases[] = {
      {1, 2, 5, "> one two \r\n  three\r\nplain"},
      {0, 2, 5, "> one two \r\nthree\r\nplain"},
      {1, 1, 0, "> one two \r\n"},   // ending before the continuation row's text
  };
  for (const Case& c : cases) {
    config().more.Blockquote = (uint8_t)c.blockquote;
    SelectRows(0, 0, (uint32_t)c.endRow, c.endCol);
    ASSERT_EQ(1, CopySelectionToClipboard(e, h, CLIP_ROW_BREAKS));
    EXPECT_EQ(c.text, CText(ReadBack()["TEXT"])) << c.text;
    EXPECT_EQ((int)strlen(c.text) + 1, SelectionByteSize(e, CLIP_ROW_BREAKS)) << c.text;
  }
}

TEST_F(ClipTest, CopyWithoutSelectionBeepsAndLeavesTheClipboard) {
  ASSERT_EQ(0, RunPeer("put TEXT " + Hex(std::string("kept") + '\0')));
  NewText("abc\n");
  EXPECT_EQ(0, CopySelectionToClipboard(e, h, 0));
  EXPECT_EQ(1, editHost.beeps);
  EXPECT_EQ("kept", CText(ReadBack()["TEXT"]));
}

TEST_F(ClipTest, AppendCopyExtendsTheFormThatIsThere) {
  ASSERT_EQ(0, RunPeer("put TEXT " + Hex(std::string("old;") + '\0')));
  NewText("new\n");
  Select(0, 3);
  ASSERT_EQ(1, AppendSelectionToClipboard(e, h));
  auto formats = ReadBack();
  EXPECT_EQ("old;new", CText(formats["TEXT"]));

  ASSERT_EQ(0, RunPeer("put UNICODE " + Hex(Utf16(L"old;"))));
  ASSERT_EQ(1, AppendSelectionToClipboard(e, h));
  formats = ReadBack();
  EXPECT_EQ(L"old;new", WText(formats["UNICODE"]));
}

TEST_F(ClipTest, CutCopiesThroughTheClipboardAndDeletes) {
  NewText("keep cut\n");
  Select(5, 8);
  CutCommand(e);
  EXPECT_EQ("keep \n", Doc());
  EXPECT_EQ("cut", CText(ReadBack()["TEXT"]));
}

TEST_F(ClipTest, PasteWithTheReferenceMarkKeepsEachLineEnd) {
  ASSERT_EQ(0, RunPeer("put TEXT " + Hex(std::string("a\r\nb\nc") + '\0')));
  env().SenseReturn = 2;   // pasted line breaks keep their kinds
  NewText("\n");
  ASSERT_EQ(1, PasteCommand(e, h, 1));
  EXPECT_EQ("> a\n> b\n> c\n", Doc());
  EXPECT_EQ(ROW_CR | ROW_LF, doc->s->rows[0].flags & (ROW_CR | ROW_LF));
  EXPECT_EQ(ROW_LF, doc->s->rows[1].flags & (ROW_CR | ROW_LF));
}

TEST_F(ClipTest, TheBoxMarkerMakesTheNormalPasteABoxPaste) {
  struct Case {
    const char* marker;
    std::string expect;
  } cases[] = {
      {"BOX", "aX\nbY\n"},
      {"BOXX", "aX\nY\nb\n"},   // only "BOX" itself is the marker
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    ASSERT_EQ(0, RunPeer("put TEXT " + Hex(std::string("X\r\nY") + '\0') + " DSP " + Hex(std::string(c.marker) + '\0')));
    NewText("a\nb\n");
    CaretAt(1);
    ASSERT_EQ(1, PasteCommand(e, h, 0));
    EXPECT_EQ(c.expect, Doc());
  }
}

TEST_F(ClipTest, BoxPastePadsShortRowsAndMakesLinesAtTheEnd) {
  struct Case {
    const char* name;
    std::string doc;
    size_t caret;
    std::string text;
    std::string expect;
  } cases[] = {
      {"short rows padded", "12345\nab\ncd\nef\n", 5, "X\nY\nZ", "12345X\nab   Y\ncd   Z\nef\n"},
      // The empty last line takes the second line, and every line made for the box ends
      // with a line end as the document did.
      {"new lines at the end", "ab\n", 1, "1\n2\n3", "a1b\n 2\n 3\n"},
      {"a last line without a line end", "ab\ncd", 1, "1\n2\n3", "a1b\nc2d\n 3\n"},
      {"a last line without a line end, at column 0", "ab\ncd", 3, "1\n2", "ab\n1cd\n2"},
      {"a final LF adds no line", "ab\ncd\nef\n", 1, "1\n2\n", "a1b\nc2d\nef\n"},
      {"column 0 on the last row: ordinary text", "ab\n", 3, "1\n2\n", "ab\n1\n2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, RunPeer("put TEXT " + Hex(c.text + '\0')));
    NewText(c.doc);
    if (c.doc.back() != '\n') doc->EndWithoutLineEnd();
    ASSERT_EQ(c.doc, Doc());
    CaretAt(c.caret);
    ASSERT_EQ(1, BoxPasteCommand(e, h));
    EXPECT_EQ(c.expect, Doc());
    UndoExecute(u);
    EXPECT_EQ(c.doc, Doc()) << "one undo takes the whole box paste back";
  }
}

}  // namespace

namespace {

// Copy of a multiple selection: the ranges' texts one after another, each on lines of its
// own; append copy adds them to the text that is there; a paste replaces every range's
// text, undone in one step.
TEST_F(ClipTest, MultipleSelectionCopyJoinsTheRangesAndPasteFillsEveryRange) {
  NewText("alpha beta\ngamma delta\nend\n");
  for (auto range : {std::make_pair(6, 10), std::make_pair(11, 16)}) {
    Select(range.first, range.second);
    SelectionToMarkers(e, 0);
    EditClearSelection(e);
  }
  ASSERT_EQ(1, IsSelectionActive(e, 0));
  ASSERT_EQ(1, CopySelectionToClipboard(e, h, 0));
  EXPECT_EQ(L"beta\r\ngamma\r\n", WText(ReadBack()["UNICODE"]));

  ASSERT_EQ(0, RunPeer("put UNICODE " + Hex(Utf16(L"old\r\n"))));
  ASSERT_EQ(1, AppendSelectionToClipboard(e, h));
  EXPECT_EQ(L"old\r\nbeta\r\ngamma\r\n", WText(ReadBack()["UNICODE"]));

  ASSERT_EQ(0, RunPeer("put UNICODE " + Hex(Utf16(L"X"))));
  ASSERT_EQ(1, PasteCommand(e, h, 0));
  EXPECT_EQ("alpha X\nX delta\nend\n", Doc());
  UndoExecute(u);
  EXPECT_EQ("alpha beta\ngamma delta\nend\n", Doc());
}

}  // namespace
