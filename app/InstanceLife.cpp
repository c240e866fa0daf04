#include "shell/EditorInstance.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SettingsDoor.h"

#include <limits.h>
#include <string.h>
#include "outline/OutlinePane.h"

#include "window/WindowParts.h"
#include "platform/Messages.h"
#include "shell/ProgramHost.h"
#include "app/StartDocument.h"
#include "window/WindowView.h"
#include "platform/CheckedAlloc.h"
#include "window/ClientAcc.h"
#include "window/IconWorker.h"
#include "window/WindowRooms.h"
#include "window/TextWindowSetup.h"
#include "bars/Toolbar.h"
#include "window/WindowMacro.h"
#include "app/InstanceLife.h"

void ConstructEditorInstance(EditorInstance* instance) {
  memset(instance, 0, sizeof *instance);
  instance->owner = instance;
  instance->program = EditorProgramHost();
  instance->settingsDoor = SettingsDialogsDoor();
  BindWindowRooms(instance);
  instance->edit.owner = instance;
  instance->fileDialog.instance = instance;
  instance->fileDialog.host = &instance->fileDialogHost;
  instance->config.instance = instance;
  instance->macroRun.owner = instance;
  instance->shared.owner = instance;
  instance->dock.owner = instance;
  instance->client.owner = instance;
  instance->menus.owner = instance;
  instance->document.owner = instance;
  ResetMenuPositions(&instance->menus);
  instance->menus.openBookmarkFolder = -1;
  ClearSettingsRecord(&instance->config.live);
  ClearSettingsRecord(&instance->config.snapshot);
  instance->nTabGroup = -1;
  instance->mouse.buttonDown.x = instance->mouse.previousButtonDown.x = INT_MAX;
  instance->mouse.hoverPoint.x = INT_MAX;
  instance->tabBar.owner = instance;
  instance->tabBar.clickedTab = instance->tabBar.pressedClose = instance->tabBar.hoveredClose = -1;
  instance->tabBar.hoveredImage = instance->tabBar.iconKind = -1;
  instance->tabs.missCount = -1;
  InitFontSet(&instance->fontSet, instance, 0, &instance->config.live);
  InitAutoCompleteContext(&instance->completion, instance);
  BindWindowParts(instance);
}

int InitAppObject(EditorInstance* instance) {
  instance->fNoFuncKeyBar = 0;
  instance->fNoToolbar = 0;
  instance->hMenu = nullptr;
  instance->hLoadEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  instance->nShowCmd = 5;
  instance->edit.docKind = 1;
  instance->edit.docPath[0] = 0;
  instance->edit.fileTypeExt[0] = 0;
  instance->fileDialog.partOpen = 0;
  instance->fileDialog.partStart = instance->fileDialog.partLength = 0;
  return instance->hLoadEvent != nullptr;
}

void ExitInstance(EditorInstance* instance) {
  if (instance->shared.link.view || instance->shared.link.helper) CloseSharedMemory(&instance->shared.link);
  if (instance->hwndNotifyFrame && IsWindow(instance->hwndNotifyFrame))
    PostMessageW(instance->hwndNotifyFrame, WMX_COMMFRAME_CONTROL, COMMFRAMECTL_TABLEFT, 0);
  if (instance->printBatch) {
    EndBatchPrint(instance->printBatch);
    TW_FREE(instance->printBatch);
    instance->printBatch = nullptr;
  }
  if (instance->hLoadEvent) {
    CloseHandle(instance->hLoadEvent);
    instance->hLoadEvent = nullptr;
  }
  if (instance->pszStartupMacro) instance->pszStartupMacro = static_cast<char*>(TW_FREE(instance->pszStartupMacro));
  if (instance->startDesktopPath) instance->startDesktopPath = static_cast<char*>(TW_FREE(instance->startDesktopPath));
  for (int i = 0; i < instance->macroRun.argCount && i < 32; ++i)
    instance->macroRun.args[i] = static_cast<char*>(TW_FREE(instance->macroRun.args[i]));
  instance->macroRun.argCount = 0;
  for (int i = 0; i < instance->deferredArgCount && i < 32; ++i)
    instance->deferredArgs[i] = static_cast<char*>(TW_FREE(instance->deferredArgs[i]));
  instance->deferredArgCount = 0;
  DisconnectClientAcc(instance);
  FreeSettingsContext(instance);
  FreeIconWorker(instance);
  DropHeldBlock(&instance->client.heldStandby);
  DropHeldBlock(&instance->client.heldStartupSearch);
  if (instance->client.heldMacroHandover) {
    CloseHandle(instance->client.heldMacroHandover);
    instance->client.heldMacroHandover = nullptr;
  }
  FreeWindowOutlinePane(instance);
  FreeWindowParts(instance);
  FreeWindowToolbar(instance);
  FreeWindowMacroRun(instance);
  FreeStartDocument(instance);
  CloseWindowView(instance);
  FreeTextWindowDocument(instance);
  ReleaseViewFonts(&instance->fontSet, nullptr, nullptr);
  FreeColorLine(&instance->view.caretRowRuns);
  if (instance->hDialogFont) {
    DeleteObject(instance->hDialogFont);
    instance->hDialogFont = nullptr;
  }
  FreeSettingsRecord(&instance->config.live);
  FreeSettingsRecord(&instance->config.snapshot);
}
