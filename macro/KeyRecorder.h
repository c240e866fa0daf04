// The key-macro recorder: what the user does in a window becomes macro byte code in the
// shared key-macro buffer, items merged where the same key or typed text repeats. Every
// writer does nothing unless this window records and no macro runs in it.
#pragma once
#include <stdint.h>

#include "macro/MacroRun.h"

// The ready search of a search, set-search or replace-all item.
struct RecordedSearch {
  uint8_t flags;            // 0x01 word, 0x02 case, 0x04 replace mode, 0x10 regex, 0x20 fuzzy, 0x80 next window
  const char* searchText;
  const char* replaceText;  // used in replace mode
  int32_t options;          // RecordedSearchOptions
};

enum RecordedSearchFlags : uint8_t { RECSEARCH_REPLACE_MODE = 0x04, RECSEARCH_IN_SELECTION = 0x40 };

// The options word of a recorded search from the window's extended search settings.
int32_t RecordedSearchOptions(int replaceMode, int replaceHighlight, int searchHighlight, int maskOn,
                              unsigned maskKinds, int maskExcept, int loop);

// Command 58: starts recording (unless another window records) or stops it.
void ToggleKeyRecording(MACRO_RUN_STATE* rs);
void RecordCommand(MACRO_RUN_STATE* rs, uint16_t command);
void RecordBareStatement(MACRO_RUN_STATE* rs, uint8_t opcode);
void RecordRepeatKey(MACRO_RUN_STATE* rs, uint8_t virtualKey, int count);
// character: a byte, or a double-byte character with its lead byte in the low 8 bits.
void RecordTypedText(MACRO_RUN_STATE* rs, uint16_t character);
void RecordInsertText(MACRO_RUN_STATE* rs, const char* text, int length);
void RecordExecMacro(MACRO_RUN_STATE* rs, const char* fileName);
void RecordSearchDown(MACRO_RUN_STATE* rs, const RecordedSearch* search, int inSelection);
void RecordSearchUp(MACRO_RUN_STATE* rs, const RecordedSearch* search, int inSelection);
void RecordSetSearch(MACRO_RUN_STATE* rs, const RecordedSearch* search);
void RecordReplaceAll(MACRO_RUN_STATE* rs, const RecordedSearch* search, int fast, int inSelection);
void RecordFilter(MACRO_RUN_STATE* rs, const char* text1, const char* text2, const char* text3);
void RecordCopyWord(MACRO_RUN_STATE* rs);
void RecordCommandValue(MACRO_RUN_STATE* rs, uint8_t opcode, int64_t value);
void RecordCodeByte(MACRO_RUN_STATE* rs, uint8_t opcode);
void RecordBytes(MACRO_RUN_STATE* rs, const uint8_t* bytes, int count);
void UnrecordLastCommand(MACRO_RUN_STATE* rs);
void RecordColorMarker(MACRO_RUN_STATE* rs, const int64_t values[4]);
void RecordNotFoundBeep(MACRO_RUN_STATE* rs);
void KeyMacroOverflow(MACRO_RUN_STATE* rs);

// The window's overwrite mode for typed text: set by the window when it changes.
void SetRecorderOverwrite(MACRO_RUN_STATE* rs, int overwrite);
