// What the window code asks of its document in many places: its kind, encoding, size,
// configuration and rows, read from the instance's document and settings.
#pragma once
#include <stdint.h>

struct EditorInstance;

// The document is a web page shown as a page (web mode 2), not as its source.
bool IsWebPageDocument(const EditorInstance* instance);
// Configuration code of the document: -1 grep, -2 execution result, -3 web page, -4
// binary, 0 by its file type (extension receives the extension, "" without a name).
int DocumentConfigCodeOf(const EditorInstance* instance, char* extension, int size);
// The name of the configuration the document uses (CONFIG_NAME_BYTES), "" for none.
void DocumentConfigKey(EditorInstance* instance, char* name);
int DocumentEncodingKindOf(const EditorInstance* instance);  // 26 binary; 0 before any text
// Rows of the document; 0 before the text window made its text.
int DocumentRowCount(const EditorInstance* instance);
// One row holding only the end mark.
bool IsDocumentEmpty(const EditorInstance* instance);
// The bytes of the selection when it lies within one logical line and holds at most
// maxBytes; -1 otherwise (out holds maxBytes).
int OneLineSelectionBytes(EditorInstance* instance, char* out, int maxBytes);
// The text store is busy (a load runs).
bool IsDocumentLoading(const EditorInstance* instance);
// What loading and saving read of the settings and the window: the load and save settings
// of the live record, and the file manager's owner (the page converter, no network add-in).
struct TextIoSettings;
struct FileManOwner;
void FillDocumentIoSettings(EditorInstance* instance, TextIoSettings* settings, FileManOwner* owner);
// What the store's keeping reads of the settings and the view font.
void FillKeptSwapSettings(EditorInstance* instance, TextIoSettings* settings);
