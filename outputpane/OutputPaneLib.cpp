// The library: its entry, the exports and the object's slots. The slots run on the
// resident window's thread and reach the pane only through its window.
#include <new>

#include "outputpane/OutputPane.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"

HMODULE g_outputPaneModule;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_outputPaneModule = module;
    BindPaneRegistryApi(module);
  }
  return TRUE;
}

extern "C" {

__declspec(dllexport) IPaneExtension* CreatePaneExtensionInstance(unsigned hostVersion) {
  if (hostVersion < OUTPUT_PANE_HOST_GATE) return nullptr;
  void* memory = TW_ALLOC(LPTR, sizeof(OUTPUTPANE_SV));
  if (!memory) return nullptr;
  return new (memory) OUTPUTPANE_SV();
}

__declspec(dllexport) LRESULT GetWindowHandle(HWND editor) { return SendExportRequest(editor, PANEREQ_OUT_GETWINDOW, 0); }

__declspec(dllexport) LRESULT Output(HWND editor, const char* text) {
  if (!WindowOfThisProcess(editor)) return 0;
  return SendExportRequest(editor, PANEREQ_OUT_OUTPUT, reinterpret_cast<LPARAM>(text));
}

__declspec(dllexport) LRESULT Push(HWND editor) { return SendExportRequest(editor, PANEREQ_OUT_PUSH, 0); }
__declspec(dllexport) LRESULT Pop(HWND editor) { return SendExportRequest(editor, PANEREQ_OUT_POP, 0); }

// A marker for the editor's macro-library loader.
__declspec(dllexport) void STARTUNIMACRO(void*) {}

}  // extern "C"

// --- slots -------------------------------------------------------------------------------------

HRESULT OUTPUTPANE_SV::Release() {
  this->~OUTPUTPANE_SV();
  TW_FREE(this);
  return 0;
}

HRESULT OUTPUTPANE_SV::CreatePane(int flags, HWND serverWindow, uint16_t paneIndex, HWND hostFrame) {
  paneWindow = nullptr;
  return StartPaneThread(this, flags, serverWindow, paneIndex, hostFrame, OutputPaneThreadMain);
}

HRESULT OUTPUTPANE_SV::AttachToHost(HWND hostFrame) {
  HWND host = hostFrame ? GetDlgItem(hostFrame, OUTPUT_PANE_HOST_ID) : nullptr;
  HWND parent = paneWindow ? GetParent(paneWindow) : nullptr;
  if (!host || !parent) return E_FAIL;
  DWORD paneThread = GetWindowThreadProcessId(paneWindow, nullptr);
  DWORD parentThread = GetWindowThreadProcessId(parent, nullptr);
  if (parentThread != paneThread) AttachThreadInput(paneThread, parentThread, FALSE);
  // A pane made in its host is there already: SetParent would hide it and show it again
  // (a flicker, and a moment in which GetPaneWindow finds no visible pane).
  if (parent != host) SetParent(paneWindow, host);
  DWORD frameThread = GetWindowThreadProcessId(hostFrame, nullptr);
  // The pane's thread joins the frame thread's input, not the frame the pane's: a frame
  // that took one pane's input would leave it for the next pane's, and the keys given to
  // the first pane would stay with the frame.
  if (frameThread != paneThread) AttachThreadInput(paneThread, frameThread, TRUE);
  return 0;
}

HRESULT OUTPUTPANE_SV::GetPaneWindow(HWND* out) {
  if (!out) return E_FAIL;
  *out = paneWindow && IsWindowVisible(paneWindow) ? paneWindow : nullptr;
  return 0;
}

HRESULT OUTPUTPANE_SV::AppendOutput(int reserved, const WCHAR* text) {
  if (reserved != 0) return E_FAIL;
  if (!paneWindow || !text) return E_FAIL;
  return static_cast<HRESULT>(SendMessageW(paneWindow, OUTPANE_MSG_APPEND, 0, reinterpret_cast<LPARAM>(text)));
}

HRESULT OUTPUTPANE_SV::PushOutput() {
  return paneWindow ? static_cast<HRESULT>(SendMessageW(paneWindow, OUTPANE_MSG_PUSH, 0, 0)) : E_FAIL;
}

HRESULT OUTPUTPANE_SV::PopOutput() {
  return paneWindow ? static_cast<HRESULT>(SendMessageW(paneWindow, OUTPANE_MSG_POP, 0, 0)) : E_FAIL;
}
