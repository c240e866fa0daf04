// Colour markers of the editor window: the "ColorMarker" settings and their dialog, a
// marker over the selection (or the markers under it removed), the walk to the next or
// previous marker, and the marker commands of the window (mark, delete, walk, details,
// delete all, select, and the reserved multi-selection built up range by range).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// 40 bytes: two words the caller owns, the seven stored values and a spare word.
struct ColorMarkerSettings {
  uint32_t owner[2];
  uint32_t textOn;
  uint32_t textColour;
  uint32_t backOn;
  uint32_t backColour;
  uint32_t styleOn;
  uint32_t style;    // index into kColorMarkerStyles; 11 none
  uint32_t type;     // 2: the marker goes when its text is edited
  uint32_t spare;
};
static_assert(sizeof(ColorMarkerSettings) == 40, "ColorMarkerSettings is 40 bytes");

constexpr int kColorMarkerStyleCount = 11;
extern const char* const kColorMarkerStyles[kColorMarkerStyleCount];

// The defaults of a fresh user: white on red, bold.
void DefaultColorMarkerSettings(ColorMarkerSettings* settings);
// The set stored by older versions (red text off, yellow back, no style) becomes the new
// defaults; any other set is kept.
void MigrateColorMarkerSettings(ColorMarkerSettings* settings);
// Reads the seven values (defaults for missing ones, the old set migrated); nothing
// changes when the subkey cannot be opened.
void LoadColorMarkerSettings(ColorMarkerSettings* settings);
void SaveColorMarkerSettings(const ColorMarkerSettings* settings);
// Dialog 267 "Color marker"; lParam the settings, filled on OK (result 1; Cancel 2).
INT_PTR CALLBACK ColorMarkerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Markers over the selection (every range of a multi-range selection, each row of a box)
// in the layer; with no colours, style 11 and identifier 0, the markers there are removed
// instead. Nonzero when something was stored; without a selection the command result is 0.
int AddColorMarker(EditorInstance* instance, uint32_t textColour, uint32_t backColour, uint32_t style, uint32_t type,
                   uint32_t identifier, int layer);
// tests: MarkerWalkTests (text/MarkerWalk.h). 1 when the caret moved to the marker reached.
int GoColorMarker(EditorInstance* instance, int forward, int tests, uint32_t identifier, uint32_t* foundIdentifier,
                  int layer);
// Commands 384, 399, 445-448, 490 and 494-497; settings null for the stored ones.
void ColorMarkerCommand(EditorInstance* instance, uint16_t command, int dialogOnly, int layer, int noRecord,
                        const ColorMarkerSettings* settings);
// Commands 466 and 467 and the compare walks 358 and 451: with useResults and result
// markers (layer 12), the caret to the next or previous one and the compare partner to
// the same one; none found: the "NotFoundPrompt" answer (1 a message, 2 a quiet failure,
// else a beep). Without them, forward only, the compare with the partner runs again from
// the caret (colourful with useResults). 1 when it moved.
int GoNextResult(EditorInstance* instance, int previous, int useResults);
// 1 when the command is a colour-marker command (it ran).
int RunColorMarkerCommand(EditorInstance* instance, uint16_t command);
// A new marker identifier of this process.
uint32_t NextMarkerId();
