// The two binary interfaces between the editor program and the pane plug-ins. Both are
// tables of virtual operations whose slot order and argument lists are fixed: the
// resident process drives every pane through IPaneExtension, and a pane reaches the
// editor's services through the ITsrTarnwick object the resident window hands it.
// Neither has a reference count: Release deletes the object.
#pragma once
#include <windows.h>
#include <stdint.h>

// The host version the editor passes to CreatePaneExtensionInstance, and the lowest
// interface version it accepts from the object it gets back.
constexpr unsigned PANE_HOST_VERSION = 0x84299;
constexpr int32_t PANE_MIN_INTERFACE_VERSION = 0x10107;
// Gates and interface versions of the two libraries.
constexpr unsigned EXPLORER_PANE_HOST_GATE = 0x83310;
constexpr int32_t EXPLORER_PANE_INTERFACE_VERSION = 0x10110;
constexpr unsigned OUTPUT_PANE_HOST_GATE = 0x80107;
constexpr int32_t OUTPUT_PANE_INTERFACE_VERSION = 0x10107;
// The only kind of the project slots: a project file.
constexpr int PANE_PROJECT_KIND = 5;
// Child ids: the hosts in the editor frame, the pane window in its host.
constexpr int EXPLORER_PANE_HOST_ID = 128;
constexpr int OUTPUT_PANE_HOST_ID = 129;
constexpr int PANE_WINDOW_ID = 99;
// The output pane's stack of pushed outputs.
constexpr int OUTPUT_PANE_STACK_MAX = 32;

#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001L)
#endif

// Slot order is the binary interface (slots 0 ... 18).
class IPaneExtension {
 public:
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(const void* iid, void** out) = 0;            // 0
  virtual HRESULT STDMETHODCALLTYPE AddRef() = 0;                                               // 1
  virtual HRESULT STDMETHODCALLTYPE Release() = 0;                                              // 2
  virtual int32_t STDMETHODCALLTYPE GetInterfaceVersion() = 0;                                  // 3
  virtual HRESULT STDMETHODCALLTYPE CreatePane(int flags, HWND serverWindow, uint16_t paneIndex,
                                               HWND hostFrame) = 0;                             // 4
  virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;                                            // 5
  virtual HRESULT STDMETHODCALLTYPE AttachToHost(HWND hostFrame) = 0;                           // 6
  virtual HRESULT STDMETHODCALLTYPE RefreshLists(int what) = 0;                                 // 7
  virtual HRESULT STDMETHODCALLTYPE GetPaneWindow(HWND* out) = 0;                               // 8
  virtual HRESULT STDMETHODCALLTYPE LoadProjectFile(int kind, const WCHAR* path, int flags) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE SaveProjectFile(int kind, const WCHAR* path, int flags) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE SetPaneMode(int mode) = 0;                                  // 11
  virtual HRESULT STDMETHODCALLTYPE GetPaneMode(int* out) = 0;                                  // 12
  virtual HRESULT STDMETHODCALLTYPE AppendOutput(int reserved, const WCHAR* text) = 0;          // 13
  virtual HRESULT STDMETHODCALLTYPE GetProjectPath(int kind, WCHAR* buffer) = 0;                // 14
  virtual HRESULT STDMETHODCALLTYPE PushOutput() = 0;                                           // 15
  virtual HRESULT STDMETHODCALLTYPE PopOutput() = 0;                                            // 16
  virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;                                           // 17
  virtual HRESULT STDMETHODCALLTYPE GetProjectUpdated(int kind, int* out) = 0;                  // 18
};

// The export every pane library has: null when the host is older than the library's gate.
typedef IPaneExtension* (*CreatePaneExtensionInstanceFn)(unsigned hostVersion);

// The editor's services for the panes (slots 0 ... 17). Texts are internal text unless
// named UTF-16. Every call runs on the calling pane's thread.
class ITsrTarnwick {
 public:
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(const void* iid, void** out) = 0;             // 0
  virtual HRESULT STDMETHODCALLTYPE AddRef() = 0;                                                // 1
  virtual HRESULT STDMETHODCALLTYPE Release() = 0;                                               // 2
  virtual int STDMETHODCALLTYPE TranslateKey(int virtualKey, BOOL alt, BOOL ctrl, BOOL shift) = 0;  // 3
  virtual int STDMETHODCALLTYPE FileDialog(HWND owner, const char* filter, char* path, int save,
                                           const char* defaultExtension, const char* title) = 0;   // 4
  virtual int STDMETHODCALLTYPE BrowseFolder(HWND owner, char* folder) = 0;                      // 5
  virtual void STDMETHODCALLTYPE DeleteFileHistory(int reserved, int index) = 0;                 // 6
  virtual int STDMETHODCALLTYPE RunProcess(void* runRequest) = 0;                                // 7
  virtual int STDMETHODCALLTYPE TagJump(const char* line, const char* folder, int reserved, int flags,
                                        HWND caller, void* context, char* message) = 0;          // 8
  virtual int STDMETHODCALLTYPE BeginBusy(const char* folder) = 0;                               // 9
  virtual int STDMETHODCALLTYPE EndBusy() = 0;                                                   // 10
  virtual int STDMETHODCALLTYPE SetOutputPaneBusy(int busy) = 0;                                 // 11
  virtual int STDMETHODCALLTYPE ShowHelp(int helpId) = 0;                                        // 12
  virtual int STDMETHODCALLTYPE SearchText(const WCHAR* text, int start, int* position, int* length) = 0;  // 13
  virtual int STDMETHODCALLTYPE ShowFindDialog(HWND owner) = 0;                                  // 14
  virtual int STDMETHODCALLTYPE DrawColorButton(const DRAWITEMSTRUCT* item) = 0;                 // 15
  virtual int STDMETHODCALLTYPE ChooseColorButton(HWND dialog, int buttonId) = 0;                // 16
  virtual int STDMETHODCALLTYPE ChooseFontDialog(HWND owner, char* faceName, int* tenths) = 0;   // 17
};

// The message buffer of ITsrTarnwick::TagJump holds at least this many bytes.
constexpr int TSR_TAGJUMP_MESSAGE_BYTES = 1040;
// The folder buffer of ITsrTarnwick::BrowseFolder.
constexpr int TSR_FOLDER_BYTES = 1040;
