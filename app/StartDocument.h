// The window's document file while it is read: the window's reader (a FileMan that stays
// open when "Sharing" keeps the file locked), the load that turns its text into rows in
// steps the main loop drives, and the start's document, which goes through the open routine.
#pragma once
#include <stdint.h>

struct EditorInstance;
struct FileMan;

// After the window stands: the start's document goes through the open routine (another
// window may already hold it). 1 when the file is being (or was) loaded, 0 when the window
// keeps its empty text: a file that does not exist yet keeps the name (it is made by the
// first save), one that cannot be read leaves the window untitled. Nothing without a name.
int OpenStartDocument(EditorInstance* instance);
// The next document load reads the whole file before the window goes on (a start whose
// jump, row, search, macro or print acts on the text once it is there); 0 takes it back.
void LoadStartDocumentWhole(int on);
// A fresh reader for the document, the old reader and load dropped. Null on no memory.
FileMan* PrepareDocumentReader(EditorInstance* instance);
// The window's reader (open or not), or null.
FileMan* DocumentReader(EditorInstance* instance);
// The load of the document last opened (its decoder's statistics, why it stopped), until
// the next file is prepared; null when none began.
struct TextLoad;
const TextLoad* LastDocumentLoad(EditorInstance* instance);
// Loads from the prepared, open reader. 1 when the load runs or ran.
int BeginDocumentLoad(EditorInstance* instance, uint8_t requestedEncoding, int keepReaderOpen);
// The main loop after each step (the view has taken the settled encoding): once the
// load ended, the document takes its encoding, its reader is closed (unless it is kept)
// and the text window repainted.
void FinishStartDocumentStep(EditorInstance* instance);
// One step of the document's load after its reader's event fired, as the main loop takes it.
void StepDocumentLoad(EditorInstance* instance);
// The document read to its end here (a search that goes on into the next part of a file
// needs its rows): the load's steps are taken until it ends.
void FinishDocumentLoad(EditorInstance* instance);
// A file opened in parts: its following (next) or preceding part read whole. 1 when it came.
int OpenFilePartWhole(EditorInstance* instance, int next);
// What loading and saving read of the settings and the window.
struct TextIoSettings;
struct FileManOwner;
void FillDocumentIoSettings(EditorInstance* instance, TextIoSettings* settings, FileManOwner* owner);
// The load's records, when the window goes or another file comes.
void FreeStartDocument(EditorInstance* instance);
