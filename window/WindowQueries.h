// Answers to the questions other processes ask an editor window about its document:
// the asker passes a mapping duplicated into this process (wParam) and the size of its
// answer buffer (lParam, 0 for 260); the answer is written into the mapping, never past
// the bytes the mapping really has.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "window/WindowRecord.h"

struct EditorInstance;

// The nine queries: WMX_QUERY_MODULEPATH, _FOLDER, _FILETITLE, _TITLE, _CONFIGNAME,
// _STATUS, _WINDOWINFO, _FILENAME, _PLACEMENT.
bool IsWindowQuery(UINT message);
// Maps the block, writes the answer bounded by its readable size, unmaps and closes the
// handle (also when it could not be mapped). 0 in every case.
LRESULT AnswerWindowQuery(EditorInstance* instance, UINT message, HANDLE mapping, LPARAM size);
// The text answer of a text query (and of WMX_QUERY_DISPLAYNAME, the record's display
// name) into buffer of size bytes, zero-ended. 0 for a message that has no text answer.
int WriteWindowQueryText(EditorInstance* instance, UINT message, char* buffer, uint32_t size);
// The window record: status -1 for windows that are not listed.
void FillWindowInfoRecord(EditorInstance* instance, WindowInfoRecord* record);
// The status record, its configuration name cut to fit size bytes; the bytes written.
uint32_t FillWindowStatusRecord(EditorInstance* instance, void* out, uint32_t size);
// The configuration name as WMX_QUERY_CONFIGNAME answers it (at most 256 bytes).
void WindowConfigNameText(EditorInstance* instance, char* out, uint32_t size);

// Writes this window's entry of the shared window table (claiming one when missing):
// full name, display name, configuration name, file title, window title, modified and
// hidden flags, document kind and tab colours. Nothing without the shared block.
void UpdateWindowTableEntry(EditorInstance* instance);
