#include "app/SettingsHostFill.h"

#include <string.h>

#include "app/AppShell.h"
#include "app/Charsets.h"
#include "draw/FontList.h"
#include "platform/ShellServices.h"

namespace {

void ShowSettingsFileError(void* context, const char* path, DWORD error, UINT stringId) {
  ShowFileError(static_cast<EditorInstance*>(context), path, error, stringId);
}

int WindowScreenDpi(void*) { return g_nScreenDpiY ? g_nScreenDpiY : ReadScreenDpi(); }

}  // namespace

void FillSettingsHost(SettingsHost* host, EditorInstance* instance) {
  memset(host, 0, sizeof *host);
  host->context = instance;
  host->isUnicodeEncodingKind = IsUnicodeEncodingKind;
  host->encodingKindToCharset = EncodingKindToCharset;
  host->charsetToFontSlot = CharsetTableIndex;
  host->screenDpi = WindowScreenDpi;
  host->showFileError = ShowSettingsFileError;
}
