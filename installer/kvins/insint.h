/* What the parts of the installer call of each other: the token reader and
 * the variables, the line runner, the script file, the commands, the log
 * and path services, copying, edits, groups, screens and input. */
#pragma once

#include "insstate.h"

#include <dos.h>

#include <cstdint>

/* Token kinds and the modes callers combine. */
enum { TK_ERROR = -1, TK_END = 0, TK_TEXT, TK_WORD, TK_OP, TK_NUMBER };
enum { TM_REQ = 1, TM_VALUE = 2, TM_NUMBER = 4, TM_RAW = 8, TM_OP = 16, TM_INDEX = 32 };

/* Tokens and variables (instoken.cpp). */
int InsReadToken(int mode);
int InsFindStringVar(const char *name);
int InsFindNumVar(const char *name);
int InsAddVar(const char *name);
char *InsVarValue(int index);
BOOL InsSetVar(int index, const char *value);
int InsSetVarByName(const char *name, const char *value);
BOOL InsIsReserved(const char *name);
BOOL InsAtEnd(void);

/* Lines and flow (insrun.cpp). */
int InsRunLine(const char *statement);
int InsRunStatement(const char *format, ...);
int InsEvalCondition(void);
int InsGoto(const char *label);
int InsAssign(void);
void InsEndRun(BOOL endSession);
int InsRunSubroutine(const char *label);

/* Commands (inscmds.cpp): the table and the small ones. */
typedef int (*InsCommand)(void);
int InsFindCommand(const char *word);
extern const struct InsCommandEntry { const char *name; InsCommand run; } InsCommands[];
int InsRename(const char *from, const char *to, BOOL delExist);

/* Script file and chaining (insscript.cpp). */
int ScriptLoad(const char *name, BOOL main);
int ScriptLoadBuffer(const BYTE *data, long length, const char *path);
int ScriptWriteState(void);
int InsChain(void);
int InsExitChain(void);
void InsScriptFree(void);

/* Predefined variables and the start (insvars.cpp). */
BOOL InsSetPredefined(void);
BOOL InsRunDirectory(char *dir, int size);
void InsParentDir(char *path);
void InsAddSlash(char *path, int size);

/* Log, CALL, EXECUTE, EXIT and path checks (inslog.cpp, inscall.cpp). */
void InsLogStart(void);
void InsLog(const char *format, ...);
void InsLogIniFiles(void);
int InsPathCheck(const char *path, BOOL full);
BOOL InsPathValid(const char *path, BOOL full);
DWORD InsDriveFreeKb(char drive);
BOOL InsDriveRemovable(char drive);
BOOL InsDriveExists(char drive);
int InsCall(void);
int InsExecute(void);
int InsExit(void);
typedef struct tagInsCallParam { const char *proc; const char *kinds; } InsCallParam;
int InsCallKnownList(const char *library, const char *proc, const char **kinds);

/* Declarations, COPY and disks (inscopy.cpp, inspack.cpp). */
int InsDeclare(const char *name, const char *word);
int InsFileCommand(void);
int InsEndSec(void);
int InsCopy(void);
int InsCopyFile(const char *source, BOOL progress, int fileRec, const char *destDir);
int InsDiskPrompt(int disk, const char *label, BOOL skippable);
extern int InsPromptButton; /* the button that ended the disk prompt's loop */
int InsFindSection(const char *name);
int InsFindFileRec(const char *name);
const char *InsPoolText(WORD offset);
WORD InsPoolAdd(const char *text);
int InsLzwDecode(const BYTE *in, int inLen, BYTE *out, int outLen);
void InsExpandName(const char *packageName, char *out, int size);
BOOL InsFilePart(const char *name, char *out, int size);

/* System edits and groups (insedit.cpp, insgroup.cpp). */
int InsEdit(void);
int InsRegister(void);
int InsNew(void);
void InsGroupsEnd(void);
extern "C" LRESULT CALLBACK DDEWNDPROC(HWND, UINT, WPARAM, LPARAM);
BOOL InsDdeInit(HINSTANCE instance);

/* Screens (insscreen.cpp). */
int InsDisplay(void);
int InsSelect(void);
int InsPut(void);
int InsClear(void);
int InsNotify(void);
void InsLayoutText(HDC dc, const char *text, BOOL quoted);
void InsNewLine(void);
void InsFinishLine(void);
void InsDrawRuns(HDC dc);
void InsDrawSlot(HDC dc, int slot);
void InsScreenInit(HDC dc);
void InsScreenFree(void);
void InsSunkenFrame(HDC dc, const RECT *r);
void InsSelectFontFor(HDC dc);
void InsClearText(void);
HFONT InsMakeFont(int height, int face, int style);

/* Input screens (insinput.cpp). */
int InsInquire(void);
int InsPause(void);
int InsShow(void);
BOOL InsCollectValues(int button);
void InsControlNotify(int index, int code);
void InsDestroyControls(void);
void InsDrawControlFrames(HDC dc);
void InsShowButtons(int which);

/* The installer's own controls (ins3d.cpp). */
BOOL InsRegisterControls(HINSTANCE instance);
void InsUnregisterControls(void);

/* The state and the main window (insmain.cpp). */
BOOL InsStateInit(HINSTANCE instance);
void InsStateFree(void);
BOOL InsCreateMainWindow(HINSTANCE instance);
void InsMeasureScreen(void);
void InsCentreWindow(HWND wnd);
void InsAbortQuestion(void);
void InsPumpMessages(void);
void InsSetProgress(int percent);
void InsProgressText(const char *text);
int InsAskDirectory(int mode);
enum { ASK_TEMP = 0, ASK_BOOT = 1, ASK_WIN = 2 };
