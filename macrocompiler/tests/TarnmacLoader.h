// Binds TARNMAC.DLL by name from the program's folder, as the editor does, and
// keeps one pointer per export. Used by the tests, the child process and the bench.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "macrocompiler/TarnmacApi.h"

struct TarnmacApi {
  HMODULE module = nullptr;
  InitMacroExFn InitMacroEx;
  LoadMacroFn LoadMacro;
  SaveMacroFn SaveMacro;
  BeginMacroFn BeginMacro;
  EndMacroFn EndMacro;
  SetNumVarFn SetNumVar;
  GetNumVarFn GetNumVar;
  SetNumVar2Fn SetNumVar2;
  GetNumVar2Fn GetNumVar2;
  SetStrVarFn SetStrVar;
  GetStrVarFn GetStrVar;
  ClearLocalVarFn ClearLocalVar;
  GiveNestCountFn GiveNestCount;
  PushMacroFn PushMacro;
  PopMacroFn PopMacro;
  VarLockFn VarLock;
  VarUnlockFn VarUnlock;
  SwitchProcessFn SwitchProcess;
  CancelSwitchProcessFn CancelSwitchProcess;
  CloseHandleAfterDupFn CloseHandleAfterDup;
  GetLabelCacheFn GetLabelCache;
  GetSetLineNoInfoFn GetSetLineNoInfo;
  GetAndOrNotMixErrorLineNoFn GetAndOrNotMixErrorLineNo;
  SetCodePageFn SetCodePage;
  ShowVarsFn ShowVars;
  TarnmacTestSetMessageBoxHookFn TestSetMessageBoxHook;
  void*(WINAPI* TestSetDebugOutput)(void (*)(const char*));
  TarnmacTestInfoFn TestInfo;
  TarnmacTestCheckStoreFn TestCheckStore;
  int missing = 0;   // exports that could not be bound
};

// Loads the library once per process; null when it cannot be loaded.
TarnmacApi* Tarnmac();

// Compiles source (a NUL follows it in the string); returns the length or -1.
int CompileMacro(const std::string& source, std::vector<unsigned char>* code, int capacity = 0x40000);
// Prints code with SaveMacro into a temporary file and returns the text; *ok gets the result.
std::string PrintMacro(const std::vector<unsigned char>& code, int* ok = nullptr);
std::string PrintMacro(const unsigned char* code, int length, int* ok = nullptr);

// Message boxes answered inside the library: every box text is recorded (UTF-8 of
// the UTF-16 text) and answered IDOK.
struct BoxRecord {
  std::wstring text;
  bool captionNull;
  UINT flags;
};
void InstallBoxRecorder();
std::vector<BoxRecord>& Boxes();
std::string Narrow(const std::wstring& w);   // to code page 932 bytes
