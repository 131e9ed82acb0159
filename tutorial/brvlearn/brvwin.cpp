/* BRVLEARN's windows: the measuring dialog and the placement of the
 * tutorial's, Folvary's, Gridwell's and the help engine's windows, the
 * arrangement of Folvary's palettes, the start of a tutorial (a second one
 * gives way to the first), and the help topics. */
#include "brvint.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Placement {
  int x, y, width, height; /* before scaling; x -1 centres */
};

// Indexed by kind - 1, so the order of the rows is the numbering of the kinds.
const Placement kPlacements[] = {
    {-1, 25, 591, 355}, /* 1 the tutorial's help window */
    {0, 0, 208, 479},   /* 2 the same, for practice */
    {-1, 0, 640, 409},  /* 3 Folvary */
    {-1, 0, 640, 409},  /* 4 Gridwell */
    {0, 0, 615, 475},   /* 5 the help engine's main window */
};

// STARTUP clears it before each enumeration and reads it afterwards, as DUPE can't hand a result
// back through EnumWindows directly.
BOOL gOtherTutorial; /* DUPE found a tutorial already running */

HWND ParentOr(HWND window, LPCSTR className) {
  HWND parent = window ? GetParent(window) : 0;
  return parent ? parent : FindWindow(className, nullptr);
}

// For kinds 1, 2 and 5 the window given is a child inside the help window, and its parent is what
// gets placed; for 3 and 4 it is the program's own window. A null window leads to a search.
HWND FindPlaced(HWND window, WORD kind) {
  switch (kind) {
  case 1:
  case 2:
    return ParentOr(window, "MS_WINTOPIC_SECONDARY");
  case 3:
    return window ? window : FindWindow("VWClass500", "Folvary 5.0");
  case 4:
    return window ? window : FindWindow(nullptr, "Gridwell");
  case 5:
    return ParentOr(window, "MS_WINHELP");
  }
  return 0;
}

void Measure(HWND owner) {
  if (Brv.scaleX != 0 && Brv.scaleY != 0)
    return;
  DialogBox(Brv.instance, MAKEINTRESOURCE(400), owner, SIZEDLG);
}

void MoveScaled(HWND h, int x, int y, int width, int height) {
  // A width of 0 means move only: the size is then kept, whatever the height.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (width ? 0 : SWP_NOSIZE);
  SetWindowPos(h, 0, (int)(x * Brv.scaleX), (int)(y * Brv.scaleY), (int)(width * Brv.scaleX),
               (int)(height * Brv.scaleY), flags);
}

BOOL TitleIs(HWND h, const char *title) {
  char text[64];
  GetWindowText(h, text, sizeof text);
  return lstrcmp(text, title) == 0;
}

/* "VWClass" followed by three digits above 520. */
BOOL IsLaterToolClass(const char *cls) {
  // Seven letters and three digits make ten characters, so "VWClass5210" and "VWClass52a" are
  // refused, "VWClass521" passes and "VWClass520" is not above the limit.
  if (std::strncmp(cls, "VWClass", 7) != 0 || lstrlen(cls) != 10)
    return FALSE;
  for (int i = 7; i < 10; ++i)
    if (cls[i] < '0' || cls[i] > '9')
      return FALSE;
  return std::atoi(cls + 7) > 520;
}

void QuitTopic(const char *title) {
  if (HWND h = FindWindow("MS_WINTOPIC_SECONDARY", title))
    PostMessage(h, WM_QUIT, 0, 0);
}

} // namespace

extern "C" {

BOOL CALLBACK SIZEDLG(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
  case WM_INITDIALOG: {
    RECT r;
    GetWindowRect(hDlg, &r);
    // The dialog's size in pixels follows the system font and display, which makes it the
    // yardstick. Ending it during WM_INITDIALOG closes it before it is shown.
    BrvScalesOf(r.right - r.left, r.bottom - r.top, &Brv.scaleX, &Brv.scaleY);
    EndDialog(hDlg, 1);
    return TRUE;
  }
  case WM_COMMAND:
    if (wParam == IDOK)
      EndDialog(hDlg, 1);
    return TRUE;
  }
  return FALSE;
}

HWND BRVDLGPROC(HWND window, WORD kind) {
  if (kind < 1 || kind > 5)
    return 0;
  HWND h = FindPlaced(window, kind);
  if (!h)
    return 0;
  // Must precede the sizes below: with unmeasured scales of 0 they would come out as 0.
  Measure(GetParent(h));
  // A minimized or maximized window is first brought back to normal, so that the position set
  // below applies to its normal state.
  if (IsIconic(h) || IsZoomed(h))
    ShowWindow(h, SW_SHOWNOACTIVATE);
  const Placement &p = kPlacements[kind - 1];
  int width = (int)(p.width * Brv.scaleX), height = (int)(p.height * Brv.scaleY);
  // Centring uses the width after scaling: at scale 1, 640 on a 1024 pixel screen gives x 192.
  int x = p.x == -1 ? (GetSystemMetrics(SM_CXSCREEN) - width) / 2 : (int)(p.x * Brv.scaleX);
  SetWindowPos(h, 0, x, (int)(p.y * Brv.scaleY), width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  return SetFocus(h);
}

// Commands are posted only when a palette's visibility is not the wanted one: Tools is to be
// shown, VWClass504, Styles and Colors hidden. Being posted, they run after the enumeration, while
// the moves take effect at once, on hidden palettes too.
BOOL CALLBACK FINDUSERWIN(HWND child, LPARAM) {
  char cls[32];
  GetClassName(child, cls, sizeof cls);
  BOOL visible = IsWindowVisible(child);
  HWND parent = GetParent(child);
  if (lstrcmp(cls, "VWClass504") == 0) {
    if (visible)
      PostMessage(parent, WM_COMMAND, 2056, 0);
    MoveScaled(child, 56, 234, 0, 0);
  } else if (TitleIs(child, "Tools")) {
    if (!visible)
      PostMessage(parent, WM_COMMAND, 2053, 0);
    MoveScaled(child, 500, 36, 0, 0);
  } else if (TitleIs(child, "Styles")) {
    if (visible)
      PostMessage(parent, WM_COMMAND, 2054, 0);
    MoveScaled(child, 500, 117, 92, 128);
  } else if (TitleIs(child, "Colors")) {
    if (visible)
      PostMessage(parent, WM_COMMAND, 2055, 0);
    MoveScaled(child, 500, 248, 92, 128);
  } else if (IsLaterToolClass(cls)) {
    PostMessage(child, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
  return TRUE;
}

HWND FVMAINTOP(void) {
  HWND h = FindWindow(nullptr, "Learning Folvary 5.0");
  if (!h)
    h = FindWindow(nullptr, "Brenvik Folvary 5.0 Help");
  if (!h)
    return 0;
  if (IsIconic(h))
    ShowWindow(h, SW_RESTORE);
  return SetFocus(h);
}

BOOL CALLBACK DUPE(HWND window, LPARAM newTutorial) {
  // The 16-bit window handle travels in the low word, as STARTUP packs it with MAKELONG.
  HWND fresh = (HWND)LOWORD(newTutorial);
  if (window == fresh || !TitleIs(window, "Learning Folvary 5.0"))
    return TRUE;
  ShowWindow(window, SW_RESTORE);
  SetFocus(window);
  PostMessage(fresh, WM_CLOSE, 0, 0);
  gOtherTutorial = TRUE;
  // FALSE ends the enumeration at the first earlier tutorial found.
  return FALSE;
}

short STARTUP(HWND tutorial, WORD) {
  gOtherTutorial = FALSE;
  // EnumWindows lists top-level windows, so the parent help window is passed, not the tutorial's
  // child window.
  EnumWindows(DUPE, MAKELONG(GetParent(tutorial), 0));
  if (gOtherTutorial)
    return 0;
  // Folvary is placed first and the tutorial second, so the tutorial ends with the focus. If
  // Folvary isn't running the first call does nothing.
  BRVDLGPROC(0, 3);
  BRVDLGPROC(tutorial, 1);
  BrvBuildProgramPath(tutorial, TRUE);
  return 1;
}

BOOL FVHLP(DWORD context) {
  char file[BRV_PATH_MAX + 16];
  wsprintf(file, "%s\\FV5.HLP", Brv.programPath);
  return WinHelp(0, file, HELP_CONTEXT, context);
}

BOOL FVTUT(DWORD context) {
  BrvBuildProgramPath(0, TRUE);
  char dir[BRV_PATH_MAX];
  if (!BrvTutorialDir(0, "Folvary5", "LEARNFV5", "LEARNFV5=", dir, sizeof dir, TRUE))
    return 0;
  QuitTopic("Folvary 5.0 New Features");
  QuitTopic("Folvary 5.0 Quick Tour");
  QuitTopic("Folvary 5.0 Tutorial");
  char file[BRV_PATH_MAX + 20];
  // The part after ">" names the help window in which WinHelp shows the topic.
  wsprintf(file, "%s\\LEARNFV5.HLP>SEC", dir);
  return WinHelp(0, file, HELP_CONTEXT, context);
}

} // extern "C"
