// Keyboard input of the text window. An assigned key runs its command here; the Esc
// prefix, typing into the document and the keys' own editing meanings come with the
// command dispatch and input work.
#include "window/WindowInput.h"

#include "config/KeyTable.h"
#include "window/KeyDispatch.h"
#include "app/AppShell.h"
#include "app/EditorInstance.h"
#include "app/WindowWrappers.h"
#include "platform/WideApi.h"
#include "text/CaretCommands.h"

int HandleKeyDown(EditorInstance* instance, UINT key, LPARAM lParam) {
  int ran = 0;
  ExecuteKeyCommand(instance, key, KEYFLAG_LIVE | (static_cast<uint32_t>(lParam) & KEYFLAG_ALT), &ran);
  if (ran) return 2;
  // A caret key left free by the assignment keeps its built-in move.
  const int caretCommand = CaretKeyCommand(key, IsKeyDown(instance, VK_CONTROL));
  if (!caretCommand) return 0;
  DiscardKeyMessages();
  SendCommand(instance->hwndFrame, static_cast<WPARAM>(caretCommand));
  return 2;
}

void HandleCharInput(EditorInstance*, UINT, LPARAM) {}

int KeyDownToCommand(EditorInstance* instance, UINT key, LPARAM lParam) {
  int ran = 0;
  ExecuteKeyCommand(instance, key, KEYFLAG_LIVE | (static_cast<uint32_t>(lParam) & KEYFLAG_ALT), &ran);
  return ran;
}

void InsertImeResult(EditorInstance*, const WCHAR*, int) {}
