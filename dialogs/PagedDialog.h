// The paged settings-dialog engine. Every settings dialog with more than one page runs on
// it: an opener fills a PageSetDescriptor from a static table of PageTableEntry rows and
// runs it; the engine builds the frame from its template, puts a tree view (the frame's
// control 1026) or a tab control beside the page area, makes each page a modeless child
// dialog the first time it is shown, runs a modal loop with keyboard rules of its own and
// returns the command that ended the dialog (1 OK, 2 Cancel, 520 apply without save, 0
// when the frame went without one).
//
// Pages read and write the live SettingsRecord themselves; the engine only tells them
// when to commit:
//   WMX_PAGE_QUERYCANCEL (1178) to every created page when the dialog is to end (wParam
//     the ending command); a page that must keep the dialog open sets the dialog result 1
//     (SetWindowLongPtr DWLP_MSGRESULT, or PageVeto) and returns TRUE. Then no page is
//     committed and the dialog stays.
//   WM_COMMAND with the ending command to every created page, once per slot, in table
//     order, when no page vetoed: IDOK validates and writes the controls into the live
//     record, IDCANCEL drops the changes.
//   WMX_PAGE_SHOWN (1216) when the page has become the visible one.
//   WMX_PAGE_RESET (1243) from the frame's Reset button (2006): factory values
//     (ApplyControlTable, or BindingsReset of PageBinding.h).
//   WMX_PAGE_RELOAD (1168) from a frame or another page: load the controls again from the
//     live record.
// A page installs the message-filter hook at WM_INITDIALOG (BeginMsgFilterHook) and
// removes it at WM_DESTROY (EndMsgFilterHook); PageNotify is called first for every
// message so that the page also works inside a system property sheet.
//
// Frame template contract: controls 1026 (tree mode), 519 (hidden placeholder at the page
// area's top-left), optional 1302 (a static around the page area), OK (1), Cancel (2),
// optional 520, Help (339) and Reset (2006). The row from Help back through the previous
// siblings in the z-order to OK is laid out right to left under the page area; Reset keeps
// its x. Frame procedures end the dialog only through EndPagedDialog and pass WM_NOTIFY
// to OnPageListNotify; PagedFrameDefault does all of that for them.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

struct SettingsContext;
struct EditorInstance;

constexpr int PAGE_SLOTS_MAX = 64;
constexpr int PAGE_MNEMONICS_MAX = 12;
constexpr int PAGE_TREE_TEXT_MAX = 32;   // characters of a page name in the tree

// A page or frame procedure: the window's settings context first. Reached through
// PageWrapper (below), never named in a table directly.
typedef INT_PTR (*PageProc)(SettingsContext* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One row of a dialog's static page table.
struct PageTableEntry {
  // 0 a plain page; N > 0 a group page followed by its N child pages, shown expanded;
  // -N the same, shown collapsed. Groups do not nest.
  int32_t level;
  // A string-resource id (MAKEINTRESOURCEA) below 0x10000, else the name as internal text.
  const char* name;
  // The page's dialog template; 0: the row shows the window of the nearest earlier row
  // that has one (the rows share one page window, which learns the row from the index).
  int32_t templateId;
  DLGPROC procedure;     // PageWrapper<the page's PageProc>
  int32_t helpId;        // the Help button's context id while the page is current; 0 none
  int32_t wide;          // nonzero: the page is made with the wide dialog function
};

struct PageSlot {
  HWND window;            // null until made
  int32_t level;
  HTREEITEM treeItem;     // null when the row is not in the tree
  int32_t nameId;         // 0 when the name is a text
  const char* nameText;
  int32_t helpId;
  int32_t templateId;
  DLGTEMPLATE* loaded;    // the template copy while the dialog runs (engine's)
  DLGPROC procedure;
  int32_t wide;
};

// One per open dialog: zero-filled, owned by the opener, filled by FillPageSet and the
// opener's choices, handed to RunPagedDialog.
struct PageSetDescriptor {
  int32_t useTree;         // nonzero: tree 1026 of the frame; 0: the engine makes a tab control
  int32_t groupJumps;      // Alt+1..Alt+9, Alt+0: the 1st..10th top-level row (tree mode)
  int32_t themedPages;     // pages get the tab-texture background while themes are active
  HWND frame;
  HWND list;               // the tree view or the tab control
  HWND currentPage;
  RECT pageArea;           // frame client coordinates
  int32_t result;          // 0 while the dialog runs, then the ending command
  int32_t pageCount;       // used slots, at most PAGE_SLOTS_MAX
  int32_t currentIndex;    // the start page on entry (outside 0..count-1: 0), the last shown on return
  int32_t showChildPages;  // nonzero: child rows appear in the tree
  int32_t fixedStartPage;  // the opener was asked for a particular page
  PageSlot slots[PAGE_SLOTS_MAX];
  int32_t mnemonicCount;
  char mnemonics[PAGE_MNEMONICS_MAX];   // upper-case letters whose Alt+letter is the frame's
  uint64_t openerValue;    // handed by the opener to its frame and pages
  void* initParameter;     // the EditorInstance: creation parameter of the frame and of every page
  HINSTANCE module;        // where the templates live; null: the program
  DLGTEMPLATE* frameLoaded;   // engine's: the frame template copy while the dialog runs
  int32_t quietList;          // engine's: the list's own selection notices are ignored
};

// The slots from a table: pageCount = min(count, PAGE_SLOTS_MAX); the rest of the
// descriptor is left as it is. Returns the slots filled.
int FillPageSet(PageSetDescriptor* pages, const PageTableEntry* table, int count);
// The mnemonic letters of the frame's own controls (upper-cased, at most 12 kept).
void SetFrameMnemonics(PageSetDescriptor* pages, const char* letters);

// The openers' entry: the focus hook around the run, the text window's input method saved
// and closed by the outermost paged dialog of the window and given back after it.
// createAll: every page is made when the dialog opens. Returns the ending command.
int RunPagedDialog(SettingsContext* context, int frameTemplate, DLGPROC frameProc, HWND owner,
                   PageSetDescriptor* pages, int createAll);
// Builds and runs the dialog without the hook and the input-method handling.
int ShowPagedDialog(EditorInstance* instance, int frameTemplate, DLGPROC frameProc, HWND owner,
                    PageSetDescriptor* pages, int createAll);
// The only way a frame ends the dialog: every created page is asked (WMX_PAGE_QUERYCANCEL);
// when none vetoes, each is sent WM_COMMAND command and the command becomes the result.
// Returns 1 when the dialog ends, 0 when a page kept it open.
int EndPagedDialog(HWND frame, int command);
// The frame's WM_NOTIFY: a selection change of the list control shows its page.
void OnPageListNotify(HWND frame, const NMHDR* header);
// The descriptor of a running frame (null for any other window).
PageSetDescriptor* PageSetOfFrame(HWND frame);

// Steps the frames also call.
void ShowSelectedPage(PageSetDescriptor* pages);      // the list control's selection
void ShowPageIndex(PageSetDescriptor* pages, int index);  // selects it in the list (when listed) and shows it
HWND CreatePageWindow(PageSetDescriptor* pages, int index);
void BuildPageTree(PageSetDescriptor* pages, int showChildPages, int reselect);
// The n-th top-level row (1-based; children skipped); past the last: 0.
int TopLevelPageIndex(const PageSetDescriptor* pages, int n);

// Pages call it first for every message: PSN_HELP becomes WM_COMMAND 339 and PSN_APPLY
// WM_COMMAND IDOK to the page. Returns 1 when it took the message.
int PageNotify(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// A page's answer to WMX_PAGE_QUERYCANCEL that keeps the dialog open.
INT_PTR PageVeto(HWND page);

// The frame contract for frames with nothing of their own: WM_NOTIFY, OK, Cancel, 520,
// Help (the current slot's help id) and Reset. Returns the dialog-procedure result; frame
// procedures call it for every message they do not handle.
INT_PTR PagedFrameDefault(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

// --- wrappers ----------------------------------------------------------------------------
// A plain dialog procedure for a PageProc: WM_INITDIALOG keeps lParam (the EditorInstance)
// in GWLP_USERDATA; every message then goes to the page with the instance's context.
// Before WM_INITDIALOG it answers 0; an exception of the page ends as 0 here.
INT_PTR RunPageProc(PageProc page, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
template <PageProc Page>
INT_PTR CALLBACK PageWrapper(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPageProc(Page, window, message, wParam, lParam);
}
// The instance a wrapped page or frame keeps (null before WM_INITDIALOG).
EditorInstance* PageInstance(HWND window);
