// The tag-file generator's command line: switches "/" + letter + value ("/A", "/C",
// "/F", "/N", "/O", "/R", "/S", "/V"), read until the first word that does not begin
// with '/'. Reading changes nothing outside the records it fills.
#pragma once
#include "tags/TagsRun.h"

struct TAGS_SWITCHES {
  int any;                     // the line began with a switch
  int noDialog;                // "/A"
  int save;                    // the settings are saved (on unless "/A" came before any "/V")
  int folderGiven;             // "/N" named a folder: it becomes the current folder
  char folder[TAGS_TEXT];
};

// The value of a switch at *cursor (spaces skipped): quoted up to the next double
// quote, else up to the first byte below '!'; at most size - 1 bytes are kept, never
// half a character. The cursor moves behind the value. Answers whether it was quoted.
int ReadSwitchArgument(const char** cursor, char* buffer, int size);
// Splits names at their last backslash: the folder part (a drive root or a leading
// backslash keeps its backslash) and the names after it. 0 when there is none.
int SplitSourceFolder(char* names, char* folder, int folderSize);
// Applies the switches of the command line to the options.
void ParseTagsCommandLine(const char* commandLine, TAGS_OPTIONS* options, TAGS_SWITCHES* switches);
