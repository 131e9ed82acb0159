/* File > Import and File > Export: the companion programs of the private
 * INI file ([IMPORT] IMn, [EXPORT] EXn: "menu text;program;window;code"
 * and for export a fifth field asking for the exchange block). Choosing
 * an entry finds the companion's window (class and title both the window
 * name) or starts the program from the program directory, sets
 * CompanionBusy and posts it 1534 or 1524. The program field must be a
 * bare file name; the command line names it quoted, since the program
 * directory may hold blanks. */
#include "iac.h"

#include "appinstance.h"
#include "inipaths.h"
#include "memguard.h"
#include "msgbox.h"

#include "color.h"
#include "edit.h"
#include "undo.h"
#include "viewwnd.h"
#include "view.h"

#include "docrows.h"

#include <dos.h>

#include <cstring>

HWND IacCompanionWindow;

namespace {

constexpr int kEntryChars = 128, kFieldsImport = 4, kFieldsExport = 5;
constexpr UINT IDS_COMPANION_PARAMS = 333, IDS_NORESOURCES = 3936;
constexpr DWORD kTrialBytes = 128;

/* The directory a companion start left, to go back to at the end. */
char gSavedDir[INI_PATH_MAX];
BOOL gDirSaved;

struct Entry {
  char text[kEntryChars];
  LPSTR field[kFieldsExport]; /* null when absent or empty */
};

/* Reads key n of the section and splits it at ";" into at most fields
 * fields; FALSE when the entry is missing or empty. */
BOOL ReadEntry(LPCSTR section, LPCSTR key, short n, int fields, Entry *e) {
  char name[24];
  wsprintf(name, "%s%d", (LPSTR)key, (int)n);
  std::memset(e, 0, sizeof *e);
  if (GetPrivateProfileString(section, name, "", e->text, sizeof e->text, IniPaths.privateIni) <= 0)
    return FALSE;
  LPSTR p = e->text;
  for (int i = 0; i < fields && p; i++) {
    LPSTR next = i + 1 < fields ? std::strchr(p, ';') : nullptr;
    if (next)
      *next++ = 0;
    e->field[i] = *p ? p : nullptr;
    p = next;
  }
  return TRUE;
}

/* The companion's window for the entry, CompanionBusy set; 0 when none. */
HWND StartFor(const Entry &e) {
  if (!IacIsBareName(e.field[1]) || !e.field[2] || !IacProgramExists(e.field[1]))
    return 0;
  return IacStartCompanion(e.field[1], e.field[2]);
}

WPARAM CodeOf(const Entry &e) { return e.field[3] ? (WPARAM)(BYTE)e.field[3][0] : 0; }

/* The 28-byte block of the import request: the foreground colour. */
HGLOBAL ImportBlock(void) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, IAC_IMPORT_REQUEST_BYTES);
  BYTE FAR *p = h ? (BYTE FAR *)GlobalLock(h) : nullptr;
  if (!p) {
    if (h)
      GlobalFree(h);
    return 0;
  }
  BYTE r = 0, g = 0, b = 0;
  ColorAccessFgBg(COLOR_GET_FG_BYTES, (LPARAM)&r, (LPARAM)&g, (LPARAM)&b, 0);
  p[0] = r;
  p[1] = g;
  p[2] = b;
  GlobalUnlock(h);
  return h;
}

BOOL ResourcesFit(void) {
  if (AppCheckResources(FALSE) <= 0 || AppCheckMemory(FALSE) <= 0)
    return FALSE;
  HGLOBAL trial = GlobalAlloc(GMEM_MOVEABLE, kTrialBytes);
  if (!trial)
    return FALSE;
  GlobalFree(trial);
  return TRUE;
}

} // namespace

BOOL IacIsBareName(LPCSTR name) {
  if (!name || !name[0] || std::strstr(name, ".."))
    return FALSE;
  for (LPCSTR p = name; *p; p++)
    if (*p == ':' || *p == '\\' || *p == '/')
      return FALSE;
  return TRUE;
}

short IacProgramExists(LPCSTR name) {
  char path[INI_PATH_MAX];
  if (!IacIsBareName(name) || lstrlen(IniPaths.programDir) + 1 + lstrlen(name) >= INI_PATH_MAX)
    return 0;
  wsprintf(path, "%s\\%s", (LPSTR)IniPaths.programDir, (LPSTR)name);
  OFSTRUCT of;
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

short IacChangeDirectory(LPCSTR path) {
  while (*path == ' ')
    path++;
  BOOL drive = path[0] && path[1] == ':';
  WORD r = path[0] && !(drive && !path[2]) ? DosChangeDir(path) : 0;
  if (drive && (r == 0 || !path[2]))
    DosSelectDisk((WORD)((path[0] | 0x20) - 'a'));
  return r == 0 ? 0 : -1;
}

void IacGetCurrentDirectory(LPSTR out) {
  WORD drive = DosGetCurrentDisk();
  char dir[64] = "";
  DosGetCurrentDir(0, dir);
  wsprintf(out, "%c:\\%s", (int)('A' + drive), (LPSTR)dir);
}

void IacRestoreDirectory(void) {
  if (gDirSaved)
    IacChangeDirectory(gSavedDir);
  gDirSaved = FALSE;
}

UINT IacRunProgram(LPCSTR program, LPCSTR parameters, UINT show) {
  char line[INI_PATH_MAX * 2];
  if (!IacIsBareName(program) ||
      lstrlen(IniPaths.programDir) + lstrlen(program) + lstrlen(parameters) + 4 >= (int)sizeof line)
    return 2;
  WORD drive = DosGetCurrentDisk();
  gDirSaved = drive >= 2;
  if (gDirSaved)
    IacGetCurrentDirectory(gSavedDir);
  IacChangeDirectory(IniPaths.programDir);
  wsprintf(line, "\"%s\\%s\"%s", (LPSTR)IniPaths.programDir, (LPSTR)program, (LPSTR)parameters);
  UINT r = WinExec(line, show);
  IacRestoreDirectory();
  return r;
}

HWND IacStartCompanion(LPCSTR program, LPCSTR windowName) {
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  if (!ResourcesFit()) {
    MsgBoxById(AppFrameWindow, IDS_NORESOURCES, 0, 0);
    return 0;
  }
  if (!IacProgramExists(program))
    return 0;
  if (CompanionBusy) {
    MessageBeep(0);
    return 0;
  }
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  HWND window = FindWindow(windowName, windowName);
  if (!window) {
    char params[32] = " U";
    LoadString(AppInstance, IDS_COMPANION_PARAMS, params, sizeof params);
    IacRunProgram(program, params, SW_SHOWNORMAL);
    window = FindWindow(windowName, windowName);
  }
  SetCursor(old);
  if (window) {
    IacCompanionWindow = window;
    AppSetCompanionBusy(TRUE);
  }
  return window;
}

short IacRunImport(short n) {
  Entry e;
  if (!ReadEntry("IMPORT", "IM", n, kFieldsImport, &e))
    return 0;
  HWND companion = StartFor(e);
  if (!companion)
    return 0;
  PostMessage(companion, IAC_MSG_IMPORT, CodeOf(e), MAKELONG(AppFrameWindow, ImportBlock()));
  return 1;
}

short IacRunExport(short n) {
  Entry e;
  if (!ReadEntry("EXPORT", "EX", n, kFieldsExport, &e))
    return 0;
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  if (doc <= 0)
    return 0;
  HWND companion = StartFor(e);
  if (!companion)
    return 0;
  WORD data;
  if (e.field[4]) {
    HGLOBAL block = IacMakeExportBlock(view);
    if (!block) {
      IacEndCompanion(FALSE);
      return 0;
    }
    data = (WORD)block;
  } else {
    DOCRECORD d;
    if (DocCopyRecord(doc, &d) && d.mask > 0 && d.floating > 0)
      FloatCommit(doc, 0);
    data = (WORD)DocGetAttr(doc, 16);
  }
  PostMessage(companion, IAC_MSG_EXPORT, CodeOf(e), MAKELONG(AppFrameWindow, data));
  return 1;
}
