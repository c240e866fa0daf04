// The settings sheets of the two pane libraries: a frame dialog with a tab control and
// one child dialog per page, run with a modal loop of its own on the pane's thread. It
// keeps the engine's interface (a PageSetDescriptor filled from a table of
// PageTableEntry rows, ShowPagedDialog, EndPagedDialog, OnPageListNotify) in the form the
// panes use it: tabs only, every page created at once, the templates taken as the
// library holds them. The editor's settings dialogs run on an engine of their own.
//
// Also the General page both panes show (template 1586): its controls and what they
// edit are the same; each pane's page procedure adds its own few rules around them.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "explorerpane/PaneFrame.h"
#include "platform/Messages.h"   // the page protocol: WMX_PAGE_RELOAD, _QUERYCANCEL, _SHOWN, _RESET

// Ids of the frame template (1615) both libraries carry.
enum PaneSheetIds : int {
  PANE_SHEET_FRAME = 1615,
  PANE_SHEET_PLACEHOLDER = 519,   // hidden static: the page area's top-left corner
  PANE_SHEET_HELP = 339,
  PANE_SHEET_RESET = 2006,        // present, never shown
  PANE_SHEET_BOX = 1302,          // optional static frame around the pages
};

constexpr int PAGE_SLOTS_MAX = 64;

struct PageTableEntry {
  int32_t level;
  const char* name;
  int32_t templateId;
  DLGPROC procedure;    // the page's wrapper (PaneDialogWrapper pattern)
  int32_t helpId;
};

struct PageSlot {
  HWND window;
  int32_t level;
  const char* name;
  int32_t helpId;
  int32_t templateId;
  DLGTEMPLATE* loaded;   // the template copy while the sheet runs
  DLGPROC procedure;
};

struct PageSetDescriptor {
  int32_t useTree;        // always 0 here: a tab control
  int32_t groupJumps;
  int32_t themed;
  HWND frame;
  HWND list;              // the tab control
  HWND current;           // the page shown now
  RECT pageArea;          // frame client coordinates
  int32_t result;         // 0 while running; 1 OK, 2 Cancel, 0 when the frame went without a command
  int32_t pageCount;
  int32_t currentIndex;
  int32_t showChildPages;
  int32_t fixedStartPage;
  PageSlot slots[PAGE_SLOTS_MAX];
  int32_t mnemonicCount;
  char mnemonics[12];
  int64_t openerValue;
  void* initParam;        // the pane object: creation parameter of the frame and the pages
  HINSTANCE module;       // holds the templates
};

// A zero-filled descriptor for a tab sheet of the table's rows (at most 64), start page
// 0, themed pages; null when memory is short. The caller frees it with FreePageSet.
PageSetDescriptor* MakePageSet(const PageTableEntry* table, int count, void* initParam, HINSTANCE module);
void FreePageSet(PageSetDescriptor* set);

// Builds and runs the sheet (owner disabled meanwhile): 1 OK, 2 Cancel, 0 when the frame
// was destroyed from outside or could not be made. instance is only passed on.
int ShowPagedDialog(void* instance, int frameTemplate, DLGPROC frameProc, HWND owner, PageSetDescriptor* set,
                    int createAllPages);
// Asks every page whether it may end (WMX_PAGE_QUERYCANCEL); when none objects, gives
// every page the command (WM_COMMAND) and ends the loop with it.
void EndPagedDialog(HWND frame, int command);
// The tab control's selection change shows the chosen page.
void OnPageListNotify(HWND frame, const NMHDR* notification);
// The descriptor of a running sheet's frame.
PageSetDescriptor* PageSetOf(HWND frame);

// The wrappers of frames and pages: the init parameter goes to GWLP_USERDATA at
// WM_INITDIALOG, and every message from then on reaches procedure(object, ...).
typedef INT_PTR (*PaneDialogProc)(void* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PaneDialogWrapper(PaneDialogProc procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The frame procedure both panes use: OK and Cancel end the sheet, Help asks the host
// services for the current page's topic (nothing without them).
INT_PTR SettingsSheetFrameProc(PaneLinks* links, HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

// --- the General page (template 1586) ------------------------------------------------------------
enum GeneralPageIds : int {
  GP_POSITION = 1000,
  GP_SHOW = 1001,
  GP_CUSTOM_FONT = 1003,
  GP_FONT_BUTTON = 1004,
  GP_CUSTOM_COLOR = 1005,
  GP_FONT_LABEL = 1006,
  GP_COLOR_LABEL = 1007,
  GP_FACE = 1008,         // hidden: the face name
  GP_SIZE = 1009,         // hidden: the size in tenths
  GP_REMEMBER = 1010,
  GP_POSITION_LABEL = 1011,
  GP_START_FOLDER_BOX = 1012,
  GP_DESKTOP = 1013,
  GP_CURRENT_FOLDER = 1014,
  GP_TEXT_COLOR = 2050,
  GP_BACK_COLOR = 2051,
};
// A colour button holds its colour as its number text, marked as an RGB-only swatch.
constexpr uint32_t SWATCH_RGB_ONLY = 0x40000000;

struct PaneGeneralValues {
  uint8_t show;            // show at first launch
  uint8_t remember;        // remember the show state
  uint8_t currentFolder;   // start in the editor's folder (explorer pane only)
  PaneFontSetting font;
  PaneColorSetting color;
};
// Fills the page from the values; side is the dock side the editor reports (0-3).
void GeneralPageLoad(HWND page, const PaneGeneralValues* values, int side);
// The page's values and the side chosen in its position list.
void GeneralPageRead(HWND page, PaneGeneralValues* out, int* side);
// The page's own clicks (the enabling rules, the font and colour buttons): 1 when taken.
int GeneralPageCommand(HWND page, PaneLinks* links, int id, int code);
// Owner-drawn colour buttons, painted by the host services: 1 when painted.
int GeneralPageDrawItem(PaneLinks* links, const DRAWITEMSTRUCT* item);
// True when the font or the colours differ (the view must be rebuilt).
bool GeneralLookChanged(const PaneGeneralValues* a, const PaneGeneralValues* b);
// IDOK of the page: its values into *values and the side chosen; true when the font or the
// colours changed.
bool GeneralPageStore(HWND page, PaneGeneralValues* values, int* side);
