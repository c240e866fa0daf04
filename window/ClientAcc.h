// The text window's accessibility object: the window is the object (child 0) and every
// display row of the document is a simple child element named by its text. Requests about
// the window as a whole go to the standard object the system makes for any window.
//
// The object reads the document, the caret and the view through an AccHost, so it can be
// driven without a window's document; the text window fills one from its instance.
#pragma once
#include <windows.h>
#include <oleacc.h>
#include <stdint.h>

struct EditorInstance;

struct AccHost {
  void* context;
  // Display rows of the document (at least 1: the end-of-document row).
  uint32_t (*rowCount)(AccHost* host);
  // The row's text as UTF-16 without the end-of-document mark; units written (at most capacity).
  int (*rowText)(AccHost* host, uint32_t row, WCHAR* out, int capacity);
  // The caret's row, or -1 when there is none.
  int64_t (*caretRow)(AccHost* host);
  // Top of the row in client coordinates and the line height.
  void (*rowPlace)(AccHost* host, uint32_t row, int* top, int* height);
  // The row shown at a client y, or -1.
  int64_t (*rowAtY)(AccHost* host, int y);
  // Moves the caret to column 0 of the row.
  void (*moveCaretTo)(AccHost* host, uint32_t row);
};

// The record the window and every object made for it (clones included) share: the host,
// whether the window still lives, and how many objects hold it (the last one frees it).
struct ClientAccOwner {
  AccHost host;
  uint32_t holders;
  uint32_t connected;
};

struct ClientAcc;

// A new object for the window (reference count 1, not connected), or null when memory or
// the window's standard object cannot be had. The owner record passes to the object.
ClientAcc* CreateClientAcc(HWND textWindow, ClientAccOwner* owner);
IAccessible* ClientAccInterface(ClientAcc* acc);
// The window's objects answer (connected) or refuse (not connected) from now on.
void SetClientAccConnected(ClientAcc* acc, int connected);
void ReleaseClientAcc(ClientAcc* acc);

// Maximum characters of a row's name.
constexpr int kAccNameMax = 4022;

// --- the text window's side ------------------------------------------------------------------
// WM_GETOBJECT: the answer for the message (0 for other objects, or when the system's
// accessibility library is missing).
LRESULT AnswerGetObject(EditorInstance* instance, HWND textWindow, WPARAM wParam, LPARAM lParam);
// WM_DESTROY: the window's object is disconnected and released.
void DisconnectClientAcc(EditorInstance* instance);
// The host of a window's document, caret and view.
void FillWindowAccHost(EditorInstance* instance, AccHost* host);
