// Macros as DDE clients of a server this test runs on a thread of its own: a request, a
// poke and an execute reach it, an advice loop's data lands in a string variable while
// ddewaitadvice waits, and nothing is answered once the conversation has ended.
#include <gtest/gtest.h>

#include <windows.h>
#include <ddeml.h>

#include <string>

#include "../MacroTestSupport.h"

namespace {

struct DdeServer {
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD instance = 0;
  HSZ service = nullptr, topic = nullptr, clock = nullptr;
  volatile LONG advising = 0;
  std::string poked, executed;
};

DdeServer* g_server = nullptr;

std::string DataText(HDDEDATA data) {
  DWORD size = DdeGetData(data, nullptr, 0, 0);
  std::string text(size, '\0');
  DdeGetData(data, reinterpret_cast<LPBYTE>(&text[0]), size, 0);
  return text.c_str();
}

HDDEDATA CALLBACK ServerCallback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  DdeServer* s = g_server;
  char name[64] = "";
  if (item) DdeQueryStringA(s->instance, item, name, sizeof name, CP_WINANSI);
  auto text = [&](const char* t) {
    return DdeCreateDataHandle(s->instance, reinterpret_cast<LPBYTE>(const_cast<char*>(t)),
                               static_cast<DWORD>(strlen(t) + 1), 0, item, CF_TEXT, 0);
  };
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DdeCmpStringHandles(topic, s->topic) == 0));
    case XTYP_REQUEST:
      return format == CF_TEXT && strcmp(name, "greeting") == 0 ? text("hello") : nullptr;
    case XTYP_POKE:
      s->poked = std::string(name) + "=" + DataText(data);
      return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    case XTYP_EXECUTE:
      s->executed = DataText(data);
      return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    case XTYP_ADVSTART:
      InterlockedExchange(&s->advising, 1);
      return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(strcmp(name, "clock") == 0));
    case XTYP_ADVSTOP:
      InterlockedExchange(&s->advising, 0);
      return nullptr;
    case XTYP_ADVREQ:
      return text("tick");
    default:
      return nullptr;
  }
}

// The server sends the clock's value every 100 ms while a client advises on it, so a
// wait that starts at any time sees data come.
DWORD WINAPI ServerThread(void* p) {
  DdeServer* s = static_cast<DdeServer*>(p);
  DdeInitializeA(&s->instance, ServerCallback, APPCLASS_STANDARD, 0);
  s->service = DdeCreateStringHandleA(s->instance, "TwReachService", CP_WINANSI);
  s->topic = DdeCreateStringHandleA(s->instance, "Topic", CP_WINANSI);
  s->clock = DdeCreateStringHandleA(s->instance, "clock", CP_WINANSI);
  DdeNameService(s->instance, s->service, nullptr, DNS_REGISTER);
  SetTimer(nullptr, 0, 100, nullptr);
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  SetEvent(s->ready);
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_TIMER && s->advising) DdePostAdvise(s->instance, s->topic, s->clock);
    DispatchMessageW(&m);
  }
  DdeNameService(s->instance, s->service, nullptr, DNS_UNREGISTER);
  DdeUninitialize(s->instance);
  return 0;
}

struct MacroDde : ::testing::Test {
  DdeServer server;
  void SetUp() override {
    g_server = &server;
    server.thread = CreateThread(nullptr, 0, ServerThread, &server, 0, &server.threadId);
    ASSERT_NE(server.thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(server.ready, 10000), WAIT_OBJECT_0);
  }
  void TearDown() override {
    PostThreadMessageW(server.threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(server.thread, 10000);
    CloseHandle(server.thread);
    CloseHandle(server.ready);
    g_server = nullptr;
  }
};

// Under Wine the system's own DDE server answers a request with its data and then a
// stray acknowledgement, and an asynchronous ddestopadvice leaves its answer for the next
// transaction: a synchronous transaction after either takes the stray answer for its own.
// So the request with data comes last here, and the advice loop has a test of its own.
TEST_F(MacroDde, ConversationRequestPokeExecute) {
  FakeEditor editor;
  ASSERT_EQ(editor.Run("ddeexecute \"[early]\";\ninsert str(result);\n"
                       "ddeinitiate \"TwReachService\", \"Topic\";\ninsert str(result) + \",\";\n"
                       "ddepoke \"store\", \"poked\";\ninsert str(result);\n"
                       "ddeexecute \"[run(1)]\";\ninsert str(result) + \",\";\n"
                       "insert dderequest(\"nothing\") + \",\" + dderequest(\"greeting\") + \",\";\n"
                       "ddeterminate;\n"
                       "insert dderequest(\"greeting\") + \"|\";\nddeexecute \"[late]\";\ninsert str(result);\n"),
            1);
  EXPECT_EQ(editor.text, "01,11,,hello,|0");
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  EXPECT_EQ(server.poked, "store=poked");
  EXPECT_EQ(server.executed, "[run(1)]");
}

TEST_F(MacroDde, AdviceLandsInTheVariable) {
  FakeEditor editor;
  uint8_t busy = 0;
  editor.host.ddeBusy = &busy;
  ASSERT_EQ(editor.Run("ddeinitiate \"TwReachService\", \"Topic\";\n"
                       "ddestartadvice \"clock\", $v[1];\ninsert str(result);\n"
                       "ddewaitadvice \"\", 10000;\ninsert str(result) + $v[1] + \",\";\n"
                       "ddestopadvice \"\";\ninsert str(result);\nddeterminate;\n"),
            1);
  EXPECT_EQ(editor.text, "11tick,1");
  EXPECT_TRUE(editor.boxes.empty()) << editor.boxes[0].text;
  EXPECT_EQ(busy, 0) << "the busy byte is set only while a transaction waits";
}

// A wait that no data ends gives result 0 and the macro goes on.
TEST_F(MacroDde, WaitWithoutDataGoesOn) {
  FakeEditor editor;
  ASSERT_EQ(editor.Run("ddeinitiate \"TwReachService\", \"Topic\";\n"
                       "ddewaitadvice \"\", 300;\ninsert str(result) + \"on\";\n"),
            1);
  EXPECT_EQ(editor.text, "0on");
}

// A service nobody offers gives result 0; the statements after it find no conversation.
TEST_F(MacroDde, NoServerNoConversation) {
  FakeEditor editor;
  ASSERT_EQ(editor.Run("ddeinitiate \"TwNoSuchService\", \"Topic\";\ninsert str(result);\n"
                       "ddepoke \"store\", \"x\";\ninsert str(result) + dderequest(\"greeting\") + \"|\";\n"),
            1);
  EXPECT_EQ(editor.text, "00|");
  EXPECT_EQ(server.poked, "");
}

// A time-out of 0 ends the macro without a word.
TEST_F(MacroDde, WaitingForNothingEndsTheMacro) {
  FakeEditor editor;
  editor.Run("ddeinitiate \"TwReachService\", \"Topic\";\nddewaitadvice \"\", 0;\ninsert \"after\";\n");
  EXPECT_EQ(editor.text, "");
  EXPECT_TRUE(editor.boxes.empty());
}

}  // namespace
