/*
 * Turns the command line of the tag generator into options and switches. ParseTagsCommandLine
 * walks a run of '/' switches with one cursor, which ReadSwitchArgument moves past each argument
 * it reads. Options without a switch keep the values the caller put there, while the switches
 * record is reset first. Parsing ends at the first word that does not begin with '/'.
 */
#include "tags/TagsCommandLine.h"

#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"

// Without quotes the argument ends at a blank or control byte, so it may contain '/'. The cursor
// passes the whole argument even when the copy is cut to size. The result tells whether it was
// quoted.
int ReadSwitchArgument(const char** cursor, char* buffer, int size) {
  const char* p = *cursor;
  while (*p == ' ' || *p == '\t') ++p;
  bool quoted = *p == '"';
  const char* start = quoted ? p + 1 : p;
  const char* end = start;
  if (quoted) {
    while (*end && *end != '"') end += IsDBCSLeadByte((unsigned char)*end) && end[1] ? 2 : 1;
    p = *end ? end + 1 : end;
  } else {
    while ((unsigned char)*end >= '!') end += IsDBCSLeadByte((unsigned char)*end) && end[1] ? 2 : 1;
    p = end;
  }
  int n = (int)(end - start);
  if (n > size - 1) n = size - 1;
  CopyWholeChars(buffer, start, n);
  *cursor = p;
  return quoted;
}

// Splits in place at the last separator: "src\*.c" gives the folder "src" and leaves "*.c" in
// names. Without a separator it returns 0 and leaves both buffers as they were.
int SplitSourceFolder(char* names, char* folder, int folderSize) {
  char* cut = LastPathSeparator(names);
  if (!cut) return 0;
  int keep = (int)(cut - names);
  // "C:\*.c" and "\*.c" name a root: the folder keeps its backslash.
  bool root = keep == 0 || (keep == 2 && names[1] == ':');
  int folderLength = root ? keep + 1 : keep;
  if (folderLength >= folderSize) folderLength = folderSize - 1;
  memcpy(folder, names, folderLength);
  folder[folderLength] = 0;
  // Source and target overlap in the same buffer, hence memmove.
  memmove(names, cut + 1, strlen(cut + 1) + 1);
  return 1;
}

static bool IsValue(const char* text, char letter) {
  return (text[0] | 0x20) == letter && text[1] == 0;
}

void ParseTagsCommandLine(const char* commandLine, TAGS_OPTIONS* options, TAGS_SWITCHES* switches) {
  memset(switches, 0, sizeof *switches);
  switches->save = 1;
  bool saveGiven = false;
  const char* p = commandLine ? commandLine : "";
  while (*p == ' ' || *p == '\t') ++p;
  switches->any = *p == '/';
  while (*p == '/') {
    ++p;
    char letter = (char)(*p | 0x20);
    // The terminator is not stepped over when the line ends in a bare '/'.
    if (*p) ++p;
    char value[TAGS_TEXT];
    switch (letter) {
      case 'a':
        switches->noDialog = 1;
        // An explicit /v wins over /a in either order: "/v1 /a" and "/a /v1" both leave save at 1.
        if (!saveGiven) switches->save = 0;
        break;
      case 'c':
        while (*p >= '0' && *p <= '9') ++p;   // the editor's code page: nothing to do with it
        break;
      case 'f':
        // "/f" alone switches the option on; only "/f0" switches it off. /s and /v work the same
        // way.
        options->fullPath = *p != '0';
        break;
      case 'n':
        ReadSwitchArgument(&p, value, sizeof value);
        switches->folderGiven = SplitSourceFolder(value, switches->folder, sizeof switches->folder);
        strcpy(options->names, value);
        break;
      case 'o':
        ReadSwitchArgument(&p, options->output, sizeof options->output);
        break;
      case 'r': {
        bool quoted = ReadSwitchArgument(&p, value, sizeof value);
        // Quotes make the letter a rule name: /ra selects the automatic rule, /r"a" the rule
        // called "a".
        if (!quoted && IsValue(value, 'a')) {
          options->rule[0] = TAGS_RULE_AUTO;
          options->rule[1] = 0;
        } else if (!quoted && IsValue(value, 'c')) {
          options->rule[0] = 0;
        } else {
          strcpy(options->rule, value);
        }
        break;
      }
      case 's':
        options->subdir = *p != '0';
        break;
      case 'v':
        switches->save = *p != '0';
        saveGiven = true;
        break;
    }
    while (*p && *p != '/' && (unsigned char)*p > ' ') ++p;
    while (*p == ' ' || *p == '\t') ++p;
  }
}
