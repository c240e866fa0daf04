// The editor window's toolbar: the button set stored in the settings, the docked bar and
// the floating bar that hold the toolbar control, the pictures taken from an image module
// (or the program's own strip), the button states that follow the window, the search box
// and the design page that edits the set. One ToolbarState per window, made by ToolbarInit.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

struct EditorInstance;

constexpr int TOOLBAR_MAX_BUTTONS = 140;
constexpr int TOOLBAR_IMAGE_COUNT = 156;      // pictures of the program's strip
constexpr int TOOLBAR_MAX_STRIPS = 32;
constexpr int TOOLBAR_DOCKED_ID = 123;        // the docked bar, a child of the frame
constexpr int TOOLBAR_CONTROL_ID = 1;         // the toolbar control in either bar
constexpr int TOOLBAR_SEARCH_BOX_ID = 379;    // the search box, a child of the control
constexpr int TOOLBAR_PROGRAM_STRIP_ID = 221; // bitmap of the program's pictures
constexpr int TOOLBAR_STRIP_FIRST_ID = 500;   // strings and bitmaps 500..531 of an image module
constexpr int TOOLBAR_ICON_ID = 100;          // an image module's window icon
constexpr int TOOLBAR_SEARCH_BOX_COMMAND = 378;
constexpr int TOOLBAR_DEFAULT_COUNT = 16;

enum ToolbarStripKind : int32_t { STRIP_PICTURES = 0, STRIP_TEXT = 2, STRIP_PICTURE_TEXT = 3 };
enum ToolbarKind : int32_t { TOOLBAR_WITH_FILES = 0, TOOLBAR_ADDIN = 1, TOOLBAR_PROGRAM_PICTURES = 2 };

struct ToolbarImageStrip {
  int32_t is32Bit, is8Bit;
  int32_t firstIndex;      // index of the strip's first picture in the control, -1 without bitmap
  int32_t firstPosition, count;
  int32_t kind;            // ToolbarStripKind
  HMODULE module;          // null without bitmap
  int32_t resourceId;
  HBITMAP built;           // made for the control; deleted by DestroyToolbars
};

struct ToolbarState {
  EditorInstance* instance;
  int32_t builtIn, ready;
  // copied from the environment by ToolbarApplySettings
  int32_t shown, floating, flat, multiLine, margin, searchBoxWidth, kind;
  int32_t showMacroNames, showMenuNames, designIcon;
  int32_t imageSize;       // 0 by the screen's dpi, 1 100 %, 2 150 %, 3 200 %
  int32_t dockedHeight, titleHeight;
  int32_t imageWidth, imageHeight, barHeight;
  int32_t useDesignFile;
  char designFile[260];
  HICON customIcon, customSmallIcon;
  HWND dockedBar, backgroundBar, control, floatingBar;
  // the search box
  HWND comboBox, comboEdit;
  HFONT comboFont;
  int32_t detached, historyStale;
  int32_t focusRow, focusColumn;   // the caret when the box got the focus
  // the image strips
  ToolbarImageStrip strips[TOOLBAR_MAX_STRIPS];
  int32_t stripCount, imagesBeforeFallback, programStripIndex, noFallback;
  // the loaded set
  int32_t buttonCount;
  TBBUTTON* buttons;
  int32_t macroButtons, menuButtons, searchBoxPosition;
  int32_t themed;
  // state changes held back while a macro runs with drawing off
  int32_t buttonsPending, searchBoxPending;
};

// --- the set (stored as "tarnmbar\General" and "tarnmbar\Bar<n>") ----------------------
extern const uint16_t ToolbarImageTable[TOOLBAR_IMAGE_COUNT];
extern const uint16_t DefaultToolbarButtons[TOOLBAR_DEFAULT_COUNT];
int ToolbarImagePosition(int command);  // -1 without a picture
void ToolbarLoadSettings(ToolbarState* state);
void ToolbarLoadDefaultSet(ToolbarState* state);
void ToolbarSaveSettings(ToolbarState* state, int set);
// Replaces the loaded list by these commands (0 separators), filled as a load fills it.
int ToolbarSetCommands(ToolbarState* state, const uint16_t* commands, int count);
void FreeToolbarButtons(ToolbarState* state);

// --- the pictures ----------------------------------------------------------------------
// The image file the settings and the screen's dpi choose (a name, no folder).
const char* ToolbarImageFileName(int imageSize, int dpi);
void LoadToolbarImages(ToolbarState* state);
void AddToolbarImages(ToolbarState* state);
void AddToolbarButtons(ToolbarState* state);
void LoadCustomWindowIcon(ToolbarState* state);
int BitmapBitCount(const BITMAPINFOHEADER* header);
HBITMAP ConvertGreyStrip(HMODULE module, int id, COLORREF background);
HBITMAP ConvertAlphaStrip(HMODULE module, int id, COLORREF background);
HBITMAP ConvertPaletteStrip(HMODULE module, int id, COLORREF background);
// Re-cells a strip of count pictures into cells of cellWidth x cellHeight, each picture
// centred; deletes the input bitmap.
HBITMAP RecellStrip(HBITMAP bitmap, COLORREF background, int count, int cellWidth, int cellHeight);
// Picture of one image position for a list row, (image width + 7) x (image height + 6)
// with the picture at (3, 3); null without a picture.
HBITMAP ToolbarButtonPicture(ToolbarState* state, int command);

// --- the bar windows -------------------------------------------------------------------
// The window's toolbar state, made on first use (null when it cannot be had).
ToolbarState* WindowToolbar(EditorInstance* instance);
// The window's end: the bars' bitmaps and font, the loaded set and the state itself.
void FreeWindowToolbar(EditorInstance* instance);
// A changed key assignment: a set holding registered-macro buttons is loaded again.
void ToolbarKeyAssignChanged(EditorInstance* instance);
// 1 when the window shows a built-in set holding registered-macro or user-menu buttons,
// whose texts follow the key table.
int ToolbarFollowsKeyTable(EditorInstance* instance);
// Copies the toolbar settings of the environment into the state.
void ToolbarApplySettings(ToolbarState* state);
int ToolbarInit(ToolbarState* state);
int IsToolbarReady(const ToolbarState* state);
void UnloadToolbarAddin(ToolbarState* state);
void CreateToolbars(ToolbarState* state, HWND frame, int floating);
void DestroyToolbars(ToolbarState* state, HWND frame);
void ReloadToolbars(ToolbarState* state, HWND frame);
void ResizeDockedToolbar(ToolbarState* state, int measure);
// The frame's messages the toolbar follows (size, activation, system colours); 1 taken.
LRESULT ToolbarFrameMessage(ToolbarState* state, HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterToolbarClasses(HINSTANCE module);
// A command of a bar's control as the frame receives it (user menus, encodings, 133).
void ToolbarForwardCommand(ToolbarState* state, HWND bar, WPARAM wParam, LPARAM lParam);
// The bar menu of the toolbar (the bar menu's toolbar kind), at the cursor.
void ToolbarBarMenu(ToolbarState* state, HWND bar, LPARAM at);
// A bar window's state: stored from the creation parameter at WM_CREATE (null then), read after.
ToolbarState* ToolbarBarState(HWND bar, UINT message, LPARAM lParam);
// The tips of the bars' buttons (TTN_GETDISPINFO); 1 when answered.
LRESULT ToolbarTipNotify(ToolbarState* state, LPARAM lParam);
// The tip text of a command: its display text and its assigned key.
void ToolbarTipText(ToolbarState* state, int command, char* out, int size);
// The frame's start: the environment's toolbar settings, the set and the bars.
void StartWindowToolbar(EditorInstance* instance);
// The environment's toolbar settings applied again (shown, "Float", the style bits).
void ApplyToolbarEnvironment(EditorInstance* instance);
// The toolbar switch (command 345), stored in the settings; 0 for other commands.
int RunToolbarCommand(EditorInstance* instance, uint16_t command);

// --- button states and the search box ---------------------------------------------------
void RefreshToolbarButton(ToolbarState* state, int command);
void EnableToolbarButton(ToolbarState* state, int command, int enabled);
void UpdateFileButtons(ToolbarState* state);
// The buttons that need a selection, a writable document, something to paste or a change.
void UpdateEditButtons(EditorInstance* instance);
void UpdateUndoButtons(EditorInstance* instance, const uint8_t states[4]);
// Brings everything a macro held back up to date.
void FlushToolbarPending(EditorInstance* instance);
void ResetToolbarSearchBox(ToolbarState* state);
void SetToolbarSearchBoxDetached(ToolbarState* state, int detached);
void SearchFromToolbarBox(ToolbarState* state, int commit);
void CreateToolbarSearchBox(ToolbarState* state);
void FillSearchBoxHistory(ToolbarState* state);
// Command 378: to the box, or from the box back to the text with its search; 0 without a box.
int ToolbarSearchBoxCommand(EditorInstance* instance);
// The box's notifications at the docked bar, and the real-time search step (timer 1).
void ToolbarSearchBoxNotify(ToolbarState* state, int code);
void ToolbarRealTimeSearch(ToolbarState* state);
// WMX_SAVE_SCROLL at the frame: 1 detaches the box (it keeps its own, empty text);
// 0 keeps the caret's place, where the real-time search and Escape in the box return to,
// when real-time search is on. Other values do nothing.
void ToolbarSearchBoxState(ToolbarState* state, WPARAM what);

// --- the floating bar ------------------------------------------------------------------
enum FloatLayoutMode : int { FLOAT_KEEP_CORNER = 1, FLOAT_LEFT = 10, FLOAT_RIGHT = 11, FLOAT_TOP = 12, FLOAT_BOTTOM = 15 };
void LayoutFloatingToolbar(ToolbarState* state, const RECT* wanted, int mode);
void LoadFloatingToolbarRect(ToolbarState* state, RECT* out);
void SaveFloatingToolbarRect(ToolbarState* state, const RECT* window);
void ShowFloatingToolbar(ToolbarState* state, HWND frame, HWND activated);
void ReownFloatingToolbar(ToolbarState* state, HWND owner);
HWND CreateFloatingToolbarWindow(ToolbarState* state, HWND owner, const RECT* rect);
LRESULT CALLBACK FloatingToolbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- the design page (dialog template 116) ------------------------------------------------
INT_PTR CALLBACK ToolbarDesignProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The same page inside "Toolbar customize": made with the EditorInstance as its creation
// parameter, it keeps the frame's OK and Cancel (WM_COMMAND IDOK stores the set and ends
// nothing), and the container's reset message reloads the default set.
INT_PTR CALLBACK ToolbarDetailPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
