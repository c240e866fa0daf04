#include "macro/MacroDde.h"

#include <string.h>

#include "macro/MacroErrors.h"
#include "macro/MacroEval.h"
#include "macro/MacroHelpers.h"
#include "macro/MacroMessages.h"
#include "macro/MacroRun.h"
#include "macro/MacroStatements.h"
#include "macro/MacroValueArgs.h"
#include "macrocompiler/MacroCode.h"
#include "platform/CheckedAlloc.h"
#include "platform/Messages.h"
#include "platform/MessageBoxHook.h"

namespace {

// The library's callback carries no context of ours: the clients of the process are
// found by their instance identifier (a window has one; a process seldom more than one).
constexpr int kClients = 8;
DDE_CLIENT* g_clients[kClients];

DDE_CLIENT* ClientOf(HCONV conversation) {
  for (DDE_CLIENT* c : g_clients)
    if (c && c->conversation == conversation) return c;
  return nullptr;
}

void Remember(DDE_CLIENT* client) {
  for (DDE_CLIENT*& c : g_clients)
    if (c == client) return;
  for (DDE_CLIENT*& c : g_clients)
    if (!c) {
      c = client;
      return;
    }
}

void Forget(DDE_CLIENT* client) {
  for (DDE_CLIENT*& c : g_clients)
    if (c == client) c = nullptr;
}

void FreeHandle(DDE_CLIENT* client, HSZ* handle) {
  if (*handle && !DdeFreeStringHandle(client->instanceId, *handle))
    PlatformMessageBoxA(nullptr, "Error - DdeFreeStringHandle", nullptr, MB_OK);
  *handle = nullptr;
}

HSZ MakeHandle(DDE_CLIENT* client, const char* text) {
  HSZ h = DdeCreateStringHandleA(client->instanceId, text, CP_WINANSI);
  if (!h) PlatformMessageBoxA(nullptr, "Error - DdeCreateStringHandle", nullptr, MB_OK);
  return h;
}

// The partner went away, or this side ends: the handles of the conversation go.
void DropConversation(DDE_CLIENT* client) {
  client->conversation = nullptr;
  FreeHandle(client, &client->service);
  FreeHandle(client, &client->topic);
  FreeHandle(client, &client->adviceItem);
  client->advice = nullptr;
}

// A synchronous transaction, the window's busy byte set meanwhile.
HDDEDATA Transact(DDE_CLIENT* client, const void* data, DWORD bytes, HSZ item, UINT type) {
  if (client->busy) *client->busy = 1;
  HDDEDATA answer = DdeClientTransaction(static_cast<LPBYTE>(const_cast<void*>(data)), bytes, client->conversation,
                                         item, CF_TEXT, type, kDdeTimeoutMs, nullptr);
  if (client->busy) *client->busy = 0;
  return answer;
}

HDDEDATA CALLBACK DdeClientCallback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA data, ULONG_PTR,
                                    ULONG_PTR) {
  DDE_CLIENT* client = ClientOf(conversation);
  if (!client) return nullptr;
  switch (type) {
    case XTYP_ADVDATA: {
      if (!client->advice || !data) return nullptr;
      const DWORD size = DdeGetData(data, nullptr, 0, 0);
      char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED, size + 1));
      if (!text) return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
      const DWORD read = DdeGetData(data, reinterpret_cast<LPBYTE>(text), size, 0);
      text[read <= size ? read : size] = 0;
      client->advice(client, text);
      TW_FREE(text);
      return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    }
    case XTYP_DISCONNECT:
      DropConversation(client);
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

void DdeClientInit(DDE_CLIENT* client) {
  if (client->initCount == 0) {
    DWORD id = 0;
    if (DdeInitializeA(&id, DdeClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return;
    client->instanceId = id;
    Remember(client);
  }
  ++client->initCount;
}

int DdeClientConnect(DDE_CLIENT* client, const char* service, const char* topic) {
  DdeClientInit(client);
  if (!client->initCount) return 0;
  DdeClientDisconnect(client);
  client->service = MakeHandle(client, service);
  client->topic = MakeHandle(client, topic);
  client->conversation = DdeConnect(client->instanceId, client->service, client->topic, nullptr);
  if (client->conversation) return 1;
  FreeHandle(client, &client->service);
  FreeHandle(client, &client->topic);
  return 0;
}

void DdeClientDisconnect(DDE_CLIENT* client) {
  if (!client->conversation) return;
  DdeDisconnect(client->conversation);
  DropConversation(client);
}

int DdeClientExecute(DDE_CLIENT* client, const char* command) {
  if (!client->conversation) return 0;
  HDDEDATA answer = Transact(client, command, static_cast<DWORD>(strlen(command) + 1), nullptr, XTYP_EXECUTE);
  return answer != nullptr;
}

int DdeClientPoke(DDE_CLIENT* client, const char* item, const char* data) {
  if (!client->conversation) return 0;
  HSZ handle = MakeHandle(client, item);
  HDDEDATA answer = Transact(client, data, static_cast<DWORD>(strlen(data) + 1), handle, XTYP_POKE);
  FreeHandle(client, &handle);
  return answer != nullptr;
}

int DdeClientRequest(DDE_CLIENT* client, const char* item, char* buffer, int capacity) {
  buffer[0] = 0;
  if (!client->conversation || capacity < 2) return 0;
  HSZ handle = MakeHandle(client, item);
  HDDEDATA data = Transact(client, nullptr, 0, handle, XTYP_REQUEST);
  FreeHandle(client, &handle);
  if (!data) return 0;
  DWORD size = 0;
  const char* bytes = reinterpret_cast<const char*>(DdeAccessData(data, &size));
  if (!bytes) {
    DdeFreeDataHandle(data);
    return 0;
  }
  // The data's size counts its own NUL; a server that sent none loses no character.
  DWORD m = size < static_cast<DWORD>(capacity - 1) ? size : static_cast<DWORD>(capacity - 1);
  DWORD n = 0;
  while (n < m && bytes[n]) ++n;
  memcpy(buffer, bytes, n);
  buffer[n] = 0;
  DdeUnaccessData(data);
  DdeFreeDataHandle(data);
  return 1;
}

int DdeClientStartAdvice(DDE_CLIENT* client, const char* item, void (*advice)(DDE_CLIENT*, const char*)) {
  if (!client->conversation) return 0;
  DdeClientStopAdvice(client);
  client->adviceItem = MakeHandle(client, item);
  HDDEDATA answer = Transact(client, nullptr, 0, client->adviceItem, XTYP_ADVSTART | XTYPF_ACKREQ);
  if (answer) {
    client->advice = advice;
    return 1;
  }
  FreeHandle(client, &client->adviceItem);
  return 0;
}

void DdeClientStopAdvice(DDE_CLIENT* client) {
  if (!client->conversation || !client->adviceItem) return;
  DWORD id = 0;
  DdeClientTransaction(nullptr, 0, client->conversation, client->adviceItem, CF_TEXT, XTYP_ADVSTOP, TIMEOUT_ASYNC, &id);
  FreeHandle(client, &client->adviceItem);
  client->advice = nullptr;
}

void DdeClientUninit(DDE_CLIENT* client) {
  if (!client->initCount) return;
  client->initCount = 0;
  DdeClientDisconnect(client);
  DdeUninitialize(client->instanceId);
  client->instanceId = 0;
  Forget(client);
}

// --- the macro side ------------------------------------------------------------------------

namespace {

DDE_ADVICE_STATE* Advice(MACRO_RUN_STATE* rs) { return rs->ddeAdvice; }

// Advice data: into the variable; a wait that runs is woken (its worker posts the wake-up,
// so that one wait takes one wake-up and no stray one ends a later wait).
void MacroAdviceReceiver(DDE_CLIENT* client, const char* text) {
  auto* rs = static_cast<MACRO_RUN_STATE*>(client->owner);
  DDE_ADVICE_STATE* a = Advice(rs);
  if (!a) return;
  InterlockedExchange(&a->arrived, 1);
  if (a->variable[0]) SetStringVariable(rs, a->variable, text);
  if (a->waiting && a->event) SetEvent(a->event);
}

const uint8_t* After(MACRO_RUN_STATE* rs, const uint8_t* p, bool more) { return more ? SkipExpression(rs, p) : p; }

// The advice variable's name: a string variable reference, its indices built in, and
// nothing after it.
bool AdviceVariable(MACRO_RUN_STATE* rs, const uint8_t** p, char* name, bool* more) {
  const uint8_t* c = *p;
  if (*c != TOK_STRVAR) {
    ReportMacroError(rs, MACRO_STR_NOT_STRING_NAME);
    return false;
  }
  const char* base = reinterpret_cast<const char*>(c + 1);
  c += strlen(base) + 2;
  if (*c == TOK_INDEX) {
    char* built = MacroBuildIndexedName(rs, base, &c);
    if (!built) return false;
    lstrcpynA(name, built, 39);
    MacroPopNameBuffer(rs);
  } else {
    lstrcpynA(name, base, 39);
  }
  if (*c != TOK_END && *c != TOK_CONTINUE) {
    ReportMacroError(rs, MACRO_STR_NOT_STRING_NAME);
    return false;
  }
  *more = *c == TOK_CONTINUE;
  *p = c + 1;
  return true;
}

// ddewaitadvice: the worker waits on the event for the time-out and wakes the window.
int WaitForDdeAdvice(MACRO_RUN_STATE* rs, int64_t timeout) {
  MacroHost* host = rs->host;
  DDE_ADVICE_STATE* a = Advice(rs);
  *host->result = 0;
  if (timeout <= 0 || !a) return 0;
  rs->waitTimeout = timeout > INT32_MAX ? INT32_MAX : static_cast<int32_t>(timeout);
  InterlockedExchange(&a->arrived, 0);
  a->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  volatile LONG running = 0;
  MacroAdviceWait wait = {rs, a->event, &running};
  rs->waitDone = 0;
  InterlockedExchange(&a->waiting, 1);
  HANDLE worker = CreateThread(nullptr, 8192, AdviceWaitThread, &wait, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  int ok = 0;
  if (worker) {
    ok = WaitWithMacroMessages(rs);
    // A stopped wait ends its worker through its own event, never from outside.
    if (!rs->waitDone && a->event) SetEvent(a->event);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    MSG m;
    while (PeekMessageW(&m, MacroHostFrame(host), WMX_MACRO_WAKEUP, WMX_MACRO_WAKEUP, PM_REMOVE)) {
    }
  }
  InterlockedExchange(&a->waiting, 0);
  if (a->event) CloseHandle(a->event);
  a->event = nullptr;
  if (a->arrived) *host->result = 1;
  return ok;
}

}  // namespace

DDE_CLIENT* MacroDdeClient(MACRO_RUN_STATE* rs) {
  if (!rs->dde) {
    rs->dde = static_cast<DDE_CLIENT*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(DDE_CLIENT)));
    rs->ddeAdvice = static_cast<DDE_ADVICE_STATE*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(DDE_ADVICE_STATE)));
    if (!rs->dde || !rs->ddeAdvice) {
      FreeMacroDde(rs);
      return nullptr;
    }
    rs->dde->owner = rs;
  }
  rs->dde->busy = rs->host->ddeBusy;
  return rs->dde;
}

void EndMacroDde(MACRO_RUN_STATE* rs) {
  if (rs->dde) DdeClientDisconnect(rs->dde);
}

void FreeMacroDde(MACRO_RUN_STATE* rs) {
  if (rs->dde) DdeClientUninit(rs->dde);
  rs->dde = static_cast<DDE_CLIENT*>(TW_FREE(rs->dde));
  rs->ddeAdvice = static_cast<DDE_ADVICE_STATE*>(TW_FREE(rs->ddeAdvice));
}

const uint8_t* DdeStatement(MACRO_RUN_STATE* rs, unsigned opcode, const char* first, const uint8_t* p, bool more) {
  MacroHost* host = rs->host;
  if ((opcode == OP_DDEINITIATE || opcode == OP_DDEPOKE) && EditModeGuard(rs)) return nullptr;
  DDE_CLIENT* client = MacroDdeClient(rs);
  if (!client) {
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return nullptr;
  }
  // ddeinitiate, ddepoke, ddestartadvice and ddewaitadvice are pairs: their second
  // operand follows the first one's end, not a continuation mark.
  switch (opcode) {
    case OP_DDEINITIATE:
    case OP_DDEPOKE: {
      MacroTempText second(rs);
      if (!MacroOperandString(rs, &p, &second, &more)) return nullptr;
      *host->result = opcode == OP_DDEINITIATE ? DdeClientConnect(client, first, second.c_str())
                                   : DdeClientPoke(client, first, second.c_str());
      return After(rs, p, more);
    }
    case OP_DDEEXECUTE:
      *host->result = DdeClientExecute(client, first);
      return After(rs, p, more);
    case OP_DDESTARTADVICE: {
      char name[39] = "";
      if (!AdviceVariable(rs, &p, name, &more)) return nullptr;
      DDE_ADVICE_STATE* a = rs->ddeAdvice;
      lstrcpynA(a->variable, name, sizeof a->variable);
      a->wake = MacroHostFrame(host);
      *host->result = DdeClientStartAdvice(client, first, MacroAdviceReceiver);
      return After(rs, p, more);
    }
    case OP_DDESTOPADVICE:
      *host->result = 1;
      DdeClientStopAdvice(client);
      return After(rs, p, more);
    case OP_DDEWAITADVICE: {
      int64_t timeout = 0;
      if (!MacroOperandNumber(rs, &p, &timeout, &more)) return nullptr;
      if (!WaitForDdeAdvice(rs, timeout)) return nullptr;
      return After(rs, p, more);
    }
    default:
      return After(rs, p, more);
  }
}

int DdeRequestValue(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned) {
  MacroTempText item(rs);
  if (!MacroArgString(rs, cursor, &item)) return 0;
  DDE_CLIENT* client = MacroDdeClient(rs);
  constexpr int kCapacity = 65536;
  char* buffer = static_cast<char*>(TW_ALLOC(LMEM_FIXED, kCapacity));
  if (!client || !buffer) {
    TW_FREE(buffer);
    ReportMacroError(rs, MACRO_STR_NO_MEMORY);
    return 0;
  }
  DdeClientRequest(client, item.c_str(), buffer, kCapacity);
  const int ok = SetStringValue(rs, buffer);
  TW_FREE(buffer);
  return ok;
}
