#include "window/ShellCommands.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroRun.h"
#include "platform/CrashReport.h"
#include "platform/Messages.h"
#include "platform/ShellServices.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "window/WindowMacro.h"
#include "shell/WindowQueries.h"
#include "shell/KeyMacroRecord.h"

namespace {

bool ExplorerSetting(EditorInstance* instance) { return instance->config.live.fields.env.ExplorerMossgate[0] != 0; }

// The shell opens path with its default verb; the breadcrumb names it in a crash report,
// since a shell extension that faults takes this process with it.
INT_PTR ShellOpen(EditorInstance* instance, const char* path) {
  g_DumpBreadcrumbs.inShellExecute = path;
  HINSTANCE result = ShellExecuteText(instance->hwndFrame, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
  g_DumpBreadcrumbs.inShellExecute = nullptr;
  return reinterpret_cast<INT_PTR>(result);
}

// A folder: by the file manager with the setting on, by the shell otherwise.
int OpenFolder(EditorInstance* instance, const char* folder) {
  if (!folder[0]) return 0;
  if (ExplorerSetting(instance)) return OpenInFileManager(instance, folder, 0);
  return ShellOpen(instance, folder) > 32 ? 1 : 0;
}

int Explorer(EditorInstance* instance) {
  char path[1040];
  if (instance->edit.docKind == 0 && instance->edit.docPath[0]) {
    WriteWindowQueryText(instance, WMX_QUERY_FILENAME, path, sizeof path);
    if (path[0]) return OpenInFileManager(instance, path, 1);
  }
  WriteWindowQueryText(instance, WMX_QUERY_FOLDER, path, sizeof path);
  return OpenFolder(instance, path);
}

int MacroFolder(EditorInstance* instance) {
  MACRO_RUN_STATE* rs = WindowMacroRun(instance);
  if (!rs) return 0;
  char folder[1040];
  MacroFolderPath(rs, folder, true);
  return OpenFolder(instance, folder);
}

int OpenReadme(EditorInstance* instance) {
  if (instance->macroRunState && instance->macroRunState->recording) return 0;
  char path[1040];
  GetProgramFolder(path);
  AddTrailingBackslash(path);
  lstrcatA(path, "TARNWICK.TXT");
  return ShellOpen(instance, path) > 32 ? 1 : 0;
}

int OpenByShell(EditorInstance* instance) {
  static const uint8_t kCode[] = {0x94, 0x4F, 0x00, 0x00};
  RecordCodeBytes(instance, kCode, sizeof kCode);
  const char* name = instance->edit.docPath;
  if (!name[0]) return 0;
  if (ShellOpen(instance, name) > 32) return 1;
  char message[1400];
  snprintf(message, sizeof message, "%s%s", name, LoadResTextShort(IDS_CANNOT_EXECUTE));
  ShowMessageEx(instance, message, nullptr, MB_ICONERROR);
  return 0;
}

}  // namespace

int OpenInFileManager(EditorInstance* instance, const char* path, int select) {
  // A folder's closing backslash would escape the closing quote for the program's
  // argument parser; a drive's root keeps it.
  char target[1040];
  lstrcpynA(target, path, sizeof target);
  char* last = LastPathSeparator(target);
  if (!select && last && !last[1] && last > target && last[-1] != ':') *last = 0;
  char argument[1100];
  snprintf(argument, sizeof argument, "%s\"%s\"", select ? "/n,/e,/select," : "/n,/e,", target);
  char line[2400];
  if (!GetFolderOpenCommand(instance, line, sizeof line, argument)) return 0;
  return StartEditorProcess(instance, line, SW_SHOWNORMAL, 0) == 32 ? 1 : 0;
}

int RunShellCommand(EditorInstance* instance, uint16_t command) {
  int done;
  switch (command) {
    case CMD_EXPLORER:
      Unrecord(instance);
      done = Explorer(instance);
      break;
    case CMD_MACRO_FOLDER:
      Unrecord(instance);
      done = MacroFolder(instance);
      break;
    case CMD_OPEN_README:
      done = OpenReadme(instance);
      break;
    case CMD_OPEN_BY_SHELL:
      done = OpenByShell(instance);
      break;
    default:
      return COMMAND_NOT_MINE;
  }
  instance->macroRun.lastResult = done;
  return 1;
}
