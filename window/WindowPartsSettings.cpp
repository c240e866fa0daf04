#include "completion/Completion.h"
#include "window/WindowParts.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/Charsets.h"
#include "shell/EditorInstance.h"
#include "window/WindowView.h"
#include "draw/DrawSession.h"
#include "draw/FontList.h"
#include "draw/FontSet.h"
#include "draw/TextRenderer.h"
#include "highlight/ColorView.h"
#include "platform/LateBound.h"
#include "platform/Messages.h"
#include "platform/ShellServices.h"
#include "regex/RegexCalls.h"
#include "search/SearchCompile.h"
#include "edit/CaretLayer.h"
#include "text/Rows.h"
#include "window/IconWorker.h"
#include "outline/OutlinePane.h"
#include "shell/WindowDoc.h"
#include "window/WindowLayout.h"
#include "config/SettingsHost.h"
#include "search/SearchHost.h"

namespace {

EditorInstance* Of(const SettingsHost* host) { return static_cast<EditorInstance*>(host->context); }

// The window's parts that settings changes reach exist only once its text window does;
// settings read at start-up, before it, are taken up when the window is made.
bool HasTextWindow(const EditorInstance* instance) { return instance->hwndClient && instance->view.textWindow; }

void ShowSettingsFileError(const SettingsHost* host, const char* path, DWORD error, UINT stringId) {
  ShowFileError(Of(host), path, error, stringId);
}

int WindowScreenDpi(const SettingsHost*) { return g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi(); }

// The settings compare against 0x0400 and 0x0446: major in the high byte, minor in the low.
int CommonControlsVersion(const SettingsHost*) {
  static DWORD version = 0;
  if (!version) version = g_dwComctlVersion ? g_dwComctlVersion : GetDllVersion("comctl32.dll");
  if (!version) return 0x0600;
  return static_cast<int>(((version >> 16) & 0xFF) << 8 | (version & 0xFF));
}

// --- the regular-expression layer: the window's search library, bound on first use

UINT TextCodePage(const EditorInstance* instance) {
  UINT cp = instance->doc.text.layout.codePage;
  return cp ? cp : 932;
}

int OpenSettingsRegex(const SettingsHost* host, RegexSlot* slot, const char* text) {
  SEARCH_STATE* search = WindowSearch(Of(host));
  if (!search || !BindSearchLibrary(search)) return 0;
  uint32_t error = 0;
  int ok = OpenHilightRegex(&search->library, TextCodePage(Of(host)), reinterpret_cast<JRE2_RECORD*>(slot), text,
                            &error);
  // ReportSearchError tells the library's text of the last failure.
  if (!ok) search->record.error = error;
  return ok;
}

void CloseSettingsRegex(const SettingsHost* host, RegexSlot* slot) {
  // A record opened here came from the window's search state: without one nothing is open.
  SEARCH_STATE* search = Of(host)->search;
  if (search) CloseHilightRegex(&search->library, reinterpret_cast<JRE2_RECORD*>(slot));
}

void ReportSettingsSearchError(const SettingsHost* host) {
  SEARCH_STATE* search = WindowSearch(Of(host));
  if (search) ReportSearchError(search);
}

void PostRegexError(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (instance->hwndFrame) PostMessageW(instance->hwndFrame, WMX_REGEX_ERROR, 0, 0);
}

void InvalidateDocumentColorCache(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (instance->doc.text.rows) InvalidateColorCache(&instance->doc.text);
}

// --- the window's document and states

const char* DocumentExtension(const SettingsHost* host, int* code) {
  EditorInstance* instance = Of(host);
  *code = DocumentConfigCodeOf(instance, instance->settingsExtension, sizeof instance->settingsExtension);
  return *code ? nullptr : instance->settingsExtension;
}

int SearchRuleOn(const SettingsHost* host) {
  const TarnwickShareMem2ex* view = Of(host)->shared.link.view;
  return view ? view->searchEx[SM_SEARCHEX_RULE_ON - SM_SEARCHEX_HIGHLIGHT_SEARCH] : 0;
}

// The 6-bit outline-list value the next configuration load starts from.
int NextListValue(const SettingsHost* host) {
  const TarnwickSharedMem* helper = Of(host)->shared.link.helper;
  return helper ? helper->autoSmooth[6] : 0;
}

int SharedCommFrame(const SettingsHost* host, uint32_t* value) {
  const TarnwickShareMem2ex* view = Of(host)->shared.link.view;
  if (!view) return 0;
  *value = static_cast<uint32_t>(view->tabEditCommFrame);
  return 1;
}

void SetSharedTabMode(const SettingsHost* host, int on) {
  TarnwickShareMem2ex* view = Of(host)->shared.link.view;
  if (view) view->tabMode = on ? 1 : 0;
}

void SetSharedTabWidth(const SettingsHost* host, int width) {
  TarnwickSharedMem* helper = Of(host)->shared.link.helper;
  if (helper) helper->general[HM_GENERAL_TAB_WIDTH - HM_GENERAL_OVERWRITE] = static_cast<uint8_t>(width);
}

// --- what the window redoes

void RulerAndMarginsChanged(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (!HasTextWindow(instance)) return;
  UpdateLineNumberMargin(instance);
  UpdateRulerHeight(instance);
}

void RulerHeightChanged(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (HasTextWindow(instance)) UpdateRulerHeight(instance);
}

void SetOwnCaret(const SettingsHost*, int on) { SetOwnCaretMode(on); }

// The window's copy of the library's name, which its search binds the library by; the
// library bound now is released by the environment's apply when the name changed.
void SetRegexLibraryName(const SettingsHost* host, const char* name) {
  EditorInstance* instance = Of(host);
  if (instance->searchHost)
    snprintf(instance->searchHost->settings.regexLibrary, sizeof instance->searchHost->settings.regexLibrary, "%s",
             name ? name : "");
}

// The vertical-writing converter and the painters' process-wide switches follow the
// options just read.
void RefreshVerticalWriting(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (HasTextWindow(instance)) BindDrawView(&instance->view);
}

// The character height of the window's view font, while that font is the one the record
// names (face and size): a configuration saved under another name, or pages' values not
// yet made into fonts, keep the height of their own size.
int WindowFontPixelHeight(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (!HasTextWindow(instance)) return 0;
  const CFontSet& fonts = instance->fontSet;
  const ConfigFields& c = instance->config.live.fields.config;
  if (fonts.logicalHeight >= 0 || fonts.pointSize != c.more.FontPoint || fonts.pointTenths != c.more.FontDecimal ||
      lstrcmpiA(fonts.faceName, c.FontFace) != 0)
    return 0;
  return -fonts.logicalHeight;
}

void RelayoutForAutoWrap(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (HasTextWindow(instance)) UpdateLineNumberWidth(instance, 1, 0);
}

void RecomputeLeftMargin(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (HasTextWindow(instance)) UpdateLineNumberMargin(instance);
}

void UpdateWindowIcon(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (instance->hwndFrame && HasTextWindow(instance)) SetWindowDocumentIcon(instance, RequestDocumentIcon(instance));
}

void SetWindowColorTable(const SettingsHost* host, const ColorEntry* table) {
  EditorInstance* instance = Of(host);
  instance->view.colors.current = instance->view.colors.configured = table;
  if (instance->colorView) instance->colorView->colors = instance->view.colors;
}

void ApplyWindowViewConfig(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (!HasTextWindow(instance)) return;
  ApplyDocumentViewConfig(instance);
  ApplyDocumentLayoutSettings(instance);
  UpdateRulerHeight(instance);
  AdjustWindowForNumberWidth(instance);
  // The file type's outline option: the pane is made or removed with the configuration.
  ApplyOutlineOption(instance);
  InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

void RecreateWindowViewResources(const SettingsHost* host) {
  EditorInstance* instance = Of(host);
  if (HasTextWindow(instance)) RecreateViewResources(&instance->view);
}

// The ruler height follows the configurations just made.
void AfterDefaultConfigs(const SettingsHost* host) { RulerHeightChanged(host); }

// The document's icon, its encoding's face and the drawing flags after a configuration load.
void RefreshDocument(const SettingsHost* host, SettingsPart*) {
  EditorInstance* instance = Of(host);
  if (!HasTextWindow(instance)) return;
  UpdateWindowIcon(host);
  if (ChangeFontForEncoding(&instance->fontSet, DocumentEncodingKindOf(instance), 0))
    RecreateViewResources(&instance->view);
  SelectTextRenderer(&instance->view);
}

// The live record's outline definitions go: the outline's headings point into them.
void ResetOutlineTreesOf(const SettingsHost* host) { ResetOutlineTrees(Of(host)); }

// While browsing holds the free cursor at 2, a configuration read keeps its own setting aside.
int FreeCursorHeld(const SettingsHost* host) { return Of(host)->client.freeCursorForced ? 1 : 0; }

void ReadOutlineDetailOf(const SettingsHost* host) {
  auto* instance = Of(host);
  if (instance->outlinePane) LoadOutlineDetail(instance->outlinePane);
}

}  // namespace

void FillSettingsHost(EditorInstance* instance, SettingsHost* host) {
  memset(host, 0, sizeof *host);
  host->context = instance;
  host->isUnicodeEncodingKind = [](const SettingsHost*, int kind) { return IsUnicodeEncodingKind(kind); };
  host->encodingKindToCharset = [](const SettingsHost*, int kind) { return EncodingKindToCharset(kind); };
  host->charsetToFontSlot = [](const SettingsHost*, int charset) { return CharsetTableIndex(charset); };
  host->commonControlsVersion = CommonControlsVersion;
  host->screenDpi = WindowScreenDpi;
  host->openRegex = OpenSettingsRegex;
  host->closeRegex = CloseSettingsRegex;
  host->reportSearchError = ReportSettingsSearchError;
  host->postRegexError = PostRegexError;
  host->invalidateColorCache = InvalidateDocumentColorCache;
  host->documentExtension = DocumentExtension;
  host->freeCursorForced = FreeCursorHeld;
  host->searchOptionByte4 = SearchRuleOn;
  host->autoSmoothLevelByte6 = NextListValue;
  host->sharedCommFrame = SharedCommFrame;
  host->setSharedTabMode = SetSharedTabMode;
  host->setSharedTabWidth = SetSharedTabWidth;
  host->rulerAndMarginsChanged = RulerAndMarginsChanged;
  host->rulerHeightChanged = RulerHeightChanged;
  host->setOwnCaretMode = SetOwnCaret;
  host->setRegexLibraryName = SetRegexLibraryName;
  host->refreshVerticalWriting = RefreshVerticalWriting;
  host->windowFontPixelHeight = WindowFontPixelHeight;
  host->relayoutForAutoWrap = RelayoutForAutoWrap;
  host->recomputeLeftMargin = RecomputeLeftMargin;
  host->updateWindowIcon = UpdateWindowIcon;
  host->setWindowColorTable = SetWindowColorTable;
  host->applyViewConfig = ApplyWindowViewConfig;
  host->recreateViewResources = RecreateWindowViewResources;
  host->afterDefaultConfigs = AfterDefaultConfigs;
  host->showFileError = ShowSettingsFileError;
  host->refreshDocument = RefreshDocument;
  host->rebuildWordCharacters = [](const SettingsHost* h, SettingsPart*) {
    RebuildCompletionWordTable(static_cast<EditorInstance*>(h->context));
  };
  host->resetOutlineTrees = ResetOutlineTreesOf;
  host->readOutlineDetail = ReadOutlineDetailOf;
}
