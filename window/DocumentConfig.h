// Which file-type configuration the window's document uses follows the document: its
// name, its kind and its encoding. These re-choose it when one of them changed.
#pragma once

struct EditorInstance;

// The document's configuration is chosen again and loaded, whether or not its name
// changed (a document is opened or reloaded: its configuration is read afresh).
void ChooseDocumentConfig(EditorInstance* instance);
// The same when the configuration the document's type names differs from the one it
// was last given (a rename, a save under another name, a load that found a binary
// file); the document is then wrapped again for the new configuration. 1 when switched.
int ReapplyFileTypeConfig(EditorInstance* instance);
