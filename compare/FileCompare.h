// The file compare between two editor windows, which usually live in two processes. The
// driving window (the one whose compare command ran) attaches to the other window with
// WMX_COMPARE_REQUEST, hands it an anonymous mapping and then drives it one command at a
// time through the mapping and two named auto-reset events: it writes a command, sets
// "TarnwickCompFileEvent1" and waits for "TarnwickCompFileEvent2"; the serving window
// waits for the first event in a loop of its own (dispatching paints and sent messages,
// dropping input), carries the command out on its document and sets the second event.
//
// The plain compare finds the first difference and puts both carets on it; the colourful
// one then hashes both documents line by line (text/CompareCrc.h gives the differing line
// ranges) and marks every range in both windows (edit/CompareText.h). Marks keep their
// numbers in step, so the result walk (commands 358, 451, 466, 467) moves the other
// window to the mark of the same number.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

struct EditorInstance;
struct CompareOptions;

#define COMPARE_REQUEST_EVENT L"TarnwickCompFileEvent1"
#define COMPARE_REPLY_EVENT L"TarnwickCompFileEvent2"

// WMX_COMPARE_REQUEST's wParam.
enum CompareRequest : WPARAM {
  COMPARE_REQ_ATTACH = 0,       // sent: lParam the driving frame; answer 1 when accepted
  COMPARE_REQ_SERVE = 1,        // posted: lParam the mapping, duplicated into the receiver
  COMPARE_REQ_CARET_CHAR = 13,  // sent: the UTF-16 unit at the caret (10 line end, 0 text end)
  COMPARE_REQ_PARTNER_GONE = 99,  // posted: lParam the frame of a partner that closed
};

// The compare mapping as both sides read and write it.
// OFFSET SIZE MEANING
// 0      4    i32 command (driving side), replaced by a result by commands 2, 3 and 8
// 4      4    i32 value 1; the line text of commands 2 and 3; the line values of command 8;
//             at the start one byte: 1 for a colourful compare (empty lines then count)
// 8      4    i32 value 2
// 12     4    i32 value 3
// 16     4    i32 value 4
// 20     ...  command 11: two NUL-terminated texts (an empty first one when none are given)
struct CompareMappingHead {
  int32_t command;
  int32_t value1, value2, value3, value4;
};
static_assert(sizeof(CompareMappingHead) == 20, "the texts of command 11 begin at 20");
static_assert(offsetof(CompareMappingHead, value1) == 4 && offsetof(CompareMappingHead, value2) == 8 &&
                  offsetof(CompareMappingHead, value4) == 16,
              "the values stand at 4, 8, 12 and 16");

enum CompareCommand : int32_t {
  COMPARE_CMD_ATTACHED = 1,     // written at the start, never carried out
  COMPARE_CMD_READ_LINE = 2,    // the line at the caret from the caret column -> length, -2
  COMPARE_CMD_NEXT_LINE = 3,    // the next line, read as 2 -> length, -1 at the end, -2
  COMPARE_CMD_ADVANCE = 4,      // the caret value 1 bytes on from where the reading began
  COMPARE_CMD_SAVE_CARET = 5,
  COMPARE_CMD_RESTORE_CARET = 6,
  COMPARE_CMD_END = 7,
  COMPARE_CMD_HASH_LINES = 8,   // skip value 1 lines, at most value 2 values at 4 -> count
  COMPARE_CMD_RESET_MARKS = 10,
  COMPARE_CMD_MARK_RANGE = 11,  // first line value 1, count value 2, other count value 4;
                                // the common beginning and end back in value 1 and 2
  COMPARE_CMD_INVALIDATE = 12,
  COMPARE_CMD_LINE_START = 14,
  COMPARE_CMD_MARK_REST = 15,
};

constexpr uint32_t COMPARE_PLAIN_MAPPING = 65536;
constexpr uint32_t COMPARE_COLOURFUL_MAPPING = 262144;   // at least; rows x 4 + 65535 when more
constexpr DWORD COMPARE_SERVE_WAIT_MS = 30000;

// Command 112: picks the other window (by itself when exactly two are open and the
// settings allow, else with the "Compare file" dialog) and compares with it.
int CompareFileCommand(EditorInstance* instance);
// The whole compare with the window whose frame is given, on this window's thread; its
// outcomes are message boxes and the command result. Returns 0.
int CompareWithWindow(EditorInstance* instance, HWND partnerFrame, int colourful);
// The text window's WMX_COMPARE_REQUEST.
LRESULT ServeCompareRequest(EditorInstance* instance, WPARAM code, LPARAM parameter);
// The text window's WMX_FOLLOW_RESULT: the caret to the compare mark with the identifier,
// looked for in the direction given first (previous = 1), then the other way.
LRESULT FollowCompareResult(EditorInstance* instance, WPARAM previous, LPARAM identifier);

// The window's compare options from the "Compfile" setting.
void WindowCompareOptions(EditorInstance* instance, int colourful, CompareOptions* out);
// Frees the compare marks and takes their colours from the "ColorMarker" settings.
void ResetCompareMarks(EditorInstance* instance);
// The headline bar's compare close box: the marks go and the compare section with them.
void CloseCompareDisplay(EditorInstance* instance);
// The compare is over for this window: its marks go, the partner is forgotten and the
// headline bar follows; with notifyPartner the partner is told to do the same.
void EndComparePartnership(EditorInstance* instance, int notifyPartner);
// 1 while this window drives or serves a compare (it may not close meanwhile).
int IsCompareRunning(const EditorInstance* instance);
// 1 while the window holds the marks of a compare (they go when its partner closes).
int IsCompareResultShown(const EditorInstance* instance);
// The other window's frame while it is an editor window; a partner gone is forgotten.
HWND ComparePartner(EditorInstance* instance);
