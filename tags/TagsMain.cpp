#include "tags/TagsMain.h"

#include <stdio.h>
#include <string.h>

#include "config/RegistryApi.h"
#include "platform/CheckedAlloc.h"
#include "standalone/SetupHelpers.h"
#include "tags/TagsCommandLine.h"
#include "tags/TagsDialogs.h"
#include "tags/TagsIds.h"
#include "tags/TagsReport.h"
#include "tags/TagsSettings.h"
#include "tags/TagsWalk.h"

namespace {

int WriteFileBlock(void* context, const char* data, int bytes) {
  return _lwrite((HFILE)(INT_PTR)context, data, (UINT)bytes) == (UINT)bytes;
}

void PumpFromReader(void* context) { PumpMessages(static_cast<TAGS_RUN*>(context)); }

// The rule's library or file; false when nothing can be scanned with it.
bool PrepareRule(TAGS_RUN* run) {
  run->rules.owner = run->progress;
  switch (TagsRuleKindOf(run->options.rule)) {
    case TAGS_RULE_AUTOMATIC:
      return BindTagsRegexLibrary(&run->rules, run->jreDll, run->editorFolder) != 0;
    case TAGS_RULE_FILE:
      return LoadTagRule(&run->rules, run->settingFolder, run->options.rule, run->jreDll, run->editorFolder) != 0;
  }
  return true;
}

int Run(TAGS_RUN* run, const char* commandLine) {
  BindRegistryApi();
  TagsSettingsRoot(run);
  LoadTagsSettings(run);
  ReadEditorPlaces(run);
  TAGS_SWITCHES switches;
  ParseTagsCommandLine(commandLine, &run->options, &switches);
  if (switches.folderGiven && !SetCurrentDirectoryA(switches.folder)) return 1;
  SetTagsUnattended(switches.noDialog);
  if (!switches.noDialog && !RunTagsDialog(run)) return 0;
  if (switches.save) SaveTagsSettings(run);
  if (!TagSourceAllocRing(&run->scan.source)) return 0;
  HFILE file = _lcreat(run->options.output, 0);
  if (file == HFILE_ERROR) {
    TagsErrorBox(nullptr, LoadResString(IDS_TAGS_CREATE_FAILED), MB_OK);
    TagSourceFreeRing(&run->scan.source);
    return 0;
  }
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  TagOutputSetFolder(&run->output, folder, run->options.fullPath);
  // The folder and, unless it is a drive root, the backslash before a relative path.
  run->folderCharacters = MultiByteToWideChar(CP_ACP, 0, folder, -1, nullptr, 0) - 1;
  if (run->folderCharacters < 0) run->folderCharacters = 0;
  if (folder[0] && !(strlen(folder) == 3 && folder[1] == ':')) run->folderCharacters++;
  run->progress = CreateTagsProgress(run);
  bool ready = TagOutputOpen(&run->output, WriteFileBlock, (void*)(INT_PTR)file) && TagRulesInit(&run->rules);
  run->scan.output = &run->output;
  run->scan.stop = &run->stop;
  run->scan.source.pump = PumpFromReader;
  run->scan.source.pumpContext = run;
  if (ready && PrepareRule(run)) {
    if (run->options.subdir) ScanFolderTree(run, "");
    else ScanFolder(run, "");
  }
  TagSourceFreeRing(&run->scan.source);
  TagRulesDone(&run->rules);
  // The progress window is not destroyed here: the end of the process removes it a moment
  // later, and under Wine without a window manager taking a shown window down by hand waits
  // two seconds for a withdrawn state that never comes.
  TagOutputClose(&run->output);
  _lclose(file);
  return 1;
}

}  // namespace

int TagsWinMain(HINSTANCE instance, const char* commandLine) {
  g_SetupPlaces.instance = instance;
  TAGS_RUN* run = static_cast<TAGS_RUN*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(TAGS_RUN)));
  if (!run) return 0;
  int result = Run(run, commandLine);
  TW_FREE(run);
  return result;
}
