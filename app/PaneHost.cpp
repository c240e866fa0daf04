#include "app/PaneHost.h"

#include <string.h>

#include "platform/Messages.h"
#include "explorerpane/PaneInterface.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

// One pane: its object, the top-level window of the editor frame it was opened for or
// moved to, and its window once the pane reported one. The frame is what keeps an editor
// to one output pane: a concealed pane has no visible window to be found by.
struct PaneSlot {
  IPaneExtension* object;
  HWND topLevel;
  HWND window;
  bool output;
};

struct PaneLibrary {
  const WCHAR* name;
  HMODULE module;
  CreatePaneExtensionInstanceFn create;
};

PaneSlot g_slots[PANE_SLOT_MAX];
int g_slotCount = 0;
PaneLibrary g_explorer = {L"TwExplorerPane.dll", nullptr, nullptr};
PaneLibrary g_output = {L"TwOutputPane.dll", nullptr, nullptr};

// Bound once; a missing library is tried again at the next open. Loaded from the
// program's own folder only: a library of that name elsewhere on the search path is not
// the system's.
void LoadPaneLibrary(PaneLibrary* library) {
  if (library->create) return;
  if (!library->module) {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (!n || n >= MAX_PATH) return;
    WCHAR* slash = LastBackslashWide(path);
    if (!slash || (slash - path) + 1 + lstrlenW(library->name) >= MAX_PATH) return;
    lstrcpyW(slash + 1, library->name);
    library->module = LoadLibraryW(path);
  }
  if (library->module)
    library->create = reinterpret_cast<CreatePaneExtensionInstanceFn>(GetProcAddress(library->module, "CreatePaneExtensionInstance"));
}

void TrimSlots() {
  while (g_slotCount > 0 && !g_slots[g_slotCount - 1].object) --g_slotCount;
}

IPaneExtension* PaneAt(int slot) {
  return slot >= 1 && slot <= g_slotCount ? g_slots[slot - 1].object : nullptr;
}

// The first empty slot of 1..count, else a new one; 0 when all 256 are used.
int ChooseSlot() {
  for (int i = 0; i < g_slotCount; ++i)
    if (!g_slots[i].object) return i + 1;
  if (g_slotCount >= PANE_SLOT_MAX) return 0;
  ++g_slotCount;
  return g_slotCount;
}

int OpenPane(EditorInstance* instance, PaneLibrary* library, int slot, int flags, HWND frame) {
  if (!slot) return 0;
  LoadPaneLibrary(library);
  IPaneExtension* object = library->create ? library->create(PANE_HOST_VERSION) : nullptr;
  if (object && object->GetInterfaceVersion() >= PANE_MIN_INTERFACE_VERSION) {
    g_slots[slot - 1] = {object, GetTopLevelWindow(frame), nullptr, library == &g_output};
    object->CreatePane(flags, instance->hwndFrame, static_cast<uint16_t>(slot), frame);
    return slot;
  }
  if (object) object->Release();
  g_slots[slot - 1] = {};
  TrimSlots();
  return 0;
}

HWND PaneWindowOf(int slot) {
  PaneSlot& s = g_slots[slot - 1];
  HWND window = nullptr;
  if (s.object && s.object->GetPaneWindow(&window) == 0 && window) s.window = window;
  return window;
}

bool IsOutputPaneOf(int slot, HWND topLevel) {
  PaneSlot& s = g_slots[slot - 1];
  HWND window = PaneWindowOf(slot);
  if (!window && s.window && IsWindow(s.window)) window = s.window;
  if (window) {
    WCHAR cls[40];
    if (!GetClassNameW(window, cls, 40) || lstrcmpiW(cls, L"TW32OutputPaneServer") != 0) return false;
    return GetTopLevelWindow(window) == topLevel;
  }
  // Still starting (no window yet) or concealed: the frame it was opened for decides.
  return s.output && !s.window && s.topLevel == topLevel;
}

int OpenOutputPane(EditorInstance* instance, int flags, HWND frame) {
  HWND topLevel = GetTopLevelWindow(frame);
  for (int slot = 1; slot <= g_slotCount; ++slot) {
    if (!g_slots[slot - 1].object) return OpenPane(instance, &g_output, slot, flags, frame);
    if (IsOutputPaneOf(slot, topLevel)) return slot;
  }
  return OpenPane(instance, &g_output, ChooseSlot(), flags, frame);
}

// The text or path of a mapping as UTF-16, for the call; null for no mapping.
struct MappedText {
  HANDLE block;
  void* view;
  WCHAR* wide;
};

void MapText(HANDLE block, MappedText* out) {
  *out = {block, nullptr, nullptr};
  if (!block) return;
  SIZE_T readable = 0;
  out->view = MapReceivedBlock(block, &readable);
  if (!out->view) return;
  const char* text = static_cast<const char*>(out->view);
  size_t n = 0;
  while (n < readable && text[n]) ++n;
  out->wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (n + 1) * sizeof(WCHAR)));
  if (!out->wide) return;
  WCHAR* end = InternalToWide(out->wide, text, static_cast<int>(n));
  *end = 0;
}

void ReleaseText(MappedText* text) {
  if (text->wide) TW_FREE(text->wide);
  ReleaseReceivedBlock(text->block, text->view);
}

LRESULT ZeroMeansOne(HRESULT hr) { return hr == 0 ? 1 : 0; }

}  // namespace

int PaneSlotCount() { return g_slotCount; }

LRESULT PaneHostCommand(EditorInstance* instance, WPARAM wParam, LPARAM lParam) {
  const WPARAM command = LOWORD(wParam);
  const int slot = HIWORD(wParam);
  const bool withMapping = command == PANEHOST_LOADPROJECT || command == PANEHOST_LOADPROJECTWAIT ||
                           command == PANEHOST_SAVEPROJECT || command == PANEHOST_GETPROJECT ||
                           command == PANEHOST_LOADPROJECTAPI || command == PANEHOST_SAVEPROJECTAPI ||
                           command == PANEHOST_OUTPUT;
  switch (command) {
    case PANEHOST_GETSERVICES:
      return reinterpret_cast<LRESULT>(CreateHostServices(instance));
    case PANEHOST_FREEFRAMEPOOL:
      return 0;
    case PANEHOST_OPENEXPLORER:
      return OpenPane(instance, &g_explorer, ChooseSlot(), slot, reinterpret_cast<HWND>(lParam));
    case PANEHOST_OPENOUTPUT:
      return OpenOutputPane(instance, slot, reinterpret_cast<HWND>(lParam));
    case PANEHOST_REFRESH:
      for (int i = 1; i <= g_slotCount; ++i)
        if (IPaneExtension* pane = PaneAt(i)) pane->RefreshLists(static_cast<int>(lParam));
      return 0;
    case PANEHOST_PANECLOSED:
      if (slot >= 1 && slot <= g_slotCount) {
        if (IPaneExtension* pane = g_slots[slot - 1].object) pane->Release();
        g_slots[slot - 1] = {};
        TrimSlots();
      }
      if (instance->hwndFrame) PostMessageW(instance->hwndFrame, WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_FRAMEEMPTY, 0);
      return 1;
    default:
      break;
  }
  IPaneExtension* pane = PaneAt(slot);
  if (!pane) {
    if (withMapping) ReleaseReceivedBlock(reinterpret_cast<HANDLE>(lParam), nullptr);
    return command == PANEHOST_GETMODE ? -1 : 0;
  }
  switch (command) {
    case PANEHOST_REPARENT: {
      HWND frame = reinterpret_cast<HWND>(lParam);
      LRESULT moved = ZeroMeansOne(pane->AttachToHost(frame));
      if (moved) g_slots[slot - 1].topLevel = GetTopLevelWindow(frame);
      return moved;
    }
    case PANEHOST_GETWINDOW:
      return reinterpret_cast<LRESULT>(PaneWindowOf(slot));
    case PANEHOST_SETMODE:
      return ZeroMeansOne(pane->SetPaneMode(static_cast<int>(lParam)));
    case PANEHOST_GETMODE: {
      int mode = -1;
      pane->GetPaneMode(&mode);
      return mode;
    }
    case PANEHOST_GETUPDATED: {
      int updated = 0;
      pane->GetProjectUpdated(PANE_PROJECT_KIND, &updated);
      return updated;
    }
    case PANEHOST_PUSHOUTPUT:
      return ZeroMeansOne(pane->PushOutput());
    case PANEHOST_POPOUTPUT:
      return ZeroMeansOne(pane->PopOutput());
    case PANEHOST_GETPROJECT: {
      HANDLE block = reinterpret_cast<HANDLE>(lParam);
      SIZE_T readable = 0;
      char* out = static_cast<char*>(MapReceivedBlock(block, &readable));
      // The pane writes the whole path, which may take up to 1039 units.
      WCHAR path[1040] = L"";
      HRESULT hr = pane->GetProjectPath(PANE_PROJECT_KIND, path);
      if (out && readable > 0) {
        char text[1040 * 2];
        WideToInternalN(text, path, sizeof text);
        size_t room = readable < 1040 ? readable : 1040;
        lstrcpynA(out, hr == 0 ? text : "", static_cast<int>(room));
      }
      ReleaseReceivedBlock(block, out);
      return ZeroMeansOne(hr);
    }
    default:
      break;
  }
  MappedText text;
  MapText(reinterpret_cast<HANDLE>(lParam), &text);
  HRESULT hr = E_FAIL;
  switch (command) {
    case PANEHOST_LOADPROJECT: hr = pane->LoadProjectFile(PANE_PROJECT_KIND, text.wide, 0); break;
    case PANEHOST_LOADPROJECTWAIT: hr = pane->LoadProjectFile(PANE_PROJECT_KIND, text.wide, 1); break;
    case PANEHOST_SAVEPROJECT: hr = pane->SaveProjectFile(PANE_PROJECT_KIND, text.wide, 0); break;
    case PANEHOST_LOADPROJECTAPI: hr = pane->LoadProjectFile(PANE_PROJECT_KIND, text.wide, 3); break;
    case PANEHOST_SAVEPROJECTAPI: hr = pane->SaveProjectFile(PANE_PROJECT_KIND, text.wide, 2); break;
    case PANEHOST_OUTPUT: hr = text.wide ? pane->AppendOutput(0, text.wide) : E_FAIL; break;
    default:
      ReleaseText(&text);
      return 0;
  }
  ReleaseText(&text);
  return ZeroMeansOne(hr);
}
