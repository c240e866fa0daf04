// The detail dialogs of the file-type configuration pages. None of them saves: what they
// change is either a control of the page that opened them (which stores it with its own OK)
// or a part of the live record the configuration dialog's OK saves. The one exception is
// "Auto sense encoding", which edits the environment and stores it at once.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

struct SettingsContext;

// "Detail of Tategaki" and "Detail of Multi column": the More page's hidden boxes.
INT_PTR OpenTategakiDetailDialog(SettingsContext* context, HWND morePage);
INT_PTR OpenMultiColumnDetailDialog(SettingsContext* context, HWND morePage);
// "Manual Tab": the tab stops of stops (a TabStopTable) as text; OK replaces them.
INT_PTR OpenManualTabDialog(SettingsContext* context, HWND owner, uint16_t* stops);
// "Folding by": the Folding page's two hidden values, read at opening and written on OK.
INT_PTR OpenFoldingByDialog(SettingsContext* context, HWND foldingPage);
// "Auto sense encoding": the environment's Encoding 1 page as a dialog; OK saves the
// environment, applies it to this window and tells the other editors.
INT_PTR EncodingAutoSenseDialog(SettingsContext* context, HWND owner);
// "Detail" of the Auto complete page, and its "Detail 2" (the custom word type): bytes and
// lists of block (the configuration's AutocompConfig).
INT_PTR OpenCompletionDetailDialog(SettingsContext* context, HWND owner, uint8_t* block);
INT_PTR OpenWordTypeDialog(SettingsContext* context, HWND owner, uint8_t* block);

// "Email,URL,File name Customize": the three link patterns of a configuration and where they
// count, as the Design page holds them while it stands.
struct EditorInstance;
struct FileTypeFields;
struct SettingsRecord;
enum { LINK_PATTERN_MAIL, LINK_PATTERN_URL, LINK_PATTERN_FILE, LINK_PATTERN_KINDS };
struct LinkPatternEntry {
  uint8_t regex;           // "Specify by Regular expression" (else "Auto", the built-in rule)
  uint8_t caseSensitive;
  uint8_t wordOnly;
  char pattern[256];
};
struct LinkPatternRecord {
  EditorInstance* owner;
  LinkPatternEntry entries[LINK_PATTERN_KINDS];
  uint8_t atStringOnly, atCommentOnly;
};
static_assert(sizeof(LinkPatternRecord) == 792, "the link-pattern record");
static_assert(offsetof(LinkPatternRecord, entries) == 8 && offsetof(LinkPatternRecord, atStringOnly) == 785,
              "the link-pattern record's fields");
// "CustomEUF" and the three patterns of the configuration in and out. Out also refreshes
// what the window's colouring takes from them (the patterns it compiles).
void LinkPatternsOfConfig(const FileTypeFields& m, LinkPatternRecord* out);
struct SettingsHost;
void LinkPatternsToConfig(const LinkPatternRecord& in, SettingsRecord* record, const SettingsHost* host);
// The dialog over record; on OK the record holds the checked patterns (a pattern that does
// not compile keeps the dialog open and the record as it was).
INT_PTR OpenLinkPatternDialog(SettingsContext* context, HWND owner, LinkPatternRecord* record);

// "Unify text/background color" (the Design page's Reset menu): every slot of the working
// colour table but the selection (17) and 45 gets one text or background colour, or the
// transparent one where a slot may be transparent; with sameAsNormal only the slots whose
// colour is the normal text's (slot 0's), whatever their swatch kind.
struct ColorEntry;
struct UnifyChoice {
  bool text;           // else the background
  bool transparent;
  bool sameAsNormal;
  uint32_t color;      // a stored colour value (not a swatch)
};
constexpr uint32_t kTransparentSwatch = 0x52000000;
void UnifyWorkColors(ColorEntry* table, const UnifyChoice& choice);
INT_PTR OpenUnifyColorsDialog(SettingsContext* context, HWND owner);

// "Detail of outline color" (the Design page's outline items): the colours of the outline's
// levels 1-8 (slots 53-60) in the working table, at once, and on OK the eight switches
// (ExConfig2 bytes 6-13) that let the outline pane draw its levels in them.
constexpr int OUTLINE_LEVEL_COLORS = 8;
INT_PTR OpenOutlineColorDialog(SettingsContext* context, HWND owner);

// "Outline detail (common setting)" (the Outline page's "Outline &detail..."): the outline
// pane's position and its "Detail" bits, stored at once.
INT_PTR OpenOutlineDetailDialog(SettingsContext* context, HWND owner);
