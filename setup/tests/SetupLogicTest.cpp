// The setup program's logic that needs no window: its command line, the recognition of
// an installation, the wizard's page order, the destination checks, the association
// list and the commands it reads back, the copy of one file and its report, and the
// records the removal relies on.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "setup/SetupAssocList.h"
#include "setup/SetupFiles.h"
#include "setup/SetupIds.h"
#include "setup/SetupProcess.h"
#include "setup/SetupState.h"
#include "setup/SetupUninstall.h"
#include "setup/SetupWizard.h"
#include "setup/tests/SetupTestSupport.h"

using setuptest::BoxRecorder;
using setuptest::RunState;
using setuptest::TempFolder;

namespace {

std::string Internal(const wchar_t* text) {
  char out[2048];
  WideToInternalZ(out, text);
  return out;
}

// Covers ParseSetupCommandLine: an optional "/sid:" part ends at the blank, further blanks are
// skipped, then one switch gives its letter in upper case and the rest as its argument. So
// "/SID:abc   /m5" yields the SID "abc", the letter 'M' and the argument "5". The letter is 0
// where no switch is found and '?' for a bare "/".
TEST(SetupCommandLine, SidPrefixAndOneSwitch) {
  struct Case {
    const char* line;
    const char* sid;
    char letter;
    const char* argument;
  } const cases[] = {
      {"/a123", "", 'A', "123"},                       // the letter in any case, the owner glued to it
      {"/sid:S-1-5-21-1 /G", "S-1-5-21-1", 'G', ""},
      {"/SID:abc   /m5", "abc", 'M', "5"},
      {"/RC:\\Program Files\\Vessa", "", 'R', "C:\\Program Files\\Vessa"},
      {"/R", "", 'R', ""},
      {"/U", "", 'U', ""},
      {"/", "", '?', ""},
      {"setup /A", "", 0, ""},                         // not beginning with "/": the interactive setup
      {"", "", 0, ""},
      {"/sid", "", 'S', "id"},                         // four characters: no SID part, the switch "/S"
      {"/sid:", "", 0, ""},                            // an empty SID and nothing after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The test sets no field itself, so the empty strings and the letter 0 expected below are what
    // the parser has to store, even for an empty line.
    SETUP_COMMAND command;
    ParseSetupCommandLine(c.line, &command, nullptr);
    EXPECT_STREQ(c.sid, command.sid);
    EXPECT_EQ(c.letter, command.letter);
    EXPECT_STREQ(c.argument, command.argument);
  }
}

// Runs SetupMain itself and checks the exit code: 0 for "/U", 1 for the unknown letter "/z".
// RunState has to stand first, because it points the global paths and registry keys at the test's
// own.
TEST(SetupCommandLine, SwitchesThatTouchNothing) {
  RunState state;
  EXPECT_EQ(0, SetupMain(GetModuleHandleW(nullptr), "/U"));
  EXPECT_EQ(1, SetupMain(GetModuleHandleW(nullptr), "/z"));
}

TEST(SetupDetection, InstallFolderOfTheUninstallString) {
  RunState state;
  struct Case {
    const char* command;
    const char* folder;
  } const cases[] = {
      {"C:\\Vessa\\TWSETUP.EXE /R", "C:\\Vessa"},
      {"c:\\vessa\\twsetup.exe /r", "c:\\vessa"},
      {"\"C:\\Program Files\\Vessa\\twsetup.exe\" /R", "C:\\Program Files\\Vessa"},
      {"D:\\Tools\\other.exe /u", "D:\\Tools"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    char folder[1040];
    InstallFolderOfUninstallString(c.command, folder, sizeof folder);
    EXPECT_STREQ(c.folder, folder);
  }
}

// Writes the machine's Uninstall entry below the key that RunState chose, so a RunState must be
// alive and the process must be allowed to write there. RegCreateKeyExA also opens a key that
// exists, so a later call replaces the command. A failed ASSERT leaves just this helper; the
// calling test goes on.
void WriteUninstallString(const std::string& command) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0, nullptr, 0, KEY_WRITE,
                                           nullptr, &key, nullptr));
  // The size counts the terminating zero, as REG_SZ data should; an empty command is therefore
  // stored as one byte.
  RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 (DWORD)command.size() + 1);
  RegCloseKey(key);
}

// Detection needs two things together: the machine's entry and the mark that MarkInstallationDone
// leaves. The entry is written first and the mark later, so the first call shows that the entry
// alone is not enough.
TEST(SetupDetection, NeedsTheUsersRecordAndTheMachineEntry) {
  RunState state;
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // Starts at -1, which is neither of the answers 0 and 1 compared below, so an untouched variable
  // cannot pass.
  int same = -1;
  char folder[1040];
  // Quoted, because the path of the test program may contain blanks.
  WriteUninstallString(std::string("\"") + self + "\" /R");
  EXPECT_EQ(0, DetectInstallation(&same, folder, 0)) << "another user's installation is not this user's";
  MarkInstallationDone();
  ASSERT_EQ(1, DetectInstallation(&same, folder, 0));
  EXPECT_EQ(1, same) << "the entry starts this very program";
  // The mark stays in place and just the entry changes. The installation is still found, but
  // `same` falls to 0 and the folder comes from the new command.
  WriteUninstallString("\"D:\\Other Place\\twsetup.exe\" /R");
  ASSERT_EQ(1, DetectInstallation(&same, folder, 0));
  EXPECT_EQ(0, same);
  EXPECT_STREQ("D:\\Other Place", folder);
  // The key and the mark still exist here; an empty command is enough to make the installation
  // count as absent.
  WriteUninstallString("");
  EXPECT_EQ(0, DetectInstallation(&same, folder, 0));
}

// A stored path without a drive or server is joined to detectedFolder with a backslash: "conf"
// becomes "D:\Vessa\conf". Paths with a drive or a server name stay as they are.
TEST(SetupDetection, RelativeSettingPathBelongsToTheInstallFolder) {
  RunState state;
  // Set by hand, since RunState clears this folder and no detection runs in this test.
  strcpy(g_Setup.detectedFolder, "D:\\Vessa");
  struct Case {
    const char* stored;
    const char* folder;
  } const cases[] = {{"conf", "D:\\Vessa\\conf"}, {"\\\\server\\share\\conf", "\\\\server\\share\\conf"},
                     {"E:\\conf", "E:\\conf"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    HKEY env = OpenSetupSettingsKey("Env", 1);
    SetupWriteSettingText(env, "SettingPath", c.stored);
    RegCloseKey(env);
    // Takes no argument and leaves its result in g_Setup.settingFolder, which carries over from
    // case to case. The last case thus also shows that an empty stored path clears the "E:\conf"
    // left by the case before it.
    ReadSettingFolder();
    EXPECT_STREQ(c.folder, g_Setup.settingFolder);
  }
}

// The two flags stand for the editor and the mail program, in that order. With both set the text
// becomes a list; with one set it is a single sentence naming that program.
TEST(SetupClosing, TheQuestionListsWhatRuns) {
  char text[300];
  BuildCloseQuestion(1, 1, text, sizeof text);
  EXPECT_STREQ("You need to close following application :\n\n - Vessa Editor\n - Tarnwick mail\n\nClose them automatically?",
               text);
  BuildCloseQuestion(1, 0, text, sizeof text);
  EXPECT_STREQ("You need to close all running Vessa Editor before installation.\nClose them automatically?", text);
  BuildCloseQuestion(0, 1, text, sizeof text);
  EXPECT_STREQ("You need to close all running Tarnwick mail before installation.\nClose them automatically?", text);
}

// --- the wizard's page order ------------------------------------------------------------------

std::vector<int> Walk(int mode, int skip, int start) {
  // Starts at an index of WizardPages and goes forward until WizardNextIndex returns the index it
  // was given, which marks the end of the order. The dialog ids are collected instead of the
  // indices, so the expected lists do not depend on positions in the table.
  std::vector<int> dialogs;
  int index = start;
  // The bound ends the walk if an order should run in circles. The longest order expected below
  // has 13 pages, so 20 cuts none of them short.
  for (int guard = 0; guard < 20; ++guard) {
    dialogs.push_back(WizardPages[index].dialog);
    // The last argument gives the direction: 1 goes forward, 0 goes back.
    int next = WizardNextIndex(mode, skip, index, 1);
    if (next == index) break;
    index = next;
  }
  return dialogs;
}

// Each case adds skip bits to the common starting set, and a bit takes its pages out of the mode's
// order. From the full custom order, WIZSKIP_NOOVERWRITE drops 135 and WIZSKIP_NOHOTKEY drops 110.
// WIZSKIP_EASY leaves 120, 136, 122, 112 and 116, and WIZSKIP_NOASSOC then drops 112 as well.
TEST(SetupWizardOrder, PagesOfEachMode) {
  const int start = WIZARD_START_SKIP;
  struct Case {
    const char* name;
    int mode;
    int skip;
    std::vector<int> dialogs;
  } const cases[] = {
      {"new, custom", SETUPMODE_NEW, start, {120, 136, 107, 109, 110, 119, 127, 122, 112, 113, 134, 135, 116}},
      {"new, custom, no user file in the destination", SETUPMODE_NEW, start | WIZSKIP_NOOVERWRITE,
       {120, 136, 107, 109, 110, 119, 127, 122, 112, 113, 134, 116}},
      {"new, not resident", SETUPMODE_NEW, start | WIZSKIP_NOHOTKEY | WIZSKIP_NOOVERWRITE,
       {120, 136, 107, 109, 119, 127, 122, 112, 113, 134, 116}},
      {"new, easy", SETUPMODE_NEW, start | WIZSKIP_EASY, {120, 136, 122, 112, 116}},
      {"new, easy, no associations", SETUPMODE_NEW, start | WIZSKIP_EASY | WIZSKIP_NOASSOC, {120, 136, 122, 116}},
      {"reinstall from the maintenance page", SETUPMODE_REINSTALL, start, {114, 107, 113, 134, 135, 116}},
      {"delete settings from the maintenance page", SETUPMODE_DELSETTINGS, start, {114, 115}},
      {"move", SETUPMODE_MOVE, start, {136, 107, 113, 134, 135, 116}},
      {"move, easy", SETUPMODE_MOVE, start | WIZSKIP_EASY, {136, 116}},
      {"associations", SETUPMODE_ASSOC, start, {112}},
      {"browser", SETUPMODE_BROWSER, start, {134}},
      {"shortcuts", SETUPMODE_SHORTCUT, start, {113}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start depends on the mode: a new installation begins at 120, a move at 136, a reinstall
    // at 114. In the one-page modes the first step forward already returns the same index, so the
    // list has one entry.
    EXPECT_EQ(c.dialogs, Walk(c.mode, c.skip, WizardFirstIndex(c.mode)));
  }
  // Just the first page is checked for this mode, because the choice made there switches
  // g_Setup.mode. The reinstall and delete-settings cases above follow the order from that same
  // page.
  EXPECT_EQ(IDD_MAINTENANCE, WizardPages[WizardFirstIndex(SETUPMODE_MAINTENANCE)].dialog);
  // Back from the first page stays on it.
  int first = WizardFirstIndex(SETUPMODE_MOVE);
  EXPECT_EQ(first, WizardNextIndex(SETUPMODE_MOVE, start, first, 0));
}

// A drive root is refused with or without its backslash, and so is a Program Files folder itself
// in any letter case, while a folder below it passes. "\Vessa" names no drive and is not a full
// path; a "\\server\share" path is.
TEST(SetupWizardOrder, DestinationChecks) {
  RunState state;
  struct Case {
    // A std::string and not a pointer, because Internal returns a temporary whose bytes have to
    // outlive the table's initialisation.
    std::string folder;
    int check;
  } const cases[] = {
      {"C:\\", DEST_ROOT},
      {"C:", DEST_ROOT},
      {"C:\\Program Files", DEST_PROGRAM_FILES},
      {"c:\\program files (x86)\\", DEST_PROGRAM_FILES},
      {"C:\\Program Files\\Vessa", DEST_OK},
      {"Vessa", DEST_NOT_FULL_PATH},
      {"\\Vessa", DEST_NOT_FULL_PATH},
      {"\\\\server\\share\\Vessa", DEST_OK},
      {"D:\\Tools\\100%", DEST_PERCENT},
      // The trail byte of this character is a backslash.
      {Internal(L"C:\\Tools\\\u8868"), DEST_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(c.check, CheckDestinationFolder(c.folder.c_str()));
  }
}

// --- processing values -------------------------------------------------------------------------

TEST(SetupProcessing, DisplayVersion) {
  struct Case {
    // The first number stands before the point, the second and third follow it without padding,
    // and the fourth decides on a beta suffix. With 8, 4, 2 the fourth numbers 99 and 100 add
    // nothing and give "8.42", while 5 adds the beta sign and "5". A zero is still written out, as
    // 10, 0, 1, 0 shows.
    DWORD a, b, c, d;
    std::string text;
  } const cases[] = {
      {8, 4, 2, 99, "8.42"},
      {8, 4, 2, 100, "8.42"},
      {8, 4, 2, 5, Internal(L"8.42\u03b25")},
      {10, 0, 1, 0, Internal(L"10.01\u03b20")},
  };
  for (const Case& c : cases) {
    char text[80];
    FormatDisplayVersion(c.a, c.b, c.c, c.d, text, sizeof text);
    EXPECT_EQ(c.text, text);
  }
  // Repeats one case against literal bytes, so the result does not rest on the same conversion
  // that Internal uses for the table.
  char beta[80];
  FormatDisplayVersion(8, 4, 2, 5, beta, sizeof beta);
  // The literal is split before "5" because a hex escape takes in every hex digit that follows;
  // unsplit, the 5 would become part of the second escape.
  EXPECT_STREQ("8.42\x83\xC0" "5", beta) << "Shift-JIS beta under code page 932";
}

// NewInstallExEnv2 fills a block that is shorter than the stored value, and RegMergeBinaryValue
// must lay it over the front without touching the bytes behind it. The test checks the block
// first, then the merge over a longer value, then the merge with no value present.
TEST(SetupProcessing, NewInstallationKeepsTheTailOfExEnv2) {
  RunState state;
  unsigned char block[NEW_INSTALL_EXENV2_BYTES];
  NewInstallExEnv2(block);
  // The block is not cleared beforehand, so the zeros are results too: NewInstallExEnv2 has to
  // write all of its bytes, not just the few that differ from zero.
  for (int i = 0; i < NEW_INSTALL_EXENV2_BYTES; ++i) {
    int expected = (i == 0 || i == 6 || i == 10 || i == 11 || i == 38) ? 1 : i == 12 ? 0x10 : 0;
    EXPECT_EQ(expected, block[i]) << "byte " << i;
  }
  HKEY env = OpenSetupSettingsKey("Env", 1);
  ASSERT_NE(nullptr, env);
  unsigned char stored[60];
  // The filler 0xAB occurs nowhere in the expected block, so a byte that survived the merge can be
  // told from one that was written.
  memset(stored, 0xAB, sizeof stored);
  RegSetBinaryValue(env, "ExEnv2", stored, sizeof stored);
  RegMergeBinaryValue(env, "ExEnv2", block, sizeof block);
  unsigned char back[60] = {};
  // The value keeps its 60 bytes; a plain write of the block would have shortened it to the
  // block's length.
  EXPECT_EQ(60u, RegGetValueSize(env, "ExEnv2"));
  RegGetBinaryValue(env, "ExEnv2", back, sizeof back);
  EXPECT_EQ(0, memcmp(back, block, sizeof block));
  EXPECT_EQ(0xAB, back[39]);
  EXPECT_EQ(0xAB, back[59]);
  // With the value gone there is no tail to keep, and the merge stores just the block, at the
  // block's own size.
  RegDeleteValueA(env, "ExEnv2");
  RegMergeBinaryValue(env, "ExEnv2", block, sizeof block);
  EXPECT_EQ((DWORD)NEW_INSTALL_EXENV2_BYTES, RegGetValueSize(env, "ExEnv2"));
  RegCloseKey(env);
}

// --- the association list -------------------------------------------------------------------------

TEST(SetupAssociations, EditorCommands) {
  RunState state;
  // What counts is the program's file name, compared without regard to case, and not its folder:
  // "C:\Vessa\Vess.exe" is refused although the folder fits. The text after the program is handed
  // back as the arguments, with the blanks between them dropped.
  struct Case {
    std::string command;
    int editor;
    std::string arguments;
  } const cases[] = {
      {"C:\\Vessa\\Vessa.exe /r %1", 1, "/r %1"},
      {"\"C:\\Program Files\\Vessa\\Vessa.exe\" %1", 1, "%1"},
      {"C:\\Program Files\\Vessa\\Vessa.exe", 1, ""},
      {"C:\\Program Files\\Vessa\\Vessa.exe   ", 1, ""},
      {"C:\\Program Files\\Vessa\\Vessa.exe %1", 1, "%1"},   // a blank ends the program only after ".exe"
      {"\"C:\\x\\VESSA.EXE\"", 1, ""},
      {Internal(L"C:\\\u8868\\Vessa.exe %1"), 1, "%1"},      // 0x95 0x5C is no backslash
      {"C:\\Vessa\\Vess.exe %1", 0, ""},
      {"notepad.exe %1", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Preset to "x", so that an expected "" proves the function cleared the buffer. That holds for
    // foreign commands too: "notepad.exe %1" gives 0 and empty arguments.
    char arguments[260] = "x";
    EXPECT_EQ(c.editor, IsEditorCommand(c.command.c_str(), arguments));
    EXPECT_EQ(c.arguments, arguments);
  }
}

// The number follows the last comma, so "C:\a,b\y.exe,2" splits into "C:\a,b\y.exe" and 2 although
// the folder holds a comma as well. Quotes are dropped from the path. A negative number keeps its
// sign, which in Windows icon locations marks a resource id instead of a position.
TEST(SetupAssociations, IconLocations) {
  struct Case {
    const char* text;
    int index;
    const char* path;
  } const cases[] = {
      {"C:\\Vessa\\TwSetup.exe,-1114", -1114, "C:\\Vessa\\TwSetup.exe"},
      {"\"C:\\a b\\x.dll\",3", 3, "C:\\a b\\x.dll"},
      {"C:\\a,b\\y.exe,2", 2, "C:\\a,b\\y.exe"},
      {"C:\\x.ico", 0, "C:\\x.ico"},   // no comma: the file's first icon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char path[260];
    EXPECT_EQ(c.index, ParseIconLocation(c.text, path));
    EXPECT_STREQ(c.path, path);
  }
}

// The ProgID must be "tarnwick" followed directly by the key, dot included. The extension is
// compared without regard to case, the prefix exactly: ".TXT" with "tarnwick.txt" matches, ".txt"
// with "Tarnwick.txt" does not. A key without its dot is refused.
TEST(SetupAssociations, ProgIdsOfTheEditor) {
  struct Case {
    const char* key;
    const char* progId;
    int ours;
  } const cases[] = {
      {".txt", "tarnwick.txt", 1}, {".TXT", "tarnwick.txt", 1}, {".txt", "tarnwick.doc", 0},
      {".txt", "Tarnwick.txt", 0}, {".txt", "tarnwickx.txt", 0}, {"txt", "tarnwick.txt", 0},
      {".txt", "txtfile", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.progId);
    EXPECT_EQ(c.ours, IsEditorProgId(c.key, c.progId));
  }
}

// Goes through the list in one sequence: the defaults, refused and accepted additions, a removal,
// then filling to the limit. Later index checks depend on the earlier steps, so the order of the
// blocks matters.
TEST(SetupAssociations, ListRules) {
  RunState state;
  LoadDefaultAssocList();
  // An ASSERT, because the loop below reads five entries by index.
  ASSERT_EQ(5, g_Setup.assoc.count);
  const char* order[] = {"txt", "mac", "c", "cpp", "h"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(order[i], g_Setup.assoc.entries[i].extension);
    EXPECT_STREQ("%1", g_Setup.assoc.entries[i].openArguments);
    EXPECT_STREQ("", g_Setup.assoc.entries[i].printArguments);
  }
  std::string expectedIcon = std::string(g_Setup.setupFolder) + "\\TwSetup.exe,-1114";
  EXPECT_EQ(expectedIcon, g_Setup.assoc.entries[1].iconLocation);
  EXPECT_STREQ("VESSA macro file", g_Setup.assoc.entries[1].description);
  EXPECT_EQ(0, AddAssocEntry("TXT", "", "", nullptr, nullptr)) << "present already after lower-casing";
  EXPECT_EQ(0, AddAssocEntry("", "", "", nullptr, nullptr));
  char icon[260], description[260];
  // "Pl" is not among the defaults, so its description is built from the extension in upper case
  // and its icon is the general one, -1102. DefaultAssocInfo only fills the two buffers; the entry
  // is added by the call further down.
  DefaultAssocInfo("Pl", icon, description);
  EXPECT_STREQ("PL file", description);
  EXPECT_EQ(std::string(g_Setup.setupFolder) + "\\TwSetup.exe,-1102", icon);
  // Null arguments let the entry take the default open argument "%1", and the extension is stored
  // in lower case. The new entry goes to the end, at index 5.
  EXPECT_EQ(1, AddAssocEntry("Pl", icon, description, nullptr, nullptr));
  EXPECT_STREQ("pl", g_Setup.assoc.entries[5].extension);
  EXPECT_STREQ("%1", g_Setup.assoc.entries[5].openArguments);
  // The name is matched without regard to case. The count falls from 6 to 5, and "c" moves from
  // index 2 to index 1.
  RemoveAssocEntry("MAC");
  ASSERT_EQ(5, g_Setup.assoc.count);
  EXPECT_STREQ("c", g_Setup.assoc.entries[1].extension) << "removal closes the gap in order";
  // The names are built from the growing count, x5, x6 and so on, so no duplicate can be refused
  // on the way. The ASSERT inside also ends the loop if an addition fails, since the count would
  // then stand still.
  while (g_Setup.assoc.count < ASSOC_LIST_MAX) {
    char name[16];
    snprintf(name, sizeof name, "x%d", g_Setup.assoc.count);
    ASSERT_EQ(1, AddAssocEntry(name, "", "", nullptr, nullptr));
  }
  EXPECT_EQ(0, AddAssocEntry("one-too-many", "", "", nullptr, nullptr)) << "the list holds 127";
}

// --- one file's copy ---------------------------------------------------------------------------------

TEST(SetupCopy, OneFile) {
  RunState state;
  BoxRecorder boxes;
  TempFolder source("tw-setup-copy-src"), target("tw-setup-copy-dst");
  // CopySetupFile is given the target folder only; the source folder is taken from
  // g_Setup.setupFolder.
  strcpy(g_Setup.setupFolder, source.path.c_str());
  source.Write("DEFAULT.KEY", "new keys");
  EXPECT_EQ(1, CopySetupFile("DEFAULT.KEY", source.path.c_str(), 0, 0)) << "source and target are one file";
  // With the third argument 1 the answer is 0 while the target folder lacks the file, and 1 for
  // the same call after the copy.
  EXPECT_EQ(0, CopySetupFile("DEFAULT.KEY", target.path.c_str(), 1, 0));
  EXPECT_NE(0, CopySetupFile("DEFAULT.KEY", target.path.c_str(), 0, 0));
  EXPECT_EQ("new keys", target.Read("DEFAULT.KEY"));
  // Compared for equality and not as a bit test: the copied file must carry the archive attribute
  // and no other.
  EXPECT_EQ((DWORD)FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesA(target.File("DEFAULT.KEY").c_str()));
  EXPECT_EQ(1, CopySetupFile("DEFAULT.KEY", target.path.c_str(), 1, 0));
  // A file this distribution does not carry is no failure.
  EXPECT_EQ(0, CopySetupFile("TARNWICK.HLP", target.path.c_str(), 0, 0));
  // The result 0 is the same for a file that is not carried and for a failed copy. The flag and
  // the message box tell the two apart, so both are checked here.
  EXPECT_EQ(0, g_Setup.copyFailed);
  EXPECT_TRUE(boxes.Texts().empty());
  // A destination that is not there: reported, and the failure flag is set.
  EXPECT_EQ(0, CopySetupFile("DEFAULT.KEY", target.File("missing").c_str(), 0, 0));
  EXPECT_EQ(1, g_Setup.copyFailed);
  ASSERT_EQ(1u, boxes.Texts().size());
  // Position 0 means that the message begins with this text. The folder paths after it vary with
  // the temporary folder, so just the beginning and the error line are compared. Code 3 is the
  // Windows error for a path that was not found.
  EXPECT_EQ(0u, boxes.Texts()[0].find("DEFAULT.KEY - Error at copy file.\n\nDestination folder:\n")) << boxes.Texts()[0];
  EXPECT_NE(std::string::npos, boxes.Texts()[0].find("\nError code = 3\n")) << boxes.Texts()[0];
}

TEST(SetupCopy, ALockedLibraryIsMovedAside) {
  RunState state;
  BoxRecorder boxes;
  TempFolder source("tw-setup-lock-src"), target("tw-setup-lock-dst");
  strcpy(g_Setup.setupFolder, source.path.c_str());
  source.Write("TwShellEx64.dll", "new library");
  target.Write("TwShellEx64.dll", "old library");
  // Takes the first backup name, so the old library has to go to ".001" and this older backup must
  // keep its content.
  target.Write("TwShellEx64.dll.000", "older backup");
  // Read-only: it cannot be deleted, but it can be renamed, as a library the shell holds.
  SetFileAttributesA(target.File("TwShellEx64.dll").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_NE(0, CopySetupFile("TwShellEx64.dll", target.path.c_str(), 0, 1));
  EXPECT_EQ("new library", target.Read("TwShellEx64.dll"));
  EXPECT_EQ("old library", target.Read("TwShellEx64.dll.001"));
  EXPECT_EQ("older backup", target.Read("TwShellEx64.dll.000"));
  EXPECT_TRUE(boxes.Texts().empty());
  // All hundred names taken: the target stays where it is.
  std::string name = target.File("TwShellEx64.dll");
  // Takes the names ".000" to ".099": "00" is put before one digit and "0" before two.
  for (int n = 0; n < 100; ++n) target.Write("TwShellEx64.dll." + std::string(n < 10 ? "00" : "0") + std::to_string(n), "x");
  char backup[1200];
  EXPECT_EQ(0, BackupNameFor(name.c_str(), backup, sizeof backup));
  SetFileAttributesA(target.File("TwShellEx64.dll.001").c_str(), FILE_ATTRIBUTE_NORMAL);
  // Frees one name in the middle; the search must then return exactly ".042" instead of giving up
  // at the first names it finds taken.
  DeleteFileA(target.File("TwShellEx64.dll.042").c_str());
  ASSERT_EQ(1, BackupNameFor(name.c_str(), backup, sizeof backup));
  EXPECT_EQ(name + ".042", backup);
}

TEST(SetupCopy, ErrorReport) {
  RunState state;
  struct Case {
    // Sizes in the report are plain numbers, except that 99999999 gets the "or more" text behind
    // it, spelled here as UTF-8 bytes. A size of -1 is printed as it stands. Error 32 adds a line
    // of explanation that error 5 does not have.
    DWORD error;
    int destinationKB, sourceKB;
    const char* tail;
  } const cases[] = {
      {5, 1234, 99999999, "\nError code = 5\nDisk space: dest=1234 src=99999999\xe4\xbb\xa5\xe4\xb8\x8a"},
      {32, 99999999, -1, "\nError code = 32\n(32:file used by another process)\nDisk space: dest=99999999\xe4\xbb\xa5\xe4\xb8\x8a src=-1"},
  };
  for (const Case& c : cases) {
    char text[2400];
    FormatCopyError("OLD.KEY", "C:\\Dest", "C:\\Source", c.error, c.destinationKB, c.sourceKB, text, sizeof text);
    // The report is internal text, so it goes through UTF-16 to UTF-8 before it is compared with
    // the UTF-8 tails of the table.
    WCHAR wide[2400];
    InternalToWideZ(wide, text);
    char utf8[4800];
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::string expected =
        std::string("OLD.KEY - Error at copy file.\n\nDestination folder:\nC:\\Dest\nSource folder:\nC:\\Source") + c.tail;
    EXPECT_EQ(expected, utf8);
  }
}

TEST(SetupCopy, FolderTree) {
  RunState state;
  BoxRecorder boxes;
  TempFolder root("tw-setup-tree");
  // None of the three levels exists yet; one call has to create them from the outermost inwards.
  std::string deep = root.File("a\\b\\c");
  EXPECT_EQ(1, CreateFolderTree(deep.c_str()));
  EXPECT_TRUE(GetFileAttributesA(deep.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(1, CreateFolderTree("C:\\"));
  root.Write("file", "");
  EXPECT_EQ(0, CreateFolderTree(root.File("file").c_str()));
  // One box in total also shows that the two successful calls before the failure reported nothing.
  ASSERT_EQ(1u, boxes.Texts().size());
  EXPECT_EQ("Cannot create folder.", boxes.Texts()[0]);
  EXPECT_EQ(root.File("file"), boxes.Captions()[0]) << "the path is the box's caption";
}

// --- records the removal relies on ---------------------------------------------------------------

TEST(SetupRemoval, InstalledFilesAndFolderRecords) {
  RunState state;
  int recorded[SETUP_FILE_COUNT] = {};
  // Without a record the answer is 0, which differs from a record that lists no file.
  EXPECT_EQ(0, ReadInstalledFiles(recorded));
  int some[SETUP_FILE_COUNT] = {};
  some[2] = some[20] = some[32] = 1;   // the editor, DEFAULT.KEY, TwShellEx64.dll
  RecordInstalledFiles(some);
  ASSERT_EQ(1, ReadInstalledFiles(recorded));
  // Compares the zeros as well, so a file that was not installed must not come back as recorded.
  for (int i = 0; i < SETUP_FILE_COUNT; ++i) EXPECT_EQ(some[i], recorded[i]) << SetupFileName(&SetupFiles[i]);
  HKEY key;
  // Opens the key without creating it, so it must already stand from the record written above.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_Setup.uninstallKeyPath, 0, KEY_SET_VALUE, &key));
  const char location[] = "C:\\Program Files\\Vessa";
  RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location), sizeof location);
  RegCloseKey(key);
  struct Case {
    const char* folder;
    int recordedFolder;
  } const cases[] = {{"C:\\Program Files\\Vessa", 1}, {"c:\\program files\\vessa\\", 1}, {"C:\\Windows", 0}, {"", 0}};
  // The comparison ignores case and a trailing backslash. An empty folder does not match, and
  // neither does a folder other than the recorded one.
  for (const Case& c : cases) EXPECT_EQ(c.recordedFolder, IsRecordedInstallFolder(c.folder)) << c.folder;
}

// With raised rights the removal never deletes the paths the user's own recent-file list
// names (the test program asks for them in its manifest).
TEST(SetupRemoval, RecentFilePathsAreNotTakenWithRaisedRights) {
  RunState state;
  // An ASSERT, because without raised rights the rest of the test would say nothing about the rule
  // it checks.
  ASSERT_EQ(1, IsProcessElevated()) << "this case needs a process with raised rights";
  TempFolder folder("tw-setup-recent");
  folder.Write("precious.txt", "mine");
  static RECENT_FILE_RECORD records[20] = {};
  // One record in the middle of the list names a file that really exists. The removal reads that
  // path from the registry, and the file's survival is the result.
  strcpy(records[3].swapName, folder.File("precious.txt").c_str());
  HKEY key = OpenSetupSettingsKey("Tarnwick.dat", 1);
  ASSERT_NE(nullptr, key);
  RegSetBinaryValue(key, "Open", records, sizeof records);
  RegCloseKey(key);
  DeleteRecentTempFiles();
  EXPECT_TRUE(folder.Exists("precious.txt"));
}

TEST(SetupBoxes, ASilentRunShowsNothing) {
  RunState state;
  BoxRecorder boxes;
  // In a silent run SetupMessageBox picks the answer from the buttons: Yes, Ignore, Cancel and OK
  // for the four sets below. The recorder must stay empty, so these answers cannot come from its
  // hook.
  g_Setup.silent = 1;
  EXPECT_EQ(IDYES, SetupMessageBox(nullptr, "q", "", MB_YESNO));
  EXPECT_EQ(IDIGNORE, SetupMessageBox(nullptr, "q", "", MB_ABORTRETRYIGNORE));
  EXPECT_EQ(IDCANCEL, SetupMessageBox(nullptr, "q", "", MB_RETRYCANCEL));
  EXPECT_EQ(IDOK, SetupMessageBox(nullptr, "q", "", MB_OK));
  EXPECT_TRUE(boxes.Texts().empty());
  // With the flag off, the same kind of call reaches the recorder and returns the queued IDNO,
  // where a silent run gave IDYES.
  g_Setup.silent = 0;
  boxes.Answer(IDNO);
  EXPECT_EQ(IDNO, SetupMessageBox(nullptr, "asked", "", MB_YESNO));
  EXPECT_EQ(std::vector<std::string>{"asked"}, boxes.Texts());
}

TEST(SetupResources, EveryStringLoads) {
  RunState state;
  // A string table block is one resource of one language: a Japanese text among neutral
  // ones in the same block of 16 would hide them.
  for (UINT id : {IDS_SETUP_CAPTION, IDS_EDITOR_NOT_FOUND, IDS_PRODUCT, IDS_CANNOT_CREATE_FOLDER, IDS_CREATE_FOLDER_ERROR,
                  IDS_COPY_ERROR, IDS_EDITOR_EXE, IDS_ASSOC_TXT, IDS_ASSOC_MAC, IDS_ASSOC_C, IDS_ASSOC_CPP, IDS_ASSOC_H,
                  IDS_ASSOC_OTHER, IDS_CLOSE_EDITORS, IDS_CHOOSE_FOLDER, IDS_NO, IDS_YES, IDS_RECYCLE, IDS_SHORTCUT_NAME,
                  IDS_WARNING, IDS_INPUT_EXTENSION, IDS_REALLY, IDS_DELETE_ERROR, IDS_INSTALL_COMPLETE, IDS_CHANGE_LATER,
                  IDS_ASSOC_COMPLETE, IDS_DELETE_CONFIG_COMPLETE, IDS_UNINSTALL_COMPLETE, IDS_REBOOT_TO_DELETE,
                  IDS_INSTALL_INTERRUPTED, IDS_DEST_ROOT, IDS_DEST_PROGRAM_FILES, IDS_DEST_NOT_FULL_PATH, IDS_DEST_PERCENT,
                  IDS_CONFIRM_CAPTION, IDS_OR_MORE})
    EXPECT_STRNE("", LoadResString(id)) << id;
}

TEST(SetupResources, TheJapaneseChecksLoadWhole) {
  RunState state;
  struct Case {
    UINT id;
    const wchar_t* text;
  } const cases[] = {
      {IDS_DEST_ROOT, L"\u30eb\u30fc\u30c8\u30c7\u30a3\u30ec\u30af\u30c8\u30ea\u306b\u306f\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb\u3067\u304d\u307e\u305b\u3093\u3002"},
      {IDS_CONFIRM_CAPTION, L"\u78ba\u8a8d"},
      {IDS_OR_MORE, L"\u4ee5\u4e0a"},
  };
  // The expected text is converted to internal bytes first, so a character cut in half while
  // loading would show as a difference.
  for (const Case& c : cases) EXPECT_EQ(Internal(c.text), LoadResString(c.id)) << c.id;
  // The question holds a character whose trail byte is a backslash (0x83 0x5C).
  EXPECT_NE(nullptr, strstr(LoadResString(IDS_DEST_PERCENT), Internal(L"\u30bd\u30d5\u30c8").c_str()));
  EXPECT_NE(nullptr, strstr(LoadResString(IDS_DEST_NOT_FULL_PATH), "C:\\Tarnwick"));
}

}  // namespace
