// The records through which the input method reconverts text already in the document:
// the text around the caret (or the composition) as a RECONVERTSTRING, and the selection
// the input method's chosen range makes.
#pragma once
#include <windows.h>
#include <imm.h>
#include <stdint.h>

struct EditorInstance;

// The size the window reserves for a record, and the most text bytes it copies.
constexpr uint32_t kReconvertRecordBytes = 800;

// Where a record's text comes from: a logical line's bytes, the caret's byte offset in it
// and the characters taken on each side.
struct ReconvertSource {
  const char* line;
  int length;
  int caret;          // byte offset of the caret (or of the selection's or composition's start)
  int caretEnd;       // byte offset of the selection's or composition's end (= caret when none)
  int count;          // characters taken on each side
  UINT codePage;
  const WCHAR* composition;   // null: none
  int compositionUnits;
};

// Fills record (capacity bytes, at least kReconvertRecordBytes) from the source: the text
// from up to count characters before the caret, the composition, and up to count
// characters after the end. Returns count * 6 + 32, or 0 when the caret lies beyond the
// line or the text does not fit; *startOffset gets the byte offset where the text begins.
uint32_t FillReconvertRecord(const ReconvertSource* source, RECONVERTSTRING* record, uint32_t capacity,
                             int* startOffset, int* charsBefore);
// The window's record around the caret (count characters each side, the composition with
// withComposition); the start is remembered for SelectReconvertRange. 0 when none.
uint32_t BuildReconvertString(EditorInstance* instance, RECONVERTSTRING* record, uint32_t capacity, int count,
                              int withComposition);
// IMR_CONFIRMRECONVERTSTRING without a selection: the range the input method chose
// (dwCompStrOffset and dwCompStrLen from the remembered start) becomes the selection,
// the caret at its start.
void SelectReconvertRange(EditorInstance* instance, const RECONVERTSTRING* record);
// IMR_CONFIRMRECONVERTSTRING with a selection: when the input method chose less than the
// whole string, the selection becomes its dwCompStrLen characters from the remembered
// start, the caret at its start.
void AdjustSelectionToReconvertRange(EditorInstance* instance, const RECONVERTSTRING* record);
// Of length selected bytes, what a reconversion may take: control characters (below 0x20)
// at the start are skipped (*skip bytes) and the first one after other text ends the run
// (*keep bytes from the skip). Double-byte pairs and escapes are stepped over whole.
// 1 when nothing was cut.
int TrimReconvertBytes(const char* bytes, int length, int* skip, int* keep);
// The selection cut to its first logical line and to the run TrimReconvertBytes keeps;
// 0 (after the warning "Include control-code.\nSelection was auto adjusted.") when it was cut.
int TrimSelectionForReconvert(EditorInstance* instance);
// Command 114: the selection (shorter than 256 bytes) is reconverted in place, or as
// plain ASCII deleted and handed to the input method as new input; without one the input
// method reconverts around the caret.
void ReconvertCommand(EditorInstance* instance);
