// Kept swap files of the window's documents: a document closed unchanged leaves its swap
// file, with the store's tables appended, for a later open of the same unchanged file,
// which takes its rows from there at once instead of reading and decoding the file again.
// The store does the keeping and the checks (text/KeptSwap.h); the window says what it
// knows of the document and where the records are.
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "app/StartDocument.h"
#include "config/RegistryApi.h"
#include "config/SettingsAccessors.h"
#include "shell/RecentFiles.h"
#include "text/KeptSwap.h"
#include "text/TextIo.h"
#include "text/TextLoad.h"
#include "files/FileMan.h"
#include "platform/InternalText.h"
#include "shell/WindowDoc.h"

namespace {

EditorInstance* Of(void* context) { return static_cast<EditorInstance*>(context); }

// The file history's own record of the document takes what the recent-file record took.
void StoreInHistory(void* context, int index, const RECENT_FILE_RECORD* record) {
  StoreKeptSwapInHistory(&Of(context)->shared.link, index, record);
}

// The detection settings the document was decoded under, as a kept file carries them.
void FillSettingsBlock(const EnvFields& env, SwapSettingsBlock* block) {
  char order[2 * ENCODING_ORDER_COUNT + 1];
  for (int i = 0; i < ENCODING_ORDER_COUNT; ++i) snprintf(order + 2 * i, 3, "%02X", env.AccdOrder[i]);
  FillSwapSettingsBlock(block, env.AutoCharCodeAllTry, env.AutoCharCodeListUp, env.AutoCharCode, env.AccdFlag, order,
                        env.SenseXmlLoad, env.SenseHtmlLoad, env.SenseBom, env.DefaultEncode, env.HistOpenRecycleEncode);
}

}  // namespace

void FillDocumentKeptSwap(EditorInstance* instance, KeptSwap* kept, const TextIoSettings* settings) {
  memset(kept, 0, sizeof *kept);
  kept->records = instance->shared.link.helper ? instance->shared.link.helper->recent : nullptr;
  kept->settings = settings;
  FillSettingsBlock(instance->config.live.fields.env, &kept->settingsBlock);
  kept->recordedTime = instance->document.fileTime;
  kept->columnMode = instance->doc.text.layout.columnMode;
  kept->context = instance;
  kept->historyUpdate = StoreInHistory;
}

int KeepDocumentSwapFile(EditorInstance* instance) {
  const EditPart* edit = &instance->edit;
  const DocumentPart* document = &instance->document;
  // Only the text of the file as it is on disk is kept: not a changed or new document, a
  // part of a file, one the line limit cut short, a page or one still loading.
  if (!instance->doc.text.rows || !edit->docPath[0] || edit->modified || edit->docKind != 0 || IsUrlName(edit->docPath) ||
      document->partOfFile || document->linesNotLoaded || instance->web.view || IsDocumentLoading(instance) ||
      !instance->shared.link.helper)
    return 0;
  TextIoSettings set = {};
  FileManOwner owner = {};
  FillDocumentIoSettings(instance, &set, &owner);
  set.keptSwapAllowed = 1;
  KeptSwap kept;
  FillDocumentKeptSwap(instance, &kept, &set);
  return KeepSwapFileForReopen(&kept, &instance->doc.text, edit->docPath);
}
