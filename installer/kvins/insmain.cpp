/* The installer program: its start (one instance; from a removable drive
 * it runs as a copy in a private directory of the temporary directory),
 * the main window with its fixed buttons, screen areas and progress bar,
 * the loading, directory prompt and About dialogs, the abort question and
 * the end of the run. */
#include "insint.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

// Starts the installer, owns its main window and turns clicks into script steps. WinMain either
// launches a temporary copy and leaves, or sets up the state, the log, the window, the fonts and
// the script, in that order. The script then advances by WM_INSRUNNEXT: each message runs
// InsRunLine, and a button handler posts the next once its screen is done. Ins.waiting marks a
// command that pumps messages itself; clicks then go to InsPromptButton instead. Closing the
// window frees everything and ends the message loop.
int InsPromptButton;

namespace {

char copyPath[260];   /* the temporary copy being made */
char startedDir[260]; /* the directory the program was started from */
char cmdLineKept[260];
// Set when the user cancels the temporary directory prompt; MakeCopy and WinMain both give up on
// it.
BOOL startCancelled;
int askMode;
// Space in K for the temporary copy and the script; MakeCopy works it out and the directory prompt
// shows it.
int neededKb;

BOOL PathExists(const char *dir) {
  WORD attr = 0;
  return DosGetFileAttributes(dir, &attr) == 0 && (attr & DOSATTR_DIRECTORY);
}

// Posts rather than calls, so the current handler returns before the next statement starts.
// Nothing is posted after the run has ended or while it waits for the program to be activated
// again.
void RunNext(HWND wnd) {
  if (!Ins.ended && !Ins.waitActivate)
    PostMessage(wnd, WM_INSRUNNEXT, 0, 0);
}

// The dialog template marks each screen area with a control. Its rectangle is kept in client
// coordinates and the control destroyed, so that the area can be painted directly. If the control
// is missing, r stays as it was.
void MeasureArea(HWND wnd, int id, RECT *r) {
  HWND c = GetDlgItem(wnd, id);
  if (!c)
    return;
  GetWindowRect(c, r);
  POINT a = {r->left, r->top}, b = {r->right, r->bottom};
  ScreenToClient(wnd, &a);
  ScreenToClient(wnd, &b);
  *r = {a.x, a.y, b.x, b.y};
  DestroyWindow(c);
}

void Paint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  InsDrawRuns(dc);
  for (int s = 0; s < INS_SLOTS; ++s)
    InsDrawSlot(dc, s);
  InsDrawControlFrames(dc);
  RECT t = Ins.textArea;
  InflateRect(&t, 2, 2);
  InsSunkenFrame(dc, &t);
  RECT l = Ins.logoArea;
  InflateRect(&l, 1, 1);
  FrameRect(dc, &l, (HBRUSH)GetStockObject(GRAY_BRUSH));
  // A lastPercent of -1 means no bar, so a repaint before the first progress value draws nothing
  // here.
  if (Ins.copying && Ins.lastPercent >= 0) {
    RECT bar = Ins.progBar;
    InsSunkenFrame(dc, &bar);
    // The fill stays inside the one-pixel frame: a bar 202 wide has 200 to fill, and 45 percent
    // gives 90.
    RECT fill = {bar.left + 1, bar.top + 1, bar.left + 1 + (bar.right - bar.left - 2) * Ins.lastPercent / 100,
                 bar.bottom - 1};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 128));
    FillRect(dc, &fill, b);
    DeleteObject(b);
    char pct[8];
    std::snprintf(pct, sizeof pct, "%d%%", Ins.lastPercent);
    HGDIOBJ old = SelectObject(dc, Ins.smallFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT pr = {bar.left - 6 * Ins.unitU, bar.top, bar.left - 4, bar.bottom};
    DrawText(dc, pct, -1, &pr, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, old);
  }
  EndPaint(wnd, &ps);
}

void OnCommand(HWND wnd, int id, HWND ctl, int code) {
  // Script controls have consecutive ids from IDC_SCRIPT, so the difference is the control's
  // index. They come before the BN_CLICKED test because their other notifications matter too.
  if (id >= IDC_SCRIPT && id < (int)IDC_SCRIPT + (int)INS_MAXCTL) {
    InsControlNotify(id - IDC_SCRIPT, code);
    return;
  }
  (void)ctl;
  if (code != BN_CLICKED)
    return;
  // A command is looping on InsPumpMessages and watches InsPromptButton. Cancel is passed on only
  // if the user confirms the abort; otherwise the loop goes on waiting.
  if (Ins.waiting && (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO)) {
    if (id == IDCANCEL) {
      InsAbortQuestion();
      if (!Ins.ended)
        return;
    }
    InsPromptButton = id;
    return;
  }
  switch (id) {
  case IDOK:
    // When Yes or No is the default button, OK stands for it and takes the common path below the
    // switch.
    if (Ins.defaultButton == IDNO)
      id = IDNO;
    else if (Ins.defaultButton == IDYES)
      id = IDYES;
    else {
      // A refusal leaves the screen and its button up, so the user can correct the entry; the
      // script moves on only after the values are stored.
      if (!InsCollectValues(IDOK))
        return;
      ShowWindow(GetDlgItem(wnd, IDOK), SW_HIDE);
      Ins.defaultButton = 0;
      RunNext(wnd);
      return;
    }
    break;
  case IDCANCEL:
    InsLog("  User click Abort.\r\n");
    InsAbortQuestion();
    return;
  default:
    break;
  }
  if (id == IDYES || id == IDNO) {
    InsLog(id == IDYES ? "  User click Yes (or left button).\r\n" : "  User click No (or right button).\r\n");
    if (id == IDYES && !InsCollectValues(IDYES))
      return;
    // The script sees 1 for Yes and 2 for No. An answerVar of -1 means no variable wants the
    // answer, as 0 is a valid index.
    if (Ins.answerVar >= 0)
      InsSetVar(Ins.answerVar, id == IDYES ? "1" : "2");
    InsShowButtons(0);
    RunNext(wnd);
  }
}

// Order matters: the own file name is read from the variable table, so InsStateFree has to come
// after the deletion.
void OnDestroy(void) {
  InsScriptFree();
  InsGroupsEnd();
  InsScreenFree();
  InsDestroyControls();
  if (Ins.dde)
    DestroyWindow(Ins.dde);
  Ins.dde = 0;
  for (HGDIOBJ *o : {(HGDIOBJ *)&Ins.font, (HGDIOBJ *)&Ins.smallFont, (HGDIOBJ *)&Ins.grayPen}) {
    if (*o)
      DeleteObject(*o);
    *o = 0;
  }
  /* A temporary copy goes with its task; its directory when nothing else
   * (a log) is left in it. */
  if (Ins.handOver[0])
    DosDeleteFile(InsVarValue(VAR_SELFNAME));
  char dir[260];
  if (InsRunDirectory(dir, sizeof dir)) {
    size_t n = std::strlen(dir);
    if (n > 3 && dir[n - 1] == '\\')
      dir[n - 1] = 0;
    DosRemoveDir(dir);
  }
  InsStateFree();
  Ins.main = 0;
  PostQuitMessage(0);
}

/* Makes the temporary copy of the program (the loading dialog's work). */
BOOL MakeCopy(HWND dlg) {
  char self[260];
  GetModuleFileName(Ins.instance, self, sizeof self);
  std::snprintf(startedDir, sizeof startedDir, "%s", self);
  InsParentDir(startedDir);
  HFILE in = _lopen(self, READ | OF_SHARE_DENY_WRITE);
  if (in == HFILE_ERROR)
    return ErrReport(dlg, ERRK_PLAIN, TRUE, INSMSG_OPEN, self);
  char inf[300];
  std::snprintf(inf, sizeof inf, "%sinstall.inf", startedDir);
  HFILE i2 = _lopen(inf, READ | OF_SHARE_DENY_NONE);
  LONG infSize = i2 != HFILE_ERROR ? _llseek(i2, 0, SEEK_END) : 0;
  if (i2 != HFILE_ERROR)
    _lclose(i2);
  // Each size is rounded up by adding 1 K: a script of 2500 bytes counts 3 and a program of 100000
  // bytes counts 98, 101 in all. A missing script counts as size 0. The seek to the end moves the
  // read position, so the next line has to rewind.
  neededKb = (int)(infSize / 1024 + 1 + _llseek(in, 0, SEEK_END) / 1024 + 1);
  _llseek(in, 0, SEEK_SET);
  char dir[200];
  if (!InsRunDirectory(dir, sizeof dir)) {
    _lclose(in);
    return ErrReport(dlg, ERRK_PLAIN, TRUE, INSMSG_WRITE, "~kvins.tmp");
  }
  std::snprintf(copyPath, sizeof copyPath, "%s~kvins.tmp", dir);
  // The prompt writes the chosen directory into copyPath, so each turn tests the new drive until
  // one has room or the user cancels.
  while (InsDriveFreeKb(copyPath[0]) < (DWORD)neededKb) {
    if (!InsAskDirectory(ASK_TEMP) || startCancelled) {
      _lclose(in);
      return FALSE;
    }
  }
  HFILE out = HFILE_ERROR;
  if (DosCreateNewFile(copyPath, &out) != 0) {
    _lclose(in);
    return ErrReport(dlg, ERRK_PLAIN, TRUE, INSMSG_OPEN, copyPath);
  }
  BOOL ok = TRUE;
  for (;;) {
    UINT got = _lread(in, Ins.copyBuf, 16384);
    if (got == (UINT)HFILE_ERROR) {
      ok = ErrReport(dlg, ERRK_PLAIN, TRUE, INSMSG_READ, self);
      break;
    }
    if (got && _lwrite(out, Ins.copyBuf, got) != got) {
      ok = ErrReport(dlg, ERRK_PLAIN, TRUE, INSMSG_WRITE, copyPath);
      break;
    }
    // A short read marks the end of the file. If the size is an exact multiple of 16384, one more
    // read returns 0 and ends the loop without a write.
    if (got < 16384)
      break;
  }
  _lclose(in);
  _lclose(out);
  return ok;
}

} // namespace

// Centres on the parent, or on the screen if there is none, then pulls the window back inside. On
// a 640 screen, a 300 wide window over a parent from 400 to 600 gets x = 350, which would end at
// 650, so x becomes 340. The tests against 0 come last, so an oversized window keeps its top left
// corner visible.
void InsCentreWindow(HWND wnd) {
  RECT r, p;
  GetWindowRect(wnd, &r);
  HWND parent = GetParent(wnd);
  int sw = 640, sh = 480;
  HDC dc = GetDC(0);
  if (dc) {
    sw = GetDeviceCaps(dc, HORZRES);
    sh = GetDeviceCaps(dc, VERTRES);
    ReleaseDC(0, dc);
  }
  if (parent)
    GetWindowRect(parent, &p);
  else
    p = {0, 0, sw, sh};
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = p.left + (p.right - p.left - w) / 2, y = p.top + (p.bottom - p.top - h) / 2;
  if (x + w > sw)
    x = sw - w;
  if (y + h > sh)
    y = sh - h;
  if (x < 0)
    x = 0;
  if (y < 0)
    y = 0;
  SetWindowPos(wnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Callers must test Ins.ended afterwards, since nothing is returned. The close is posted, not
// sent, so the window still exists while the caller unwinds.
void InsAbortQuestion(void) {
  char fmt[160], text[300];
  InsString(Ins.notComplete ? INSSTR_ABORT : INSSTR_EXITNOW, fmt, sizeof fmt);
  std::snprintf(text, sizeof text, fmt, Ins.prodName);
  if (InsMessageBox(Ins.main, text, Ins.caption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
    Ins.ended = TRUE;
    if (Ins.main)
      PostMessage(Ins.main, WM_CLOSE, 0, 0);
  }
}

// Keeps the window alive during a long command. Ins.waiting is set meanwhile and then restored to
// its old value, not cleared, so a call made from inside a waiting loop leaves that loop's state
// intact.
void InsPumpMessages(void) {
  if (!Ins.main)
    return;
  MSG msg;
  BOOL waiting = Ins.waiting;
  Ins.waiting = TRUE;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    // Dropped, so that no further statement starts inside the one that is pumping.
    if (msg.message == WM_INSRUNNEXT && msg.hwnd == Ins.main) {
      continue;
    }
    if (!IsDialogMessage(Ins.main, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  Ins.waiting = waiting;
}

// A negative value hides the bar.
void InsSetProgress(int percent) {
  if (percent < 0)
    Ins.lastPercent = -1;
  else
    Ins.lastPercent = percent;
  if (Ins.main) {
    RECT r = Ins.progBar;
    // Reaches left over the percent text, which Paint draws in the 6 units before the bar; without
    // this the old number would stay.
    r.left -= 6 * Ins.unitU;
    InflateRect(&r, 2, 2);
    InvalidateRect(Ins.main, &r, TRUE);
    // Paints at once, as a copy in progress may not return to the message loop for some time.
    UpdateWindow(Ins.main);
  }
}

// Draws straight to the window and keeps no text, so Paint can't restore it after the area has
// been covered.
void InsProgressText(const char *text) {
  if (!Ins.main)
    return;
  HDC dc = GetDC(Ins.main);
  RECT r = Ins.progText;
  FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  HGDIOBJ old = SelectObject(dc, Ins.smallFont);
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old);
  ReleaseDC(Ins.main, dc);
}

extern "C" BOOL CALLBACK DLGASKUSER(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (msg) {
  case WM_INITDIALOG: {
    InsCentreWindow(dlg);
    int cap = askMode == ASK_TEMP ? INSSTR_TEMPCAP : askMode == ASK_BOOT ? INSSTR_BOOTCAP : INSSTR_WINCAP;
    char text[200], fmt[200];
    InsString(cap, text, sizeof text);
    SetWindowText(dlg, text);
    // Each prompt text has the string id right after its caption.
    InsString(cap + 1, fmt, sizeof fmt);
    std::snprintf(text, sizeof text, fmt, neededKb);
    SetDlgItemText(dlg, IDC_ASKTEXT, text);
    // With 64 characters at most, an added backslash still fits in the 80 byte buffer that OK
    // reads into.
    SendDlgItemMessage(dlg, IDC_ASKEDIT, EM_LIMITTEXT, 64, 0);
    if (askMode == ASK_BOOT)
      SetDlgItemText(dlg, IDC_ASKEDIT, InsVarValue(VAR_BOOTDIR));
    return TRUE;
  }
  case WM_COMMAND:
    if (wParam == IDOK) {
      char text[80];
      GetDlgItemText(dlg, IDC_ASKEDIT, text, sizeof text);
      size_t n = std::strlen(text);
      if (n == 2)
        std::strcat(text, "\\"), ++n;
      if (n < 3 || text[1] != ':' || text[2] != '\\') {
        ErrReport(dlg, ERRK_PLAIN, FALSE, INSMSG_NOTFULL, text);
        return TRUE;
      }
      if (n > 3 && text[n - 1] == '\\')
        text[--n] = 0;
      if (!PathExists(text)) {
        ErrReport(dlg, ERRK_PLAIN, FALSE, INSMSG_NODIR, text);
        return TRUE;
      }
      InsAddSlash(text, sizeof text);
      if (askMode == ASK_TEMP)
        std::snprintf(copyPath, sizeof copyPath, "%s~kvins.tmp", text);
      else if (askMode == ASK_BOOT)
        InsSetVar(VAR_BOOTDIR, text);
      else
        InsSetVar(VAR_WINDIR, text);
      EndDialog(dlg, 1);
      return TRUE;
    }
    if (wParam == IDCANCEL) {
      // During the start there is no run to abort, so the prompt just closes. In the other modes
      // it stays open unless the user confirms the abort.
      if (askMode == ASK_TEMP) {
        startCancelled = TRUE;
        EndDialog(dlg, 0);
        return TRUE;
      }
      InsAbortQuestion();
      if (Ins.ended)
        EndDialog(dlg, 0);
      return TRUE;
    }
    return FALSE;
  default:
    return FALSE;
  }
}

int InsAskDirectory(int mode) {
  askMode = mode;
  return DialogBox(Ins.instance, MAKEINTRESOURCE(IDD_ASKUSER), Ins.main, (DLGPROC)DLGASKUSER);
}

extern "C" BOOL CALLBACK DLGABOUT(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (msg) {
  case WM_INITDIALOG:
    InsCentreWindow(dlg);
    return TRUE;
  case WM_COMMAND:
    if (wParam == IDOK || wParam == IDCANCEL) {
      EndDialog(dlg, 1);
      return TRUE;
    }
    return FALSE;
  default:
    return FALSE;
  }
}

extern "C" BOOL CALLBACK LOADMSGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  switch (msg) {
  case WM_INITDIALOG:
    InsCentreWindow(dlg);
    // Posting lets the dialog appear before the copy begins, as MakeCopy blocks until it is done.
    PostMessage(dlg, WM_USER + 1, 0, 0);
    return TRUE;
  case WM_USER + 1: {
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    BOOL ok = MakeCopy(dlg);
    SetCursor(old);
    EndDialog(dlg, ok);
    return TRUE;
  }
  default:
    return FALSE;
  }
}

extern "C" LRESULT CALLBACK MAINWNDPROC(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case WM_PAINT:
    Paint(wnd);
    return 0;
  case WM_ERASEBKGND: {
    RECT r;
    GetClientRect(wnd, &r);
    FillRect((HDC)wParam, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    return 1;
  }
  case WM_COMMAND:
    OnCommand(wnd, (int)wParam, (HWND)LOWORD(lParam), HIWORD(lParam));
    return 0;
  case WM_INSRUNNEXT:
    // A pumping command is still in progress, so the message is ignored instead of starting
    // another statement within it.
    if (!Ins.waiting)
      InsRunLine(nullptr);
    return 0;
  case WM_SYSCOMMAND:
    // Windows uses the low four bits of wParam itself, so they are masked off before the compare.
    if ((wParam & 0xFFF0) == IDM_ABOUT) {
      DialogBox(Ins.instance, MAKEINTRESOURCE(IDD_ABOUT), wnd, (DLGPROC)DLGABOUT);
      return 0;
    }
    break;
  case WM_CLOSE:
    if (Ins.notComplete) {
      char fmt[128], text[260];
      InsString(INSSTR_NOTCOMPLETE, fmt, sizeof fmt);
      std::snprintf(text, sizeof text, fmt, Ins.prodName);
      InsMessageBox(wnd, text, Ins.caption, MB_OK | MB_ICONEXCLAMATION);
    }
    // Must come before DestroyWindow: the listing takes its directories from variables that
    // OnDestroy frees.
    if (Ins.writeLog)
      InsLogIniFiles();
    DestroyWindow(wnd);
    return 0;
  case WM_DESTROY:
    OnDestroy();
    return 0;
  case WM_ACTIVATEAPP:
    if (wParam && Ins.waitActivate) {
      // Cleared before RunNext, which posts nothing while the flag is set.
      Ins.waitActivate = FALSE;
      RunNext(wnd);
    } else {
      InvalidateRect(wnd, &Ins.textArea, FALSE);
    }
    break;
  case WM_QUERYNEWPALETTE:
  case WM_PALETTECHANGED:
    // The window's own palette change comes back as this message; answering it would realize the
    // palette again and could go on without end.
    if (msg == WM_PALETTECHANGED && (HWND)wParam == wnd)
      return 0;
    // The first slot with a palette that isn't an icon decides for the whole window. Slots from 5
    // up are realized as background palettes.
    for (int s = 0; s < INS_SLOTS; ++s)
      if (Ins.slots[s].palette && !(Ins.slots[s].flags & SLOT_ICON)) {
        HDC dc = GetDC(wnd);
        HPALETTE old = SelectPalette(dc, Ins.slots[s].palette, s >= 5);
        UINT changed = RealizePalette(dc);
        SelectPalette(dc, old, TRUE);
        ReleaseDC(wnd, dc);
        if (changed)
          InvalidateRect(wnd, nullptr, TRUE);
        return changed != 0;
      }
    return 0;
  default:
    break;
  }
  return DefDlgProc(wnd, msg, wParam, lParam);
}

BOOL InsCreateMainWindow(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = MAINWNDPROC;
  // DefDlgProc keeps its dialog data in these extra bytes, so the class can't do without them. The
  // template names this class, and the null dialog procedure leaves the messages to MAINWNDPROC.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, "INSICON");
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  wc.lpszClassName = "KorvaIns";
  if (!RegisterClass(&wc) || !InsRegisterControls(instance))
    return ErrReport(0, ERRK_FATAL, TRUE, INSMSG_INITWND);
  HWND wnd = CreateDialog(instance, MAKEINTRESOURCE(IDD_MAIN), 0, nullptr);
  if (!wnd)
    return ErrReport(0, ERRK_FATAL, TRUE, INSMSG_INITWND);
  Ins.main = wnd;
  // Hidden and disabled until a screen needs them, so Enter or a shortcut can't trigger them;
  // Cancel works from the start.
  for (int id : {IDOK, IDYES, IDNO}) {
    ShowWindow(GetDlgItem(wnd, id), SW_HIDE);
    EnableWindow(GetDlgItem(wnd, id), FALSE);
  }
  EnableWindow(GetDlgItem(wnd, IDCANCEL), TRUE);
  InsCentreWindow(wnd);
  MeasureArea(wnd, IDC_TEXTAREA, &Ins.textArea);
  MeasureArea(wnd, IDC_LOGOAREA, &Ins.logoArea);
  MeasureArea(wnd, IDC_PROGTEXT, &Ins.progText);
  MeasureArea(wnd, IDC_PROGBAR, &Ins.progBar);
  HMENU sys = GetSystemMenu(wnd, FALSE);
  char about[64];
  InsString(INSSTR_ABOUT, about, sizeof about);
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sys, MF_STRING, IDM_ABOUT, about);
  Ins.grayPen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  if (!Ins.grayPen)
    return ErrReport(wnd, ERRK_FATAL, TRUE, INSMSG_OBJECT, "pen");
  return TRUE;
}

void InsMeasureScreen(void) {
  HDC dc = GetDC(Ins.main);
  HFONT dlgFont = (HFONT)SendMessage(Ins.main, WM_GETFONT, 0, 0);
  HGDIOBJ old = dlgFont ? SelectObject(dc, dlgFont) : 0;
  SIZE uu{};
  GetTextExtentPoint(dc, "UU", 2, &uu);
  Ins.unitU = uu.cx ? uu.cx : 16;
  // One and a half times the dialog font's height: 16 gives 24.
  Ins.unitLine = HIWORD(GetDialogBaseUnits()) * 3 / 2;
  if (old)
    SelectObject(dc, old);
  InsScreenInit(dc);
  // Converts 10 points to pixels; at 96 dots per inch this is 13.
  int pts = Ins.logPixelsY * 10 / 72;
  Ins.smallFont = InsMakeFont(pts, 4, 0);
  Ins.font = InsMakeFont(Ins.fontHeight, Ins.fontFace, 0);
  ReleaseDC(Ins.main, dc);
  // GetVersion has the major number in the low byte and the minor in the high byte of its low
  // word.
  Ins.win30 = LOBYTE(LOWORD(GetVersion())) == 3 && HIBYTE(LOWORD(GetVersion())) == 0;
  char shell[64];
  GetPrivateProfileString("boot", "shell", "", shell, sizeof shell, "system.ini");
  AnsiUpper(shell);
  // An empty shell entry counts as Program Manager; the name was put in capitals first, so its
  // case doesn't matter.
  Ins.isProgman = shell[0] == 0 || std::strcmp(shell, "PROGMAN.EXE") == 0;
  char dbcs[8];
  // The string serves as a switch: double-byte text is on only if it is exactly two bytes long and
  // starts with a lead byte.
  Ins.dbcs = InsString(INSSTR_DBCS, dbcs, sizeof dbcs) == 2 && IsDBCSLeadByte((BYTE)dbcs[0]);
}

namespace {

BOOL TablesInit(void) {
  return InsTableInit(&Ins.strVars, sizeof(InsStrVar), 16, 16) && InsTableInit(&Ins.numVars, sizeof(InsNumVar), 16, 16) &&
         InsTableInit(&Ins.files, sizeof(InsFile), 64, 8) && InsTableInit(&Ins.sections, sizeof(InsSection), 8, 8) &&
         InsTableInit(&Ins.disks, sizeof(InsDisk), 4, 4) && InsTableInit(&Ins.runs, sizeof(InsRun), 8, 8) &&
         InsTableInit(&Ins.runText, 1, 1024, 256) && InsTableInit(&Ins.blockSizes, 2, 4, 4) &&
         InsTableInit(&Ins.lines, sizeof(InsLine), 1, 0) && InsTableInit(&Ins.labels, sizeof(InsLabel), 1, 0) &&
         InsTableInit(&Ins.pool, 1, 1, 0);
}

} // namespace

void InsStateFree(void) {
  for (InsTable *t : {&Ins.lines, &Ins.labels, &Ins.pool, &Ins.strVars, &Ins.numVars, &Ins.files, &Ins.sections,
                      &Ins.disks, &Ins.runs, &Ins.runText, &Ins.blockSizes})
    InsTableFree(t);
}

// The tables have to exist before InsSetPredefined fills the variables. Indexes start at -1, as 0
// would point at a real entry.
BOOL InsStateInit(HINSTANCE instance) {
  Ins.instance = instance;
  Ins.mainLength = -1;
  Ins.lineIdx = -1;
  Ins.currentDisk = 1;
  Ins.answerVar = -1;
  Ins.totalVar = -1;
  Ins.notComplete = TRUE;
  Ins.running = TRUE;
  Ins.lastPercent = -1;
  std::strcpy(Ins.prodName, "");
  if (!InsString(INSSTR_CAPTION, Ins.caption, sizeof Ins.caption))
    std::strcpy(Ins.caption, "Korva Installer");
  InsString(INSSTR_FATAL, Ins.fatalText, sizeof Ins.fatalText);
  InsString(INSSTR_YES, Ins.yesText, sizeof Ins.yesText);
  InsString(INSSTR_NO, Ins.noText, sizeof Ins.noText);
  InsString(INSSTR_OK, Ins.okText, sizeof Ins.okText);
  InsString(INSSTR_SKIP, Ins.skipText, sizeof Ins.skipText);
  if (!TablesInit())
    return ErrReport(0, ERRK_FATAL, TRUE, INSMSG_NOMEM, "tables");
  return InsSetPredefined();
}

int PASCAL WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int show) {
  (void)prevInstance;
  (void)show;
  // Looks for the class that InsCreateMainWindow registers; an installer already open is brought
  // forward and this one leaves.
  HWND running = FindWindow("KorvaIns", nullptr);
  if (running) {
    SetFocus(running);
    BringWindowToTop(running);
    return 0;
  }
  Ins.instance = instance;
  // Loaded here already because errors can be reported before InsStateInit runs.
  if (!InsString(INSSTR_CAPTION, Ins.caption, sizeof Ins.caption))
    std::strcpy(Ins.caption, "Korva Installer");
  InsString(INSSTR_FATAL, Ins.fatalText, sizeof Ins.fatalText);
  // Allocated before the drive test, since MakeCopy reads through this buffer. GlobalLock passes a
  // failed allocation on as null.
  Ins.copyBuf = (BYTE *)GlobalLock(GlobalAlloc(GMEM_MOVEABLE, 16384));
  if (!Ins.copyBuf)
    return ErrReport(0, ERRK_FATAL, TRUE, INSMSG_NOMEM, "copy buffer");
  std::snprintf(cmdLineKept, sizeof cmdLineKept, "%s", cmdLine ? cmdLine : "");
  char self[260];
  GetModuleFileName(instance, self, sizeof self);
  if (self[1] == ':' && InsDriveRemovable(self[0])) {
    if (DialogBox(instance, MAKEINTRESOURCE(IDD_LOADING), 0, (DLGPROC)LOADMSGPROC) == 1 && !startCancelled) {
      char line[1100];
      // The copy receives its own path and the starting directory as two words ahead of the user's
      // options.
      std::snprintf(line, sizeof line, "%s %s %s %s", copyPath, copyPath, startedDir, cmdLineKept);
      UINT r = WinExec(line, SW_SHOWNORMAL);
      if (r < 32) {
        char code[8];
        std::snprintf(code, sizeof code, "%u", r);
        ErrReport(0, ERRK_FATAL, TRUE, INSMSG_EXEC, code);
      }
    }
    return 0;
  }
  const char *options = cmdLineKept;
  while (*options == ' ')
    ++options;
  if (*options && *options != '-' && *options != '/') {
    std::snprintf(Ins.handOver, sizeof Ins.handOver, "%s", options);
    /* the options follow the hand-over's two words */
    for (int words = 0; words < 2 && *options; ++words) {
      while (*options && *options != ' ')
        ++options;
      while (*options == ' ')
        ++options;
    }
  }
  for (const char *p = options; *p; ++p)
    if ((*p == '-' || *p == '/') && p[1]) {
      if ((p[1] | 32) == 't')
        Ins.noPictures = TRUE;
      else if ((p[1] | 32) == 'd')
        Ins.writeLog = TRUE;
    }
  if (!InsDdeInit(instance) || !InsStateInit(instance))
    return 0;
  // Comes after InsStateInit because the report reads directories from the variables.
  if (Ins.writeLog) {
    InsLogStart();
    InsLog("--------- Run time information ---------\r\n");
  }
  if (!InsCreateMainWindow(instance))
    return 0;
  InsMeasureScreen();
  ShowWindow(Ins.main, SW_SHOWNORMAL);
  UpdateWindow(Ins.main);
  // The first statement is posted, so it runs from the message loop below. If the user aborted
  // during the load, InsAbortQuestion has already posted the close.
  if (ScriptLoad("install", TRUE))
    PostMessage(Ins.main, WM_INSRUNNEXT, 0, 0);
  else if (!Ins.ended)
    PostMessage(Ins.main, WM_CLOSE, 0, 0);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    // OnDestroy clears Ins.main, so messages left after that skip the dialog keyboard handling.
    if (!Ins.main || !IsDialogMessage(Ins.main, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  InsUnregisterControls();
  return (int)msg.wParam;
}
