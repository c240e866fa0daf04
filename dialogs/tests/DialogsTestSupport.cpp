#include "dialogs/tests/DialogsTestSupport.h"

#include "window/tests/KeyInput.h"
#include "platform/tests/ThreadWindows.h"
#include "platform/tests/Wait.h"

KitInstance::KitInstance() { ContextOfInstance(local.get()); }

KitInstance::~KitInstance() { FreeSettingsContext(local.get()); }

DialogDriver::DialogDriver(Body body) : dialogThread_(GetCurrentThreadId()) {
  thread_ = std::thread([this, body] { body(*this); });
}

DialogDriver::~DialogDriver() { Join(); }

void DialogDriver::Join() {
  if (joined_) return;
  joined_ = true;
  thread_.join();
}

bool DialogDriver::Check(bool ok, const std::string& what) {
  if (!ok) failures_ += what + "\n";
  return ok;
}

bool DialogDriver::WaitFor(const std::function<bool()>& pred, DWORD ms, const std::string& what) {
  return ::WaitFor(pred, ms) || Check(false, "did not come: " + what);
}

PageParent::PageParent()
    : window(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, GetModuleHandleW(nullptr),
                             nullptr)) {}

PageParent::~PageParent() {
  if (window) DestroyWindow(window);
}

HWND FindThreadDialog(DWORD thread, const WCHAR* caption) { return VisibleThreadWindow(thread, L"#32770", caption); }

HWND ThreadFocus(DWORD thread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

void TypeKey(std::initializer_list<WORD> held, WORD key) { Press(held, key); }

void ChooseRadio(HWND page, int id) {
  HWND radio = GetDlgItem(page, id);
  HWND first = radio;
  while (!(GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (GetWindowLongW(w, GWL_STYLE) & WS_GROUP)) break;
    if ((GetWindowLongW(w, GWL_STYLE) & 0xF) == BS_AUTORADIOBUTTON) SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(radio));
}

std::string PageOfTableName(const ::testing::TestParamInfo<PageOfTable>& info) {
  return std::string(info.param.backend == Backend::Registry ? "Registry" : "Ini") + "_Template" +
         std::to_string(info.param.templateId);
}
