// The values of a file-type configuration that only the configuration loader and the
// code reading them use; a member of ConfigFields, so the record's copy and compare
// cover them. Packed option values are held as their stored bits (masked): their
// meaning belongs to the code that reads them, their storage to the loader.
#pragma once
#include <stdint.h>

#include "config/TabStop.h"

// Window override switches: a byte per switch set when this window changed it.
enum WindowOverride {
  OVERRIDE_LINE_NO, OVERRIDE_OUTLINE, OVERRIDE_OUTLINE_BAR, OVERRIDE_DANGUMI, OVERRIDE_TWIG_BAR, OVERRIDE_RULER,
  OVERRIDE_COUNT
};

#pragma pack(push, 4)
// Bytes of ExConfig2 the program reads by name.
enum ExConfig2Byte {
  EXCONFIG2_TERMINAL = 0,          // how a range's end is trimmed (TerminalOption bits)
  EXCONFIG2_FULL_WIDTH_FONT = 5,   // full-width characters use the font of NasciiFont
  EXCONFIG2_LEVEL_COLORS = 6,      // 6-13: the outline draws level n (0-7) in colour slot 53 + n when byte 6 + n is set
};
// Bits of the terminal byte.
enum TerminalOption : uint8_t {
  TERMINAL_DROP_EMPTY_COMMENT = 0x01,   // trailing empty, blank or comment lines leave the range
  TERMINAL_CLOSING_BRACE = 0x02,        // an outline range ends at the "}" of its block
  TERMINAL_SELECTIONS = 0x10,           // the lists' selections of an entry are trimmed too
};

struct FileTypeFields {
  uint8_t TabInsertsSpaces;       // "Tab" stored negative
  uint8_t TsvComma;               // "TabMode" bits 8-11
  uint8_t ShowTab, ShowBox, ShowLineNo, ShowLineNoConfigured, Indent;
  uint8_t FreeCursorKept;         // the read value while a window mode forces 2
  uint8_t FontFromFont2;
  uint8_t LF, CharSpace, BoldFace, UnderLine, HideCR, HideEOF;
  uint8_t HilightAuto;            // language chosen from the extension
  uint8_t ColorNum, ColorUrl, ColorEmail, ColorFN;
  uint8_t CommentPropNumber, CommentPropFlags[3];
  uint8_t EufAnyFirst, EufNotAllSecond;
  uint8_t ActiveKakko, VertLine, OrikaeshiLine, LastColor;
  uint8_t StripeOn, OutlineExInv, OutlineBarInv, SaveLastPos;
  uint8_t SaveConv, StripTrail, SaveWithEOF, IgnoreEOF, BackupFast, HilightListUnused;
  uint8_t DangumiFlags[2], FoldingTwigBar, Ruler, RulerHeight, TabRuler;
  uint8_t CorrectLineNo, Blockquote, BquoteItemized, ExConfig;
  uint8_t ExConfig2[19];         // bytes named by ExConfig2Byte
  uint8_t Overrides[OVERRIDE_COUNT];
  uint8_t OutlineConfigured, DangumiConfigured, RulerConfigured;
  uint8_t DefaultTreeFlag;
  int16_t Dangumi;
  int32_t ConfiguredWrapColumn;
  int32_t ShowPageNo;
  int32_t FontPoint, FontDecimal, FontPointConfigured, FontDecimalConfigured;
  int32_t FontHeight;             // negative: a character height from points
  int32_t FontCharset;            // "FontChatSet", -1 when not given
  uint32_t CurLineEx, ImeColorCurLine, CustomEUF, GuideLine, Backup, Ime, RangeEdit;
  int32_t GuideLineInterval, GuideLineInterval2, Stripe;
  int32_t ClistFontTenths;
  char ClistFontFace[64];
  char NasciiFont[63];
  char HilightTitle[80];
  char CustomEmail[256], CustomUrl[256], CustomFile[256];
  TabStopTable TabStops;
};
#pragma pack(pop)
