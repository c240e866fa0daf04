// The page procedures of the environment dialog (EnvironmentDialog.h holds the table).
// Each takes the window's settings context first and is bound through PageWrapper. Every
// page keeps its plain settings in one binding table (PageBinding.h); the tables are
// reachable here so that a test can walk every control of a page.
#pragma once
#include <windows.h>

#include "dialogs/PageBinding.h"

struct SettingsContext;

INT_PTR WindowPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ArrangementPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AdvancedWindowPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FilePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR OpenPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SavePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR Encode2PageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FastOpenPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AutoSavePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SharingPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR EditPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SearchPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR MarkPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ImePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR SearchDialogPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FindMarkerPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR EnvCompletionPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PrintPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ReaderPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR OtherPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ComparePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR UserInterfacePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR EnvironmentPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CursorOperationPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CharacterDrawingPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR BookmarkPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AdvancedEnvPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR HelpPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR TagsFilePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AssociatePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR X64PageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AdvancedEdit1PageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AdvancedEdit2PageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DisplayPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR EncodingPage1Proc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR HistoryPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ResidentPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR KinsokuPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR MultiSelectPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR LinkPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PerformancePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DebugPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GrepDialogPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ExecuteProgramPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PrivacyPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GrepBehaviorPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ConvertPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);

