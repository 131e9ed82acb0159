/* BRVLEARN's demonstrations and practice: the player's settings written,
 * the display checked, Folvary or Gridwell found or started (and the
 * tutorial player with it), the windows arranged and the player sent the
 * application, the tutorial directory and the script. */
#include "brvint.h"

namespace {

/* What differs between Folvary and Gridwell. */
struct BrvProgram {
  const char *className;  /* the program's window class; 0: found by title */
  const char *title;
  const char *file;
  // The kind handed to BRVDLGPROC: 3 places Folvary, 4 Gridwell.
  WORD placement;
  // The first of the three strings PKWTUTOR sends to the player.
  const char *appCommand;
  BOOL palettes;          /* Folvary's palettes and dialog arranged */
};

const BrvProgram kFolvary = {"VWClass500", nullptr, "FV5.EXE", 3, "/A FV5APP.EXE", TRUE};
const BrvProgram kGridwell = {nullptr, "Gridwell", "GW.EXE", 4, "/A GWAPP.EXE", FALSE};

// The comparison ignores case. Whatever is not GW.EXE, null included, counts as Folvary, so SETUP
// may call this before it checks its program argument.
const BrvProgram &ProgramOf(LPCSTR file) { return file && lstrcmpi(file, "GW.EXE") == 0 ? kGridwell : kFolvary; }

// A program with a title is looked for by title alone; className then has no effect.
HWND FindProgram(const BrvProgram &p, LPCSTR className) {
  return p.title ? FindWindow(nullptr, p.title) : FindWindow(className, nullptr);
}

/* The directory above dir (without a trailing "\"). */
void ParentDir(const char *dir, char *out, int size) {
  lstrcpyn(out, dir, size);
  int n = lstrlen(out);
  while (n > 0 && (out[n - 1] == '\\' || out[n - 1] == '/'))
    out[--n] = 0;
  // The last component goes, then the separators before it, except one that follows a drive's
  // colon. "C:\BRENVIK\LEARNFV5" gives "C:\BRENVIK", while "C:\LEARNFV5" gives "C:\" with its
  // separator kept, which SETUP allows for when it joins the name.
  while (n > 0 && out[n - 1] != '\\' && out[n - 1] != '/' && out[n - 1] != ':')
    --n;
  while (n > 0 && (out[n - 1] == '\\' || out[n - 1] == '/') && !(n >= 2 && out[n - 2] == ':'))
    --n;
  out[n] = 0;
}

BOOL FontIs(const char *face, const char *file) {
  char value[32];
  // A missing entry reads as "" and so fails the comparison; the font must be listed with exactly
  // this file name, in either case.
  GetProfileString("Fonts", face, "", value, sizeof value);
  return lstrcmpi(value, file) == 0;
}

/* The display's checks for a demonstration; FALSE after showing why not. */
BOOL DisplaySuits(HWND tutorial) {
  // A scale of 0 means not yet measured; SIZEDLG fills both in while the dialog is being set up.
  if (Brv.scaleX == 0 || Brv.scaleY == 0)
    DialogBox(Brv.instance, MAKEINTRESOURCE(400), tutorial, SIZEDLG);
  WORD kind = 0;
  // The checks form one chain, so only the first failing one is reported: scale, then fonts, then
  // border width. Missing TTEnable and BorderWidth entries count as 1 and 3, which pass.
  if (!BrvScalesSuit(Brv.scaleX, Brv.scaleY))
    kind = BRV_NEED_VGA;
  else if (GetProfileInt("TrueType", "TTEnable", 1) == 0 || !FontIs("Arial (TrueType)", "ARIAL.FOT") ||
           !FontIs("Times New Roman (TrueType)", "TIMES.FOT"))
    kind = BRV_NEED_FONTS;
  else if (GetProfileInt("Windows", "BorderWidth", 3) != 3)
    kind = BRV_NEED_BORDER;
  if (kind)
    FVERROR(tutorial, kind, "", "");
  return kind == 0;
}

void Restore(HWND h) {
  if (IsIconic(h) || IsZoomed(h))
    ShowWindow(h, SW_RESTORE);
}

short Demo(HWND tutorial, LPCSTR script, const BrvProgram &p) {
  char dir[BRV_PATH_MAX];
  if (!BrvTutorialDir(tutorial, "Folvary5", "LEARNFV5", "LEARNFV5=", dir, sizeof dir, TRUE))
    return 0;
  // The player's settings are written before SETUP, which may start the player.
  BrvWritePlayerFiles(dir);
  if (!DisplaySuits(tutorial))
    return 0;
  HWND app = SETUP(tutorial, p.className, p.file, 0, 0);
  if (!app)
    return 0;
  Restore(app);
  SetFocus(tutorial);
  BRVDLGPROC(app, p.placement);
  if (p.palettes)
    EnumChildWindows(app, FINDUSERWIN, 0);
  // PKWTUTOR returns 0 on every path, so its result is not used; the 1 returned below means that
  // the program was found and placed, not that the player took the script.
  PKWTUTOR(tutorial, 0, 0, script, p.appCommand, "", "", "Folvary5", "LEARNFV5");
  // "#32770" is the class Windows gives its standard dialogs. The dialog found keeps its left edge
  // and size; only its top is scaled.
  if (p.palettes)
    if (HWND dlg = FindWindow("#32770", nullptr)) {
      RECT r;
      GetWindowRect(dlg, &r);
      SetWindowPos(dlg, 0, r.left, (int)(r.top * Brv.scaleY), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  return 1;
}

// Unlike Demo, this makes no display check. The tutorial shrinks to the narrow strip of kind 2,
// and the program gets the rest of the screen.
short Practice(HWND tutorial, LPCSTR script, const BrvProgram &p) {
  BRVDLGPROC(tutorial, 2);
  HWND help = GetParent(tutorial) ? GetParent(tutorial) : FindWindow("MS_WINTOPIC_SECONDARY", nullptr);
  // Without a help window the rectangle stays zero and the program starts at x 4.
  RECT r = {0, 0, 0, 0};
  if (help)
    GetWindowRect(help, &r);
  char dir[BRV_PATH_MAX];
  if (!BrvTutorialDir(tutorial, "Folvary5", "LEARNFV5", "LEARNFV5=", dir, sizeof dir, TRUE))
    return 0;
  BrvWritePlayerFiles(dir);
  HWND app = SETUP(tutorial, p.className, p.file, 0, 0);
  if (!app)
    return 0;
  Restore(app);
  SetFocus(tutorial);
  // The program begins 4 pixels right of the help window and takes what is left. With a right edge
  // at 208 on a 640 pixel screen it starts at 212 and is 428 wide.
  SetWindowPos(app, 0, r.right + 4, 0, GetSystemMetrics(SM_CXSCREEN) - r.right - 4, GetSystemMetrics(SM_CYSCREEN),
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Without a script the windows are arranged and the call succeeds, but no practice message is
  // shown and nothing is sent to the player.
  if (!script || !*script)
    return 1;
  FVERROR(GetParent(tutorial), BRV_PRACTICE, "", "");
  PKWTUTOR(tutorial, 0, 0, script, p.appCommand, "", "", "Folvary5", "LEARNFV5");
  return 1;
}

} // namespace

extern "C" {

// The handle returned is the program's, yet it is given only when the player's window exists too.
// A program started here stays open if the player then fails.
HWND SETUP(HWND window, LPCSTR className, LPCSTR program, WORD, WORD) {
  const BrvProgram &p = ProgramOf(program);
  if (!program || (!p.title && !className))
    return 0;
  HWND app = FindProgram(p, className);
  if (!app) {
    if (FVERROR(window, BRV_ASK_LOAD, program, "") != IDYES)
      return 0;
    UINT r = WinExec(program, SW_SHOW);
    // WinExec reports failure by a value below 32. The bare name is tried first, through Windows'
    // own search, and then the directory above the tutorial's.
    if (r < 32) {
      char dir[BRV_PATH_MAX], parent[BRV_PATH_MAX], path[BRV_PATH_MAX * 2];
      if (!BrvTutorialDir(window, "Folvary5", "LEARNFV5", "LEARNFV5=", dir, sizeof dir, TRUE))
        return 0;
      ParentDir(dir, parent, sizeof parent);
      int n = lstrlen(parent);
      wsprintf(path, n && parent[n - 1] == '\\' ? "%s%s" : "%s\\%s", parent, program);
      r = WinExec(path, SW_SHOW);
      if (r < 32) {
        BrvExecFailed(window, r, program, "parent");
        return 0;
      }
    }
    app = p.title ? BrvWaitForWindow(window, nullptr, p.title, program)
                  : BrvWaitForWindow(window, className, nullptr, program);
    if (!app)
      return 0;
  }
  if (FindWindow("PKW_Tutor", nullptr))
    return app;
  char dir[BRV_PATH_MAX];
  // The network directory comes first; when it is missing, empty or "NONE", the local
  // BrenvikDirectory is read into the same buffer.
  if (!GetProfileString("Brenvik", "NetBrenvikDirectory", "", dir, sizeof dir) || lstrcmpi(dir, "NONE") == 0) {
    if (!GetProfileString("Brenvik", "BrenvikDirectory", "", dir, sizeof dir)) {
      FVERROR(window, BRV_NO_SECTION, "BrenvikDirectory", "WIN.INI");
      return 0;
    }
  }
  char player[BRV_PATH_MAX + 16];
  wsprintf(player, "%s\\PKWTUTOR.EXE", dir);
  UINT r = WinExec(player, SW_SHOW);
  if (r < 32) {
    BrvExecFailed(window, r, player, Brv.programPath);
    return 0;
  }
  return BrvWaitForWindow(window, "PKW_Tutor", nullptr, player) ? app : 0;
}

short PKWTUTOR(HWND tutorial, WORD, WORD, LPCSTR script, LPCSTR appCommand, LPCSTR, LPCSTR, LPCSTR section,
               LPCSTR key) {
  char dir[BRV_PATH_MAX];
  if (!section || !key || !BrvTutorialDir(tutorial, section, key, key, dir, sizeof dir, TRUE))
    return 0;
  HWND player = FindWindow("PKW_Tutor", nullptr);
  if (!player)
    return 0;
  // Windows gives the same message number to all who register the same string, so the player and
  // this library agree without a fixed value.
  UINT command = RegisterWindowMessage("PKW_Command");
  char z[BRV_PATH_MAX + 4];
  wsprintf(z, "/Z %s", dir);
  // The order matters to the player: application, directory, script. SendMessage returns only
  // after the player has handled the string, so the local buffer z stays valid long enough.
  SendMessage(player, command, tutorial, (LPARAM)(appCommand ? appCommand : ""));
  SendMessage(player, command, tutorial, (LPARAM)z);
  SendMessage(player, command, tutorial, (LPARAM)(script ? script : ""));
  return 0;
}

short FVDEMO(HWND tutorial, WORD, WORD, LPCSTR script) { return Demo(tutorial, script, kFolvary); }
short GWDEMO(HWND tutorial, WORD, WORD, LPCSTR script) { return Demo(tutorial, script, kGridwell); }
short FVPRACTICE(HWND tutorial, WORD, WORD, LPCSTR script) { return Practice(tutorial, script, kFolvary); }
short GWPRACTICE(HWND tutorial, WORD, WORD, LPCSTR script) { return Practice(tutorial, script, kGridwell); }

} // extern "C"
