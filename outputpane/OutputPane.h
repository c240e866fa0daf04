// The output pane: one multi-line edit control in a window of its own thread, inside the
// output pane host (child 129) of an editor frame of another process. The object is the
// whole state of one pane; the resident window's thread calls its IPaneExtension slots,
// everything else runs on the pane's thread.
//
// Who touches what: the slots never touch the edits. AppendOutput, PushOutput and
// PopOutput are sent to the pane window as OUTPANE_MSG_* and done there, so every edit is
// created, changed and destroyed by the pane's thread; the slots read only the pane window.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "explorerpane/PaneFrame.h"
#include "explorerpane/PaneInterface.h"

// Messages of the pane window to itself (sent from the resident window's thread by the
// slots; wParam 0): answered with the slot's result.
enum OutputPaneOwnMessage : UINT {
  OUTPANE_MSG_APPEND = WM_APP + 1,  // lParam the UTF-16 text (in this process)
  OUTPANE_MSG_PUSH = WM_APP + 2,
  OUTPANE_MSG_POP = WM_APP + 3,
};

// Context-menu and window commands (WM_COMMAND ids of the pane window).
enum OutputPaneCommandId : int {
  OUTCMD_DETAIL = 1000,
  OUTCMD_CLOSE = 1001,
  OUTCMD_STOP = 1002,
  OUTCMD_GREP = 1003,
  OUTCMD_EXECUTE = 1004,
  OUTCMD_FIND = 1005,
  OUTCMD_NEXT_RESULT = 1006,
  OUTCMD_PREVIOUS_RESULT = 1007,
  OUTCMD_TAG_JUMP = 1008,
  OUTCMD_CLEAR = 1009,
  OUTCMD_FIND_NEXT = 1010,
  OUTCMD_FIND_PREVIOUS = 1011,
  OUTCMD_STATE = 1012,
  OUTCMD_COPY_ALL = 1013,
  OUTCMD_RELOAD_SETTINGS = 1014,
  OUTCMD_DOCK_LEFT = 1100,   // 1100-1103: left, right, top, bottom
};

constexpr int OUTPUT_EDIT_ID = 100;
constexpr DWORD OUTPUT_EDIT_STYLE = 0x503311C4;   // child, visible, both bars, group, tab stop,
                                                  // multi-line, auto scroll, want return, keep selection
constexpr int OUTPUT_STATE_DIALOG = 1616;
constexpr int OUTPUT_SHEET_GENERAL = 1586;
constexpr int OUTPUT_HELP_ID = 49444;

class OUTPUTPANE_SV final : public IPaneExtension {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(const void*, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddRef() override { return 0; }
  HRESULT STDMETHODCALLTYPE Release() override;
  int32_t STDMETHODCALLTYPE GetInterfaceVersion() override { return OUTPUT_PANE_INTERFACE_VERSION; }
  HRESULT STDMETHODCALLTYPE CreatePane(int flags, HWND serverWindow, uint16_t paneIndex, HWND hostFrame) override;
  HRESULT STDMETHODCALLTYPE Reserved5() override { return 0; }
  HRESULT STDMETHODCALLTYPE AttachToHost(HWND hostFrame) override;
  HRESULT STDMETHODCALLTYPE RefreshLists(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPaneWindow(HWND* out) override;
  HRESULT STDMETHODCALLTYPE LoadProjectFile(int, const WCHAR*, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveProjectFile(int, const WCHAR*, int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPaneMode(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPaneMode(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AppendOutput(int reserved, const WCHAR* text) override;
  HRESULT STDMETHODCALLTYPE GetProjectPath(int, WCHAR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PushOutput() override;
  HRESULT STDMETHODCALLTYPE PopOutput() override;
  HRESULT STDMETHODCALLTYPE Reserved17() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetProjectUpdated(int, int*) override { return E_NOTIMPL; }

  PaneLinks links;
  // Settings (key TwOutputPane).
  uint8_t showAtFirstLaunch;
  uint8_t rememberShowState;
  PaneFontSetting font;
  PaneColorSetting color;
  HBRUSH editBrush;              // from the background colour, made when first needed
  // The window and its edits.
  HWND paneWindow;
  HWND currentEdit;
  int32_t stackDepth;            // 0 ... OUTPUT_PANE_STACK_MAX
  HWND editStack[OUTPUT_PANE_STACK_MAX];  // oldest first
  PaneMetrics metrics;           // menu font, resolution, caption-button size
  HFONT editFont;
  int32_t busy;                  // a run request is being executed
  int32_t runKind;               // 0 a record of the editor, 1 a command line given as text
  char* paneFolder;              // result lines are resolved against it (local heap), or null
  int32_t captionTextWidth;
};

extern HMODULE g_outputPaneModule;

// --- the thread and the window (OutputPaneWindow.cpp) ---------------------------------------
DWORD WINAPI OutputPaneThreadMain(void* block);
HRESULT OutputPaneCreateWindow(OUTPUTPANE_SV* pane, int flags, uint16_t paneIndex, HWND hostFrame);
void CreateOutputEdit(OUTPUTPANE_SV* pane, int keepOld);
void DestroyOutputEdits(OUTPUTPANE_SV* pane);
void RecreateOutputEdit(OUTPUTPANE_SV* pane);
void LayoutOutputEdit(OUTPUTPANE_SV* pane);
void CreateOutputFont(OUTPUTPANE_SV* pane, int dpi);
void FetchEditorFolder(OUTPUTPANE_SV* pane);
void SetPaneFolder(OUTPUTPANE_SV* pane, const char* folder);
void CloseOutputPane(OUTPUTPANE_SV* pane);
// "Output", followed by "  Processing..." while busy.
void OutputPaneCaption(const OUTPUTPANE_SV* pane, WCHAR* buffer, int size);
HRESULT PushOutputNow(OUTPUTPANE_SV* pane);
HRESULT PopOutputNow(OUTPUTPANE_SV* pane);

// --- text, requests and result lines (OutputPaneRequests.cpp) --------------------------------
// The text with a final lone line feed made CR LF; other line feeds stay. The caller frees
// the copy with TW_FREE; null on a failed allocation.
WCHAR* OutputTextWithFinalCrLf(const WCHAR* text);
void AppendOutputText(const WCHAR* text, HWND edit);
LRESULT OutputPaneRequest(OUTPUTPANE_SV* pane, WPARAM code, LPARAM lParam);

// --- the edit, keys and search (OutputPaneEdit.cpp) --------------------------------------------
void SubclassOutputEdit(HWND edit);
bool OutputEditKey(OUTPUTPANE_SV* pane, bool alt, int key);
// Find in the output from the caret (1010 forward, 1011 backward); no wrap-around.
int FindInOutput(OUTPUTPANE_SV* pane, bool backward);

// --- menu, commands and settings (OutputPaneMenu.cpp) -----------------------------------------
void OutputPaneContextMenu(OUTPUTPANE_SV* pane, bool atCursor);
void OutputPaneCommand(OUTPUTPANE_SV* pane, int command);
void LoadOutputPaneSettings(OUTPUTPANE_SV* pane);
void SaveOutputPaneSettings(OUTPUTPANE_SV* pane);
// "Detail of output pane", one page "General"; OK saves the settings.
void ShowOutputSettingsSheet(OUTPUTPANE_SV* pane);
