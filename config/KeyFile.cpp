#include "config/KeyFile.h"

#include <stdio.h>
#include <string.h>

#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

// The largest file this system writes: the head, all blocks and macros that fill their buffer.
constexpr uint32_t kLargestFile = KEYFILE_BYTES_WITHOUT_MACROS + KEYFILE_PACKED_MACROS_MAX + KEYFILE_GROUP_BYTES;
// A block longer than its buffer is read in part and the rest skipped; bytes past this
// much of a file are taken as missing, which no file of this format comes near.
constexpr uint32_t kReadLimit = 1u << 20;

void ReportFileError(const KeyFileState* state, const char* path, DWORD error) {
  const SettingsHost* host = state->part ? &state->part->host : nullptr;
  if (host && host->showFileError) {
    host->showFileError(host, path, error, 0);
    return;
  }
  char system[512] = "";
  FormatMessageText(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, system,
                    sizeof system, nullptr);
  char text[1200];
  snprintf(text, sizeof text, "%s\n%s", system, path);
  MessageBoxText(nullptr, text, nullptr, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// Reading over a file's bytes: what lies past the end reads as zeros.
struct Cursor {
  const uint8_t* data;
  uint32_t bytes;
  uint32_t pos;
};

uint32_t Take(Cursor* c, void* out, uint32_t n) {
  uint32_t have = c->bytes - c->pos;
  uint32_t got = n < have ? n : have;
  if (got) memcpy(out, c->data + c->pos, got);
  memset(static_cast<uint8_t*>(out) + got, 0, n - got);
  c->pos += got;
  return got;
}

void Skip(Cursor* c, uint32_t n) { c->pos = n < c->bytes - c->pos ? c->pos + n : c->bytes; }

// A length-led block into a buffer of capacity bytes (zeros where the file has none).
void TakeBlock(Cursor* c, void* out, uint32_t capacity, uint32_t length) {
  uint32_t n = length < capacity ? length : capacity;
  Take(c, out, n);
  memset(static_cast<uint8_t*>(out) + n, 0, capacity - n);
  Skip(c, length - n);
}

int TakeU32(Cursor* c, uint32_t* value) {
  uint8_t b[4];
  if (Take(c, b, 4) < 4) return 0;
  memcpy(value, b, 4);
  return 1;
}

void SetSlot(TarnwickSharedMem* h, int slot, uint8_t value) {
  h->keyTable[2 * slot] = value;
  h->keyTable[2 * slot + 1] = 0;
}

// A text of a record field into a field of its own, cut to keep bytes and NUL-padded.
void CopyCut(char* to, int toBytes, const char* from, int keep) {
  int n = (int)strnlen(from, keep);
  memcpy(to, from, n);
  memset(to + n, 0, toBytes - n);
}

// Each old byte becomes a slot (no sign extension); the menu titles land in the table
// bytes right behind the last slot of legacy area 1.
void ConvertOldLayout(TarnwickSharedMem* h, const KEYFILE_HEAD* head, bool oldest) {
  for (int s = 0; s < 50; s++) SetSlot(h, s, head->legacy2[s]);
  SetSlot(h, 50, head->slot50);
  for (int i = 0; i < KEYFILE_LEGACY1_SLOTS; i++) SetSlot(h, KEYFILE_LEGACY1_FIRST_SLOT + i, head->legacy1[i]);
  for (int t = 0; t < KEYFILE_MENU_TITLES; t++) {
    const char* from = reinterpret_cast<const char*>(head->legacy1) + KEYFILE_LEGACY1_SLOTS + KEYFILE_MENU_TITLE_BYTES * t;
    char* to = reinterpret_cast<char*>(h->keyTable) + HM_KEY_MENU_TITLES + KEYFILE_MENU_TITLE_BYTES * t;
    CopyCut(to, KEYFILE_MENU_TITLE_BYTES, from, KEYFILE_MENU_TITLE_BYTES - 1);
  }
  for (int i = 0; i < (int)sizeof head->legacy3; i++) SetSlot(h, KEYFILE_LEGACY3_FIRST_SLOT + i, head->legacy3[i]);
  if (!oldest) return;
  for (int m = 0; m < REGISTERED_MACROS; m++) {
    const KEYFILE_OLD_MACRO& old = m < 30 ? head->oldMacros[m] : head->oldMacrosFrom30[m - 30];
    CopyCut(h->macros[m].path, sizeof h->macros[m].path, old.name, sizeof old.name - 1);
    CopyCut(h->macros[m].title, sizeof h->macros[m].title, old.title, sizeof old.title - 1);
  }
  memcpy(h->macroGroups, head->oldGroups, KEYFILE_GROUP_BYTES);
}

void ReadBlocks(TarnwickSharedMem* h, Cursor* c, uint32_t tableBytes, uint8_t* macroBuffer) {
  uint8_t table[KEYFILE_TABLE_BLOCK_BYTES];
  TakeBlock(c, table, sizeof table, tableBytes);
  if (tableBytes != 0) memcpy(h->keyTable, table, KEYFILE_KEY_TABLE_BYTES);
  if (tableBytes > KEYFILE_KEY_TABLE_BYTES) memcpy(h->keyEx, table + KEYFILE_KEY_TABLE_BYTES, KEYFILE_KEYEX_BYTES);

  uint32_t macroBytes = 0;
  if (TakeU32(c, &macroBytes) && macroBytes != 0) {
    TakeBlock(c, macroBuffer, KEYFILE_PACKED_MACROS_MAX, macroBytes);
    UnpackRegisteredMacros(macroBuffer, KEYFILE_PACKED_MACROS_MAX, h->macros);
    Take(c, h->macroGroups, KEYFILE_GROUP_BYTES);
  }

  uint32_t extendedBytes = 0;
  if (TakeU32(c, &extendedBytes) && extendedBytes >= KEYFILE_KEYEX2_BYTES) {
    Take(c, h->keyEx2, KEYFILE_KEYEX2_BYTES);
    // a non-zero word at bytes 6-7 marks an extended table of another layout
    if (h->keyEx2[6] || h->keyEx2[7]) memset(h->keyEx2, 0, KEYFILE_KEYEX2_BYTES);
  }
}

void PutU32(uint8_t* out, uint32_t* pos, uint32_t value) {
  memcpy(out + *pos, &value, 4);
  *pos += 4;
}

void Put(uint8_t* out, uint32_t* pos, const void* data, uint32_t n) {
  memcpy(out + *pos, data, n);
  *pos += n;
}

// The whole file into out (kLargestFile bytes, zero-filled); returns its length.
uint32_t BuildImage(const KeyFileState* state, int withMacros, uint8_t* out) {
  const TarnwickSharedMem* h = state->block;
  KEYFILE_HEAD* head = reinterpret_cast<KEYFILE_HEAD*>(out);
  head->option = state->option;
  head->marker = KEYFILE_MARKER;
  uint32_t pos = sizeof(KEYFILE_HEAD);
  PutU32(out, &pos, KEYFILE_TABLE_BLOCK_BYTES);
  Put(out, &pos, h->keyTable, KEYFILE_KEY_TABLE_BYTES);
  Put(out, &pos, h->keyEx, KEYFILE_KEYEX_BYTES);
  if (withMacros) {
    uint32_t lengthAt = pos;
    pos += 4;
    uint32_t n = (uint32_t)PackRegisteredMacros(h->macros, out + pos, KEYFILE_PACKED_MACROS_MAX);
    memcpy(out + lengthAt, &n, 4);
    pos += n;
    Put(out, &pos, h->macroGroups, KEYFILE_GROUP_BYTES);
  } else {
    PutU32(out, &pos, 0);
  }
  PutU32(out, &pos, KEYFILE_KEYEX2_BYTES);
  Put(out, &pos, h->keyEx2, KEYFILE_KEYEX2_BYTES);
  return pos;
}

int WriteAll(HANDLE file, const uint8_t* data, uint32_t bytes) {
  while (bytes > 0) {
    DWORD written = 0;
    if (!WriteFile(file, data, bytes, &written, nullptr) || written == 0) return 0;
    data += written;
    bytes -= written;
  }
  return 1;
}

// The image goes into a new file in the target's folder, which then replaces the
// target: a failure on the way leaves the old file as it was.
int WriteFileWhole(const char* path, const uint8_t* data, uint32_t bytes, DWORD* error) {
  char full[MAX_PATH * 3];
  DWORD n = GetFullPathNameText(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) snprintf(full, sizeof full, "%s", path);
  char folder[MAX_PATH * 3], name[MAX_PATH * 3];
  SplitDirAndName(full, folder, name);
  char temp[MAX_PATH * 3];
  if (!GetTempFileNameText(folder[0] ? folder : ".", "twk", 0, temp)) {
    *error = GetLastError();
    return 0;
  }
  HANDLE file = CreateFileText(temp, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  int ok = file != INVALID_HANDLE_VALUE && WriteAll(file, data, bytes);
  if (!ok) *error = GetLastError();
  if (file != INVALID_HANDLE_VALUE && !CloseHandle(file) && ok) {
    *error = GetLastError();
    ok = 0;
  }
  if (ok && !MoveFileExText(temp, full, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    *error = GetLastError();
    ok = 0;
  }
  if (!ok) DeleteFileText(temp);
  return ok;
}

}  // namespace

int PackRegisteredMacros(const REGISTERED_MACRO* macros, uint8_t* out, int outBytes) {
  int pos = 0;
  for (int i = 0; i < REGISTERED_MACROS; i++) {
    const char* texts[2] = {macros[i].path, macros[i].title};
    const int widths[2] = {(int)sizeof macros[i].path, (int)sizeof macros[i].title};
    for (int k = 0; k < 2; k++) {
      int n = (int)strnlen(texts[k], widths[k] - 1);
      if (pos + n + 1 > outBytes) return pos;
      memcpy(out + pos, texts[k], n);
      out[pos + n] = 0;
      pos += n + 1;
    }
  }
  return pos;
}

void UnpackRegisteredMacros(const uint8_t* data, int bytes, REGISTERED_MACRO* macros) {
  memset(macros, 0, sizeof(REGISTERED_MACRO) * REGISTERED_MACROS);
  int pos = 0;
  for (int i = 0; i < REGISTERED_MACROS && pos < bytes; i++) {
    char* fields[2] = {macros[i].path, macros[i].title};
    const int widths[2] = {(int)sizeof macros[i].path, (int)sizeof macros[i].title};
    for (int k = 0; k < 2 && pos < bytes; k++) {
      int n = 0;
      while (pos + n < bytes && data[pos + n]) n++;
      memcpy(fields[k], data + pos, n < widths[k] - 1 ? n : widths[k] - 1);
      pos += n + 1;
    }
  }
}

namespace {

// A text field of the oldest layout: no control byte before its first zero, and only
// zeros after it (a name may fill its field).
bool PlainField(const char* field, int size) {
  int i = 0;
  while (i < size && field[i] && static_cast<unsigned char>(field[i]) >= 0x20) ++i;
  if (i < size && field[i]) return false;
  for (; i < size; ++i)
    if (field[i]) return false;
  return true;
}

}  // namespace

int IsKeyFileImage(const uint8_t* data, uint32_t bytes) {
  KEYFILE_HEAD head;
  if (bytes < sizeof head) return 0;
  memcpy(&head, data, sizeof head);
  if (head.marker != KEYFILE_MARKER) {
    for (int m = 0; m < REGISTERED_MACROS; m++) {
      const KEYFILE_OLD_MACRO& old = m < 30 ? head.oldMacros[m] : head.oldMacrosFrom30[m - 30];
      if (!PlainField(old.name, sizeof old.name) || !PlainField(old.title, sizeof old.title)) return 0;
    }
    for (int g = 0; g < 7; g++)
      if (!PlainField(head.oldGroups + 31 * g, 31)) return 0;
    return 1;
  }
  if (bytes == sizeof head) return 1;   // the marker without blocks
  // The blocks, each whole, up to the file's end.
  Cursor c = {data, bytes, sizeof head};
  uint32_t length = 0;
  if (!TakeU32(&c, &length) || length > bytes - c.pos) return 0;
  c.pos += length;
  if (!TakeU32(&c, &length)) return 0;
  if (length) {
    if (length > KEYFILE_PACKED_MACROS_MAX || length + KEYFILE_GROUP_BYTES > bytes - c.pos) return 0;
    c.pos += length + KEYFILE_GROUP_BYTES;
  }
  if (!TakeU32(&c, &length) || length > bytes - c.pos) return 0;
  return c.pos + length == bytes;
}

namespace {

int ReadCheckedImage(KeyFileState* state, const uint8_t* data, uint32_t bytes) {
  uint8_t* macroBuffer = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED, KEYFILE_PACKED_MACROS_MAX));
  if (!macroBuffer) return 0;
  TarnwickSharedMem* h = state->block;
  memset(h->keyEx2, 0, KEYFILE_KEYEX2_BYTES);
  Cursor c = {data, bytes, 0};
  KEYFILE_HEAD head;
  uint32_t got = Take(&c, &head, sizeof head);
  if (got > offsetof(KEYFILE_HEAD, option)) state->option = head.option;
  const bool hasMarker = got > offsetof(KEYFILE_HEAD, marker);
  uint32_t tableBytes = 0;
  if (hasMarker && head.marker == KEYFILE_MARKER && TakeU32(&c, &tableBytes))
    ReadBlocks(h, &c, tableBytes, macroBuffer);
  else
    ConvertOldLayout(h, &head, hasMarker && head.marker != KEYFILE_MARKER);
  TW_FREE(macroBuffer);
  h->keyChanged = 1;
  return 1;
}

}  // namespace

int ReadKeyFileImage(KeyFileState* state, const uint8_t* data, uint32_t bytes) {
  return IsKeyFileImage(data, bytes) ? ReadCheckedImage(state, data, bytes) : 0;
}

int ReadKeyFile(KeyFileState* state, const char* path) {
  HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ReportFileError(state, path, GetLastError());
    return 0;
  }
  uint8_t* data = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED, kReadLimit));
  if (!data) {
    CloseHandle(file);
    return 0;
  }
  // a read error ends the file there: what is missing counts as zero
  uint32_t bytes = 0;
  DWORD got = 0;
  while (bytes < kReadLimit && ReadFile(file, data + bytes, kReadLimit - bytes, &got, nullptr) && got > 0) bytes += got;
  CloseHandle(file);
  // An empty, cut or foreign file is refused whole: the assignment stays as it was.
  int ok = ReadKeyFileImage(state, data, bytes);
  TW_FREE(data);
  if (!ok) ReportFileError(state, path, ERROR_FILE_CORRUPT);
  return ok;
}

int WriteKeyFile(KeyFileState* state, const char* path, int withMacros) {
  uint8_t* image = static_cast<uint8_t*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, kLargestFile));
  if (!image) return 0;
  uint32_t bytes = BuildImage(state, withMacros, image);
  DWORD error = 0;
  int ok = WriteFileWhole(path, image, bytes, &error);
  TW_FREE(image);
  if (!ok) ReportFileError(state, path, error);
  return ok;
}
