// The input method's part of a window (window/Ime.h works on it): what the window remembers
// around dialogs and menus, the open state it last asked, and the last composition point.
#pragma once
#include <windows.h>
#include <stdint.h>

struct ImeState {
  uint8_t enabled;              // the window has an input method to talk to
  uint8_t closedBySave;         // between SaveImeStateAndClose and RestoreImeState
  uint8_t savedOpen;
  DWORD savedConversion, savedSentence;
  uint8_t cacheValid, cachedOpen;   // GetImeOpenCached; the window procedure clears the cache
  uint8_t settingString;        // reconversion hands a string to the input method
  uint8_t ignoreNotifications;  // the window itself changes the composition
  POINT lastPoint;              // the composition point last set; x = -1: none yet
  uint8_t bypassInline;         // the window's own state keeps compositions out of the inline layer

  // The inline composition (window/ImeInline.h): the editor draws the composition itself,
  // in the text (inText) or over it, in child windows of its own, one per display row.
  uint8_t inlineActive;         // the composition string is shown by the editor
  uint8_t inText;               // ... and stands in the document from inlineStart to inlineEnd
  uint8_t colorsChosen;         // compText and compBack are chosen (on the first draw)
  uint8_t inlineBusy;           // the composition is being put in or taken out: caret moves leave it alone
  uint32_t inlineStartRow, inlineEndRow;
  int32_t inlineStartCol, inlineEndCol;
  WCHAR* composition;           // kImeCompositionUnits units (heap, from the first composition message)
  int32_t compositionUnits;
  int32_t cursorUnit;           // the input method's cursor in the composition
  uint8_t* attributes;          // one per unit: 0 input, 1 target converted, 2 converted, 3 target not converted
  DWORD* clauses;               // clause offsets in units (kImeClauseSlots)
  int32_t clauseCount;
  int32_t* unitLeft;            // client x of each unit's left edge (and of the end), as laid out
  COLORREF compText, compBack;
  HWND windows[16];             // one per display row the composition covers
  int32_t windowCount;
  int32_t windowFirst[16], windowEnd[16];   // the units each window shows
  uint8_t windowInvisible[16];  // the text itself shows the composition: only the underlines are drawn
};
