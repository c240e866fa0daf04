// The few services of the application shell (and of the search and settings-dialog
// layers) that the platform code calls. They are kept deliberately small here so the
// platform layer links and runs on its own; the shell takes them over when it exists
// and must then remove the matching definitions from ShellServices.cpp.
#pragma once
#include <windows.h>
#include <stdint.h>

// "Trouble" under HKCU\Software\Orvande\Tarnwick, read once at start-up (0 when missing).
// Bit 0x200 keeps InitLateUser32Api from binding anything.
extern DWORD g_dwTroubleFlags;
DWORD ReadTroubleFlags();

// The Env setting "SpecialFlags" as the settings loader left it. SPECIAL_DATED_DUMP asks for dated
// dump names, 0x800000 disables network logon and drive reconnection, 0x20000000 turns
// on the resident trace.
extern DWORD g_dwSpecialFlags;

// Grep output goes to standard output: no windows are shown or moved.
extern int g_fStdoutGrep;

// LOGPIXELSY of the screen; 0 until ReadScreenDpi has run.
extern int g_nScreenDpiY;
int ReadScreenDpi();

// The editor's frame window of this process (owner of the internal-error box), or null.
extern HWND g_hwndMainFrame;

// The folder of the running program with a trailing backslash, as internal text, into a
// 260-byte buffer. Returns the end of the string.
char* GetProgramFolder(char* buffer);

// ShowWindow / SetWindowPos that do nothing and answer 1 while g_fStdoutGrep is set
// (the window stays invisible and must not grab the screen).
BOOL AppShowWindow(HWND window, int command);
BOOL AppSetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags);

// The user's dialog font, the DWORD "DlgFont" of HKCU\Software\Orvande\Vessa\Env: low byte
// the point size of every dialog (0 the templates' own, else clamped to 5..32), bit 8 the
// "Meiryo UI" face. Decoded: the size, and *meiryo (optional) 1 for the face.
int DecodeDlgFont(DWORD value, int* meiryo);
// Reads and decodes the setting; the size read last is kept for CachedDlgFontSize.
int ReadDlgFontSetting(int* meiryo);
// The size ReadDlgFontSetting read last (0 before the first read or without a size): the
// scaling of owner-drawn lists follows it.
int CachedDlgFontSize();
// DlgFont = (old value without its low 9 bits) | (meiryo ? 0x100 : 0) | min(size, 32).
DWORD EncodeDlgFont(DWORD old, int size, int meiryo);
void WriteDlgFontSetting(int size, int meiryo);
