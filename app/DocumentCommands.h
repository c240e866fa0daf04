// The document commands of an editor window: new, open, load, save, save as, close,
// exit (all), save all, reload (in another encoding), rename. The dispatcher's default
// chain tries RunDocumentCommand before the other families.
#pragma once
#include <stdint.h>

struct EditorInstance;

// Commands that only pass from window to window (never on a menu or key): the steps of
// the exit-all and save-all relays, the exit-all rule's close and the session end.
enum DocumentRelayCommand : uint16_t {
  CMD_EXIT_ALL_STEP = 175,          // EXITALL2
  CMD_SAVE_EXIT_ALL_STEP = 176,     // SAVEEXTALL2
  CMD_SAVE_ALL_STEP = 177,          // SAVEALL2
  CMD_SAVE_UPDATED_ALL_STEP = 225,  // SAVEUPDATEDALL2
  CMD_CLOSE_PASS_ON = 343,
  CMD_QUIT_ALL_STEP = 454,
  CMD_EXIT_RULED = 3075,            // close under the exit-all question rule
  CMD_EXIT_ALL_RULED = 3076,
  CMD_EXIT_ALL_RULED_STEP = 3077,
  CMD_QUIT_ASK_BY_RULE = 3078,      // quit; asks only with "DeleteAtNull" bit 3
  CMD_QUIT_ALL_UNASKED = 3082,
  CMD_QUIT_ALL_UNASKED_STEP = 3083,
};

// 1 when the command is one of the document's (handled), 0 otherwise.
int RunDocumentCommand(EditorInstance* instance, uint16_t command);
