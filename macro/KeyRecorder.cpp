#include "macro/KeyRecorder.h"

#include <string.h>

#include <initializer_list>

#include "config/CommandNumbers.h"
#include "macro/MacroHelpers.h"
#include "macrocompiler/MacroCode.h"

namespace {

constexpr int kCodeBytes = KEYMACRO_CODE_BYTES;   // 16384

// Set when the last command was not recorded, so that it must not be taken back.
bool g_notRecorded = false;

bool Live(MACRO_RUN_STATE* rs) {
  return rs->recording && !*rs->host->macroRunning && MacroHostShared(rs->host);
}

KEYMACRO_BUFFER* Buffer(MACRO_RUN_STATE* rs) { return &MacroHostShared(rs->host)->keyMacro; }

void NoMerge(MACRO_RUN_STATE* rs) { rs->recorderOffsets[0] = rs->recorderOffsets[1] = -1; }

void Append(KEYMACRO_BUFFER* b, const void* bytes, int n) {
  memcpy(b->code + b->length, bytes, n);
  b->length = static_cast<uint16_t>(b->length + n);
}

void PutInt64(uint8_t* p, int64_t v) { memcpy(p, &v, 8); }

bool Fits(MACRO_RUN_STATE* rs, int bytes) {
  if (Buffer(rs)->length + bytes <= kCodeBytes) return true;
  KeyMacroOverflow(rs);
  return false;
}

void AppendString(KEYMACRO_BUFFER* b, const char* text) {
  uint8_t t = TOK_STRING;
  Append(b, &t, 1);
  Append(b, text, static_cast<int>(strlen(text)) + 1);
}

void StopRecording(MACRO_RUN_STATE* rs) {
  rs->recording = 0;
  TarnwickSharedMem* helper = MacroHostHelper(rs->host);
  if (!helper) return;
  helper->recordFlag = 0;
  KEYMACRO_BUFFER* b = Buffer(rs);
  uint16_t saved = b->length < 500 ? b->length : 0;
  memset(helper->recordCopy + 2, 0, 500);
  if (saved) memcpy(helper->recordCopy + 2, b->code, saved);
  memcpy(helper->recordCopy, &saved, 2);
}

bool IsUnrecordedCommand(unsigned c) {
  return (c >= CMD_FIND && c <= CMD_REPLACE) || (c >= CMD_MENU1 && c <= CMD_MENU8) || c == CMD_COPY_WORD ||
         c == CMD_EXECUTE_MACRO || c == CMD_FIND_UP || c == CMD_FIND_WORD || IsMacroCommand(static_cast<int>(c));
}

void SearchItem(MACRO_RUN_STATE* rs, const RecordedSearch* s, uint8_t opcode, int inSelection, bool withCheck) {
  if (!Live(rs)) return;
  NoMerge(rs);
  bool replace = (s->flags & RECSEARCH_REPLACE_MODE) || opcode == OP_REPLACEALL || opcode == OP_REPLACEALLFAST;
  int need = static_cast<int>(strlen(s->searchText)) + 11;
  if (replace) need += static_cast<int>(strlen(s->replaceText)) + 3;
  if (!Fits(rs, need)) return;
  KEYMACRO_BUFFER* b = Buffer(rs);
  uint8_t head[2] = {opcode, static_cast<uint8_t>(s->flags | (inSelection ? RECSEARCH_IN_SELECTION : 0))};
  Append(b, head, 2);
  AppendString(b, s->searchText);
  if (replace) {
    uint8_t next = 0;
    Append(b, &next, 1);
    AppendString(b, s->replaceText);
  }
  uint8_t tail[7] = {TOK_CONTINUE, TOK_INT32, 0, 0, 0, 0, 0};
  memcpy(tail + 2, &s->options, 4);
  Append(b, tail, 7);
  if (withCheck) RecordNotFoundBeep(rs);
}

}  // namespace

int32_t RecordedSearchOptions(int replaceMode, int replaceHighlight, int searchHighlight, int maskOn,
                              unsigned maskKinds, int maskExcept, int loop) {
  int32_t o = 0x2000;
  if (replaceMode && replaceHighlight) o |= 0x1000;
  else if (searchHighlight) o |= 0x0800;
  if (maskOn) {
    o |= 0x800000 | static_cast<int32_t>((maskKinds & 0x3F) << 16);
    if (!maskExcept) o |= 0x400000;
  }
  if (loop) o |= 0x1000000;
  return o;
}

void ToggleKeyRecording(MACRO_RUN_STATE* rs) {
  MacroHost* host = rs->host;
  if (rs->recording) {
    StopRecording(rs);
  } else if (MacroHostShared(host) && MacroHostHelper(host)) {
    if (MacroHostHelper(host)->recordFlag) {
      MacroHostBox(host, "Other Vessa Editor is recording.", nullptr, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    Buffer(rs)->length = 0;
    MacroHostHelper(host)->recordFlag = 1;
    rs->recording = 1;
    NoMerge(rs);
    uint8_t header[12] = {OP_SETCOMPATIBLEMODE, TOK_INT64};
    PutInt64(header + 2, 15);
    RecordBytes(rs, header, 12);
  }
  if (host->runEnded) host->runEnded(host, 0, 0);   // the title shows the recording state
}

void KeyMacroOverflow(MACRO_RUN_STATE* rs) {
  MacroHostBox(rs->host, "Record buffer overed. recording was stopped.", nullptr, MB_OK | MB_ICONEXCLAMATION);
  StopRecording(rs);
}

void RecordCommand(MACRO_RUN_STATE* rs, uint16_t command) {
  if (!*rs->host->macroRunning) {
    rs->recentCommands[2] = rs->recentCommands[1];
    rs->recentCommands[1] = rs->recentCommands[0];
    rs->recentCommands[0] = command;
    if (command != CMD_RECORD && command != CMD_PLAY && command != CMD_REPEAT_PREVIOUS) rs->recentCommands[3] = command;
  }
  if (!Live(rs) || command == 0) return;
  if (command == CMD_RECORD || command == CMD_PLAY || IsUnrecordedCommand(command)) {
    g_notRecorded = true;
    return;
  }
  if (command == CMD_NEW || (command >= CMD_SAVE_AS && command <= CMD_RELOAD)) {
    g_notRecorded = true;
    StopRecording(rs);
    return;
  }
  if (command == CMD_COPY && !rs->host->keepSelectionAfterCopy) command = CMD_PLAIN_COPY;
  g_notRecorded = false;
  NoMerge(rs);
  if (Buffer(rs)->length > kCodeBytes - 3) {
    KeyMacroOverflow(rs);
    return;
  }
  uint8_t item[3] = {OP_COMMAND, static_cast<uint8_t>(command), static_cast<uint8_t>(command >> 8)};
  Append(Buffer(rs), item, 3);
}

void UnrecordLastCommand(MACRO_RUN_STATE* rs) {
  if (!Live(rs) || g_notRecorded) return;
  KEYMACRO_BUFFER* b = Buffer(rs);
  if (b->length >= 3 && b->code[b->length - 3] == OP_COMMAND) b->length = static_cast<uint16_t>(b->length - 3);
}

void RecordRepeatKey(MACRO_RUN_STATE* rs, uint8_t key, int count) {
  MacroViewState view{};
  MacroHostViewState(rs->host, &view);
  if (key == VK_ESCAPE && !view.hasSelection && !view.selecting) return;
  if (!*rs->host->macroRunning) rs->recentCommands[0] = rs->recentCommands[1] = 0;
  if (!Live(rs)) return;
  g_notRecorded = false;
  if (key == VK_ESCAPE || key == VK_LEFT || key == VK_RIGHT) count = 1;
  if (count < 0) count = 0;
  if (count > 127) count = 127;
  KEYMACRO_BUFFER* b = Buffer(rs);
  int last = rs->recorderOffsets[0];
  if (last >= 0 && last + 3 <= b->length && b->code[last] == OP_KEY && b->code[last + 1] == key &&
      b->code[last + 2] + count < 128) {
    b->code[last + 2] = static_cast<uint8_t>(b->code[last + 2] + count);
    return;
  }
  if (b->length > kCodeBytes - 3) {
    KeyMacroOverflow(rs);
    return;
  }
  rs->recorderOffsets[1] = last;
  rs->recorderOffsets[0] = b->length;
  uint8_t item[3] = {OP_KEY, key, static_cast<uint8_t>(count)};
  Append(b, item, 3);
}

void RecordTypedText(MACRO_RUN_STATE* rs, uint16_t character) {
  if (!*rs->host->macroRunning) {
    rs->recentCommands[0] = rs->recentCommands[1] = 0;
    rs->recentCommands[3] = -1;
    rs->lastTypedChar = character;
  }
  if (!Live(rs)) return;
  g_notRecorded = false;
  uint8_t kind = rs->recordOverwrite ? OP_OVERWRITE : OP_INSERT;
  int bytes = character > 0xFF ? 2 : 1;
  KEYMACRO_BUFFER* b = Buffer(rs);
  int last = rs->recorderOffsets[0];
  if (!(last >= 0 && last < b->length && b->code[last] == kind)) {
    if (b->length > kCodeBytes - 4 - bytes) {
      KeyMacroOverflow(rs);
      return;
    }
    rs->recorderOffsets[1] = last;
    rs->recorderOffsets[0] = b->length;
    uint8_t head[4] = {kind, TOK_STRING, 0, 0};
    Append(b, head, 4);
  } else if (b->length + bytes > kCodeBytes) {
    KeyMacroOverflow(rs);
    return;
  }
  // The item ends with the string's NUL and the list's 0: the character goes over them.
  uint8_t* at = b->code + b->length - 2;
  at[0] = static_cast<uint8_t>(character);
  if (bytes == 2) at[1] = static_cast<uint8_t>(character >> 8);
  at[bytes] = 0;
  at[bytes + 1] = 0;
  b->length = static_cast<uint16_t>(b->length + bytes);
}

void RecordInsertText(MACRO_RUN_STATE* rs, const char* text, int length) {
  if (!Live(rs)) return;
  NoMerge(rs);
  if (!Fits(rs, length + 4)) return;
  KEYMACRO_BUFFER* b = Buffer(rs);
  uint8_t head[2] = {OP_INSERT, TOK_STRING};
  Append(b, head, 2);
  Append(b, text, length);
  uint8_t tail[2] = {0, 0};
  Append(b, tail, 2);
}

void RecordExecMacro(MACRO_RUN_STATE* rs, const char* fileName) {
  if (!Live(rs)) return;
  NoMerge(rs);
  char recorded[1040];
  const char* slash = strrchr(fileName, '\\');
  char folder[1040];
  MacroFolderPath(rs, folder, true);
  size_t folderBytes = strlen(folder);
  if (folderBytes && folder[folderBytes - 1] == '\\') --folderBytes;
  if (slash && static_cast<size_t>(slash - fileName) == folderBytes && _strnicmp(fileName, folder, folderBytes) == 0) {
    lstrcpynA(recorded, slash + 1, sizeof recorded);
  } else if (slash && fileName[1] != ':' && !(fileName[0] == '\\' && fileName[1] == '\\')) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    wsprintfA(recorded, "%s\\%s", current, fileName);
  } else {
    lstrcpynA(recorded, fileName, sizeof recorded);
  }
  if (!Fits(rs, static_cast<int>(strlen(recorded)) + 4)) return;
  KEYMACRO_BUFFER* b = Buffer(rs);
  uint8_t op = OP_EXECMACRO;
  Append(b, &op, 1);
  AppendString(b, recorded);
  uint8_t end = 0;
  Append(b, &end, 1);
}

void RecordSearchDown(MACRO_RUN_STATE* rs, const RecordedSearch* s, int inSelection) {
  SearchItem(rs, s, OP_SEARCHDOWN2, inSelection, true);
}
void RecordSearchUp(MACRO_RUN_STATE* rs, const RecordedSearch* s, int inSelection) {
  SearchItem(rs, s, OP_SEARCHUP2, inSelection, true);
}
void RecordReplaceAll(MACRO_RUN_STATE* rs, const RecordedSearch* s, int fast, int inSelection) {
  SearchItem(rs, s, fast ? OP_REPLACEALLFAST : OP_REPLACEALL, inSelection, true);
}

void RecordSetSearch(MACRO_RUN_STATE* rs, const RecordedSearch* s) {
  if (!Live(rs)) return;
  NoMerge(rs);
  if (!Fits(rs, static_cast<int>(strlen(s->searchText)) + 10)) return;
  KEYMACRO_BUFFER* b = Buffer(rs);
  uint8_t op = OP_SETSEARCH;
  Append(b, &op, 1);
  AppendString(b, s->searchText);
  uint8_t tail[7] = {0, TOK_INT32, 0, 0, 0, 0, 0};
  memcpy(tail + 2, &s->options, 4);
  Append(b, tail, 7);
}

void RecordFilter(MACRO_RUN_STATE* rs, const char* text1, const char* text2, const char* text3) {
  if (!Live(rs)) return;
  NoMerge(rs);
  bool third = text3 && text3[0];
  int need = static_cast<int>(strlen(text1) + strlen(text2)) + 8 + (third ? static_cast<int>(strlen(text3)) + 3 : 0);
  if (!Fits(rs, need)) return;
  KEYMACRO_BUFFER* b = Buffer(rs);
  uint8_t op = OP_FILTER, zero = 0;
  Append(b, &op, 1);
  for (const char* t : {text1, text2, third ? text3 : nullptr}) {
    if (!t) continue;
    AppendString(b, t);
    Append(b, &zero, 1);
  }
  Append(b, &zero, 1);
}

void RecordCopyWord(MACRO_RUN_STATE* rs) {
  if (!Live(rs)) return;
  KEYMACRO_BUFFER* b = Buffer(rs);
  int last = rs->recorderOffsets[0];
  if (last >= 0 && last < b->length && b->code[last] == OP_COPYWORD) {
    uint8_t* item = b->code + last;
    if (item[1] == TOK_INT32) {
      int32_t n;
      memcpy(&n, item + 2, 4);
      ++n;
      memcpy(item + 2, &n, 4);
    } else if (last + 8 <= kCodeBytes) {
      uint8_t counted[8] = {OP_COPYWORD, TOK_INT32, 2, 0, 0, 0, 0, 0};
      memcpy(item, counted, 8);
      b->length = static_cast<uint16_t>(last + 8);
    } else {
      KeyMacroOverflow(rs);
    }
    return;
  }
  if (!Fits(rs, 2)) return;
  rs->recorderOffsets[1] = -1;
  rs->recorderOffsets[0] = b->length;
  uint8_t item[2] = {OP_COPYWORD, 0};
  Append(b, item, 2);
}

void RecordCommandValue(MACRO_RUN_STATE* rs, uint8_t opcode, int64_t value) {
  if (!Live(rs)) return;
  NoMerge(rs);
  if (Buffer(rs)->length >= kCodeBytes - 11) {
    KeyMacroOverflow(rs);
    return;
  }
  uint8_t item[12] = {opcode, TOK_INT64};
  PutInt64(item + 2, value);
  Append(Buffer(rs), item, 12);
}

void RecordCodeByte(MACRO_RUN_STATE* rs, uint8_t opcode) {
  if (!Live(rs)) return;
  NoMerge(rs);
  if (!Fits(rs, 2)) return;
  uint8_t item[2] = {opcode, 0};
  Append(Buffer(rs), item, 2);
}

void RecordBareStatement(MACRO_RUN_STATE* rs, uint8_t opcode) {
  if (!Live(rs)) return;
  NoMerge(rs);
  if (!Fits(rs, 1)) return;
  Append(Buffer(rs), &opcode, 1);
}

void RecordBytes(MACRO_RUN_STATE* rs, const uint8_t* bytes, int count) {
  if (!Live(rs)) return;
  NoMerge(rs);
  if (!Fits(rs, count)) return;
  Append(Buffer(rs), bytes, count);
}

void RecordColorMarker(MACRO_RUN_STATE* rs, const int64_t values[4]) {
  if (!Live(rs)) return;
  NoMerge(rs);
  if (!Fits(rs, 1 + 4 * 10 + 1 + 3)) return;
  KEYMACRO_BUFFER* b = Buffer(rs);
  uint8_t op = OP_COLORMARKER;
  Append(b, &op, 1);
  for (int i = 0; i < 4; ++i) {
    uint8_t v[10] = {TOK_INT64};
    PutInt64(v + 1, values[i]);
    Append(b, v, 10);
  }
  uint8_t tail[4] = {0, OP_KEY, VK_ESCAPE, 0};
  Append(b, tail, 4);
}

void RecordNotFoundBeep(MACRO_RUN_STATE* rs) {
  if (!Live(rs)) return;
  if (!Fits(rs, 5)) return;
  uint8_t item[5] = {OP_IF, TOK_NOT, VAL_RESULT, TOK_END, OP_BEEP};
  Append(Buffer(rs), item, 5);
}

void SetRecorderOverwrite(MACRO_RUN_STATE* rs, int overwrite) { rs->recordOverwrite = overwrite ? 1 : 0; }
