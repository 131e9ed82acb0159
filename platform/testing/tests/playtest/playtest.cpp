/* The program the scripted driver's tests play: a frame with a menu bar
 * (a greyed item that its WM_INITMENUPOPUP enables, a checked one, a nested
 * popup), accelerators, a dialog with every standard control, the
 * platform's message box and KVUI's. The frame's title carries the command
 * line and a static its task's directory, so that a second instance shows
 * what it was started with; WM_ENDSESSION leaves ENDSESS.TXT beside the
 * program. */
#include "playtest.h"

#include <dos.h>
#include <kvui.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

static HINSTANCE gInst;
static HWND gFrame;
static BOOL gDirty; /* File > New was chosen: Save is enabled */

static void SetStatus(const char *text) { SetDlgItemText(gFrame, IDC_STATUS, text); }

static void ShowDirectory(HWND hwnd) {
  char dir[80] = "C:\\";
  dir[0] = (char)('A' + DosGetCurrentDisk());
  DosGetCurrentDir(0, dir + 3);
  CreateWindow("STATIC", dir, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 4, 4, 400, 16, hwnd,
               (HMENU)IDC_DIR, gInst, NULL);
  CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 4, 24, 400, 16, hwnd,
               (HMENU)IDC_STATUS, gInst, NULL);
}

/* The dialog's choices as one line: name, check, radio, list, multiple
 * list, the two combo boxes. */
static void Summarise(HWND dlg, char *out, int size) {
  char name[64], color[32], sz[32], item[32] = "", multi[96] = "";
  GetDlgItemText(dlg, IDC_NAME, name, sizeof name);
  GetDlgItemText(dlg, IDC_COLOR, color, sizeof color);
  GetDlgItemText(dlg, IDC_POINTS, sz, sizeof sz);
  int sel = (int)SendDlgItemMessage(dlg, IDC_LIST, LB_GETCURSEL, 0, 0);
  if (sel >= 0)
    SendDlgItemMessage(dlg, IDC_LIST, LB_GETTEXT, sel, (LPARAM)item);
  int n = (int)SendDlgItemMessage(dlg, IDC_MULTI, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i)
    if (SendDlgItemMessage(dlg, IDC_MULTI, LB_GETSEL, i, 0) > 0) {
      char t[32];
      SendDlgItemMessage(dlg, IDC_MULTI, LB_GETTEXT, i, (LPARAM)t);
      if (multi[0])
        strcat(multi, ",");
      strcat(multi, t);
    }
  std::snprintf(out, (size_t)size, "%s|%d|%s|%s|%s|%s|%s", name,
                IsDlgButtonChecked(dlg, IDC_SHARP), IsDlgButtonChecked(dlg, IDC_LARGE) ? "large" : "small",
                item, multi, color, sz);
}

static void FillDialog(HWND dlg) {
  static const char *const kItems[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};
  static const char *const kColors[] = {"Red", "Green", "Blue"};
  for (const char *s : kItems) {
    SendDlgItemMessage(dlg, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)s);
    SendDlgItemMessage(dlg, IDC_MULTI, LB_ADDSTRING, 0, (LPARAM)s);
  }
  for (const char *s : kColors)
    SendDlgItemMessage(dlg, IDC_COLOR, CB_ADDSTRING, 0, (LPARAM)s);
  SendDlgItemMessage(dlg, IDC_COLOR, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(dlg, IDC_POINTS, CB_ADDSTRING, 0, (LPARAM)"10");
  SendDlgItemMessage(dlg, IDC_POINTS, CB_ADDSTRING, 0, (LPARAM)"12");
  CheckRadioButton(dlg, IDC_SMALL, IDC_LARGE, IDC_SMALL);
}

BOOL CALLBACK PlayDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  char line[256];
  switch (msg) {
  case WM_INITDIALOG:
    FillDialog(dlg);
    return TRUE;
  case WM_COMMAND:
    if (wp == IDC_APPLY) {
      Summarise(dlg, line, sizeof line);
      SetDlgItemText(dlg, IDC_SUMMARY, line);
    } else if (wp == IDOK || wp == IDCANCEL) {
      Summarise(dlg, line, sizeof line);
      SetStatus(wp == IDOK ? line : "Cancelled");
      EndDialog(dlg, wp);
    }
    return TRUE;
  }
  return FALSE;
}

static void ShowKvBox(HWND hwnd) {
  KVMSGBLOCK b;
  memset(&b, 0, sizeof b);
  b.Buttons = MB_OK;
  b.Icon = MB_ICONASTERISK;
  strcpy(b.Title, "Play Box");
  strcpy(b.Text, "A message in three dimensions.");
  b.DetailId = KV_NODETAIL;
  KV_SHOWMESSAGE(gInst, hwnd, &b);
  SetStatus("3-D box closed");
}

static void ShowMessageBox(HWND hwnd) {
  int r = MessageBox(hwnd, "Something happened here.", "Play Test", MB_OKCANCEL | MB_ICONEXCLAMATION);
  SetStatus(r == IDOK ? "Box OK" : "Box Cancel");
}

/* A long command that never yields: 4000 steps, each polling for Esc
 * without yielding, as a progress meter does. */
static void Busy(void) {
  MSG m;
  for (int i = 0; i < 4000; i++)
    if (PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE | PM_NOYIELD) && m.message == WM_KEYDOWN &&
        m.wParam == VK_ESCAPE) {
      SetStatus("Stopped");
      return;
    }
  SetStatus("Done");
}

static void ToggleCheck(HWND hwnd, UINT id) {
  HMENU m = GetMenu(hwnd);
  UINT was = GetMenuState(m, id, MF_BYCOMMAND) & MF_CHECKED;
  CheckMenuItem(m, id, MF_BYCOMMAND | (was ? MF_UNCHECKED : MF_CHECKED));
}

static void OnCommand(HWND hwnd, WPARAM id) {
  static FARPROC dlgProc;
  switch (id) {
  case IDM_NEW: gDirty = TRUE; SetStatus("New"); break;
  case IDM_OPEN:
    if (!dlgProc)
      dlgProc = MakeProcInstance((FARPROC)PlayDlgProc, gInst);
    DialogBox(gInst, "PLAYDLG", hwnd, (DLGPROC)dlgProc);
    break;
  case IDM_SAVE: SetStatus("Saved"); break;
  case IDM_ONE: SetStatus("One"); break;
  case IDM_TWO: SetStatus("Two"); break;
  case IDM_GRID:
  case IDM_RULER: ToggleCheck(hwnd, (UINT)id); break;
  case IDM_MSGBOX: ShowMessageBox(hwnd); break;
  case IDM_KVBOX: ShowKvBox(hwnd); break;
  case IDM_ALTG: SetStatus("Alt G"); break;
  case IDM_BUSY: Busy(); break;
  case IDM_EXIT: DestroyWindow(hwnd); break;
  }
}

static void OnEndSession(WPARAM ending) {
  char path[260];
  int n = GetModuleFileName(gInst, path, sizeof path);
  while (n > 0 && path[n - 1] != '\\')
    --n;
  strcpy(path + n, "ENDSESS.TXT");
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_CREATE | OF_WRITE);
  if (f != HFILE_ERROR) {
    _lwrite(f, ending ? "ended" : "goes on", ending ? 5 : 7);
    _lclose(f);
  }
}

LRESULT CALLBACK PlayWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case WM_CREATE: ShowDirectory(hwnd); return 0;
  case WM_INITMENUPOPUP: EnableMenuItem((HMENU)wp, IDM_SAVE, gDirty ? MF_ENABLED : MF_GRAYED); return 0;
  case WM_COMMAND: OnCommand(hwnd, wp); return 0;
  case WM_ENDSESSION: OnEndSession(wp); return 0;
  case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  gInst = hInstance;
  /* Each instance runs its own copy of the code, so each registers the
   * class for its own window procedure. */
  {
    WNDCLASS wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = PlayWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszMenuName = "PLAYMENU";
    wc.lpszClassName = "PlayTest";
    if (!RegisterClass(&wc))
      return 1;
  }
  char title[128] = "Play Test";
  if (lpCmdLine && *lpCmdLine)
    std::snprintf(title, sizeof title, "Play Test - %s", lpCmdLine);
  gFrame = CreateWindow("PlayTest", title, WS_OVERLAPPEDWINDOW, 40 + (hPrevInstance ? 60 : 0), 30,
                        500, 320, 0, 0, hInstance, NULL);
  if (!gFrame)
    return 1;
  ShowWindow(gFrame, nCmdShow);
  UpdateWindow(gFrame);
  HACCEL keys = LoadAccelerators(hInstance, "PLAYKEYS");
  MSG m;
  while (GetMessage(&m, 0, 0, 0))
    if (!TranslateAccelerator(gFrame, keys, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  return (int)m.wParam;
}
