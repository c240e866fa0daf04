// A document the line limit cut short: what the window keeps of the cut, and the saves it
// refuses. The load reads the rest of the file past the limit only to count its lines.
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "bars/StatusBarText.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

// The full form of a path, so that two spellings of one file compare equal.
void FullPathOf(const char* path, char* out, int size) {
  if (!GetFullPathNameText(path, static_cast<DWORD>(size), out, nullptr)) CopyTextBounded(out, path, size);
}

}  // namespace

void NoteDocumentCut(EditorInstance* instance, int64_t linesNotLoaded) {
  DocumentPart* document = &instance->document;
  document->linesNotLoaded = linesNotLoaded > 0 ? linesNotLoaded : 0;
  if (!document->linesNotLoaded) return;
  FullPathOf(instance->edit.docPath, document->cutFilePath, sizeof document->cutFilePath);
  HoldCutDocumentReadOnly(instance);
}

void HoldCutDocumentReadOnly(EditorInstance* instance) {
  DocumentPart* document = &instance->document;
  if (!document->linesNotLoaded || instance->edit.readOnly) return;
  instance->edit.readOnly = 1;
  document->readOnlyForCut = 1;
}

void ForgetDocumentCut(EditorInstance* instance) {
  DocumentPart* document = &instance->document;
  if (document->readOnlyForCut) instance->edit.readOnly = 0;
  document->readOnlyForCut = 0;
  document->linesNotLoaded = 0;
  document->cutFilePath[0] = 0;
}

bool RefuseSaveOverCutFile(EditorInstance* instance, const char* path, int automatic) {
  const DocumentPart* document = &instance->document;
  if (!document->linesNotLoaded || !path || !path[0]) return false;
  char full[sizeof document->cutFilePath];
  FullPathOf(path, full, sizeof full);
  if (CompareNoCase(full, document->cutFilePath) != 0) return false;
  if (automatic) return true;
  char count[48];
  GroupDigits(document->linesNotLoaded, count, sizeof count);
  char text[1600];
  snprintf(text, sizeof text,
           "%s\n\nThe line limit stopped the load: %s lines of this file are not in the document.\n"
           "Saving would remove them from the file, so the document is not saved over it.\n\n"
           "Save it under another name with [Save as], or raise the limit at "
           "[Other]-[Environment]-[Environment]-[Editable Maximum line count] and open the file again.",
           document->cutFilePath, count);
  ShowMessageEx(instance, text, nullptr, MB_ICONWARNING | MB_OK);
  return true;
}
