// The user menus and the right-click menu as popups at the text (commands 69-76), their
// quick keys, and opening a link: in the editor, with the configured browser or mail
// program, or through the shell.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

// Tracks Menu(command-68) or, opened by mouse or the Apps key during a selection, the
// right-click menu. point (screen, may be null) is where it opens.
void TrackEditorPopupMenu(EditorInstance* instance, int command, const POINT* point);
// The right-click menu (selection: 0 none, 1 stream, 2 box; box leaves out the case and
// width conversions) with "(&c)" accelerators when showKeys.
HMENU BuildRightClickMenu(EditorInstance* instance, int selection, int showKeys);
// Menu(index+1) as a popup: with the title first when the option bit says so; byMouse
// chooses "name(&c)" over "&c<TAB>name".
HMENU BuildTrackedUserMenu(EditorInstance* instance, int index, int byMouse);
// The quick-key wait of Menu(index+1) (opened by keyboard with Ctrl down): messages are
// pumped for the wait; the accelerator of an item runs it (WM_COMMAND posted to the frame).
// 0 the wait ran out (show the menu), 1 an item ran, 2 Esc ended the command.
int RunQuickKeyWait(EditorInstance* instance, int index);
// Where a popup opens: at the cursor (moved up by copyOffset so "&Copy" comes under it
// when the menu fits on the monitor), or below the caret (one third across and in the
// middle of the frame when the caret is not inside it).
void PopupMenuPosition(EditorInstance* instance, int atCursor, POINT* out, int copyOffset, int menuHeight);

int ReadShowKeyRightMenu();
void WriteShowKeyRightMenu(int value);

// Opens link text (mode 4 open it, 5 open it in the editor, 6 copy it; 7 the text in a
// movable global block into *block). Returns 0 when nothing was done. quiet: no messages.
int OpenLinkText(EditorInstance* instance, int mode, const char* link, int quiet, HGLOBAL* block);

// The reference a link ends in ("[12]", or a form's "[form3]" with *form set), into ref;
// 0 when it ends in none.
int ReferenceNumberOf(const char* link, char* ref, int size, int* form);
// The address a reference line ("[12]: http://...", length bytes with its line end) gives
// for ref; 0 when the line is not that reference's.
int ReferenceLineTarget(const char* ref, const char* line, int length, char* out, int size);

// The link the colouring marks at row/column (byte column of the row) in textOut: a mail
// address as "mailto:" and the address (the bare address for mode 6, copying), a relative
// link of a web page made absolute against the page's address. When the link-click mode
// makes gesture (LINK_GESTURE_*, 0 none) a selecting one, the link is selected instead
// (the caret at its end). 0 no link, 1 found, 2 selected.
int FindLinkAtCursor(EditorInstance* instance, int gesture, uint32_t row, int32_t column, char* textOut, int size,
                     int* isMail, int* isFileName, int openIt);
// The link at the caret, or with useSelection while a selection is shown the selected
// text (one line, below 4007 bytes), opened as OpenLinkText does (modes 4-7).
int OpenLinkAtCursor(EditorInstance* instance, int mode, int useSelection, int quiet, HGLOBAL* block);
// A click, double or triple click on text at row/column: 1 when the link-click mode made
// it open or select a link there (the gesture then has no other meaning).
int LinkMouseGesture(EditorInstance* instance, int gesture, uint32_t row, int32_t column);
// 1 when the caret stands on a link (link receives it); *isFileName for a file-name link.
int CaretLinkKind(EditorInstance* instance, int* isFileName, char* link, int size);
// "Open it" (117), "Open it by Vessa Editor" (118) and "Copy it" (305); 1 when the
// command was one of them.
int RunLinkCommand(EditorInstance* instance, uint16_t command);
