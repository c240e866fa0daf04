// One run of the tag-file generator: its options (from the settings, the command line
// and the dialog), the places of the editor it reads, and the file being written.
#pragma once
#include <windows.h>

#include "tags/TagRules.h"
#include "tags/TagScan.h"

constexpr int TAGS_TEXT = 260;          // names, rule and output file: 259 bytes and the end
constexpr DWORD TAGS_PUMP_TICKS = 20;   // milliseconds between looks at the message queue
constexpr int TAGS_HISTORY = 5;
constexpr int TAGS_HISTORY_TEXT = 1300; // a folder, a backslash and the names
constexpr char TAGS_RULE_AUTO = '\x01'; // the stored rule text of (Auto)

enum TagsRuleKind : int { TAGS_RULE_C = 0, TAGS_RULE_AUTOMATIC = 1, TAGS_RULE_FILE = 2 };

struct TAGS_OPTIONS {
  char names[TAGS_TEXT];       // "wildcard": names or wildcards separated by ';' or spaces
  char rule[TAGS_TEXT];        // "hilight": "" the C scanner, TAGS_RULE_AUTO, else a .hilight name
  int subdir;                  // "subdir": scan every subfolder too
  int fullPath;                // "fullpath": full paths in the tag lines
  char history[TAGS_HISTORY][TAGS_HISTORY_TEXT];   // "FileHist0".."FileHist4", newest first
  char output[TAGS_TEXT];      // "tagsfile"
};

struct TAGS_RUN {
  TAGS_OPTIONS options;
  int showDialog;              // no "/A"
  int save;                    // settings saved after the dialog
  char settingsRoot[160];      // "Software\Orvande\" + string 1 + "\"
  int grepDlg;                 // Env "GrepDlg", low 4 bits: 0 the old-style open dialog
  char editorFolder[MAX_PATH]; // the editor's program folder, with its final backslash
  char settingFolder[1040];    // where .hilight files are, with its final backslash
  char jreDll[261];            // Env "JreDll"
  TAG_OUTPUT output;
  TAG_SCAN scan;
  TAG_RULES rules;
  HWND progress;
  volatile long stop;          // Stop was pressed
  uint32_t shownCount;         // the count the progress dialog shows
  DWORD pumpedAt;              // tick of the last look at the message queue (0: none yet)
  int dialogAccepted;          // the old-style open dialog ended with the values taken
  int folderCharacters;        // the current folder as it stands before a relative path ("C:\\a\\")
};

inline int TagsRuleKindOf(const char* rule) {
  if (!rule[0]) return TAGS_RULE_C;
  return rule[0] == TAGS_RULE_AUTO && !rule[1] ? TAGS_RULE_AUTOMATIC : TAGS_RULE_FILE;
}
