// File names offered by completion: in a dialog's file or folder box, and for a word in
// the text when the configuration's "File &Name" source is on.
#pragma once
#include "edit/Completion.h"

struct EditorInstance;

struct FileNameRequest {
  const char* typed;       // what stands before the caret (internal text)
  int kind;                // 0 a word of the text, 1 a file box (folders and histories), 2 histories only
  int findMiddle;          // the name part may stand anywhere in a name (only without a folder part)
  int caseSensitive;       // the name part matches with case
  int keepCase;            // the list's case rule
  int sort;                // 3 longer names first; other values rank by where the name matched
  int (*interrupted)(void*);   // asked at every found name; may be null
  void* param;
};

// Adds the names and history paths that match into list. 0 when interrupted.
int CollectFileNames(const EditorInstance* instance, WORDLIST* list, const FileNameRequest* request);
