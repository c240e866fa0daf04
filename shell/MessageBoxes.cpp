#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "platform/Messages.h"
#include "files/FileMan.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "platform/WideApi.h"

int g_nOpenBoxCount = 0;

char* LoadStringInternal(UINT id, char* out, int capacity) {
  WCHAR wide[1024];
  int n = LoadStringW(GetModuleHandleW(nullptr), id, wide, 1024);
  if (n <= 0) {
    out[0] = 0;
    return out;
  }
  wide[n] = 0;
  WideToInternalN(out, wide, capacity);
  return out;
}

namespace {

// The macro hand-over bytes of the helper block, when the block is long enough to hold them.
uint8_t* HandOverState(EditorInstance* instance) {
  const SharedMemLink& link = instance->shared.link;
  if (!link.helper || link.helperBytes < offsetof(TarnwickSharedMem, macroHandOverByte) + 1) return nullptr;
  return &link.helper->macroHandOverState;
}

HWND TopPopup(EditorInstance* instance) {
  return instance && instance->hwndTop ? GetLastActivePopup(instance->hwndTop) : nullptr;
}

}  // namespace

int ShowMessageEx(EditorInstance* instance, const char* text, HWND owner, UINT flags) {
  MacroRunState* macro = instance ? &instance->macroRun : nullptr;
  if (instance) {
    macro->lastResult = 0;
    if (macro->noMessages) return 0;
    if (uint8_t* handOver = HandOverState(instance)) {
      if (handOver[0] != 0) {
        handOver[0] = 2;
        if (handOver[1]) return 0;
      }
    }
    if (macro->running && macro->errorsOff) return 0;
    instance->fInMessageBox = 1;
    if (!owner) owner = TopPopup(instance);
    ReleaseStartMutex(instance);
  }
  int answer = 0;
  if (flags) {
    answer = AppMessageBox(instance, owner, text, nullptr, flags);
  } else {
    BeginMsgBoxHook();
    MessageBoxText(owner, text, nullptr, MB_SETFOREGROUND | MB_ICONERROR);
    EndMsgBoxHook();
  }
  if (!instance) return answer;
  instance->fInMessageBox = 0;
  if (macro->runningHere && !macro->noStop) {
    if (flags) {
      macro->boxShown = 1;
    } else {
      char question[200], caption[64];
      LoadStringInternal(IDS_STOP_MACRO_QUESTION, question, sizeof question);
      LoadStringInternal(IDS_PROGRAM_CAPTION, caption, sizeof caption);
      if (MessageBoxText(TopPopup(instance), question, caption, MB_SETFOREGROUND | MB_ICONQUESTION | MB_YESNO) == IDYES) {
        macro->lastResult = -3;
        macro->stopRequest = 1;
      }
    }
  }
  return answer;
}

int ShowMessage(EditorInstance* instance, const char* text) {
  ShowMessageEx(instance, text, nullptr, 0);
  return 0;
}

int ShowMessageId(EditorInstance* instance, UINT id) {
  char text[1040];
  LoadStringInternal(id, text, sizeof text);
  return ShowMessage(instance, text);
}

int ShowInternalError(EditorInstance* instance, unsigned line) {
  DWORD error = GetLastError();
  char notEnough[200];
  char text[400];
  snprintf(text, sizeof text, "%s\n\ncode=%u line=%u", LoadStringInternal(IDS_NOT_ENOUGH_MEMORY, notEnough, sizeof notEnough),
           static_cast<unsigned>(error), line);
  ++g_nOpenBoxCount;
  ShowMessage(instance, text);
  --g_nOpenBoxCount;
  return 0;
}

int ShowInvalidOption(EditorInstance* instance, char option) {
  char text[300];
  LoadStringInternal(IDS_INVALID_OPTION, text, sizeof text - 2);
  size_t n = strlen(text);
  text[n] = option;
  text[n + 1] = 0;
  return ShowMessage(instance, text);
}

int ShowFileError(EditorInstance* instance, const char* path, DWORD code, UINT id) {
  if (code == 0) code = GetLastError();
  char full[1040];
  if (path) {
    bool absolute = (path[0] && path[1] == ':') || (path[0] == '\\' && path[1] == '\\');
    if (absolute || !GetFullPathNameText(path, sizeof full, full, nullptr)) lstrcpynA(full, path, sizeof full);
    path = full;
  }
  char text[2400];
  text[0] = 0;
  if (id) {
    LoadStringInternal(id, text, 1024);
    lstrcatA(text, "\n");
  }
  size_t used = strlen(text);
  const char* reason = nullptr;
  switch (code) {
    case ERROR_FILE_NOT_FOUND: reason = "File not found."; break;
    case ERROR_PATH_NOT_FOUND: reason = "File path not found."; break;
    case ERROR_ACCESS_DENIED: {
      DWORD attributes = path ? GetFileAttributesText(path) : INVALID_FILE_ATTRIBUTES;
      bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
      reason = folder ? "Folder access." : "Access denied.";
      break;
    }
    case ERROR_INVALID_DRIVE: reason = "Invalid drive."; break;
    case ERROR_WRITE_PROTECT: reason = "Write protect."; break;
    case ERROR_NOT_READY: reason = "Not ready."; break;
    case ERROR_CRC: reason = "CRC Error."; break;
    case ERROR_SHARING_VIOLATION: reason = "Sharing vioration error."; break;
    case ERROR_DISK_FULL: reason = "Disk full error."; break;
    case 0: reason = "File access error."; break;
  }
  if (reason) snprintf(text + used, sizeof text - used, "%s", reason);
  else snprintf(text + used, sizeof text - used, "File access error. \ncode = %u", static_cast<unsigned>(code));
  AppendFileNameLine(text, sizeof text, path);
  bool listed = reason && code != 0;
  if (!listed && code != 0) {
    char system[1024];
    if (FormatMessageText(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, system,
                          sizeof system, nullptr)) {
      used = strlen(text);
      snprintf(text + used, sizeof text - used, "\nCode %u : %s", static_cast<unsigned>(code), system);
    }
  }
  return ShowMessage(instance, text);
}

int ShowLastErrorText(EditorInstance* instance, UINT id) {
  DWORD error = GetLastError();
  char head[600];
  char text[992];
  snprintf(text, sizeof text, "%s\nGetLastError() == %u\n", LoadStringInternal(id, head, sizeof head),
           static_cast<unsigned>(error));
  size_t used = strlen(text);
  if (used + 1 < sizeof text)
    FormatMessageText(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text + used,
                      static_cast<DWORD>(sizeof text - used), nullptr);
  return ShowMessage(instance, text);
}

int ShowFileWriteError(EditorInstance* instance, int kind, unsigned line, const FileIoErrorRecord* record) {
  if ((kind != 4 && kind != 17) || !record) {
    ShowMessageId(instance, static_cast<UINT>(kind));
    return 1;
  }
  DWORD error = record->step == 1 ? record->seekError : record->step == 3 ? record->setEndError : record->writeError;
  if (error == ERROR_WRITE_PROTECT || error == ERROR_REQUEST_ABORTED) {
    ShowFileError(instance, instance->edit.docPath, error, 0);
    return 1;
  }
  char text[600];
  snprintf(text, sizeof text,
           "Error at file write.\n%sLine:%u\nFunction:%d\nError:%u\nDetail:%u,%d,%u,%d,%u,%u,%u,%d\n",
           instance->edit.modified ? "" : "\n[Updated] flag has been set.\n", line, record->step,
           static_cast<unsigned>(error), static_cast<unsigned>(record->seekError), record->seekLine,
           static_cast<unsigned>(record->writeError), record->writeLine, static_cast<unsigned>(record->writeRequested),
           static_cast<unsigned>(record->writeDone), static_cast<unsigned>(record->setEndError), record->setEndLine);
  int answer = ShowMessageEx(instance, text, nullptr, MB_ICONERROR | MB_ABORTRETRYIGNORE);
  instance->edit.modified = 1;
  return answer;
}

int ShowRunError(EditorInstance* instance, int result, const char* commandLine) {
  DWORD error = GetLastError();
  if (result == 2) return ShowMessageId(instance, IDS_TOO_MANY_EDITORS);
  char text[1400];
  LoadStringInternal(IDS_CANNOT_START_EDITOR, text, 200);
  if (commandLine) {
    size_t used = strlen(text);
    snprintf(text + used, sizeof text - used, "\nError code=%u\nCommand line=%s", static_cast<unsigned>(error),
             commandLine);
  }
  return ShowMessage(instance, text);
}
