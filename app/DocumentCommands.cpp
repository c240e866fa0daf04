/*
 * Maps a command number to the document routine that carries it out. Encoding, bookmark, desktop
 * and file history commands are tried first, and a switch takes the rest. The return value tells
 * the caller whether the command was taken, not whether it worked. Failure travels separately,
 * through the macro state's last result, and only for the commands wrapped in Result.
 */
#include "app/DocumentCommands.h"

#include "shell/AppShell.h"
#include "app/Bookmarks.h"
#include "app/Desktop.h"
#include "app/Document.h"
#include "shell/EditorInstance.h"
#include "config/CommandNumbers.h"

namespace {

// Success leaves lastResult as it was; only failure writes it. Both return 1, because a refused
// save or close is still a handled command.
int Result(EditorInstance* instance, bool ok) {
  if (!ok) instance->macroRun.lastResult = 0;
  return 1;
}

}  // namespace

int RunDocumentCommand(EditorInstance* instance, uint16_t command) {
  EditPart* edit = &instance->edit;
  if ((command >= CMD_RELOAD_AUTO && command <= CMD_RETURN_LF) || command == CMD_BOM || command == CMD_ENC_UTF32 ||
      command == CMD_ENC_UTF32BE) {
    ReloadWithEncoding(instance, command, 0, 0);
    return 1;
  }
  if (RunBookmarkCommand(instance, command)) return 1;
  if (RunDesktopCommand(instance, command)) return 1;
  // The history index counts from zero: CMD_FILE_HISTORY_FIRST + 2 opens entry 2.
  if (command >= CMD_FILE_HISTORY_FIRST && command <= CMD_FILE_HISTORY_LAST) {
    OpenHistoryFile(instance, command - CMD_FILE_HISTORY_FIRST);
    return 1;
  }
  switch (command) {
    case CMD_NEW:
      // A new editor window with an untitled document.
      return Result(instance, StartNewEditorWindow(instance) != 0);
    case CMD_OPEN:
      OpenCommand(instance, 0);
      return 1;
    case CMD_OPEN_PART:
      OpenCommand(instance, 1);
      return 1;
    case CMD_LOAD:
      LoadCommand(instance);
      return 1;
    case CMD_SAVE:
      return Result(instance, SaveCommand(instance, CMD_SAVE));
    case CMD_SAVE_AS:
      return Result(instance, SaveCommand(instance, CMD_SAVE_AS));
    case CMD_APPEND_SAVE:
      AppendSaveCommand(instance, nullptr, 0);
      return 1;
    case CMD_SAVE_LF_ONLY:
      return Result(instance, SaveCommand(instance, CMD_SAVE_LF_ONLY));
    case CMD_SAVE_AND_EXIT:
      if (edit->modified && !SaveCommand(instance, CMD_SAVE)) return Result(instance, false);
      // A save can report success and still leave the document modified; stopping here keeps the
      // close from asking about the same changes.
      if (edit->modified) return Result(instance, false);
      return Result(instance, CloseEditorWindow(instance, 0));
    case CMD_EXIT:
      return Result(instance, CloseEditorWindow(instance, 0));
    case CMD_EXIT_RULED:
      // The 1 makes the shared view's setting, not DeleteAtNull, decide whether a modified but
      // empty untitled document still asks.
      return Result(instance, CloseEditorWindow(instance, 1));
    case CMD_QUIT_UNASKED:
      QuitWithoutSaving(instance, 1);
      return 1;
    case CMD_QUIT_WITHOUT_SAVING:
      QuitWithoutSaving(instance, (instance->config.live.fields.env.DeleteAtNull[0] & 4) != 0);
      return 1;
    case CMD_QUIT_ASK_BY_RULE:
      // This bit works the opposite way to the one above: set, it allows the question. With
      // DeleteAtNull[0] at 0, CMD_QUIT_WITHOUT_SAVING may ask and this command does not; at 12 it
      // is the reverse.
      QuitWithoutSaving(instance, (instance->config.live.fields.env.DeleteAtNull[0] & 8) == 0);
      return 1;
    case CMD_CLOSE_FILE:
      return Result(instance, CloseAndNewDocument(instance));
    case CMD_RELOAD:
      return Result(instance, ReloadCommand(instance, 0, 0));
    case CMD_RENAME_FILE:
      RenameCommand(instance);
      return 1;
    case CMD_EXIT_ALL:
    case CMD_EXIT_ALL_RULED:
    case CMD_SAVE_AND_EXIT_ALL:
    case CMD_SAVE_ALL:
    case CMD_SAVE_ALL_UPDATED:
    case CMD_QUIT_ALL_WITHOUT_SAVING:
    case CMD_QUIT_ALL_UNASKED:
      StartExitAllRelay(instance, command);
      return 1;
    case CMD_EXIT_ALL_NEXT:
    case CMD_SAVE_AND_EXIT_ALL_NEXT:
    case CMD_SAVE_ALL_NEXT:
    case CMD_SAVE_ALL_UPDATED_NEXT:
    case CMD_QUIT_ALL_NEXT:
    case CMD_EXIT_ALL_RULED_NEXT:
    case CMD_QUIT_ALL_UNASKED_NEXT:
      ExitAllWindows(instance, command);
      return 1;
    case CMD_CLOSE_AND_PASS_ON:
      CloseAndPassOnExit(instance);
      return 1;
    case CMD_RELOAD_IN_ENCODING:
      return 0;  // the frame's own message; it arrives with the kind in lParam
  }
  return COMMAND_NOT_MINE;
}
