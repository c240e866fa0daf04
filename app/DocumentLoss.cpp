// A document whose load changed bytes of its file: its title's mark, and the question
// before a save writes it over that file.
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "files/EncodingKinds.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

// The full form of a path, so that two spellings of one file compare equal.
void FullPathOf(const char* path, char* out, int size) {
  // A path that can't be expanded is compared as given, cut to the buffer's size.
  if (!GetFullPathNameText(path, static_cast<DWORD>(size), out, nullptr)) CopyTextBounded(out, path, size);
}

}  // namespace

// Bytes the load kept count as no loss: with 3 errors kept and 2 NULs not kept, lossErrors is 0,
// lossNuls is 2 and the path is still recorded.
void NoteDocumentLoss(EditorInstance* instance, const DecodeStats* stats, int errorsKept, int nulsKept) {
  DocumentPart* document = &instance->document;
  // Cleared before the early return, so a document without a name or statistics can't inherit the
  // previous load's loss.
  ForgetDocumentLoss(instance);
  if (!stats || !instance->edit.docPath[0]) return;
  document->lossErrors = errorsKept ? 0 : stats->errors;
  document->lossErrorLine = stats->firstErrorLine;
  document->lossNuls = nulsKept ? 0 : stats->nulCount;
  document->lossNulLine = stats->firstNulLine;
  // A filled lossFilePath is what later marks the document as lossy; the line numbers alone don't.
  if (document->lossErrors || document->lossNuls)
    FullPathOf(instance->edit.docPath, document->lossFilePath, sizeof document->lossFilePath);
}

void ForgetDocumentLoss(EditorInstance* instance) {
  DocumentPart* document = &instance->document;
  document->lossErrors = document->lossErrorLine = 0;
  document->lossNuls = document->lossNulLine = 0;
  document->lossFilePath[0] = 0;
}

// True lets the save go on. Only a save onto the very file that was loaded is held up; another
// name passes unasked.
bool ConfirmSaveOverLossyFile(EditorInstance* instance, const char* path, int automatic) {
  DocumentPart* document = &instance->document;
  if (!document->lossFilePath[0] || !path || !path[0]) return true;
  char full[sizeof document->lossFilePath];
  FullPathOf(path, full, sizeof full);
  if (CompareNoCase(full, document->lossFilePath) != 0) return true;
  // An automatic save can't ask, so it is refused silently.
  if (automatic) return false;
  char format[512], changes[600] = "", text[2400];
  size_t used = 0;
  if (document->lossErrors) {
    LoadStringInternal(IDS_LOSSY_LOAD_ERRORS, format, sizeof format);
    used += static_cast<size_t>(
        snprintf(changes + used, sizeof changes - used, format, document->lossErrors, document->lossErrorLine));
  }
  // snprintf returns the length it wanted, so used may pass the buffer's end; the unsigned size
  // left would then wrap to a huge value.
  if (document->lossNuls && used < sizeof changes) {
    LoadStringInternal(IDS_LOSSY_LOAD_NULS, format, sizeof format);
    snprintf(changes + used, sizeof changes - used, format, document->lossNuls, document->lossNulLine);
  }
  LoadStringInternal(IDS_LOSSY_SAVE_QUESTION, format, sizeof format);
  snprintf(text, sizeof text, format, document->lossFilePath, changes);
  return ShowMessageEx(instance, text, nullptr, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}
