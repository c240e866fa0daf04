// "Show character code" (template 194): the character at the caret in the view's code page,
// EUC and JIS (code page 932 only), UTF-16 and UTF-8, with a large sample of it. The texts are
// worked out before the dialog opens (CharCodeFill, a table of cases tests it); the dialog only
// shows them.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "bars/StatusBarText.h"
#include "dialogs/SmallDialogIds.h"

struct SettingsContext;


struct CharCodeInput {
  // String mode: units that belong together (a pair, a character with its combining marks);
  // null or no units: the caret's row below is read (caret mode).
  const WCHAR* units;
  int unitCount;
  CaretCodeFacts caret;        // codePage is also the code page of string mode
};

struct CharCodeTexts {
  char cpLabel[16];            // "Shift-JIS:" or "CP%d"
  char codePage[96], euc[96], jis[96], unicode[96], utf8[128];
  WCHAR sample[16];            // what the sample paints (empty at a line end)
};

// Fills texts from the input. Byte lists read "0x" and two digits a byte, "--" for a unit
// without a form, "----" for a field that does not apply.
void CharCodeFill(const CharCodeInput* input, CharCodeTexts* texts);

// Command 135: the dialog for the caret of the context's window, at the mouse cursor when a
// bar's click asked for it (atCursor). The dialog's ending (IDOK), 0 when it did not open.
int ShowCharCodeCommand(SettingsContext* context, int atCursor);
