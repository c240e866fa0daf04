// The tab bar: a container of class "TW32TABEDIT" (child id 126) docked at the top or the
// bottom of the frame, holding a "SysTabControl32" whose items are the windows of the
// window's tab group in tab order. Only the group's front window shows its group; the
// others keep one empty item. A click on a tab asks the clicked window to show itself
// (WMX_TABS_UPDATE code 4, in that window's process). Close buttons and the drag of tabs
// are TabBarDrag.cpp's.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;

constexpr int TAB_BAR_ID = 126;
constexpr int TAB_TEXT_MAX = 1040;

// The settings that shape the bar ("TabEdit" and "TabEditEx"), read from the live record.
enum TabBarPosition { TAB_BAR_TOP = 0, TAB_BAR_BOTTOM = 1, TAB_BAR_HIDDEN = 2 };
enum TabUpdateMark { TAB_MARK_RIGHT = 0, TAB_MARK_LEFT = 1, TAB_MARK_BOLD = 2 };
enum TabCloseMode { TAB_CLOSE_NONE = 0, TAB_CLOSE_AUTO = 1, TAB_CLOSE_ALWAYS = 2, TAB_CLOSE_CLICKED = 3 };
struct TabBarSettings {
  int position;          // TabBarPosition
  bool autoHideSingle;   // no bar while the group holds one window
  bool showIcons;
  bool buttons;          // TCS_BUTTONS
  int fixedWidth;        // 0, else 32..255 pixels
  int overflow;          // 0 scroll, 1 auto sizing width, 2 multi line
  int closeMode;         // TabCloseMode
  bool miniClose;        // a close button at the bar's right end
  int drawing;           // 0 none chosen, 1 Line, 2 Face, 3 Classic, 4 VisualStyle
  uint32_t drawColour;
  int updateMark;        // TabUpdateMark
  bool noDragWhileInactive;
};
TabBarSettings ReadTabBarSettings(const EditorInstance* instance);

// What a tab shows of a window, from its window record. answered 0: the window gave no
// record (empty text). The text gets the modified mark unless bold is set instead
// (the "Bold" mark with owner drawing); every "&" is doubled. 1 when the item is bold.
struct TabTextFacts {
  int answered;
  const char* displayName;
  const char* configName;
  int modified;
  int updateMark;
  int ownerDraw;
};
int MakeTabText(const TabTextFacts* facts, char* out, int size);
// Doubles every "&" in place within size bytes (a text that would not fit is cut); the
// number of ampersands doubled.
int DoubleAmpersands(char* text, int size);

// Registers "TW32TABEDIT"; the class atom.
ATOM RegisterTabBarClass(HINSTANCE module);
void CreateTabBar(EditorInstance* instance, int showTexts);
void DestroyTabBar(EditorInstance* instance);
void RecreateTabBarForFont(EditorInstance* instance);
void SetTabBarFont(EditorInstance* instance, HFONT font);
void UpdateTabBarHeight(EditorInstance* instance);
// Places the container in the frame's client area (below the toolbar, or above the bars at
// the bottom) and rebuilds the tabs.
void LayoutTabBar(EditorInstance* instance);
// Rebuilds the items: empty shows one empty item (a window that is not its group's front);
// keepLayout posts a needed re-layout instead of doing it now.
void RefreshTabBar(EditorInstance* instance, int empty, int keepLayout);
// The tab under the cursor, -1 when none.
int TabHitTestAtCursor(HWND control);
// One of the bar's mouse commands on the tab under the cursor; 1 when handled (or 0).
int RunTabMouseCommand(EditorInstance* instance, int command);
// Sets the icons of the tab group's top-level window (the common frame, or the frame) (force: even when the icon kind is unchanged).
void UpdateTabWindowIcon(EditorInstance* instance, int force);
void RefreshTabBarsAfterActivation(EditorInstance* instance);
void RefreshTabBarIfReordered(EditorInstance* instance);
// The window of the tab at tab bar index i (entry count-1-i of the order list), or null.
HWND TabWindowAtIndex(EditorInstance* instance, int index);
