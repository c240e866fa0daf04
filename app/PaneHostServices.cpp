// TSRTARNWICK: the editor's services for the pane plug-ins, one object per asking pane,
// bound to the resident instance. Its operations run on the calling pane's thread.
#include "app/PaneHost.h"

#include <commdlg.h>
#include <new>
#include <string.h>

#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/RecentFiles.h"
#include "app/RunHostFill.h"
#include "app/SearchHostFill.h"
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
#include "window/KeyDispatch.h"

namespace {

volatile LONG g_busyCount = 0;

// --- the colour and font pickers of the panes' settings pages ------------------------------------
// A colour button holds its value as its number text: kind in bits 28-31 (0 a settings
// colour, which may name a system colour as 0x1000000 + n; 4 RGB only; 1 and 2 may say
// "as the text" or "as the background" with form 2; 3 and 5 may be transparent with form
// 2 or a system colour with form 1), form in bits 24-27, the colour in bits 0-23.
uint32_t SwatchValue(HWND button) {
  char text[16] = "";
  GetWindowTextA(button, text, sizeof text);
  uint32_t v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<uint32_t>(*p - '0');
  return v;
}

COLORREF SwatchFill(uint32_t v, bool* transparent, const char** label) {
  const uint32_t kind = v >> 28, form = (v >> 24) & 0x0F, payload = v & 0xFFFFFF;
  *transparent = false;
  *label = nullptr;
  const bool system = (kind == 0 && (v & 0x0F000000) == 0x01000000) || ((kind == 3 || kind == 5) && form == 1);
  if (system) {
    switch (payload) {
      case COLOR_WINDOW: *label = "Sys.Window"; break;
      case COLOR_WINDOWTEXT: *label = "Sys.WindowText"; break;
      case COLOR_HIGHLIGHT: *label = "Sys.Select"; break;
      case COLOR_HIGHLIGHTTEXT: *label = "Sys.SelectText"; break;
    }
    return GetSysColor(static_cast<int>(payload));
  }
  if ((kind == 1 || kind == 2) && form != 0) {
    *label = kind == 1 ? "=Text" : "=Back";
    return GetSysColor(kind == 1 ? COLOR_WINDOWTEXT : COLOR_WINDOW);
  }
  if ((kind == 3 || kind == 5) && form == 2) {
    *transparent = true;
    *label = "none";
    return RGB(255, 255, 255);
  }
  return payload;
}

int DrawSwatchButton(const DRAWITEMSTRUCT* d) {
  const uint32_t v = SwatchValue(d->hwndItem);
  const bool disabled = (d->itemState & ODS_DISABLED) != 0, pushed = (d->itemState & ODS_SELECTED) != 0;
  HDC dc = d->hDC;
  RECT r = d->rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT inner = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  bool transparent = false;
  const char* label = nullptr;
  const COLORREF fill = disabled ? GetSysColor(COLOR_BTNFACE) : SwatchFill(v, &transparent, &label);
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(dc, &inner, brush);
  DeleteObject(brush);
  if (label) {
    SetBkMode(dc, TRANSPARENT);
    const int sum = GetRValue(fill) + GetGValue(fill) + GetBValue(fill);
    SetTextColor(dc, disabled ? GetSysColor(COLOR_BTNSHADOW) : (transparent || sum > 254 ? RGB(0, 0, 0) : RGB(255, 255, 255)));
    RECT text = inner;
    if (pushed) OffsetRect(&text, 1, 1);
    DrawTextA(dc, label, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  DrawEdge(dc, &r, disabled ? BDR_RAISEDINNER : (pushed ? EDGE_SUNKEN : EDGE_RAISED), BF_RECT | (disabled ? BF_FLAT : 0));
  if (d->itemState & ODS_FOCUS) {
    RECT focus = {inner.left + 4, inner.top + 4, inner.right - 4, inner.bottom - 4};
    DrawFocusRect(dc, &focus);
  }
  return 1;
}

// The system colour dialog for a colour button; the new value in the button's kind, or
// the old one when cancelled.
int ChooseSwatchColor(HWND dialog, int buttonId) {
  HWND button = GetDlgItem(dialog, buttonId);
  const uint32_t v = button ? SwatchValue(button) : 0;
  bool transparent = false;
  const char* label = nullptr;
  static COLORREF custom[16];
  CHOOSECOLORW cc = {sizeof cc};
  cc.hwndOwner = dialog;
  cc.rgbResult = SwatchFill(v, &transparent, &label);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&cc)) return static_cast<int>(v);
  const uint32_t c = cc.rgbResult & 0xFFFFFF;
  const uint32_t kind = v >> 28;
  return static_cast<int>(kind == 0 ? c : (kind << 28) | c);
}

// The font dialog for a face name (at most 31 characters, internal text) and a size in
// tenths of a point; an empty face starts from the editor's default font at 9 points.
int ChooseFaceAndSize(HWND owner, char* face, int* tenths) {
  LOGFONTW lf = {};
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  const int size = face[0] && *tenths > 0 ? *tenths : 90;
  lf.lfHeight = -MulDiv(size, dpi, 720);
  lf.lfCharSet = DEFAULT_CHARSET;
  if (face[0]) InternalToWideN(lf.lfFaceName, face, LF_FACESIZE);
  else lstrcpyW(lf.lfFaceName, L"MS Gothic");
  CHOOSEFONTW cf = {sizeof cf};
  cf.hwndOwner = owner;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFontW(&cf)) return 0;
  char chosen[LF_FACESIZE * 4];
  WideToInternalN(chosen, lf.lfFaceName, sizeof chosen);
  lstrcpynA(face, chosen, 32);
  *tenths = cf.iPointSize;
  return 1;
}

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

  int STDMETHODCALLTYPE TagJump(const char* line, const char* folder, int, int flags, HWND caller, void*,
                                char* message) override {
    TAGJUMP_HOST* host = WindowTagJump(instance_);
    if (message) message[0] = 0;
    if (!host) return 0;
    const char* base = flags && folder && folder[0] ? folder : nullptr;
    return ::TagJump(host, line, base, 0, 0, caller, nullptr, message, TSR_TAGJUMP_MESSAGE_BYTES);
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

  int STDMETHODCALLTYPE DrawColorButton(const DRAWITEMSTRUCT* item) override { return item ? DrawSwatchButton(item) : 0; }
  int STDMETHODCALLTYPE ChooseColorButton(HWND dialog, int buttonId) override { return ChooseSwatchColor(dialog, buttonId); }
  int STDMETHODCALLTYPE ChooseFontDialog(HWND owner, char* faceName, int* tenths) override {
    return faceName && tenths ? ChooseFaceAndSize(owner, faceName, tenths) : 0;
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
