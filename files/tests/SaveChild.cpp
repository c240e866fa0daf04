// TwSaveChild TARGET EVENT: builds the new document of the kill test in a text store,
// signals EVENT, and saves it over TARGET as the editor window does. Exit code 0 when
// the save succeeded.
#include <windows.h>
#include <shellapi.h>
#include <string>
#include "files/DocumentSave.h"
#include "files/tests/SaveChildProtocol.h"
#include "platform/tests/Boxes.h"
#include "platform/PipelineKnobs.h"
#include "text/Flow.h"
#include "text/RowEdit.h"
#include "text/TextSave.h"

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 3) return 2;
  BoxAnswers boxes(IDABORT);
  char target[MAX_PATH];
  WideCharToMultiByte(CP_ACP, 0, argv[1], -1, target, MAX_PATH, nullptr, nullptr);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);

  TextHost host = {};
  host.cacheMax = 256;
  host.maxLine = 4000000;
  static PipelineKnobs knobs = {};
  knobs.noPageProtection = 1;
  host.knobs = &knobs;
  static TextDocument doc;
  TextDocumentInit(&doc, &host);
  CText* t = &doc.text;
  if (!ReserveRowTable(t) || !InitEmptyText(t)) return 3;
  t->layout.wrapColumn = t->layout.windowWrapColumn = 4000;   // a row per line: the document is made fast
  DeleteBytesInRow(t, 0, 0, 5);
  for (int i = 0; i < KILL_TEST_LINES; ++i) {
    std::string line = KillTestLine(i, 'n');
    uint32_t first = i == 0 ? 0 : doc.store.lastRow + 1;
    if (!FlowAppendLine(t, first, (int)line.size(), line.data(), 1, 1)) return 4;
  }
  if (!FlowAppendLine(t, doc.store.lastRow + 1, 5, "[EOF]", 0, 0)) return 5;

  TextIoSettings settings = {};
  settings.codePage = 932;
  settings.viewCharset = SHIFTJIS_CHARSET;
  settings.noPrompt = 1;
  TextSave text = {};
  text.text = t;
  text.settings = &settings;
  t->encoding = ENC_SJIS;
  BackupSettings backup = {};
  FileManOwner owner = {};
  FileMan man;
  InitFileMan(&man, &owner);
  DocumentSave save = {};
  save.man = &man;
  save.owner = &owner;
  save.backup = &backup;
  save.path = target;
  save.encodeByte = ENC_SJIS;
  save.context = &text;
  save.writeText = SaveTextWriter;
  save.showFileError = [](void*, const char*, DWORD, const char*) {};
  save.showFileWriteError = [](void*, int) { return IDABORT; };
  if (ready) SetEvent(ready);
  int saved = WriteDocumentFile(&save, 0);
  FreeTextStore(t);
  return saved ? 0 : 1;
}
