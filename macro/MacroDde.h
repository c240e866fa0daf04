// The DDE client of a window's macros: one conversation at a time through the system's
// DDE management library, as a client only, text in CF_TEXT. ddeinitiate opens it,
// ddeexecute, ddepoke and dderequest act on it, ddestartadvice/ddestopadvice run a hot
// link whose data lands in a string variable, ddewaitadvice waits for such data, and
// ddeterminate or the end of the run closes it.
#pragma once
#include <windows.h>
#include <ddeml.h>
#include <stdint.h>

struct MACRO_RUN_STATE;

struct DDE_CLIENT {
  void* owner;                 // the run state of the window
  int32_t initCount;           // ddeinitiate calls since the library was initialised; 0 not initialised
  HCONV conversation;          // null: none open
  DWORD instanceId;
  HSZ service, topic;
  HSZ adviceItem;              // null: no advice loop runs
  void (*advice)(DDE_CLIENT* client, const char* text);   // null: no advice loop runs
  uint8_t* busy;               // the window's transaction-busy byte (null: none)
};

// The macro side of the advice loop, kept by the run state with the client.
struct DDE_ADVICE_STATE {
  char variable[39];           // the string variable that receives the data (38 characters at most)
  HWND wake;                   // the editor frame when the loop started
  volatile LONG arrived;       // data came since the flag was cleared
  volatile LONG waiting;       // ddewaitadvice waits
  HANDLE event;                // exists only while ddewaitadvice waits
};

// Synchronous transactions wait this long at most.
constexpr DWORD kDdeTimeoutMs = 60000;

void DdeClientInit(DDE_CLIENT* client);
int DdeClientConnect(DDE_CLIENT* client, const char* service, const char* topic);
void DdeClientDisconnect(DDE_CLIENT* client);
int DdeClientExecute(DDE_CLIENT* client, const char* command);
int DdeClientPoke(DDE_CLIENT* client, const char* item, const char* data);
// The data of the item into buffer (capacity bytes with the NUL); 0 and an empty buffer
// when there is no conversation or no data came.
int DdeClientRequest(DDE_CLIENT* client, const char* item, char* buffer, int capacity);
int DdeClientStartAdvice(DDE_CLIENT* client, const char* item, void (*advice)(DDE_CLIENT*, const char*));
void DdeClientStopAdvice(DDE_CLIENT* client);
void DdeClientUninit(DDE_CLIENT* client);

// The window's client and advice state, made on first use (null when memory ran out).
DDE_CLIENT* MacroDdeClient(MACRO_RUN_STATE* rs);
// The end of a run closes the conversation; the window's end frees everything.
void EndMacroDde(MACRO_RUN_STATE* rs);
void FreeMacroDde(MACRO_RUN_STATE* rs);

// The statements 64 and 66-70 (the general group's first string already in `first`;
// ddeterminate is a bare statement of the editor-state group); the value function
// dderequest (114).
const uint8_t* DdeStatement(MACRO_RUN_STATE* rs, unsigned opcode, const char* first, const uint8_t* p, bool more);
int DdeRequestValue(MACRO_RUN_STATE* rs, const uint8_t** cursor, unsigned token);
