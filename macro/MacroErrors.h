// Run-time macro error reports: the error text, then "Disassemble data:" and the failing
// statement with the two after it written back as macro text by TARNMAC. A report marks
// the run as failed, so the run loop ends every level before the next statement.
#pragma once
#include <windows.h>

struct MACRO_RUN_STATE;

// String-table ids of the editor that macro execution shows.
enum MacroStringId {
  MACRO_STR_NO_MEMORY = 12,          // "Not Enough memory."
  MACRO_STR_TITLE = 118,             // "Vessa Editor"
  MACRO_STR_NO_TARNMAC = 198,        // "TARNMAC.DLL not found."
  MACRO_STR_TYPE_MISMATCH = 205,
  MACRO_STR_TOO_LONG = 206,
  MACRO_STR_INTERNAL = 207,
  MACRO_STR_DIVIDE_BY_ZERO = 208,
  MACRO_STR_CALL_TOO_DEEP = 209,
  MACRO_STR_NO_BREAK_TARGET = 210,
  MACRO_STR_RETURN_NOT_CALLED = 211,
  MACRO_STR_ASK_STOP = 215,          // "Do you want to stop macro execution?"
  MACRO_STR_CONFIG_INVALID = 234,
  MACRO_STR_KEYASSIGN_LOAD = 256,
  MACRO_STR_ARRAY = 280,
  MACRO_STR_DDE_NO_RESPONSE = 282,
  MACRO_STR_NOT_STRING_NAME = 320,
  MACRO_STR_NUMBER_FOR_STRING = 322,
  MACRO_STR_STRING_FOR_NUMBER = 323,
  MACRO_STR_OTHER_RUNNING = 336,     // "Other Vessa Editor is executing macro."
  MACRO_STR_REGISTRY = 350,
  MACRO_STR_LABEL_NOT_FOUND = 357,   // "goto/call label not found: "
  MACRO_STR_SUNDAY = 398,            // 398-404: weekday names
  MACRO_STR_HILIGHT_LOAD = 535,
  MACRO_STR_NO_DLL = 608,
  MACRO_STR_NO_FUNCTION = 609,
  MACRO_STR_FLOAT_DLL = 638,
};

// The input dialog of the value `input` (macro/res/Macro.rc) and its controls.
enum MacroDialogId {
  MACRO_INPUT_DIALOG = 173,
  MACRO_INPUT_PROMPT = 1731,
  MACRO_INPUT_TEXT = 1732,
};

constexpr int MACRO_REPORT_BYTES = 8192;

// The editor's string-table text as internal text; "" when the id is missing.
char* MacroLoadText(UINT id, char* out, int capacity);

// The standard report of a string id. The statement then returns null.
void ReportMacroError(MACRO_RUN_STATE* rs, UINT id);
// The same for a fixed text, without marking the run as failed; the caller's null stops it.
void ReportMacroErrorText(MACRO_RUN_STATE* rs, const char* text);
void ReportTypeMismatch(MACRO_RUN_STATE* rs);
void ReportNumberForString(MACRO_RUN_STATE* rs);
void ReportStringForNumber(MACRO_RUN_STATE* rs);
// The failing statement and the two after it as macro text, into buffer (capacity bytes
// with the terminator). 0 when there is none to list or the listing failed.
int ListStatementsAtError(MACRO_RUN_STATE* rs, char* buffer, int capacity);
