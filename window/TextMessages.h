// What the text window's private messages use beyond the procedure: the replay of a caret
// request that came while the document loaded, the record of the start-up search, and
// the two answers that are plain rules (the command dropdown text and the drag query).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct CText;

// The document finished loading: the last caret request that came meanwhile runs now.
void ReplayPendingPosition(EditorInstance* instance);
// Keeps the record of the start-up search for WMX_RUN_STARTUP_MACRO phase 2; the ticket
// the message must carry as lParam (0: out of memory).
uint32_t HoldStartupSearch(EditorInstance* instance, const void* record, uint32_t bytes);

// The dropdown text of a command button: the name, then the key of the four commands that
// have one of their own; the first tab becomes a space. At most size - 1 bytes and a zero.
void CommandDropdownText(uint16_t command, const char* name, char* buffer, int size);

// WMX_DRAG_QUERY: wParam bit 0 text, bit 1 link, bit 2 the caret instead of the cursor;
// lParam nonzero: a probe (-1 when there is data). Else a global block or 0.
LRESULT AnswerDragQuery(EditorInstance* instance, WPARAM wParam, LPARAM lParam);
// The host part of a link that a drag carries: the bytes after "http://" or "https://"
// (and a following "www."), while they are 0x21-0x7A and none of ':', '/', '?'; escape
// sequences and double-byte characters whole. The offset of the host in *start; its
// length, or 0 when the link does not qualify (not http, or outside 4-100 bytes).
int DragLinkHost(const CText* text, const char* link, int length, int* start);
