/* BRVLEARN's state and shared helpers. */
#pragma once

#include "brvlearn.h"

#define BRV_PATH_MAX 256 /* the program path: 255 characters and the zero */

/* FVERROR message kinds. */
enum BrvKind {
  BRV_NO_MEMORY = 0,
  BRV_NO_FILE = 2,
  BRV_NO_DIR = 3,
  BRV_NO_SECTION = 5,
  BRV_UNEXPECTED = 9,
  BRV_ASK_REMOVE = 11,
  BRV_NOT_REMOVED = 13,
  BRV_REMOVED = 15,
  BRV_PRACTICE = 19,
  BRV_ASK_LOAD = 21,
  BRV_NEED_VGA = 23,
  BRV_NEED_FONTS = 24,
  BRV_NEED_BORDER = 25
};

/* The library's state, one for the desktop session. */
struct BrvState {
  HINSTANCE instance;
  char programPath[BRV_PATH_MAX]; /* BrenvikDirectory\FV5LangDir */
  float scaleX, scaleY;           /* 0 until measured */
  char number[8];                 /* a WinExec code in decimal */
};
extern BrvState Brv;

/* The waits for a started program's window and the player's give up after
 * this many milliseconds. */
#define BRV_WAIT_MS 30000

/* Builds the program path from WIN.INI; with report set, each missing key
 * shows kind 5. A join longer than 255 characters counts as a missing
 * publisher's directory: FALSE, and the path is left empty. */
BOOL BrvBuildProgramPath(HWND owner, BOOL report);
/* program path + "\BRENVIK.INI" (program path built first when empty);
 * "" when there is no program path. */
void BrvIniPath(char *out, int size);
/* The tutorial directory from section/key of BRENVIK.INI; FALSE (and kind
 * 5 with shownKey and the INI's path when report is set) when missing. */
BOOL BrvTutorialDir(HWND owner, LPCSTR section, LPCSTR key, LPCSTR shownKey, char *out, int size, BOOL report);
/* Reports a WinExec failure of program; text2 for codes 2 and 3. */
void BrvExecFailed(HWND owner, UINT code, LPCSTR program, LPCSTR where);
/* Yields until a window of the class and title exists; 0 (kind 9 shown)
 * after BRV_WAIT_MS. */
HWND BrvWaitForWindow(HWND owner, LPCSTR className, LPCSTR title, LPCSTR program);
/* Whether both scales suit the demonstrations (0.95 to 1.05). */
BOOL BrvScalesSuit(float x, float y);
/* The scales a measuring dialog of width by height pixels gives. */
void BrvScalesOf(int width, int height, float *x, float *y);
/* Writes the player's ScriptFile, LastDir and ResourceLibFile. */
void BrvWritePlayerFiles(const char *tutorialDir);
