// The rule-driven tag scanner: rules taken from a highlight definition file chosen by
// name, or (Auto) from the highlight words of the editor's file-type configuration of
// each file's extension. Every entry with the line-highlight bit is a rule, a plain
// word or a regular expression (matched through TWJRE.DLL); a source line holding a
// match of any rule is written whole as one tag line.
//
// The rules are kept in the editor's own highlight-word list (config/SettingsRecord.h):
// the same packed entries {length, attribute, text} in the same order, the same summary
// flags, and patterns of case-insensitive entries lowered as the editor lowers them.
#pragma once
#include "regex/RegexBind.h"
#include "tags/TagScan.h"

struct SettingsPart;

// Attribute bits that the tag scanner reads (the colour bits are not used).
enum : int {
  TAGRULE_LINE = 0x04,       // a tag rule; entries without it are ignored
  TAGRULE_NOCASE = 0x08,     // matched against the line with A-Z lowered
  TAGRULE_REGEX = 0x10,      // else a plain byte string
  TAGRULE_WORD = 0x20,       // must not touch a letter, '_' or (digit beside digit) a digit
};
constexpr int TAGRULE_PATTERN_MAX = 199;
constexpr int TAGRULE_FILE_LINE_MAX = 202;   // a longer line makes the rule file invalid

struct TAG_RULES {
  SettingsPart* words;       // the rule list: words->live.words
  JRE2_RECORD* compiled;     // one per entry with TAGRULE_REGEX and TAGRULE_LINE, in list order
  int compiledCount;
  REGEX_LIBRARY regex;       // bound on first need, kept to the end of the run
  int regexState;            // 0 not tried, 1 bound, -1 failed (reported once)
  void* owner;               // HWND of error boxes
};

// 0 when memory is short.
int TagRulesInit(TAG_RULES* rules);
// Frees the rules and the library.
void TagRulesDone(TAG_RULES* rules);

// Loads the library: jreDll (the editor's Env value "JreDll") when given, a path when it
// holds a backslash, else looked for in editorFolder; then "TWJRE.DLL" by the system's
// search order. Reports "Regular-Expression DLL not found." or "Cannot load
// Regular-Expression DLL." once and answers 0.
int BindTagsRegexLibrary(TAG_RULES* rules, const char* jreDll, const char* editorFolder);

// The text of a rule file into the rule list: lines of two or three decimal digits, a
// comma and the pattern; lines beginning with '/' or ';' are comments. 0 for an invalid
// file (nothing is kept then).
int ParseTagRuleText(TAG_RULES* rules, const char* data, int length);
// Binds the library, reads settingFolder + name and compiles it. The path with
// " - not found." or " - Invalid file format." is reported; 0 then.
int LoadTagRule(TAG_RULES* rules, const char* settingFolder, const char* name, const char* jreDll,
                const char* editorFolder);
// Inserts one entry in the list's order; patterns that are empty or longer than 199
// bytes are left out (0).
int AddTagPattern(TAG_RULES* rules, int attribute, const char* pattern);
// Compiles the regular-expression rules; one that does not compile is skipped silently.
void CompileTagRules(TAG_RULES* rules);
// Releases the compiled records and the list.
void FreeTagRules(TAG_RULES* rules);
// Whether some entry is a tag rule.
int HasTagRules(const TAG_RULES* rules);

// (Auto): the rules of the configuration that the editor gives path's extension, under
// settingsRoot ("Software\Orvande\Vessa\"), or of "Default" when the extension has none.
// 1 when some entry is a tag rule (scan with ScanByRules), 0: use the C scanner.
int ChooseAutoRule(TAG_RULES* rules, const char* path, const char* settingsRoot);

// Scans the open file line by line with the rules (the source must be begun).
void ScanByRules(TAG_SCAN* scan, TAG_RULES* rules);
// before/after: the neighbouring bytes, or -1 for none.
int IsWholeWordMatch(int before, int first, int last, int after);
