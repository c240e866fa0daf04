#include "dialogs/TextLists.h"

#include <initializer_list>
#include <string.h>

#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

void ShowEnableControls(HWND dialog, const int* controls, int on) {
  for (int i = 0; controls && controls[i]; ++i) ShowEnableDlgItem(dialog, controls[i], on ? TRUE : FALSE);
}

void SetEditFromTextList(HWND dialog, int edit, const char* list, int byteLimit) {
  SendDlgItemMessageW(dialog, edit, EM_LIMITTEXT, TEXT_LIST_EDIT_LIMIT, 0);
  if (!list) {
    SetDlgItemTextW(dialog, edit, L"");
    return;
  }
  // Every entry gets two bytes more (CR LF) than its zero: the list's length plus one per
  // entry bounds the text.
  size_t length = 0;
  for (const char* p = list; *p && (p == list || p - list < byteLimit); p += strlen(p) + 1) length += strlen(p) + 2;
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(length + 1)));
  if (!text) {
    SetDlgItemTextW(dialog, edit, L"");
    return;
  }
  char* out = text;
  for (const char* p = list; *p && (p == list || p - list < byteLimit); p += strlen(p) + 1) {
    const size_t n = strlen(p);
    memcpy(out, p, n);
    out += n;
    *out++ = '\r';
    *out++ = '\n';
  }
  *out = 0;
  SetDlgItemTextText(dialog, edit, text);
  TW_FREE(text);
}

int TextToTextList(const char* text, char** list, int* size) {
  const int n = text ? static_cast<int>(strlen(text)) : 0;
  if (n == 0) return 0;
  char* out = static_cast<char*>(TW_ALLOC(LPTR, static_cast<uint32_t>(n + 2)));
  if (!out) return 0;
  const char* p = text;
  const char* end = text + n;
  while (p < end && (*p == '\r' || *p == '\n')) ++p;
  int used = 0;
  if (p == end) {
    *list = out;   // two zero bytes: the empty list
    *size = 2;
    return 1;
  }
  bool atBreak = false;
  while (p < end) {
    if (*p == '\r' || *p == '\n') {
      if (!atBreak) out[used++] = 0;
      atBreak = true;
      ++p;
      continue;
    }
    atBreak = false;
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p + 1 < end) out[used++] = *p++;
    out[used++] = *p++;
  }
  if (!atBreak) out[used++] = 0;
  out[used++] = 0;
  *list = out;
  *size = used;
  return 1;
}

void FreeTextList(char** list, int* size) {
  if (list && *list) *list = static_cast<char*>(TW_FREE(*list));
  if (size) *size = 0;
}

int ReadTextListFromEdit(HWND dialog, int edit, char** list, int* size) {
  FreeTextList(list, size);
  char* text = static_cast<char*>(TW_ALLOC(LPTR, TEXT_LIST_READ_LIMIT + 1));
  if (!text) return 0;
  GetDlgItemTextText(dialog, edit, text, TEXT_LIST_READ_LIMIT + 1);
  int ok = TextToTextList(text, list, size);
  TW_FREE(text);
  return ok;
}

void SelectLanguageEntry(HWND dialog, int highlightType) {
  const int wanted = highlightType == 21 ? 5 : highlightType;
  HWND list = GetDlgItem(dialog, 1111);
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<int>(SendMessageW(list, CB_GETITEMDATA, i, 0)) == wanted) {
      SendMessageW(list, CB_SETCURSEL, i, 0);
      return;
    }
  }
}

void UpdateCommentModeControls(HWND dialog, int scriptFlag, int hereDocumentFlag) {
  auto checked = [dialog](int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
  if (checked(1500)) {
    for (int id : {1111, 1306, 1309, 1307}) EnableDlgItem(dialog, id, FALSE);
    EnableDlgItem(dialog, 1311, scriptFlag != 0);
    EnableDlgItem(dialog, 1310, scriptFlag != 0);
    for (int id : {1580, 1579, 1489}) EnableDlgItem(dialog, id, hereDocumentFlag != 0);
    EnableDlgItem(dialog, 1331, FALSE);
  } else {
    EnableDlgItem(dialog, 1111, TRUE);
    const bool xml = checked(1331);
    for (int id : {1312, 1306, 1309, 1307, 1311, 1310}) EnableDlgItem(dialog, id, !xml);
    const bool php = !xml && checked(1307);
    EnableDlgItem(dialog, 1580, php);
    EnableDlgItem(dialog, 1579, php);
    EnableDlgItem(dialog, 1489, php && checked(1579));
    EnableDlgItem(dialog, 1331, TRUE);
  }
  EnableDlgItem(dialog, 1581, checked(1487));
  for (int id : {1328, 1498, 1499}) EnableDlgItem(dialog, id, checked(1294));
  EnableDlgItem(dialog, 2019, checked(1507));
}

// --- code-page controls ------------------------------------------------------------------
namespace {

// text in the code page to UTF-16 (escapes decoded), cut to capacity units with the zero.
void ToWideCp(UINT codePage, const char* text, WCHAR* out, int capacity) {
  const int bytes = text ? static_cast<int>(strlen(text)) : 0;
  // At most one unit per byte.
  if (bytes < capacity) {
    const int units = DecodeInternalCp(codePage, out, text, bytes, nullptr) / 2;
    out[units] = 0;
    return;
  }
  WCHAR* block = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(bytes + 1) * 2));
  if (!block) {
    out[0] = 0;
    return;
  }
  int units = DecodeInternalCp(codePage, block, text, bytes, nullptr) / 2;
  if (units > capacity - 1) units = capacity - 1;
  memcpy(out, block, static_cast<size_t>(units) * 2);
  out[units] = 0;
  TW_FREE(block);
}

int FromWideCp(UINT codePage, const WCHAR* units, char* out, int size) {
  if (size <= 0) return 0;
  int n = WideCharToMultiByte(codePage, 0, units, -1, out, size, nullptr, nullptr);
  if (n <= 0) {
    // Too long for the buffer: as much as fits, ended within it.
    n = WideCharToMultiByte(codePage, 0, units, -1, nullptr, 0, nullptr, nullptr);
    char* block = n > 0 ? static_cast<char*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(n))) : nullptr;
    if (!block) {
      out[0] = 0;
      return 0;
    }
    WideCharToMultiByte(codePage, 0, units, -1, block, n, nullptr, nullptr);
    int keep = 0;
    while (keep < n - 1 && keep < size - 1) {
      int step = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(block[keep])) ? 2 : 1;
      if (keep + step > size - 1) break;
      keep += step;
    }
    memcpy(out, block, keep);
    out[keep] = 0;
    TW_FREE(block);
    return keep;
  }
  return n - 1;
}

LRESULT SendItemCp(UINT codePage, HWND list, LVITEMA* item, UINT message) {
  WCHAR wide[TEXT_LIST_VIEW_UNITS];
  LVITEMW copy;
  memcpy(&copy, item, sizeof copy);
  if ((item->mask & LVIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACKA) {
    ToWideCp(codePage, item->pszText, wide, TEXT_LIST_VIEW_UNITS);
    copy.pszText = wide;
  }
  return SendMessageW(list, message, 0, reinterpret_cast<LPARAM>(&copy));
}

}  // namespace

LRESULT ListViewInsertItemCp(UINT codePage, HWND list, LVITEMA* item) {
  return SendItemCp(codePage, list, item, LVM_INSERTITEMW);
}
LRESULT ListViewSetItemCp(UINT codePage, HWND list, LVITEMA* item) { return SendItemCp(codePage, list, item, LVM_SETITEMW); }

LRESULT ListViewGetItemCp(UINT codePage, HWND list, LVITEMA* item) {
  WCHAR wide[2048] = {};
  LVITEMW copy;
  memcpy(&copy, item, sizeof copy);
  const bool text = (item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0;
  if (text) {
    copy.pszText = wide;
    copy.cchTextMax = 2048;
  }
  LRESULT result = SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&copy));
  char* keep = item->pszText;
  const int room = item->cchTextMax;
  memcpy(item, &copy, sizeof copy);
  item->pszText = keep;
  item->cchTextMax = room;
  if (text) FromWideCp(codePage, wide, keep, room);
  return result;
}

int GetDlgItemTextCp(UINT codePage, HWND dialog, int control, char* out, int size) {
  WCHAR wide[2048] = {};
  GetDlgItemTextW(dialog, control, wide, 2048);
  return FromWideCp(codePage, wide, out, size);
}

BOOL SetDlgItemTextCp(UINT codePage, HWND dialog, int control, const char* text) {
  const int bytes = text ? static_cast<int>(strlen(text)) : 0;
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, static_cast<uint32_t>(bytes + 1) * 2));
  if (!wide) return FALSE;
  ToWideCp(codePage, text, wide, bytes + 1);
  BOOL ok = SetDlgItemTextW(dialog, control, wide);
  TW_FREE(wide);
  return ok;
}

DWORD GetEnvDword(const char* name) {
  HKEY key = OpenSettingsKey("Env", 0);
  if (!key) return 0;
  DWORD value = ReadSettingDwordOr0(key, name);
  CloseSettingsKey(key);
  return value;
}

void SetEnvDword(const char* name, DWORD value) {
  HKEY key = OpenSettingsKey("Env", 1);
  if (!key) return;
  WriteSettingDword(key, name, value);
  CloseSettingsKey(key);
}
