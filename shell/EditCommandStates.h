// What the menu and the toolbar share of the edit commands' states: both grey the same
// commands for the same reasons.
#pragma once
#include <stdint.h>

#include "config/CommandNumbers.h"
#include "shell/EditorInstance.h"

constexpr int kCopyLineOptionByte = 75;   // of "ExEnv2": copy and cut take the line when nothing is selected
// Cut for append, delete and the conversions: a selection in a document that may be edited.
constexpr unsigned kNeedEditableSelection[] = {CMD_CUT_APPEND, CMD_DELETE, 108, 126, 127, 128, 129, 137, 138,
                                               166,            167,        351, 352, 353, 354};

// Copy and cut take the caret's line when nothing is selected, with the line option on.
inline bool CopiesLineWithoutSelection(const EditorInstance* instance) {
  return instance->config.live.fields.env.ExEnv2[kCopyLineOptionByte] != 0;
}
