// The word at the caret looked up elsewhere: "Direct tag jump" finds it in the tags files
// the tag-file generator writes and jumps to its definition (asking when there are
// several), and the external help commands open a help file at it, here or through the
// resident process. The help calls themselves go through HELP_LAUNCH, which tests replace.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "search/TagJump.h"

// The help calls in the form the system gives them. A null slot is the system's: the
// HTML help library's "HtmlHelpW" (hhctrl.ocx, loaded once per process and kept) and
// WinHelpW.
struct HELP_LAUNCH {
  HWND(WINAPI* htmlHelp)(HWND caller, const WCHAR* file, UINT command, DWORD_PTR data);
  BOOL(WINAPI* winHelp)(HWND window, const WCHAR* file, UINT command, ULONG_PTR data);
};

constexpr int HELP_KEYWORD_MAX = 120;      // characters of a keyword handed to the help
constexpr int HELP_REQUEST_BYTES = 8192;   // the request block to the resident process

enum LookupTagResult : int {
  LOOKUP_JUMPED = 0,
  LOOKUP_NO_HIT = 1,
  LOOKUP_NO_TAGS_FILE = 2,
  LOOKUP_CANCELLED = 3,
};

// Command 67. The window's result value becomes -1 when the choice was cancelled.
void DirectTagJumpCommand(TAGJUMP_HOST* host);
// Looks the word up in one tags file (its folder given too) or, with null, in each file
// of the tags setting; jumps to the hit, or to the one chosen in the selection dialog.
int LookupTagFiles(TAGJUMP_HOST* host, const char* word, const char* tagsFile, const char* tagsFolder);

// The external help commands (CMD_HELP1 to CMD_HELP6, CMD_MACRO_HELP): the result of ShowHelpFile, of dialog 174
// for CMD_MSDN_LIBRARY, or of the message box shown instead.
INT_PTR ExternalHelpCommand(TAGJUMP_HOST* host, int command);
// Shows a help file at the keyword (null: at the topic number, 0 its start) here or,
// when a resident process runs and help is not asked for here, through it. 0 when help
// could not be shown (string 115 is shown then), 1, or the help window.
INT_PTR ShowHelpFile(TAGJUMP_HOST* host, const char* file, const char* keyword, uint32_t topic, HWND owner);
// Opens a help file in this process: HTML help for any name not ending in ".hlp" (no
// case), WinHelp for ".hlp"; at its start page, the context id or the keyword (cut to
// 120 characters). frame: the window WinHelp belongs to. 0 on failure, 1 or the window.
INT_PTR ShowHelpTopic(const HELP_LAUNCH* launch, HWND frame, const char* file, const char* keyword, uint32_t context,
                      HWND caller);
// One of the help files of the program folder by kind: 0 the editor's, 1 the macro
// help, 2 the second macro help, 3 the regular-expression library's; others open nothing.
INT_PTR OpenHelpFile(TAGJUMP_HOST* host, int kind, const char* keyword);
// The editor's own help file at a context id (the Help buttons of the editor's dialogs),
// owned by the dialog asking.
INT_PTR OpenHelpContext(TAGJUMP_HOST* host, uint32_t context, HWND owner);

// The request block to the resident process: the help file's path, a zero byte, then
// the keyword and a zero byte, or the byte 1, the topic as u32 and a zero byte.
struct HELP_REQUEST {
  char file[MAX_PATH * 4];
  char keyword[HELP_KEYWORD_MAX * 4 + 1];
  int byTopic;
  uint32_t topic;
};
// Bytes written, or 0 when the request does not fit.
int WriteHelpRequest(void* block, int size, const char* file, const char* keyword, uint32_t topic);
// Reads a block of which readable bytes can be read; 0 when it holds no whole request.
int ReadHelpRequest(const void* block, SIZE_T readable, HELP_REQUEST* request);

// Dialog 174 ("This command is not support."): OK ends it, Help opens the editor's help at
// its context. The init parameter is the TAGJUMP_HOST.
INT_PTR CALLBACK HelpOkDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
