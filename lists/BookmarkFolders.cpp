#include "lists/BookmarkFolders.h"

#include <string.h>
#include <wchar.h>

#include "platform/InternalText.h"
#include "platform/WideApi.h"

namespace {

// The extension a pattern insists on, or null when any the system matches will do: the
// system's own matching lets "*.txt" take "a.txt1" through the file's short name.
const WCHAR* ExactExtension(const WCHAR* pattern) {
  const WCHAR* dot = wcsrchr(pattern, L'.');
  if (!dot || wcspbrk(dot, L"*?")) return nullptr;
  return dot;
}

}  // namespace

int ExpandFolderList(const char* wildcardPath, HMENU menu, UINT firstId, ULONG_PTR itemData, std::string* names) {
  if (!wildcardPath || !wildcardPath[0] || strlen(wildcardPath) >= 1040) return 0;
  WCHAR path[1040];
  InternalToWideN(path, wildcardPath, 1040);
  WCHAR* slash = wcsrchr(path, L'\\');
  if (!slash) return 0;
  const size_t folderUnits = static_cast<size_t>(slash - path) + 1;
  std::wstring folder(path, folderUnits), patterns(slash + 1);
  int count = 0;
  size_t from = 0;
  while (from <= patterns.size() && count < kFolderListMax) {
    size_t to = patterns.find(L';', from);
    if (to == std::wstring::npos) to = patterns.size();
    const std::wstring pattern = patterns.substr(from, to - from);
    from = to + 1;
    if (pattern.empty()) continue;
    const WCHAR* exact = ExactExtension(pattern.c_str());
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
      if (exact) {
        const WCHAR* own = wcsrchr(data.cFileName, L'.');
        if (!own || _wcsicmp(own, exact) != 0) continue;
      }
      char name[MAX_PATH * 3];
      WideToInternalN(name, data.cFileName, sizeof name);
      if (menu) {
        MENUITEMINFOW info = {sizeof info};
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA;
        info.wID = firstId + static_cast<UINT>(count);
        info.dwItemData = itemData;
        info.dwTypeData = data.cFileName;
        InsertMenuItemW(menu, static_cast<UINT>(count), TRUE, &info);
      }
      if (names) names->append(name, strlen(name) + 1);
      ++count;
    } while (count < kFolderListMax && FindNextFileW(find, &data));
    FindClose(find);
  }
  return count;
}
