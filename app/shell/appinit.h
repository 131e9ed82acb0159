/* Start-up and shut-down of the program: the steps WinMain runs in order,
 * the second instance's hand-over, the deferred start-up command and the
 * final release. */
#pragma once

#include <windows.h>

/* The deferred start-up command the program posts itself. */
#define CMD_DEFERREDSTART 4133
/* [Internal] Debug value under which colour management is not started. */
#define APP_DEBUG_NOCMS 742

/* The registered message "KORVA_TARN_IAC" between instances and partner
 * programs. */
extern UINT AppIacMessage;
extern const char AppIacMessageName[];
/* "commdlg_FileNameOK", registered at start-up. */
extern UINT AppFileNameOkMessage;
/* "KCM_CFG_CHANGE": the colour-management applet's change notice. */
extern UINT AppCmsChangeMessage;
/* The stock brushes taken at start-up. */
struct AppBrushesRec {
  HBRUSH white, black, lightGray, gray, darkGray;
  HBRUSH pattern; /* the 8 x 8 monochrome pattern brush */
};
extern AppBrushesRec AppBrushes;
/* The help file: program directory, a backslash and slot 8 (at most 79
 * characters; empty when it does not fit). */
extern char AppHelpPath[260];
/* Five identity tables of 256 bytes (0 to 255) in one block. */
extern LPBYTE AppIdentityTables;
/* The paint engine's three work blocks, locked for the run. */
extern LPBYTE PaintWorkBlocks[3];
extern HGLOBAL PaintWorkHandles[3];
/* The marquee of the active selection is animated. */
extern BOOL AppMarqueeOn;
/* Cursors loaded at start-up. */
struct AppCursorsRec {
  HCURSOR wait, arrow;
  HCURSOR program[7]; /* resources 44, 10, 11, 12, 13, 14 and 42 */
  HCURSOR sizeNS, sizeWE, sizeNWSE, sizeNESW;
};
extern AppCursorsRec AppCursors;
/* The display correction of red, green and blue: 100 for the standard
 * gamma 1.8. */
extern short AppGammaCorrection[3];
/* The help-key library, whose forwarded keys carry its instance. */
extern HINSTANCE LvHelpInstance;
/* The view layer's 768-byte local block. */
extern HLOCAL AppViewBlock;

void AppRegisterIacMessage(void);
/* 1 when the program may start; else the refusal's box and 0. setQueue
 * is SetMessageQueue. */
short AppCheckStartConditions(DWORD winFlags, BOOL (*setQueue)(int size));
/* SetMessageQueue from 18 down to 5 until one succeeds: the size, or 0. */
short AppEnlargeQueue(BOOL (*setQueue)(int size));
void AppTakeStockObjects(void);
/* Paths and string slots, the custom controls, the message buffers, two
 * heap blocks and the accelerators; FALSE when one cannot be had. */
BOOL AppInitBasics(HINSTANCE instance, LPSTR cmdLine);
/* The steps after the frame exists, up to the main loop; FALSE when the
 * start must stop (its message shown). */
BOOL AppStartFrame(HINSTANCE instance, LPSTR cmdLine);
short AppInitPaths(HINSTANCE instance, LPSTR cmdLine);
short AppInitMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int show);
short AppInitDisplay(void);
void AppReadSystemMetrics(void);
short AppMakeIdentityTables(void);
short AppRegisterClasses(HINSTANCE instance);
short AppRegisterViewClasses(void);
short AppCreateFrame(HINSTANCE instance);
/* Shows the tool palette and the colour palette window as the settings
 * ask. */
void AppShowStartupPalettes(void);

/* Keeps a copy of a non-empty command line for the deferred start-up. */
void AppKeepCommandLine(LPCSTR cmdLine);
/* The deferred start-up command (4133), once. */
LRESULT AppDeferredStartup(void);

/* A previous instance runs: bring it forward and hand it the command
 * line; answers 0. */
int AppRunSecondInstance(HINSTANCE prevInstance, LPSTR cmdLine);
short AppPassCommandLine(HWND frame, LPCSTR cmdLine);
short AppSendOpenFile(HWND frame, LPCSTR word);
short AppPassBatchList(HWND frame, LPCSTR listFile);

/* The help-key hook is installed; the custom controls are registered. */
extern BOOL AppHookInstalled, AppUiRegistered;
/* What the program holds of other areas, released after the loop. */
void AppShutdown(void);
/* The release steps after the loop or WM_ENDSESSION: hook, add-on and
 * plug-in tables, AppShutdown, image memory, the small-block heap; once. */
void AppReleaseAll(void);
