// Who sent a message. Two kinds of private message are checked before they are taken:
//
// - Messages that make an editor act (close and discard the document, run a command
//   line, run a macro, run a grep) are obeyed only when an editor process of this
//   program file and this user sends them. A message names no sender, so the receiver
//   asks the editor windows listed in the shared window table, while the message is
//   being sent, which of them sends it; the sending editor knows because it sends such
//   messages through SendAsEditor. The one that says so must run this program file
//   under this user. A sender without a listed window (a start handed to a standby
//   editor) is asked through a message-only window SendAsEditor makes for it.
// - Messages whose parameters point into the sender's memory are taken only when they
//   were sent by code of this process through SendInProcess; from anywhere else the
//   pointer means nothing here (or worse, something), and the message is refused.
#pragma once
#include <windows.h>

struct EditorInstance;

// Sends message to target, telling the target's question (WMX_CONFIRM_SENDER) that this
// process is the sender while the send lasts. SendMessageTimeout with SMTO_ABORTIFHUNG:
// the sending thread must keep answering sent messages meanwhile, so SMTO_BLOCK is never
// used. Returns SendMessageTimeout's result; *answer (optional) gets the target's answer.
LRESULT SendAsEditor(HWND target, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, DWORD_PTR* answer);
// The same claim around a send made another way (a hand-over through a file mapping):
// between the two calls this thread's sends of message to target are claimed.
int BeginEditorSend(HWND target, UINT message);
void EndEditorSend(int token);
// The answer to WMX_CONFIRM_SENDER (wParam the message, lParam the asking frame): 1 when
// this process sends that message to that frame (or a window inside it) right now.
LRESULT AnswerSenderQuestion(WPARAM message, LPARAM askingFrame);

// Inside the handler of an acting message: 1 when an editor process of this program file
// and user sends it. A posted message, a message sent by this thread itself, or one that
// no listed editor window claims, is refused.
int IsMessageFromEditor(EditorInstance* instance, UINT message);
// The process runs this program file (full path, case ignored) under this user.
int IsEditorProcess(DWORD processId);

// SendMessageW for a message whose parameters point into this process's memory.
LRESULT SendInProcess(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
// Inside the handler: 1 when this very message (number and both parameters) is being
// sent by SendInProcess of this process.
int IsInProcessSend(UINT message, WPARAM wParam, LPARAM lParam);

// Tests only: the program file the check compares against (null: this module's file).
void SetEditorProgramPathForTest(const WCHAR* path);
