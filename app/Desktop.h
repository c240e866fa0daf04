// Saving and restoring a desktop (files/DesktopFile.h for its record and forms): the
// documents of the user's editor windows with their places, states and encodings.
// SaveDesktop asks every editor window for its title, folder, file title and encoding
// and writes the records, bottom window first; LoadDesktop closes the other editor
// windows (each may ask about its changes), opens the first record in this window and
// starts an editor process for each further one. The commands 130, 131, 404 and 405,
// the desktop history (1792 + n) and an exit-all under "AutoSaveDesktop" come here.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct DesktopRecord;

// toFile 0: the settings storage; 1: the file path, or one chosen in the file dialog when
// path is null (cancel ends it).
void SaveDesktop(EditorInstance* instance, int toFile, const char* path);
// fromFile as for SaveDesktop. *refused (optional) is set when a dialog of some editor
// window keeps the load back.
void LoadDesktop(EditorInstance* instance, int fromFile, const char* path, int* refused);
// 1 when the command is one of the desktop commands or history items (done or refused).
int RunDesktopCommand(EditorInstance* instance, uint16_t command);

// The command line that restores one further record in an editor of its own: the
// program, the place options of its state, read-only and JIS, the start letter ("n" when
// the event-macro flag holds start signals, else "m"), and the path quoted. 0 for a
// record whose path begins with "/" (never taken as an option) or that does not fit.
int BuildDesktopCommandLine(const DesktopRecord* record, int letterN, char* out, int size);
