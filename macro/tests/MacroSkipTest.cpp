// Walking byte code without running it. The corpus is built from the compiler's own
// vocabulary: every statement keyword in each operand form of its family, every value
// keyword and every value function in each of its argument forms, and the statements
// the printer spells itself. Each line is one statement; its byte length is what the
// compiler adds for it, and the walk must step from boundary to boundary. The same lines
// are also run, one macro each, on the fake editor.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "MacroTestSupport.h"
#include "macro/MacroSkip.h"
#include "macrocompiler/MacroVocab.h"
#include "platform/tests/Boxes.h"

namespace {

std::vector<std::string> StatementForms(unsigned opcode) {
  const char* kw = MacroStatementKeyword(opcode);
  if (!kw || !kw[0]) return {};
  std::string k = kw;
  switch (MacroOpcodeFamily(opcode)) {
    case FAM_BARE:
    case FAM_EMPTY_LIST: return {k + ";"};
    case FAM_SINGLE: return {k + " \"s\";"};
    case FAM_SEQUENCE: return {k + " \"a\", #b + 1, $c;"};
    case FAM_PAIR: return {k + " 1, \"p\";"};
    case FAM_PAIR_OPT_THIRD: return {k + " \"x\", 2;", k + " \"x\", 2, #y;"};
    case FAM_TWO_OPT_PAIR: return {k + " \"a\", \"b\";", k + " \"a\", \"b\", 3, #d;"};
    case FAM_LIST: return {k + " 1, \"l\", #z;", k + ";"};
    case FAM_MARKER_LIST: return {k + " findmarker, 2;", k + ";"};
    default: return {};
  }
}

std::vector<std::string> CallForms(const MacroFunctionInfo* f) {
  std::string n = f->name;
  switch (f->form) {
    case kArgNone: return {n};
    case kArgOne: return {n + "(1)"};
    case kArgOnePlus:
    case kArgDllList: return {n + "(1)", n + "(1, \"2\", 3)"};
    case kArgTwoPlus: return {n + "(1, 2)", n + "(1, 2, $three)"};
    case kArgFourPlus: return {n + "(1, 2, 3, 4)", n + "(1, 2, 3, 4, 5)"};
    case kArgThree: return {n + "(1, 2, 3)"};
    case kArgTwoOptThird: return {n + "(1, 2)", n + "(1, 2, 3)"};
    case kArgInput: return {n + "(\"a\")", n + "(\"a\", \"b\")"};
  }
  return {};
}

// The statements the printer spells itself, the flow shapes on one line each, and
// expressions of every operator and literal.
const char* const kSpelled[] = {
    "top:",
    "sub:",
    "if (#a == 1) { beep; } else { #a = 2; }",
    "if (#a) beep; else beep;",
    "if (#a) if (#b) beep; else beep; else { beep; }",
    "while (#i < 10) { #i = #i + 1; if (#i == 5) continue; if (#i > 8) break; }",
    "while (#j);",
    "while (#j) top2: beep;",
    "{ { { beep; } } }",
    "goto top;",
    "call sub;",
    "call sub, 1, \"two\", #three;",
    "return;",
    "return #a + 1;",
    "##local = ##other * 2;",
    "$$text = $$name + \"x\";",
    "#arr[1][#k + 2] = 5;",
    "$str[0] = \"v\";",
    "endmacro;",
    "endmacro \"bye\";",
    "endmacro #code, 2;",
    "freedll;",
    "freedll #h;",
    "up;", "down 5;", "left 127;", "right 128;", "escape #n;", "up #n + 1;",
    "OPEN;", "save;", "golinetop;", "newfile;",
    "$s = \"tab\\tquote\\\"back\\\\slash\\u3042\\x1a\\x7f kanji\\x82\\xa0\";",
    "#n = 0x7fffffff + 0xFFFFFFFF + 4294967296 + 18446744073709551615 + 0;",
    "#c = 'a' + '\\x09' + '\\u3042' + ' ';",
    "#m = !#a && #b || #c != #d & #e | #f ^ #g % #h / #i * #j - #k + #l >= 1 <= 2 > 3 < 4 == 5;",
    "#g = ((#a + (#b)) * (#c));",
    "searchdown \"a\";",
    "searchdown \"a\", word, casesense, hilight;",
    "searchup \"a\", regular, inselect, linknext, ask;",
    "searchdown2 \"a\", fuzzy;",
    "searchdialog \"a\", masknormal, maskcomment, loop, noclose;",
    "searchdown \"a\", inselect, #opt | 0x2800;",
    "replaceup \"a\", \"b\";",
    "replacedown \"a\", \"b\", word, hilight, ask;",
    "replaceall \"a\", \"b\", regular, inselect, nohilight;",
    "replaceallfast \"a\", \"b\", casesense;",
    "replacedialog \"a\", \"b\", fuzzy, loop;",
    "replaceall \"a\", \"b\", #flags;",
    "openfile \"f.txt\";",
    "openfile \"f.txt\", utf8, lf;",
    "openfile \"f.txt\", sjis, cr, noaddhist, bom, ws;",
    "saveas \"f.txt\", unicode_be, nobom, wb;",
    "loadfile \"f.txt\", euc;",
    "readonlyopenfile \"f.txt\", jis, lf;",
    "appendsave \"f.txt\", default, noaddhist;",
    "insertfile \"f.txt\", utf7, cr, bom;",
    "grep \"a\", \"*.c\", \"dir\";",
    "grep \"a\", \"*.c\", \"dir\", word, casesense, subdir, icon, filelist, fullpath;",
    "grep \"a\", \"*.c\", \"dir\", utf8, lf, unmatch, maskonly;",
    "grep \"a\", \"*.c\", \"dir\", #x, #y, #z;",
    "grepdialog2 \"a\", \"*.c\", \"dir\", subdir;",
    "grepreplace \"a\", \"b\", \"*.c\", \"dir\", backup, preview, euc;",
    "grepreplacedialog2 \"a\", \"b\", \"*.c\", \"dir\";",
    "localgrep \"a\";",
    "localgrep \"a\", word, icon, fullpath, hilight;",
    "localgrep \"a\", unmatch, casesense;",
    "localgrep \"a\", #x, #y;",
    "insert \"a\", \"b\", \"c\", \"d\";",
    "menu \"a\", \"b\" \"c\", #d;",
};

std::vector<std::string> Corpus() {
  std::vector<std::string> lines(std::begin(kSpelled), std::end(kSpelled));
  // else stands only after an if, as in the lines above.
  for (unsigned o = 0; o < 256; ++o)
    if (o != OP_ELSE)
      for (const std::string& s : StatementForms(o)) lines.push_back(s);
  for (unsigned t = 18; t < 255; ++t) {
    if (const MacroFunctionInfo* f = MacroFunctionOfToken(t))
      for (const std::string& c : CallForms(f)) lines.push_back("#v = " + c + " + 1;");
    if (const char* k = MacroValueKeywordName(t)) lines.push_back(std::string("#v = ") + k + " + 1;");
  }
  for (unsigned s = 0; s < 28; ++s)
    if (const MacroFunctionInfo* f = MacroFunctionOfExtension(s))
      for (const std::string& c : CallForms(f)) lines.push_back("#v = " + c + ";");
  return lines;
}

struct CompiledCorpus {
  std::vector<std::string> lines;
  std::vector<uint8_t> code;
  std::vector<size_t> ends;   // the code offset after each line
};

CompiledCorpus CompileCorpus(FakeEditor* editor) {
  CompiledCorpus c;
  c.lines = Corpus();
  std::string source;
  std::vector<uint8_t> code;
  for (const std::string& line : c.lines) {
    source += line + "\n";
    int n = editor->Compile(source, &code);
    EXPECT_GT(n, 0) << line;
    if (n <= 0) break;
    c.ends.push_back(static_cast<size_t>(n));
  }
  c.code = code;
  return c;
}

TEST(Skipper, StepsOverEveryStatementShape) {
  FakeEditor editor;
  CompiledCorpus c = CompileCorpus(&editor);
  ASSERT_EQ(c.ends.size(), c.lines.size());
  ASSERT_GT(c.lines.size(), 400u);
  editor.UseCode(c.code);
  const uint8_t* p = editor.rs.codeStart;
  size_t previous = 0;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    // A line can compile to nothing (a label the compiler keeps only in its cache does
    // not): then no step belongs to it.
    if (c.ends[i] == previous) continue;
    const uint8_t* next = SkipCompoundStatement(&editor.rs, p, false);
    ASSERT_EQ(static_cast<size_t>(next - editor.rs.codeStart), c.ends[i]) << c.lines[i];
    p = next;
    previous = c.ends[i];
  }
  EXPECT_EQ(p, editor.rs.codeEnd);
  EXPECT_TRUE(editor.boxes.empty());
  EXPECT_EQ(*MacroErrorWord(&editor.rs), 0);
}

// The statement skipper stops after the condition of if and while; the compound skipper
// takes the bodies and the else branch along.
TEST(Skipper, ConditionsAloneOrWithTheirBodies) {
  FakeEditor editor;
  struct {
    const char* head;
    const char* rest;
  } cases[] = {
      {"if (#a)", " { beep; beep; } else beep;"},
      {"while (#a + 1)", " { beep; }"},
      {"if (1)", " beep;"},
      {"while (1)", " lbl: beep;"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> head, whole;
    // The condition alone: a statement after it stands for its body.
    int headLength = editor.Compile(std::string(c.head) + " beep;\n", &head) - 1;
    int wholeLength = editor.Compile(std::string(c.head) + c.rest + "\nsave;\n", &whole) - 3;
    ASSERT_GT(headLength, 0);
    editor.UseCode(whole);
    EXPECT_EQ(SkipStatement(&editor.rs, whole.data()) - whole.data(), headLength) << c.head;
    EXPECT_EQ(SkipCompoundStatement(&editor.rs, whole.data(), false) - whole.data(), wholeLength) << c.head;
  }
}

// Labels are found through the compiler's cache, and by walking when the cache belongs
// to another compilation (a nested macro file compiled after this one).
TEST(Labels, AreFoundWithAndWithoutTheCache) {
  FakeEditor editor;
  std::vector<uint8_t> code, other;
  editor.Compile("beep;\nfirst:\nbeep;\nwhile (1) { inner: beep; }\nsecond:\nsave;\n", &code);
  editor.UseCode(code);
  auto after = [&](const char* label) {
    const uint8_t* p = FindLabel(&editor.rs, label);
    return p ? p - code.data() : -1;
  };
  long first = after("first"), inner = after("inner"), second = after("second");
  ASSERT_GT(first, 0);
  EXPECT_EQ(code[first], code[0]);   // beep follows the label
  EXPECT_GT(inner, first);
  EXPECT_EQ(code[second], 0);        // save is command 5: opcode 0
  editor.Compile("second:\nbeep;\nbeep;\nbeep;\nbeep;\nfirst:\nbeep;\n", &other);
  EXPECT_EQ(after("first"), first);
  EXPECT_EQ(after("inner"), inner);
  EXPECT_EQ(after("second"), second);
  EXPECT_TRUE(editor.boxes.empty());
  EXPECT_EQ(after("third"), -1);
  ASSERT_EQ(editor.boxes.size(), 1u);
  EXPECT_EQ(editor.boxes[0].text, "goto/call label not found: third");
}

// A token that is no value stops the walk with the internal error instead of running
// off the code.
TEST(Skipper, ReportsAnInvalidToken) {
  FakeEditor editor;
  unsigned bad = 0;
  for (unsigned t = 18; t < 255 && !bad; ++t) {
    bool literal = (t >= TOK_STRING && t <= TOK_INDEX) || t == TOK_INT32 || t == TOK_MORE_ARG || t == TOK_CONTINUE;
    if (!literal && !MacroFunctionOfToken(t) && !MacroValueKeywordName(t)) {
      std::vector<uint8_t> code = {OP_NUMBER_ASSIGN, 'r', 0, static_cast<uint8_t>(t), 0, 0, 0, 0, 0};
      editor.UseCode(code);
      editor.boxes.clear();
      const uint8_t* p = SkipStatement(&editor.rs, code.data());
      if (editor.boxes.empty()) continue;   // a token the skipper knows the shape of
      bad = t;
      EXPECT_GE(p, code.data() + 3);
      EXPECT_LE(p, code.data() + code.size());
      EXPECT_EQ(editor.boxes[0].text.substr(0, editor.boxes[0].text.find('\n')),
                "Macro error: Vessa Editor internal error");
    }
  }
  EXPECT_NE(bad, 0u);
}

// --- running the corpus ------------------------------------------------------------------------

// Lines that reach past the fake editor (programs, the clipboard, the settings tree and
// files, other windows and processes, DDE, libraries, objects, waits for keys and the
// program's end) or hand the macro on: their own tests run them.
bool ReachesOutside(const std::string& line) {
  static const char* const kWords[] = {"run", "exit", "quit", "close", "clip", "ini", "reg", "delete", "dde",
                                       "sleep", "wait", "play", "execmacro", "dll", "object", "shell", "window",
                                       "activ", "tab", "grep", "record", "key", "input", "file", "save", "open",
                                       "new", "hidemaru", "setfocus", "sound", "desktop", "bookmark", "filter",
                                       "config", "highlight", "hilight", "env", "monitor", "print", "menu",
                                       "compare", "split", "title", "message", "question", "pos", "kill"};
  for (const char* w : kWords)
    if (line.find(w) != std::string::npos) return true;
  return false;
}

UINT NoMenuChoice(MacroHost*, HMENU, UINT, int, int, const TPMPARAMS*) { return 0; }

// Every statement and value of the vocabulary that acts on the editor itself runs: none
// of them falls through to the internal error of an unknown opcode or token.
TEST(Corpus, RunsStatementByStatement) {
  FakeEditor editor;
  editor.host.trackPopupMenu = NoMenuChoice;
  // A dialog a statement opens on this thread is cancelled as soon as it stands.
  BoxScript cancelling({}, BoxScript::AnswerEvery(IDCANCEL));
  int ran = 0;
  for (const std::string& line : Corpus()) {
    if (ReachesOutside(line)) continue;
    editor.boxes.clear();
    editor.Run(line + "\n");
    ++ran;
    for (const RecordedBox& box : editor.boxes)
      EXPECT_EQ(box.text.find("internal error"), std::string::npos) << line << "\n" << box.text;
    EXPECT_EQ(editor.running, 0) << line;
  }
  EXPECT_GT(ran, 250);
}

}  // namespace
