#include "TarnmacLoader.h"

namespace {

std::vector<BoxRecord> g_boxes;

int RecordBox(HWND, const WCHAR* text, const WCHAR* caption, UINT flags) {
  g_boxes.push_back(BoxRecord{text ? text : L"", caption == nullptr, flags});
  return IDOK;
}

template <class F>
void Bind(TarnmacApi* t, F& slot, const char* name) {
  slot = reinterpret_cast<F>(GetProcAddress(t->module, name));
  if (!slot) ++t->missing;
}

}  // namespace

TarnmacApi* Tarnmac() {
  static TarnmacApi api;
  static bool tried = false;
  if (tried) return api.module ? &api : nullptr;
  tried = true;
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  while (n > 0 && path[n - 1] != '\\') --n;
  lstrcpyA(path + n, "TARNMAC.DLL");
  api.module = LoadLibraryA(path);
  if (!api.module) return nullptr;
  TarnmacApi* t = &api;
  Bind(t, t->InitMacroEx, "InitMacroEx");
  Bind(t, t->LoadMacro, "LoadMacro");
  Bind(t, t->SaveMacro, "SaveMacro");
  Bind(t, t->BeginMacro, "BeginMacro");
  Bind(t, t->EndMacro, "EndMacro");
  Bind(t, t->SetNumVar, "SetNumVar");
  Bind(t, t->GetNumVar, "GetNumVar");
  Bind(t, t->SetNumVar2, "SetNumVar2");
  Bind(t, t->GetNumVar2, "GetNumVar2");
  Bind(t, t->SetStrVar, "SetStrVar");
  Bind(t, t->GetStrVar, "GetStrVar");
  Bind(t, t->ClearLocalVar, "ClearLocalVar");
  Bind(t, t->GiveNestCount, "GiveNestCount");
  Bind(t, t->PushMacro, "PushMacro");
  Bind(t, t->PopMacro, "PopMacro");
  Bind(t, t->VarLock, "VarLock");
  Bind(t, t->VarUnlock, "VarUnlock");
  Bind(t, t->SwitchProcess, "SwitchProcess");
  Bind(t, t->CancelSwitchProcess, "CancelSwitchProcess");
  Bind(t, t->CloseHandleAfterDup, "CloseHandleAfterDup");
  Bind(t, t->GetLabelCache, "GetLabelCache");
  Bind(t, t->GetSetLineNoInfo, "GetSetLineNoInfo");
  Bind(t, t->GetAndOrNotMixErrorLineNo, "GetAndOrNotMixErrorLineNo");
  Bind(t, t->SetCodePage, "SetCodePage");
  Bind(t, t->ShowVars, "ShowVars");
  Bind(t, t->TestSetMessageBoxHook, "TarnmacTestSetMessageBoxHook");
  Bind(t, t->TestSetDebugOutput, "TarnmacTestSetDebugOutput");
  Bind(t, t->TestInfo, "TarnmacTestInfo");
  Bind(t, t->TestCheckStore, "TarnmacTestCheckStore");
  return t;
}

int CompileMacro(const std::string& source, std::vector<unsigned char>* code, int capacity) {
  code->assign(capacity > 0 ? capacity : 1, 0xEE);
  std::string text = source;
  text.push_back('\0');
  text.push_back('\0');
  int n = Tarnmac()->LoadMacro(nullptr, "test.mac", text.data(), static_cast<int>(source.size()), code->data(),
                               capacity);
  code->resize(n > 0 ? n : 0);
  return n;
}

std::string PrintMacro(const unsigned char* code, int length, int* ok) {
  // one scratch file for the whole run, emptied before each listing
  static HANDLE f = INVALID_HANDLE_VALUE;
  if (f == INVALID_HANDLE_VALUE) {
    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "mac", 0, path);
    f = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  }
  SetFilePointer(f, 0, nullptr, FILE_BEGIN);
  SetEndOfFile(f);
  int r = Tarnmac()->SaveMacro(nullptr, f, code, length);
  if (ok) *ok = r;
  DWORD size = GetFileSize(f, nullptr);
  std::string text(size, '\0');
  SetFilePointer(f, 0, nullptr, FILE_BEGIN);
  DWORD got = 0;
  if (size) ReadFile(f, &text[0], size, &got, nullptr);
  return text;
}

std::string PrintMacro(const std::vector<unsigned char>& code, int* ok) {
  return PrintMacro(code.data(), static_cast<int>(code.size()), ok);
}

void InstallBoxRecorder() {
  if (Tarnmac()) Tarnmac()->TestSetMessageBoxHook(RecordBox);
}

std::vector<BoxRecord>& Boxes() { return g_boxes; }

std::string Narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(932, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  if (n) WideCharToMultiByte(932, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}
