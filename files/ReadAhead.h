// The file manager's blocks and the thread that reads (and decodes) them ahead of the
// caller. Every file manager that reads has one ReadAhead record, with or without the
// thread; what it holds is the record's own (ReadAhead.cpp), reached only through the
// FileMan functions of FileMan.h and the few below for the rest of the file manager.
//
// THREAD           | STARTED BY                       | MEMORY IT WRITES                      | HOW IT STOPS
// read-ahead       | OpenFileMan (startThread)        | the record's slots (blocks, decoded   | StopReadAhead: stop flag, checked
//                  |                                  | text, pieces), the decoder of the     | between blocks and pieces and in
//                  |                                  | file manager's codec while a block    | every wait; joined for at most the
//                  |                                  | asked for with FileManRequestText is  | stop wait, else reported and left:
//                  |                                  | not taken                             | it frees the record when it ends
// decode helpers   | the read-ahead thread, from the  | the text of the pieces they took, in  | leave when the board closes or no
// (pool threads)   | system's pool, once per block    | the record's slots; the piece hook    | block came for a while; each holds
//                  |                                  |                                       | the record until it leaves
//
// Once the stop flag is set the thread touches nothing of the file manager but the
// record: it reads through a handle of its own, and a helper still on a piece writes into
// the record, which lives until the last of them lets go.
#pragma once
#include "files/FileMan.h"

struct ReadAhead;

// Makes the record (and with startThread the thread) of a file manager being opened;
// 0 when the system refused (lastError tells), nothing made then.
int ReadAheadOpen(FileMan* man, int startThread);
// The file manager's handle changed (opened): the thread reads through a copy of it.
void ReadAheadAttachFile(FileMan* man);
// Stops the thread and lets go of the record (CloseFileMan).
void ReadAheadClose(FileMan* man);
// Whether a read-ahead thread runs.
int FileManReadsAhead(const FileMan* man);
// Bytes of the blocks and decoded text the record holds.
uint64_t FileManBufferBytes(const FileMan* man);
// Records not yet freed in the process (a stopped thread or a helper may hold one).
long ReadAheadRecordsAlive();

// --- for FileRead.cpp ---------------------------------------------------------------
// The block the thread read and decoded (FileManRequestText) when one was asked for:
// its text's length (*text its text, man->textPieces its pieces); 0 when the file ended
// or the read failed (rawEnded, readFailed set); -1 when no such block was asked for.
int FileManTakeThreadText(FileMan* man, uint32_t blockSize, unsigned char** text);
// The slot of the last raw block, and whether its read failed.
int FileManCurrentSlot(const FileMan* man);
int FileManLastReadFailed(const FileMan* man);
// Whether a block was asked for (FileManRequestRead or Text) and not yet taken.
int FileManBlockAsked(const FileMan* man);
// The caller decodes for itself: the decoder lent to the thread comes back (once the
// thread is done with the blocks it was asked for).
void FileManReclaimDecoder(FileMan* man);
// The block asked for is not needed: the next raw read reads anew.
void FileManForgetRequest(FileMan* man);
// Held blocks lent by the slots become copies of their own (FileRead.cpp); 0 when memory
// for one ran out.
int FileManSettleLentBlocks(FileMan* man);
