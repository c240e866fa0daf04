// The document a start names: opened in the window the start made and loaded into its
// text, in steps that the main loop drives while the reader's thread reads ahead.
#pragma once

struct EditorInstance;

// After the window stands. 1 when the file is being (or was) loaded, 0 when the window
// keeps its empty text: a file that does not exist yet keeps the name (it is made by the
// first save), one that cannot be read leaves the window untitled. Nothing without a name.
int OpenStartDocument(EditorInstance* instance);
// The main loop after each step (the view has taken the settled encoding): once the
// load ended, its reader is closed and the text window repainted.
void FinishStartDocumentStep(EditorInstance* instance);
// The load's records, when the window goes.
void FreeStartDocument(EditorInstance* instance);
