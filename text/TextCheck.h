// Consistency walks of the store and its overlays, for tests and debug builds. They only
// read: rows whose page is out are read from the swap file into a private buffer.
#pragma once
#include <stddef.h>
#include "text/TextStore.h"
#include "text/Folds.h"

// 1 when the whole store holds together; otherwise 0 with the first fault in why.
int TextCheckStore(CText* text, char* why, size_t whySize);
int FoldListCheck(const FoldList* list, char* why, size_t whySize);
int ColorMarkerListCheck(const ColorMarkerList* list, char* why, size_t whySize);
// Bytes of a row without changing the store (page-out rows come from the swap file).
// Returns the length, or -1 when they cannot be read.
int PeekRowBytes(CText* text, uint32_t row, char* buffer8192);
// Forget the swap page PeekRowBytes keeps; call before a walk when the store has changed.
void PeekRowBytesReset();
