// What the settings need of the window, of the file and drawing layers and of the
// system, as one record of callbacks per settings part (SettingsPart::host). The window
// layer fills it for every window (window/WindowPartsSettings.cpp); tests fill what they
// fake. A null entry does what is written beside it: nothing, "no", or the settings' own
// default. Every window callback gets the record's context (the window's EditorInstance).
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsPart;
struct RegexSlot;
struct ColorEntry;

struct SettingsHost {
  void* context;

  // --- the file and drawing layers (pure functions of an encoding kind or charset)
  int (*isUnicodeEncodingKind)(int kind);   // null: no kind is
  int (*encodingKindToCharset)(int kind);   // null: the face is never changed for an encoding
  int (*charsetToFontSlot)(int charset);    // slot 0..19 of the per-charset face table

  // --- the system (tests answer for it)
  int (*osIsVistaOrLater)(void* context);        // null: asks the system
  int (*commonControlsVersion)(void* context);   // 0x0400, 0x0446, ...; null: 0x0600
  int (*screenDpi)(void* context);               // null: the screen's

  // --- the regular-expression layer and the colouring engine
  int (*openRegex)(void* context, RegexSlot* slot, const char* text);   // null: not compiled
  void (*closeRegex)(void* context, RegexSlot* slot);
  void (*reportSearchError)(void* context);
  void (*postRegexError)(void* context);          // WMX_REGEX_ERROR to the frame
  void (*invalidateColorCache)(void* context);
  void (*resetOutlineTrees)(void* context);       // when the live record's outline list goes

  // --- the window's document and states
  int (*inAddinEditMode)(void* context);
  // The document's extension: a text, or null with *code -1 (grep results), -2 (execution
  // result), -3 (web browse), -4 (binary). Null: no document.
  const char* (*documentExtension)(void* context, int* code);
  int (*specialStateS)(void* context);            // a special editing state
  int (*stateT)(void* context);                   // the pair of window flags T
  int (*freeCursorForced)(void* context);
  int (*searchOptionByte4)(void* context);        // byte 4 of the shared search options
  int (*autoSmoothLevelByte6)(void* context);
  int (*windowFontPixelHeight)(void* context);    // 0: take the stored one
  // Tab-mode copies in the shared block (null: not attached).
  int (*sharedCommFrame)(void* context, uint32_t* value);
  void (*setSharedTabMode)(void* context, int on);
  void (*setSharedTabWidth)(void* context, int width);   // byte 12 of "General"

  // --- what the window redoes when settings change
  void (*rulerAndMarginsChanged)(void* context);  // after TopMarginDot
  void (*rulerHeightChanged)(void* context);      // after ExEnv2 byte 4, and a configuration's ruler
  void (*readOutlineDetail)(void* context);
  void (*setRegexLibraryName)(void* context, const char* name);
  void (*setOwnCaretMode)(void* context, int on);
  void (*relayoutForAutoWrap)(void* context);
  void (*recomputeLeftMargin)(void* context);
  void (*refreshVerticalWriting)(void* context);
  void (*updateWindowIcon)(void* context);
  // The drawing state takes the part's resolved colour table.
  void (*setWindowColorTable)(void* context, const ColorEntry* table);
  // Recreates the view fonts and applies the view configuration.
  void (*applyViewConfig)(void* context);
  // Renews the window's drawing resources after colours were read.
  void (*recreateViewResources)(void* context);
  // Recomputes the window's ruler height and clears its flag byte B, after the default
  // configurations were made.
  void (*afterDefaultConfigs)(void* context);
  // The shell's report of a file that cannot be opened or created (error: the system's
  // code; stringId 0: no first line). Null: a plain error box with the system's text and
  // the path.
  void (*showFileError)(void* context, const char* path, DWORD error, UINT stringId);

  // --- the part's highlight words and document (null: the settings' own function, named)
  // A shipped highlight definition into the live record (null: LoadBuiltinHilight).
  void (*loadBuiltinHilight)(SettingsPart* part, int fromResource, const char* name);
  // A "HILIGHT" resource of the setup program (null: LoadHilightResourceFromSetup).
  int (*loadHilightResource)(SettingsPart* part, const char* name, uint32_t flags);
  // The shipped words of the document's language (null: LoadDefaultHilight).
  void (*loadShippedHilight)(SettingsPart* part);
  void (*rebuildWordCharacters)(SettingsPart* part);   // null: nothing
  // Document icon, font face for the encoding, view drawing flags (null: nothing).
  void (*refreshDocument)(SettingsPart* part);
};
