// The editor's own tree control ("TreeInfoCtrl"): an owner-drawn tree on a list-box
// window, shared by the outline (bound to a CLIST: each item is a heading whose text is
// read from the document) and by unbound trees (bookmarks, projects, the explorer pane:
// the control keeps each item's text in a hidden list box and tells its parent about
// expansion and deletion with tree-view notifications).
//
// Items live in one array of slots chained in list order; a slot number names an item
// for its whole life, a display index is its position in list order over all items,
// shown or hidden. Callers speak display indexes (like a list box); the control links
// by slots. The store may move when it grows: keep no pointer into it across
// TreeInfoReserve.
//
// Only the window's thread touches a tree; there is no locking.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include <commctrl.h>
#include <unknwn.h>

#include "draw/Tateconv.h"      // TateConvTree
#include "platform/Messages.h"  // TreeMessages

struct CLIST;
struct TreeInfoWindow;
struct TreeInfoAcc;

// Commands a tree window takes (WM_COMMAND, low word).
enum TreeCommands : int {
  TREE_CMD_LEVEL_UP = 7167, TREE_CMD_LEVEL_DOWN = 7168, TREE_CMD_MOVE_PREV = 7169, TREE_CMD_MOVE_NEXT = 7170,
  TREE_CMD_COPY = 7171, TREE_CMD_LEVEL_ALL = 7180, TREE_CMD_LEVEL_1 = 7181, TREE_CMD_LEVEL_4 = 7184,
  TREE_CMD_EXPAND_SUBTREE = 7189, TREE_CMD_SCROLL_LEFT = 7190, TREE_CMD_SCROLL_RIGHT = 7191,
  TREE_CMD_UP5 = 7192, TREE_CMD_DOWN5 = 7193, TREE_CMD_EXPAND_CARET = 7211,
  TREE_CMD_INSERT_BEFORE = 7350, TREE_CMD_INSERT_AFTER = 7400, TREE_CMD_INSERT_END = 7450,
};

enum TreeItemKind : int16_t { TREE_HEADING = 0, TREE_FILLER = 1, TREE_GROUP = 2, TREE_FREE = 3 };

// Definition flag bits the tree obeys (the outline definition's option word).
enum : uint32_t {
  TREEDEF_BLOCK = 0x08, TREEDEF_NEST_LEVEL = 0x10, TREEDEF_CHILD = 0x20, TREEDEF_ORDER = 0x40,
  TREEDEF_NO_EXPANDER = 0x80, TREEDEF_EXPANDED = 0x100,
};

struct TREEINFO_ITEM {
  int16_t kind;                  // TreeItemKind
  uint16_t level;                // as the builder gives it (0 = top)
  uint32_t row;                  // bound: row of the heading
  uint32_t regionStart;          // bound: first row of the heading's region
  int32_t regionEnd;             // bound: last row of the region; unbound: image index (-1 none)
  int32_t column;                // bound: byte column of the title; unbound: selected image
  int32_t length;                // bound: title bytes; unbound: text length
  void* userData;                // unbound: the caller's, passed back in notifications
  const uint8_t* definition;     // bound: the outline definition; null for grouping copies
  const char* text;              // unbound: the text, read only while the item is inserted
  int64_t groupName;             // offset in the group-name pool, -1 none
  uint16_t order;                // builder's ordering key (definitions with flag 0x40)
  uint8_t noExpander;
  uint8_t found;
  uint16_t effectiveLevel;       // the level used for nesting, indent and drawing
  int32_t displayIndex;          // cached while the state's renumber flag is clear
  int32_t y, height;             // pixels from the top of the whole tree; height 0 while hidden
  uint8_t expanded, visible, forcedChildren, separator;
  // Unbound: 0 the item's image (its selected image while selected); 16-31 the item's
  // image with fixed icon n - 16 drawn over it; 32-47 fixed icon n - 32 instead.
  uint8_t iconSelector;
  int64_t prev, next;            // list order (free slots: the free list)
  int64_t parent, subtreeEnd, counterpart;
};

// The control state: one movable block, locked while the tree lives: this header, the
// item array (capacity slots), the display-index array (capacity + 15 entries).
struct TreeInfoCtrl {
  void* instance;                // the owner's (EditorInstance of the window, or null)
  CLIST* list;                   // bound mode; null unbound
  TreeInfoWindow* windowRecord;
  HLOCAL selfHandle;             // the block this header is in
  int32_t capacity;
  uint32_t highWater;
  int32_t count, headingCount;
  DWORD buildTick;
  int64_t head, tail, freeList;
  int32_t positionsValid;        // display index from which y and height are stale; -1 none valid
  int32_t indexCacheValid;       // leading valid entries of the index array; -1 none
  int32_t renumber;
  int32_t inKeyHandling;
  uint8_t foundMarkOn, foundMode;
  uint8_t ruleNesting;           // definitions with 0x10 and 0x40 nest beyond the plain levels
  uint8_t sortGroups;            // grouped entries in natural order of their texts
  int32_t resourcesBorrowed;
  HFONT font;
  int32_t charWidth, rowHeight, textHeight;
  uint8_t clicked;
  int32_t selection, contextItem;
  int32_t scrollX, scrollY, topIndex;
  int32_t firstPaintDone, widest;
  uint8_t vertical;
  HWND window;
  int32_t clientWidth, clientHeight;
  struct TateConvTree* converter;
  HDC expanderDC; HBITMAP expanderBitmap;   // plus and minus boxes for the row height
  HDC dotDC; HBITMAP dotBitmap;             // the grey dot pattern of the tree lines
  uint32_t isLinked;
  HLOCAL linkedHandle;
  TreeInfoCtrl* linked;
  HWND otherWindow;
  int32_t imageWidth, imageHeight, glyphWidth, glyphHeight;
  HWND textListBox;
  HIMAGELIST imageList, ownedImageList;
  HIMAGELIST fixedImages;        // the tree's own icons for iconSelector (the owner's; not freed)
  int32_t processing;
  int32_t ownColors;
  COLORREF textColor, backColor;
  int32_t swallowClick;
  TreeInfoAcc* accessible;
  int64_t* indexArray;
  TREEINFO_ITEM* items;
};

// Kept in the window's user data (zero-filled when created). A grouping window's record
// holds no state: its state is the linked state of the primary's.
struct TreeInfoWindow {
  int32_t kind;                  // 0 primary, 1 grouping window
  TreeInfoWindow* primary;       // grouping window only
  CLIST* list;
  HLOCAL stateHandle;
  TreeInfoCtrl* state;
  HLOCAL poolHandle;
  uint8_t* pool;                 // TreeGroupNames
  HWND window;
};

inline TREEINFO_ITEM* TreeItem(TreeInfoCtrl* s, int64_t slot) {
  return slot >= 0 && slot < s->capacity ? &s->items[slot] : nullptr;
}

// --- the indent step and scaling --------------------------------------------------------------------------
int TreeIndentStep();             // 14 pixels, DPI-scaled, one value per process
int TreeScaleByDpi(int value);

// --- the store --------------------------------------------------------------------------------------------
TreeInfoCtrl* TreeInfoFromHwnd(HWND window);
TreeInfoWindow* TreeInfoWindowFromHwnd(HWND window);
// A primary state makes its linked state at once. Null state and handle when memory
// ran out.
TreeInfoCtrl* TreeInfoCreate(void* instance, CLIST* list, TreeInfoWindow* record, int capacity, int isLinked,
                             HLOCAL* outHandle);
// Room for one more slot; the state may move (handle and pointer replaced). 0 when the
// store could not grow.
int TreeInfoReserve(HWND window, HLOCAL* handle, TreeInfoCtrl** state);
// Inserts a copy of the template before the item at index (at the end for index >=
// count): its slot, -1 without room (call TreeInfoReserve first).
int64_t TreeInfoInsertItem(TreeInfoCtrl* s, int index, const TREEINFO_ITEM* item);
void TreeInfoDeleteItem(TreeInfoCtrl* s, int index);
void TreeInfoReset(TreeInfoCtrl* s);
void TreeInfoFree(HLOCAL handle, TreeInfoCtrl* s);
// A copy of a bound primary state for another window (window, with its grouping window
// or null) over list: the items, their links and texts' places, opened as their
// definitions open them, with no selection, no scroll and found marking off; a copy of
// the source's grouping tree when grouping is given, else an empty linked state. The
// copy borrows the source's font and bitmaps (see TreeInfoCloneFrom). Null (nothing
// made) for an unbound source or when memory ran out.
TreeInfoCtrl* TreeInfoClone(HWND window, HWND grouping, HLOCAL* outHandle, const TreeInfoCtrl* source, CLIST* list,
                            TreeInfoWindow* record);
int32_t TreeInfoIndexOf(TreeInfoCtrl* s, int64_t slot);
int64_t TreeInfoSlotAt(TreeInfoCtrl* s, int index);
int64_t TreeInfoNextItem(TreeInfoCtrl* s, int64_t slot, int anyKind, int alsoHidden);
int64_t TreeInfoPrevItem(TreeInfoCtrl* s, int64_t slot, int alsoHidden);
int64_t TreeInfoParentItem(TreeInfoCtrl* s, int64_t slot, int alsoHidden);
int64_t TreeInfoFirstChild(TreeInfoCtrl* s, int64_t slot, int alsoHidden);
int64_t TreeInfoNextSibling(TreeInfoCtrl* s, int64_t slot, int n, int cross);
int64_t TreeInfoPrevSibling(TreeInfoCtrl* s, int64_t slot, int cross);
// The item's text (internal text, NUL-terminated, cut to size - 1); its length.
int TreeInfoGetItemText(TreeInfoCtrl* s, int64_t slot, char* buffer, int size);
void TreeInfoSetItemText(TreeInfoCtrl* s, int64_t slot, const char* text);
// The text as drawn: leading blanks skipped, TABs as blanks, "Nameless" for an unnamed
// group, one blank for an empty text; its UTF-16 form unless the narrow text is drawn
// (*useWide 0). 0 for fillers and free slots.
int TreeInfoGetDisplayText(TreeInfoCtrl* s, int64_t slot, char* buffer, int* size, const char** text, WCHAR* wide,
                           int* wideLength, const WCHAR** wideText, int* useWide);
void TreeInfoSetFoundMark(TreeInfoCtrl* s, int on);
int TreeInfoGetFoundMark(const TreeInfoCtrl* s);
void TreeInfoSetFoundMode(TreeInfoCtrl* s, int mode);
int TreeInfoGetFoundMode(const TreeInfoCtrl* s);
int TreeInfoGroupHeaderSelected(TreeInfoCtrl* s);
void TreeInfoSetColors(TreeInfoCtrl* s, int own, COLORREF text, COLORREF back);
void TreeInfoSetProcessing(TreeInfoCtrl* s, HWND window, int on);
void TreeInfoSetImageList(TreeInfoCtrl* s, HIMAGELIST list);
// The owner's list of fixed icons that items choose with iconSelector.
void TreeInfoSetFixedIcons(TreeInfoCtrl* s, HIMAGELIST list);
// The image-list calls of unbound trees, bound at first use (only the explorer pane's
// trees carry images, so the editor does not import them).
BOOL TreeImageListIconSize(HIMAGELIST list, int* width, int* height);
BOOL TreeImageListDraw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL TreeImageListDestroy(HIMAGELIST list);
// A bound tree takes the items of its list's outline (same order and count), keeping the
// expansion the list's items carry; the selection follows the list's.
void TreeInfoSyncFromOutline(HWND window);

// The tree window takes a clone of the source tree window's tree in place of its own,
// keeping its own font, sizes, bitmaps and converter, and a copy of the source's
// group-name pool; laid out anew. Its list's outline items must be the source list's
// (CopyOutlineItems) so that the items' texts and the list code's indexes agree. 1 when
// it took the copy; 0 leaves the window's tree as it was.
int TreeInfoCloneFrom(HWND window, HWND source);

// --- the group-name pool (records {u32 size = name + 24, 4 reserved, i64 header slot,
// u8 expanded, name, NUL}, a size of 0 ends it) ---------------------------------------------------
int TreeGroupNamesCreate(HLOCAL* handle, uint8_t** pool);
int64_t TreeGroupNamesIntern(HLOCAL* handle, uint8_t** pool, const char* name, int length);
void TreeGroupNamesResetSlots(uint8_t* pool);
struct TreeGroupRecord {
  uint32_t size;
  uint32_t reserved;
  int64_t headerSlot;
  uint8_t expanded;
  char name[1];
};
static_assert(offsetof(TreeGroupRecord, headerSlot) == 8 && offsetof(TreeGroupRecord, expanded) == 16 &&
                  offsetof(TreeGroupRecord, name) == 17,
              "group-name records: size, reserved, header slot, expanded, name");
inline TreeGroupRecord* TreeGroupAt(uint8_t* pool, int64_t offset) {
  return pool && offset >= 0 ? reinterpret_cast<TreeGroupRecord*>(pool + offset) : nullptr;
}

// --- layout and expansion ----------------------------------------------------------------------------
struct TreeWalkFlags {
  int32_t entered, open, reshaped;
};
int64_t TreeInfoLayoutSubtree(TreeInfoCtrl* s, int64_t slot, int show, TreeWalkFlags* walk);
void TreeInfoRelayoutAll(TreeInfoCtrl* s);
void TreeInfoRelayoutFrom(TreeInfoCtrl* s, int64_t slot);
int TreeInfoHasChildren(TreeInfoCtrl* s, int64_t slot);
int TreeInfoHasLaterSibling(TreeInfoCtrl* s, int64_t parent, int64_t slot);
void TreeInfoInvalidatePositions(TreeInfoCtrl* s, int index);
void TreeInfoInvalidateIndex(TreeInfoCtrl* s, int index);
void TreeInfoComputePositions(TreeInfoCtrl* s, int64_t slot);
int TreeInfoExpand(TreeInfoCtrl* s, HWND window, int64_t slot, int noPass);
int TreeInfoCollapse(TreeInfoCtrl* s, HWND window, int64_t slot, int noPass);
int64_t TreeInfoFirstOnPage(TreeInfoCtrl* s, HWND window);
int64_t TreeInfoLastOnPage(TreeInfoCtrl* s, HWND window);
void TreeInfoScrollTo(TreeInfoCtrl* s, HWND window, int y);
void TreeInfoEnsureVisible(TreeInfoCtrl* s, HWND window, int marginRows, UINT key);
void TreeInfoUpdateScrollBars(TreeInfoCtrl* s, HWND window);
// Map display: a bound tree whose list has the map flag and not grouping.
int TreeInfoMapDisplay(const TreeInfoCtrl* s);
int TreeInfoTotalHeight(TreeInfoCtrl* s);

// --- the window ---------------------------------------------------------------------------------------
// A tree window on a list-box window (WS_EX_CLIENTEDGE, child, visible, tab stop); null
// when it could not be made.
HWND CreateTreeInfoCtrl(void* instance, CLIST* list, const RECT* rect, int id, HWND parent);
LRESULT CALLBACK TreeInfoSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The parent window is the outline pane (class "TW32OUTLINE").
int TreeInfoInOutlinePane(HWND tree);

// --- drawing (TreeInfoDraw.cpp) ---------------------------------------------------------------------------
enum { TREE_DRAW = 0, TREE_MEASURE = 1, TREE_MEASURE_TIP = 2 };
int PaintTreeItems(TreeInfoCtrl* s, HWND window, HDC dc, const RECT* update);
void DrawTreeItem(TreeInfoCtrl* s, DRAWITEMSTRUCT* item, int mode);
void TreeInfoRepaintNow(TreeInfoCtrl* s, HWND window);
int TreeInfoHitTest(TreeInfoCtrl* s, HWND window, POINT p, int* onBox, int* hasBox, RECT* textRect, int tipMeasure,
                    int half);
int TreeInfoItemRect(TreeInfoCtrl* s, HWND window, int64_t slot, RECT* out, int mode);
void DrawDropMark(TreeInfoCtrl* s, HWND window, int index);
void TreeInfoRebuildGlyphs(TreeInfoCtrl* s);
void ShowTreeTip(HWND tree, const RECT* itemRect, int64_t slot, UINT itemState, int frame, int hover);
void RemoveTreeTip(int hoverOnly);
void TreeInfoTipForSelection(TreeInfoCtrl* s, HWND window);
HWND TreeTipWindow();
void GetTreeClientRect(TreeInfoCtrl* s, HWND window, RECT* out);
void FillTreeRect(TreeInfoCtrl* s, HDC dc, const RECT& r, COLORREF color);
int GetTreeScrollInfo(TreeInfoCtrl* s, HWND window, int bar, SCROLLINFO* info);
void SetTreeScrollInfo(TreeInfoCtrl* s, HWND window, int bar, SCROLLINFO* info, BOOL redraw);
UINT TateMapTreeKey(UINT key);
void TateMapTreeScroll(UINT* message, WPARAM* wParam);

// The tree's vertical-writing converter (TateConvTree, draw/Tateconv.h): logical rows run
// down the page; the window shows the tree turned so that logical y runs right to left
// and logical x runs down.
POINT TateToDevicePoint(const TateConvTree* c, POINT p);
POINT TateFromDevicePoint(const TateConvTree* c, POINT p);
RECT TateToDeviceRect(const TateConvTree* c, RECT r);
RECT TateFromDeviceRect(const TateConvTree* c, RECT r);

// --- the grouping view (TreeInfoGroups.cpp) ---------------------------------------------------------------
struct TREEINFO_GROUPSTEP {
  int64_t parent;
  int64_t next;
};
constexpr int TREE_GROUP_DEPTH = 100;
int TreeInfoBuildGroups(TreeInfoCtrl* primary, int interruptible, int32_t* depth, TREEINFO_GROUPSTEP* stack);
int64_t TreeInfoPlaceInGroup(TreeInfoCtrl* primary, TREEINFO_GROUPSTEP* entry, int64_t slot);
int TreeInfoSortedPosition(TreeInfoCtrl* s, int64_t parent, const char* name);
void TreeInfoCreateGrouping(TreeInfoCtrl* s, HWND window);

// --- outline editing through the tree (TreeOutlineEdit.cpp) ------------------------------------------------
// Commands 7167-7170 and 7350-7449 of a bound tree.
LRESULT TreeOutlineCommand(TreeInfoCtrl* s, HWND window, int id);
// Moves the selected section before the item at destination (count: to the end), or with
// destination -1 before the previous or after the next section; 1 when it moved.
int MoveOutlineSection(TreeInfoCtrl* s, HWND window, int destination, int up);

// --- the accessibility object (TreeInfoAcc.cpp) ------------------------------------------------------------
TreeInfoAcc* CreateTreeInfoAcc(HWND tree, TreeInfoWindow* record);
void SetAccObjectFlag(TreeInfoAcc* object, int value);
// The object's IAccessible (AddRef'ed by the caller when handed out).
IUnknown* TreeInfoAccUnknown(TreeInfoAcc* object);
LRESULT TreeInfoGetObject(TreeInfoCtrl* s, HWND window, WPARAM wParam, LPARAM lParam);
