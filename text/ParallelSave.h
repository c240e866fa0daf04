// The workers of a large save in UTF-8 or UTF-16: after the first piece the rows go into
// blocks, each block is encoded on a worker with a conversion of its own, and the workers
// write the blocks in their order. A block's encoding needs nothing of the block before
// it: it starts at a row start, where the encoder holds nothing but perhaps a high
// surrogate half, and such a half at the end of a block goes to the next one (the caller
// keeps it back). The end of every block's conversion is written with it, so a half left
// at the end of the text is reported as the end of one conversion reports it.
// A save whose blocks are the file's bytes already (Shift-JIS on a Japanese system) has
// one worker, which only writes them, while the rows of the next block are gathered.
//
// THREAD        | STARTED BY                   | MEMORY IT WRITES                       | HOW IT STOPS
// save worker   | ParallelSaveStart (the first | its own work buffer, the record's      | ParallelSaveEnd: the stop flag, checked
// (1..3)        | piece of a save went out)    | counters; the file, through a handle   | in every wait; joined for at most the
//               |                              | of its own, one block at a time in     | stop wait, else reported and left with
//               |                              | order                                  | the record, which the last one frees
//
// A worker reads nothing of the file manager after the start: the parameters of the
// save's conversion are copied into the record, and its writes go through a duplicate of
// the file's handle (the same file position, so the blocks follow one another).
#pragma once
#include <stdint.h>
#include "files/FileMan.h"

struct ParallelSave;
struct PipelineKnobs;

constexpr uint32_t PARALLEL_BLOCK_BYTES = 1 << 20;

// Whether saves of the kind have workers.
bool ParallelSaveSuitsKind(int kind);
// Workers for the processors there are (knobs, the document's, may ask for a number or
// for none; null: the default); direct: the blocks are written as they are. Null when
// the save goes on by itself.
ParallelSave* ParallelSaveStart(FileMan* writer, bool direct, const PipelineKnobs* knobs);
// The slot the first block is gathered in (PARALLEL_BLOCK_BYTES).
char* ParallelSaveFirstSlot(ParallelSave* p);
// Hands over the block gathered (n bytes, beginning in the document's row firstRow) and
// returns the slot for the block after it, once that slot's block was written.
// *failedWrite: a block came up short.
char* ParallelSaveHand(ParallelSave* p, uint32_t n, uint32_t firstRow, int* failedWrite);
// Waits for the blocks handed over (abandoned: not written), ends the workers and lets go
// of the record. *failedWrite: a block came up short or could not be encoded (memory
// ran out: g_FileIoError says so); *firstLostRow: the first row of the first block in
// which a character had to be replaced (NO_ROW: none was). A worker that does not leave
// in time is reported and keeps the record.
void ParallelSaveEnd(ParallelSave* p, bool abandoned, int* failedWrite, uint32_t* firstLostRow);
// Records not yet freed in the process (a worker left running may hold one).
long ParallelSaveRecordsAlive();
