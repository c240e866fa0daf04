// What the settings need of the window, of the file and drawing layers and of the
// system, as one record of callbacks per settings part (SettingsPart::host). The window
// layer fills it for every window (window/WindowPartsSettings.cpp); tests fill what they
// fake. A null entry does what is written beside it: nothing, "no", or the settings' own
// default. Every callback gets the record itself (read only); its context is the window's
// EditorInstance.
#pragma once
#include <windows.h>
#include <stdint.h>

struct SettingsPart;
struct RegexSlot;
struct ColorEntry;

struct SettingsHost {
  void* context;

  // --- the file and drawing layers (pure functions of an encoding kind or charset)
  int (*isUnicodeEncodingKind)(const SettingsHost* host, int kind);   // null: no kind is
  int (*encodingKindToCharset)(const SettingsHost* host, int kind);   // null: the face is never changed for an encoding
  int (*charsetToFontSlot)(const SettingsHost* host, int charset);    // slot 0..19 of the per-charset face table

  // --- the system (tests answer for it)
  int (*osIsVistaOrLater)(const SettingsHost* host);        // null: asks the system
  int (*commonControlsVersion)(const SettingsHost* host);   // 0x0400, 0x0446, ...; null: 0x0600
  int (*screenDpi)(const SettingsHost* host);               // null: the screen's

  // --- the regular-expression layer and the colouring engine
  int (*openRegex)(const SettingsHost* host, RegexSlot* slot, const char* text);   // null: not compiled
  void (*closeRegex)(const SettingsHost* host, RegexSlot* slot);
  void (*reportSearchError)(const SettingsHost* host);
  void (*postRegexError)(const SettingsHost* host);          // WMX_REGEX_ERROR to the frame
  void (*invalidateColorCache)(const SettingsHost* host);
  void (*resetOutlineTrees)(const SettingsHost* host);       // when the live record's outline list goes

  // --- the window's document and states
  int (*inAddinEditMode)(const SettingsHost* host);
  // The document's extension: a text, or null with *code -1 (grep results), -2 (execution
  // result), -3 (web browse), -4 (binary). Null: no document.
  const char* (*documentExtension)(const SettingsHost* host, int* code);
  int (*specialStateS)(const SettingsHost* host);            // a special editing state
  int (*stateT)(const SettingsHost* host);                   // the pair of window flags T
  int (*freeCursorForced)(const SettingsHost* host);
  int (*searchOptionByte4)(const SettingsHost* host);        // byte 4 of the shared search options
  int (*autoSmoothLevelByte6)(const SettingsHost* host);
  int (*windowFontPixelHeight)(const SettingsHost* host);    // 0: take the stored one
  // Tab-mode copies in the shared block (null: not attached).
  int (*sharedCommFrame)(const SettingsHost* host, uint32_t* value);
  void (*setSharedTabMode)(const SettingsHost* host, int on);
  void (*setSharedTabWidth)(const SettingsHost* host, int width);   // byte 12 of "General"

  // --- what the window redoes when settings change
  void (*rulerAndMarginsChanged)(const SettingsHost* host);  // after TopMarginDot
  void (*rulerHeightChanged)(const SettingsHost* host);      // after ExEnv2 byte 4, and a configuration's ruler
  void (*readOutlineDetail)(const SettingsHost* host);
  void (*setRegexLibraryName)(const SettingsHost* host, const char* name);
  void (*setOwnCaretMode)(const SettingsHost* host, int on);
  void (*relayoutForAutoWrap)(const SettingsHost* host);
  void (*recomputeLeftMargin)(const SettingsHost* host);
  void (*refreshVerticalWriting)(const SettingsHost* host);
  void (*updateWindowIcon)(const SettingsHost* host);
  // The drawing state takes the part's resolved colour table.
  void (*setWindowColorTable)(const SettingsHost* host, const ColorEntry* table);
  // Recreates the view fonts and applies the view configuration.
  void (*applyViewConfig)(const SettingsHost* host);
  // Renews the window's drawing resources after colours were read.
  void (*recreateViewResources)(const SettingsHost* host);
  // Recomputes the window's ruler height and clears its flag byte B, after the default
  // configurations were made.
  void (*afterDefaultConfigs)(const SettingsHost* host);
  // The shell's report of a file that cannot be opened or created (error: the system's
  // code; stringId 0: no first line). Null: a plain error box with the system's text and
  // the path.
  void (*showFileError)(const SettingsHost* host, const char* path, DWORD error, UINT stringId);

  // --- the part's highlight words and document (null: the settings' own function, named)
  // A shipped highlight definition into the live record (null: LoadBuiltinHilight).
  void (*loadBuiltinHilight)(const SettingsHost* host, SettingsPart* part, int fromResource, const char* name);
  // A "HILIGHT" resource of the setup program (null: LoadHilightResourceFromSetup).
  int (*loadHilightResource)(const SettingsHost* host, SettingsPart* part, const char* name, uint32_t flags);
  // The shipped words of the document's language (null: LoadDefaultHilight).
  void (*loadShippedHilight)(const SettingsHost* host, SettingsPart* part);
  void (*rebuildWordCharacters)(const SettingsHost* host, SettingsPart* part);   // null: nothing
  // Document icon, font face for the encoding, view drawing flags (null: nothing).
  void (*refreshDocument)(const SettingsHost* host, SettingsPart* part);
};
