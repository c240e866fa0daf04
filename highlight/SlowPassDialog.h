// The question a window asks when colouring a line took too long (dialog 1656 of the
// view's resources): switch highlighting off, keep it, or analyse which pass is slow.
// The window sets it as the view's askSlowPass service; the engine itself shows no dialog.
#pragma once
#include "highlight/ColorView.h"

enum { IDD_SLOW_PASS = 1656 };

// The dialog's procedure; its init parameter is the ColorView. It ends with SLOW_YES,
// SLOW_NO, SLOW_DETAIL or SLOW_CANCEL. "No more this message" sets SPECIAL_NO_SLOW_PASS_MESSAGE
// and saves the environment (the view's saveEnvironment service).
INT_PTR CALLBACK SlowPassDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
