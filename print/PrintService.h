// The print service: another program (chiefly the print-preview component inside this
// process) lays out and draws the window's pages through WMX_PRINT_SERVICE (1185) to the
// frame. wParam bits 0-15 = request code, bit 16 = the block is a file mapping (code 2);
// lParam = the request's argument; the message's result is the answer.
//
// Codes 0-6 need no object: 0 the editor's version (842), 1 the interface's (102), 2 make
// the window's service object on a block, 3 free it, 4 close the block handle, 5 / 6 get
// and release a DC of one of this process's windows. Codes 7 and above run on the object
// (lParam, the answer of code 2) and exchange their values through the block.
//
// Who may ask: the frame's own thread while the preview component's dialog runs, code of
// this process that sends through SendInProcess, or an editor process of this program file
// and user (shell/SenderCheck.h). Anything else is refused with 0 and changes nothing.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "draw/Print.h"

struct EditorInstance;

// The block exchanged with the client (little-endian):
//   OFFSET SIZE MEANING
//   0      8    codes 102, 103, 104, 106, 320: a DC handle (its low 32 bits count)
//   4      4    code 106: the fit mode, in the handle field's upper half
//   0      4    every 32-bit argument of a setter and every 32-bit answer
//   0      ...  every string argument or answer, zero-terminated internal text
//   0      16   code 328's answer: a SYSTEMTIME
// The editor reads and writes nothing past the block's size (a string answer is cut to
// fit, still terminated).
constexpr int PRINT_BLOCK_DC = 0;
constexpr int PRINT_BLOCK_FIT_MODE = 4;
constexpr int PRINT_SERVICE_VERSION = 102;
constexpr int PRINT_EDITOR_VERSION = 842;

enum PrintServiceCode : uint16_t {
  PSC_EDITOR_VERSION = 0,
  PSC_INTERFACE_VERSION = 1,
  PSC_CREATE = 2,
  PSC_DESTROY = 3,
  PSC_CLOSE_BLOCK = 4,
  PSC_GET_DC = 5,
  PSC_RELEASE_DC = 6,
  PSC_VERSION_TEXT = 100,
  PSC_SUSPEND_RENDERER = 101,
  PSC_DRAW_PAGE = 102,
  PSC_PAGE_COUNT = 103,
  PSC_OVERFLOW = 104,
  PSC_SCOPE = 105,
  PSC_FIT = 106,
  PSC_GET_FACE = 212,
  PSC_SET_FACE = 213,
  PSC_GET_PAGE = 218,
  PSC_SET_PAGE = 219,
  PSC_SET_LINE_GAP = 239,
  PSC_EDIT_FONT_FACE = 300,
  PSC_EDIT_LINE_HEIGHT = 302,
  PSC_EDIT_FONT_SIZE = 304,
  PSC_EDIT_CHARSET = 306,
  PSC_HAS_SELECTION = 308,
  PSC_DOCUMENT_PATH = 310,
  PSC_WRAP_COLUMN = 312,
  PSC_BATCH = 314,
  PSC_BATCH_TEXT = 316,
  PSC_PAGE_NUMBER = 318,
  PSC_PAGE_COUNT_2 = 320,
  PSC_VERTICAL = 322,
  PSC_EFFECTIVE_WRAP = 324,
  PSC_ALWAYS_ONE = 326,
  PSC_FILE_TIME = 328,
};

// One per window at most (the window keeps it in instance->printing.service).
struct PrintServiceObject {
  EditorInstance* window;
  uint32_t blockKind;          // 1 a file mapping, 0 global memory
  HANDLE block;                // valid in this process
  void* address;               // while locked
  SIZE_T size;                 // bytes of the locked block
  PrintState state;            // service flag 1
  PrintHost host;
  uint32_t page;               // the page code 102 draws, initial 1
  LPARAM id;                   // what code 2 answered, the client's name for the object
};

// The frame's handler: checks the sender, then PrintApiRequest.
LRESULT PrintServiceMessage(EditorInstance* instance, WPARAM wParam, LPARAM lParam);
// The request itself, for a sender already taken.
LRESULT PrintApiRequest(EditorInstance* instance, WPARAM wParam, LPARAM lParam);
// Frees the window's object (a scope still open is ended first); on the window's end.
void FreePrintService(EditorInstance* instance);
