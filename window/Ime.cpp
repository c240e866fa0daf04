#include "window/Ime.h"

#include <imm.h>
#include <string.h>

#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "edit/Caret.h"
#include "edit/Edit.h"
#include "config/CommandNumbers.h"
#include "text/TextStore.h"
#include "draw/Tateconv.h"
#include "draw/ViewDrawState.h"
#include "window/ImeInline.h"

namespace {

constexpr UINT kKanaScanFallback = 58;

// The text window's input context for one call; released by the destructor.
struct Context {
  HWND window;
  HIMC imc;
  explicit Context(EditorInstance* instance)
      : window(instance->hwndClient), imc(window ? ImmGetContext(window) : nullptr) {}
  ~Context() {
    if (imc) ImmReleaseContext(window, imc);
  }
};

}  // namespace

int ImeEnabled(EditorInstance* instance) {
  ImeState* ime = &instance->ime;
  if (!ime->enabled && instance->hwndClient) {
    Context c(instance);
    ime->enabled = c.imc ? 1 : 0;
    if (ime->enabled) ime->lastPoint.x = -1;
  }
  return ime->enabled;
}

void UpdateCompositionWindowPos(EditorInstance* instance, int force) {
  ImeState* ime = &instance->ime;
  if (ime->inlineBusy || !instance->caret.text) return;
  if (ImeInputModeOf(instance) == IME_INLINE_NONE) {
    // The input method places its composition itself: a place the window gave it while the
    // mode was another (the environment changed since) is taken back once.
    if (ime->enabled && ime->lastPoint.x != -1) ResetImeCompositionWindow(instance);
    return;
  }
  if ((ime->inlineActive && InlineCompositionShown(instance) && !force) || !ImeEnabled(instance)) return;
  const bool ended = force && ime->inlineActive;
  if (ended) EndInlineComposition(instance, 1);
  POINT at = {};
  CaretPixelPos(&instance->caret, &at, 0, 1);
  const ViewDrawState& v = instance->view;
  const int top = instance->client.rulerHeight;
  const int pitch = instance->fontSet.rowPitch > 0 ? instance->fontSet.rowPitch : 16;
  const int width = instance->fontSet.charWidth > 0 ? instance->fontSet.charWidth : 8;
  // The window's sizes in row terms (x along the rows, y across them): in vertical writing
  // the rows run down the window's height and follow each other over its text extent.
  const bool vertical = ImeVerticalWriting(instance) != 0;
  const int along = vertical ? v.clientHeight : v.clientWidth;
  const int across = vertical ? v.geometry.textExtent : v.clientHeight;
  // Within the text area, so that the composition never stands below the window (left of
  // the text, writing vertically).
  if (at.y > across - pitch) at.y = across - pitch;
  if (at.y < top) at.y = top;
  if (!force && at.x == ime->lastPoint.x && at.y == ime->lastPoint.y) return;
  Context c(instance);
  if (!c.imc) return;
  ImeForms forms = {};
  ImeCompositionForms(at, RECT{0, top, along, across}, pitch, width, vertical ? v.geometry.textExtent : -1, &forms);
  if (ImmSetCompositionWindow(c.imc, &forms.composition)) ime->lastPoint = at;
  if (IsInlineCompositionOn(instance)) {
    ImmSetCandidateWindow(c.imc, &forms.candidate);
    ImmSetCandidateWindow(c.imc, &forms.exclude);
  }
  if (InlineCompositionShown(instance) || ended) UpdateComposition(instance);
}

void ImeCompositionForms(POINT at, RECT area, int pitch, int width, int verticalExtent, ImeForms* out) {
  out->composition.dwStyle = CFS_RECT;
  out->candidate.dwStyle = CFS_CANDIDATEPOS;
  out->exclude.dwStyle = CFS_EXCLUDE;
  if (verticalExtent < 0) {
    out->composition.ptCurrentPos = at;
    out->composition.rcArea = area;
    out->candidate.ptCurrentPos = POINT{at.x, at.y + pitch + 2};
    out->exclude.ptCurrentPos = at;
    out->exclude.rcArea = RECT{at.x, at.y, at.x + width, at.y + pitch + 2};
    return;
  }
  // Vertical writing: the point and the area turned to the window's own coordinates, the
  // point one pixel back so that it stands on the right edge of the column; the line runs
  // down from it and the next line lies to its left.
  int32_t x = at.x, y = at.y;
  TatePointToDevice(verticalExtent, &x, &y);
  --x;
  TateRectToDevice(verticalExtent, &area);
  out->composition.ptCurrentPos = POINT{x, y};
  out->composition.rcArea = area;
  out->candidate.ptCurrentPos = POINT{x - pitch - 2, y};
  out->exclude.ptCurrentPos = POINT{x, y};
  out->exclude.rcArea = RECT{x - pitch - 2, y, x, y + width};
}

void ResetImeCompositionWindow(EditorInstance* instance) {
  if (!ImeEnabled(instance)) return;
  Context c(instance);
  COMPOSITIONFORM form = {};
  form.dwStyle = CFS_DEFAULT;
  if (c.imc) ImmSetCompositionWindow(c.imc, &form);
  instance->ime.lastPoint.x = -1;
}

namespace {

ImeResultCalls g_resultCalls = {ImmGetCompositionStringW, ImmGetCompositionStringA};

// One string of the context: UTF-16, or the code page's bytes when the UTF-16 query fails.
int ResultPart(HIMC imc, DWORD kind, WCHAR* out, int* isWide) {
  constexpr LONG kBytes = 512;
  out[0] = 0;
  LONG got = g_resultCalls.getStringW(imc, kind, out, kBytes);
  if (got >= 0) {
    const int units = static_cast<int>((got > kBytes ? kBytes : got) / sizeof(WCHAR));
    out[units] = 0;
    return units;
  }
  *isWide = 0;
  char narrow[kBytes + 1];
  got = g_resultCalls.getStringA(imc, kind, narrow, kBytes);
  if (got <= 0) return 0;
  const int units = MultiByteToWideChar(CP_ACP, 0, narrow, got > kBytes ? kBytes : got, out, kImeResultUnits - 1);
  out[units] = 0;
  return units;
}

}  // namespace

extern "C" ImeResultCalls* EditorImeResultCalls() { return &g_resultCalls; }

int GetImeResultString(EditorInstance* instance, WCHAR* result, WCHAR* reading, int* isWide) {
  result[0] = reading[0] = 0;
  *isWide = 1;
  if (!instance->hwndClient) return 0;
  Context c(instance);
  if (!c.imc) return 0;
  const int units = ResultPart(c.imc, GCS_RESULTSTR, result, isWide);
  ResultPart(c.imc, GCS_RESULTREADSTR, reading, isWide);
  return units;
}

void SetImeOpen(EditorInstance* instance, int open) {
  if (!ImeEnabled(instance)) return;
  Context c(instance);
  if (c.imc) ImmSetOpenStatus(c.imc, open ? TRUE : FALSE);
  instance->ime.cacheValid = 0;
}

void ToggleImeOpen(EditorInstance* instance) {
  if (!ImeEnabled(instance)) return;
  Context c(instance);
  if (!c.imc) return;
  ImmSetOpenStatus(c.imc, ImmGetOpenStatus(c.imc) ? FALSE : TRUE);
  instance->ime.cacheValid = 0;
}

int GetImeOpenCached(EditorInstance* instance) {
  ImeState* ime = &instance->ime;
  if (!ImeEnabled(instance)) return 0;
  if (!ime->cacheValid) {
    Context c(instance);
    ime->cachedOpen = c.imc && ImmGetOpenStatus(c.imc) ? 1 : 0;
    ime->cacheValid = 1;
  }
  return ime->cachedOpen;
}

void ClearImeOpenCache(EditorInstance* instance) { instance->ime.cacheValid = 0; }

void SaveImeStateAndClose(EditorInstance* instance) {
  ImeState* ime = &instance->ime;
  ime->closedBySave = 1;
  ime->savedOpen = 0;
  if (!ImeEnabled(instance)) return;
  Context c(instance);
  if (!c.imc) return;
  ime->savedOpen = ImmGetOpenStatus(c.imc) ? 1 : 0;
  ImmGetConversionStatus(c.imc, &ime->savedConversion, &ime->savedSentence);
  if (ime->savedOpen) ImmSetOpenStatus(c.imc, FALSE);
  ime->cacheValid = 0;
}

void RestoreImeState(EditorInstance* instance) {
  ImeState* ime = &instance->ime;
  ime->closedBySave = 0;
  if (!ime->savedOpen || !ImeEnabled(instance)) return;
  Context c(instance);
  if (!c.imc) return;
  ImmSetOpenStatus(c.imc, TRUE);
  ImmSetConversionStatus(c.imc, ime->savedConversion, ime->savedSentence);
  ime->savedOpen = 0;
  ime->cacheValid = 0;
}

void SetKanaLock(EditorInstance* instance, int on) {
  const int state = (GetKeyState(VK_KANA) & 1) ? 1 : 0;
  if (TarnwickSharedMem* helper = instance->shared.link.helper) helper->kanaLock = static_cast<uint8_t>(state);
  if (state == (on ? 1 : 0)) return;
  UINT scan = MapVirtualKeyA(VK_KANA, MAPVK_VK_TO_VSC);
  if (!scan) scan = kKanaScanFallback;
  keybd_event(VK_KANA, static_cast<BYTE>(scan), 0, 0);
  keybd_event(VK_KANA, static_cast<BYTE>(scan), KEYEVENTF_KEYUP, 0);
}

void ApplyImeStartMode(EditorInstance* instance) {
  switch (instance->config.live.fields.config.more.Ime) {
    case 1:
      SetImeOpen(instance, 0);
      break;
    case 2:
      SetImeOpen(instance, 1);
      break;
    case 3:
      SetImeOpen(instance, 1);
      SetKanaLock(instance, 1);
      break;
  }
}

void CancelImeComposition(EditorInstance* instance) {
  if (!ImeEnabled(instance)) return;
  Context c(instance);
  if (!c.imc) return;
  instance->ime.ignoreNotifications = 1;
  ImmNotifyIME(c.imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  instance->ime.ignoreNotifications = 0;
}

void ImeRegisterWord(EditorInstance* instance, const char* word) {
  if (!instance->hwndClient) return;
  char reading[1] = "";
  char text[256] = "";
  if (word) {
    // The input method takes the word in the system's code page: escapes are left out.
    int n = 0;
    for (const char* p = word; *p && n < 254; ++p) {
      if (*p == 0x1A && IsEscapeSequence(p)) {
        p += 3;
        continue;
      }
      text[n++] = *p;
    }
    text[n] = 0;
  }
  REGISTERWORDA entry = {reading, text};
  ImmConfigureIMEA(GetKeyboardLayout(0), instance->hwndClient, IME_CONFIG_REGISTERWORD, &entry);
}

int RunImeCommand(EditorInstance* instance, uint16_t command) {
  if (command == CMD_KANJI_KEY_SWITCH) {
    ToggleImeOpen(instance);
    return 1;
  }
  if (command != CMD_KANJI_REGIST) return COMMAND_NOT_MINE;
  // The selection of one row (shorter than 255 bytes) is the word offered for registration.
  char word[256] = "";
  uint32_t r0 = 0, r1 = 0;
  int32_t c0 = 0, c1 = 0;
  TextPageStore* s = instance->doc.text.store;
  if (s && EditSelectionRange(&instance->editing, &r0, &c0, &r1, &c1) && r0 == r1 && c1 > c0 && c1 - c0 < 255 &&
      EnsureLinePage(s, r0) && static_cast<uint32_t>(c1) <= RowLength(&s->rows[r0])) {
    memcpy(word, RowBytes(s, r0) + c0, static_cast<size_t>(c1 - c0));
    word[c1 - c0] = 0;
  }
  ImeRegisterWord(instance, word);
  return 1;
}

bool ImeWindowMessage(EditorInstance* instance, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
      // The composition starts where the caret stands now, even when it did not move, in
      // the window's font.
      SetImeCompositionFont(instance);
      UpdateCompositionWindowPos(instance, 1);
      return false;
    case WM_IME_NOTIFY:
      if (wParam == IMN_SETOPENSTATUS || wParam == IMN_SETCONVERSIONMODE) ClearImeOpenCache(instance);
      return false;
  }
  return false;
}

void SetImeCompositionFont(EditorInstance* instance) {
  if (!ImeEnabled(instance) || !instance->fontSet.viewFont) return;
  LOGFONTA font = {};
  if (!GetObjectA(instance->fontSet.viewFont, sizeof font, &font)) return;
  // Vertical writing composes in the vertical form of the Japanese gothic face, turned.
  if (ImeVerticalWriting(instance)) {
    font.lfEscapement = font.lfOrientation = 2700;
    static const char kVerticalGothic[] = "@\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";   // "@ＭＳ ゴシック"
    lstrcpynA(font.lfFaceName, kVerticalGothic, LF_FACESIZE);
  }
  Context c(instance);
  if (c.imc) ImmSetCompositionFontA(c.imc, &font);
}

void RefreshImeFocus(EditorInstance* instance) {
  static bool inside = false;
  if (inside || !instance->fCommonFrame || !IsTabbedWindow(instance)) return;
  inside = true;
  // The input method forgets a tab's window when another tab had the focus: taking the
  // focus away and giving it back makes it attach again.
  HWND had = GetFocus();
  if (had) {
    SetFocus(nullptr);
    SetFocus(had);
  }
  inside = false;
}

int ImeAsksConversion(const char* imeFile, int optionOff) {
  if (optionOff) return 0;
  return !(imeFile && _strnicmp(imeFile, "ATOK", 4) == 0);
}

void ReconvertText(EditorInstance* instance, const WCHAR* text, int units) {
  ImeState* ime = &instance->ime;
  if (!ImeEnabled(instance) || !text || units <= 0) return;
  Context c(instance);
  if (!c.imc) return;
  ime->settingString = 1;
  HKL layout = GetKeyboardLayout(0);
  // Later systems cancel what is open before a new string goes in.
  if (ImmGetOpenStatus(c.imc)) {
    ime->ignoreNotifications = 1;
    ImmNotifyIME(c.imc, NI_CLOSECANDIDATE, 0, 0);
    ImmNotifyIME(c.imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ime->ignoreNotifications = 0;
    MSG msg;
    for (int i = 0; i < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  ime->ignoreNotifications = 1;
  ImmSetOpenStatus(c.imc, FALSE);
  ImmSetOpenStatus(c.imc, TRUE);
  ime->ignoreNotifications = 0;
  const DWORD bytes = static_cast<DWORD>(units * sizeof(WCHAR));
  if (!ImmSetCompositionStringW(c.imc, SCS_SETSTR, const_cast<WCHAR*>(text), bytes, const_cast<WCHAR*>(text), bytes)) {
    MessageBeep(MB_OK);
  } else {
    char file[MAX_PATH] = "";
    ImmGetIMEFileNameA(layout, file, sizeof file);
    if (ImeAsksConversion(file, 0)) ImmNotifyIME(c.imc, NI_COMPOSITIONSTR, CPS_CONVERT, 0);
  }
  ime->settingString = 0;
  ime->cacheValid = 0;
}
