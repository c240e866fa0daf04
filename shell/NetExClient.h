// The client of the network explorer add-in (twnetex.dll, the COM object
// "TwNetEx.MainCls"): web pages and FTP files are fetched, saved and browsed through it,
// and it can place an address bar and toolbar in the editor's frame. Every function is
// reached by name through the object's IDispatch. The add-in lies outside the system; a
// missing one makes CreateNetExClient answer 0 and every call answer 0 or an empty text.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <stdint.h>

// One per use; the window keeps a long-lived one for its bars. InitNetExClient zeroes it.
struct NetExClient {
  IDispatch* dispatch;   // null: no add-in object
  int32_t topHeight;     // the top bar's height (its "ToolbarHeight")
  HWND topBar;           // "TW32ADDINBAR" child of the frame
  HWND topToolbar;       // the add-in's toolbar inside it ("LoadToolbar")
};

constexpr int NETEX_BAR_ID = 130;
constexpr int NETEX_ADDRESS_BYTES = 1039;   // the address bar's text ("ToolbarAddress")

void InitNetExClient(NetExClient* client);
// 1 when the object exists (probeOnly: when its class is registered). The library, when
// needed, is only the program folder's twnetex.dll; it is asked to register itself at most
// once per process.
int CreateNetExClient(NetExClient* client, int probeOnly);
void ReleaseNetExClient(NetExClient* client);
void FreeNetExClient(NetExClient* client);
// CreateNetExClient with probeOnly, then release: whether the add-in can be had.
int ProbeNetExAddin(NetExClient* client);
// HKEY_CLASSES_ROOT has "TwNetEx.MainCls" (and, when asked, the add-in's Uninstall key).
int IsNetExRegistered(int withUninstallKey);
// For tests: lets the next CreateNetExClient try the registration again.
void ResetNetExRegistration();

// One argument of a member call: a number (VT_I8) or a text (BSTR from internal text).
struct NetExArg {
  const char* text;   // null: the number
  int64_t number;
};
inline NetExArg NetExNumberArg(int64_t n) { return NetExArg{nullptr, n}; }
inline NetExArg NetExTextArg(const char* t) { return NetExArg{t ? t : "", 0}; }

// kind DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT. A VT_I4 answer is the
// number, VT_BOOL 0 or 1; *ok (may be null) is 1 only when the call was made and its answer
// was a number. 0 for a failed look-up or invocation.
int64_t NetExCallNumber(NetExClient* client, const char* member, WORD kind, const NetExArg* args, int count,
                        int* ok = nullptr);
// A BSTR answer into out (ANSI code page, cut to size); 1 when one came, else 0 and "".
int NetExCallText(NetExClient* client, const char* member, WORD kind, const NetExArg* args, int count, char* out,
                  int size);

// The members the editor uses most.
int NetExCapability(NetExClient* client);   // bit 0 web browsing with bars, bit 1 "OpenType"
// The add-in's own settings dialog over owner ("ShowSetup"); page 0 leaves the page out,
// the Privacy settings page asks for 7. 1 when the call was made.
constexpr int NETEX_SETTINGS_PRIVACY_PAGE = 7;
int NetExShowSettings(NetExClient* client, HWND owner, int page);
int NetExSetToolbarAddress(NetExClient* client, const char* address);
// The add-in's address dialog ("LoadDialog") over owner, starting at initial: the chosen
// address into out (at most NETEX_DIALOG_ADDRESS_BYTES), 1 when one came. withOpenType: the
// four-argument form of an add-in whose "Capability" has bit 1, after which "OpenType" says
// how the file is to be read (bit 0 read only, bit 1 as binary).
constexpr int NETEX_DIALOG_ADDRESS_BYTES = 260;
int NetExLoadDialog(NetExClient* client, HWND owner, const char* initial, int withOpenType, char* out, int size);
int NetExOpenType(NetExClient* client);
int NetExGetToolbarAddress(NetExClient* client, char* out, int size);
// 1 when the add-in took the key (state: bit 0 Shift, bit 1 Ctrl, bit 2 Alt).
int NetExToolbarKeyEvent(NetExClient* client, int key, int state);
// The top bar in the frame: "LoadToolbar" (bar, 1, 1000, 0), rebars borderless, shown, its
// height asked; the frame gets WM_SIZE to make room. 1 when the bar stands.
int CreateAddinToolbar(NetExClient* client, HWND frame);
void MoveAddinToolbar(NetExClient* client, int x, int y);
void DestroyNetExBars(NetExClient* client);
