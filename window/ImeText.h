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
