// The input method kept in step with the text window: its composition window at the caret,
// its open state toggled, cached, saved around dialogs and restored, the file type's start
// mode with the Kana lock, cancelling a composition and the word-registration dialog. The
// record is ImeState (shell/ImeState.h), a part of EditorInstance. Reconversion of text in
// the document is window/ImeText.h.
#pragma once
#include <windows.h>
#include <imm.h>
#include <stdint.h>

struct EditorInstance;

// Whether the window has an input method to talk to (asked once, when the window stands).
int ImeEnabled(EditorInstance* instance);
// The composition window at the caret (CFS_RECT over the text area). Nothing when the point
// is the one set last, unless force.
void UpdateCompositionWindowPos(EditorInstance* instance, int force);
// What UpdateCompositionWindowPos gives the input method for the caret point `at` (client
// px of horizontal writing) in the text area: the composition window (CFS_RECT) and, for
// inline compositions, the candidate list below the point (CFS_CANDIDATEPOS) and kept off
// the character there (CFS_EXCLUDE). verticalExtent >= 0: vertical writing with that text
// extent, every form in the window's turned coordinates.
struct ImeForms {
  COMPOSITIONFORM composition;
  CANDIDATEFORM candidate, exclude;
};
void ImeCompositionForms(POINT at, RECT area, int pitch, int width, int verticalExtent, ImeForms* out);
void ResetImeCompositionWindow(EditorInstance* instance);
void SetImeOpen(EditorInstance* instance, int open);
// Command 121.
void ToggleImeOpen(EditorInstance* instance);
// The open state, asked once until WM_IME_NOTIFY clears the cache.
int GetImeOpenCached(EditorInstance* instance);
void ClearImeOpenCache(EditorInstance* instance);
// Around a modal dialog or menu: the open state and conversion modes remembered and the
// input method closed; then put back.
void SaveImeStateAndClose(EditorInstance* instance);
void RestoreImeState(EditorInstance* instance);
// Presses VK_KANA when the Kana lock is not already as asked (the state seen goes to the
// shared block).
void SetKanaLock(EditorInstance* instance, int on);
// The file type's "Ime": 1 closes, 2 opens, 3 opens with Kana lock; 0 leaves it.
void ApplyImeStartMode(EditorInstance* instance);
// Cancels an open composition (the window's own change: its notifications are ignored).
void CancelImeComposition(EditorInstance* instance);
// The input method's word-registration dialog with the word (or none).
void ImeRegisterWord(EditorInstance* instance, const char* word);
// Commands 121 (the input method on or off) and 115 (register the selected word); 1 when
// the command is one of these.
int RunImeCommand(EditorInstance* instance, uint16_t command);
// The composition font: the view font, turned and in the vertical gothic face in vertical writing.
void SetImeCompositionFont(EditorInstance* instance);
// A tabbed window inside a common frame: the focus taken away and given back, so that the
// input method attaches to it again. Not re-entered.
void RefreshImeFocus(EditorInstance* instance);
// Whether the input method is asked to convert a string handed to it: not when the window's
// option says no, nor for an input method whose file name begins with "ATOK".
int ImeAsksConversion(const char* imeFile, int optionOff);
// Text handed to the input method for conversion: what is open is cancelled, the input
// method closed and opened again, the text set as composition and reading (a beep when
// refused), then converted (ImeAsksConversion).
void ReconvertText(EditorInstance* instance, const WCHAR* text, int units);
// The input method's result string and its reading (GCS_RESULTSTR, GCS_RESULTREADSTR), at
// most 512 bytes each, into buffers of kImeResultUnits with their terminators: asked as
// UTF-16 (*isWide 1), or, when the input method refuses that, in the system's code page and
// converted (*isWide 0). The result's length in UTF-16 units; 0 when there is none.
constexpr int kImeResultUnits = 257;
int GetImeResultString(EditorInstance* instance, WCHAR* result, WCHAR* reading, int* isWide);
// The two input-context queries GetImeResultString makes: the system's functions, which a
// test library in the editor may answer in place of an input method (the process's one
// table, exported by the program).
struct ImeResultCalls {
  LONG(WINAPI* getStringW)(HIMC imc, DWORD kind, LPVOID buffer, DWORD bytes);
  LONG(WINAPI* getStringA)(HIMC imc, DWORD kind, LPVOID buffer, DWORD bytes);
};
extern "C" ImeResultCalls* EditorImeResultCalls();
// The text window's input-method messages this module answers; false when not one of them.
bool ImeWindowMessage(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM lParam);
