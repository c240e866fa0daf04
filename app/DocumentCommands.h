// The document commands of an editor window: new, open, load, save, save as, close,
// exit (all), save all, reload (in another encoding), rename. The dispatcher's default
// chain tries RunDocumentCommand before the other families.
#pragma once
#include <stdint.h>

struct EditorInstance;

// 1 when the command is one of the document's (handled), 0 otherwise.
int RunDocumentCommand(EditorInstance* instance, uint16_t command);
