// TSRTARNWICK: the editor's services for the pane plug-ins, one object per asking pane,
// bound to the resident instance. Its operations run on the calling pane's thread.
#include "app/PaneHost.h"

#include <new>
#include <string.h>

#include "dialogs/ColorSwatch.h"
#include "dialogs/FontChooser.h"
#include "dialogs/SettingsContext.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/RecentFiles.h"
#include "window/WindowParts.h"
#include "shell/ShellPaths.h"
#include "config/KeyTable.h"
#include "explorerpane/PaneInterface.h"
#include "files/FileDialog.h"
#include "macro/ChildPipes.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "search/KeywordHelp.h"
#include "search/SearchCommands.h"
#include "search/SearchMatch.h"
#include "search/TagJump.h"
#include "window/KeyCommand.h"

namespace {

volatile LONG g_busyCount = 0;

// The current directory around a dialog, and the busy count that keeps the resident
// window's timer from resetting it meanwhile.
struct BusyDirectory {
  char kept[1040];
  BusyDirectory() {
    InterlockedIncrement(&g_busyCount);
    if (!GetCurrentDirectoryA(sizeof kept, kept)) kept[0] = 0;
  }
  ~BusyDirectory() {
    if (kept[0]) SetCurrentDirectoryA(kept);
    InterlockedDecrement(&g_busyCount);
  }
};

class TSRTARNWICK final : public ITsrTarnwick {
 public:
  explicit TSRTARNWICK(EditorInstance* instance) : instance_(instance) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(const void*, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddRef() override { return 0; }
  HRESULT STDMETHODCALLTYPE Release() override {
    this->~TSRTARNWICK();
    TW_FREE(this);
    return 0;
  }

  int STDMETHODCALLTYPE TranslateKey(int virtualKey, BOOL alt, BOOL ctrl, BOOL shift) override {
    uint32_t flags = (alt ? KEYFLAG_ALT : 0) | (ctrl ? KEYFLAG_CTRL : 0) | (shift ? KEYFLAG_SHIFT : 0);
    return KeyToCommand(instance_, static_cast<UINT>(virtualKey), flags);
  }

  int STDMETHODCALLTYPE FileDialog(HWND owner, const char* filter, char* path, int save, const char* defaultExtension,
                                   const char* title) override {
    BusyDirectory busy;
    return ChooseFileDialog(&instance_->fileDialog, filter, path, save, defaultExtension, title, owner);
  }

  int STDMETHODCALLTYPE BrowseFolder(HWND owner, char* folder) override {
    BusyDirectory busy;
    if (folder[0]) SetCurrentDirectoryA(folder);
    return BrowseForFolder(&instance_->fileDialog, owner, folder);
  }

  void STDMETHODCALLTYPE DeleteFileHistory(int reserved, int index) override {
    if (reserved != 0) return;
    DeleteFileHistoryEntry(&instance_->shared.link, index);
    BroadcastToEditors(instance_, WMX_HISTORY_CHANGED, 0);
  }

  // A run of the output pane: its output goes into the edit the record names, on this
  // (the pane's) thread, which the runner keeps serving meanwhile.
  int STDMETHODCALLTYPE RunProcess(void* runRequest) override {
    auto* request = static_cast<RUN_REQUEST*>(runRequest);
    if (!request || !request->outputEdit) return 0;
    RunHost host = {};
    host.context = instance_;
    host.frame = GetAncestor(reinterpret_cast<HWND>(request->outputEdit), GA_ROOT);
    host.fontCodePage = static_cast<uint16_t>(GetACP());
    RunState state = {};
    state.host = &host;
    int result = RunChildWithPipes(&state, request);
    FreeRunState(&state);
    return result;
  }

  // request: what came with the pane's walk request, the frame of the editor that asked
  // for the next result (0: none). That editor takes the file itself instead of a new one.
  int STDMETHODCALLTYPE TagJump(const char* line, const char* folder, int, int flags, HWND caller, void* request,
                                char* message) override {
    TAGJUMP_HOST* host = WindowTagJump(instance_);
    if (message) message[0] = 0;
    if (!host) return 0;
    const char* base = flags && folder && folder[0] ? folder : nullptr;
    HWND asker = static_cast<HWND>(request);
    HWND result = asker && IsEditorWindow(instance_, asker, true, false) ? asker : nullptr;
    return ::TagJump(host, line, base, 0, 0, caller, result, message, TSR_TAGJUMP_MESSAGE_BYTES);
  }

  // A pane's shell command is running: the resident window's timer leaves the current
  // directory alone meanwhile. The directory itself is not changed: it belongs to the
  // whole resident process, its other panes and threads included, and the pane hands
  // its folder to the shell command instead.
  int STDMETHODCALLTYPE BeginBusy(const char* folder) override {
    InterlockedIncrement(&g_busyCount);
    return folder ? 1 : 0;
  }

  int STDMETHODCALLTYPE EndBusy() override {
    if (InterlockedDecrement(&g_busyCount) < 0) InterlockedExchange(&g_busyCount, 0);
    return 1;
  }

  int STDMETHODCALLTYPE SetOutputPaneBusy(int busy) override {
    if (TarnwickShareMem2ex* view = instance_->shared.link.view) view->outputPaneBusy = static_cast<uint8_t>(busy);
    return 0;
  }

  int STDMETHODCALLTYPE ShowHelp(int helpId) override {
    TAGJUMP_HOST* host = WindowTagJump(instance_);
    return host ? static_cast<int>(OpenHelpContext(host, static_cast<uint32_t>(helpId), GetActiveWindow())) : 0;
  }

  int STDMETHODCALLTYPE SearchText(const WCHAR* text, int start, int* position, int* length) override {
    SEARCH_STATE* search = WindowSearch(instance_);
    if (!search || !text || start < 0 || start >= lstrlenW(text)) return 0;
    return MatchSearchInWideText(search, text, start, position, length);
  }

  int STDMETHODCALLTYPE ShowFindDialog(HWND owner) override {
    SEARCH_STATE* search = WindowSearch(instance_);
    if (!search) return 0;
    int answer = AskSearchString(search, owner, 1);
    if (answer == 142) return 2;
    return answer ? 1 : 0;
  }

  // The panes' settings sheets paint and choose colours and fonts as the settings pages do.
  int STDMETHODCALLTYPE DrawColorButton(const DRAWITEMSTRUCT* item) override {
    SettingsContext* context = ContextOfInstance(instance_);
    if (!item || !context) return 0;
    ::DrawColorButton(context, item);
    return 1;
  }
  int STDMETHODCALLTYPE ChooseColorButton(HWND owner, int buttonId) override {
    SettingsContext* context = ContextOfInstance(instance_);
    if (!owner || !context) return 0;
    return static_cast<int>(ChooseColorDialog(context, owner, buttonId));
  }
  int STDMETHODCALLTYPE ChooseFontDialog(HWND owner, char* faceName, int* tenths) override {
    return FontChooserDialog(instance_, owner, faceName, tenths) ? 1 : 0;
  }

 private:
  EditorInstance* instance_;
};

}  // namespace

ITsrTarnwick* CreateHostServices(EditorInstance* instance) {
  void* memory = TW_ALLOC(LPTR, sizeof(TSRTARNWICK));
  return memory ? new (memory) TSRTARNWICK(instance) : nullptr;
}

int HostServicesBusyCount() { return static_cast<int>(g_busyCount); }
