/* The program's window classes and its frame: the frame window with its
 * MDI client, the colour swatch, the tool palette and ribbon, and the
 * status bar, placed from the settings. */
#include "appinit.h"

#include "appinstance.h"
#include "mergedlg.h"
#include "appstate.h"
#include "color.h"
#include "colorsettings.h"
#include "fopendlg.h"
#include "frame.h"
#include "inihelpers.h"
#include "inisettings.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "progstandins.h"
#include "paint.h"
#include "ribbon.h"
#include "toolpal.h"
#include "ruler.h"
#include "uihelpers.h"
#include "status.h"
#include "toolini.h"
#include "strslots.h"
#include "uisettings.h"
#include "units.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "zoomcmd.h"
#include "palwin.h"

#include <shellapi.h>

namespace {

constexpr UINT IDS_FRAMECLASS = 2, IDS_TOOLSCLASS = 4, IDS_STATUSCLASS = 5;
constexpr int kStatusId = 3;

// One row of the class tables below, which Register turns into a WNDCLASS. A nonzero nameId wins
// over name, so a row with a string id leaves name null.
struct ClassDef {
  UINT nameId;      /* string id of the name, 0 when name is given */
  LPCSTR name;
  WNDPROC proc;
  UINT style;
  int windowExtra;
  int background;   /* kBg... */
  BOOL arrowCursor;
};

enum { kBgNone, kBgWorkspace, kBgMdi, kBgWhite, kBgLightGray };

HBRUSH Background(int which) {
  switch (which) {
  case kBgWorkspace:
    // A class background may be a system colour index plus one instead of a brush handle; the
    // added one keeps index 0 apart from a null brush.
    return (HBRUSH)(COLOR_APPWORKSPACE + 1);
  case kBgMdi:
    return WndBackgroundBrush;
  case kBgWhite:
    return AppBrushes.white;
  case kBgLightGray:
    return AppBrushes.lightGray;
  default:
    // With the null brush, erasing paints nothing, so the window procedure has to cover its whole
    // client area itself.
    return (HBRUSH)GetStockObject(NULL_BRUSH);
  }
}

// Answers 1 or 0. The local name buffer has to last only until RegisterClass returns, because
// Windows copies the class name.
short Register(HINSTANCE instance, const ClassDef &d) {
  char name[32];
  WNDCLASS wc = {};
  wc.style = d.style;
  wc.lpfnWndProc = d.proc;
  wc.cbWndExtra = d.windowExtra;
  wc.hInstance = instance;
  wc.hbrBackground = Background(d.background);
  // A class without a cursor leaves the pointer to its window procedure, which must set it as the
  // mouse moves over the window.
  wc.hCursor = d.arrowCursor ? AppCursors.arrow : 0;
  wc.lpszClassName = d.nameId ? (LoadString(instance, d.nameId, name, sizeof name), name) : d.name;
  // The frame gets its menu from the class: AppCreateFrame passes 0 as the menu, and AppInitMain
  // later fetches it with GetMenu.
  if (d.proc == WNDPROCFRAME) {
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(1));
    wc.lpszMenuName = MAKEINTRESOURCE(1);
  }
  return RegisterClass(&wc) != 0;
}

/* The frame's place: the saved rectangle, or the screen less an icon row
 * when the frame starts maximised. */
RECT FramePlace(void) {
  if (!PrefsBlock.maxWin)
    return UiSettings.frame;
  // On a 640 x 480 screen with 32-pixel icons the height is 480 - 32 - 6 = 442. This is the size
  // the frame returns to when restored; ShowFrame does the maximising.
  return RECT{0, 0, AppScreen.width, AppScreen.height - AppScreen.cyIcon - 6};
}

} // namespace

HLOCAL AppViewBlock;

short AppRegisterClasses(HINSTANCE instance) {
  // Called ahead of the loop, in which Background gives WndBackgroundBrush to the MDIChild class.
  WndMdiBackgroundBrush();
  const ClassDef defs[] = {
      {IDS_FRAMECLASS, nullptr, WNDPROCFRAME, CS_BYTEALIGNWINDOW, 0, kBgWorkspace, TRUE},
      {0, "MDIChild", WNDPROCMDICHILD, 0, 4, kBgMdi, FALSE},
      {IDS_TOOLSCLASS, nullptr, WNDPROCTOOLS, CS_DBLCLKS, 4, kBgNone, FALSE},
      {0, "ZW_FBColor", WNDPROCFBCOLOR, CS_DBLCLKS, 0, kBgWorkspace, FALSE},
      {IDS_STATUSCLASS, nullptr, WNDPROCSTATUS, CS_HREDRAW | CS_VREDRAW, 0, kBgNone, FALSE},
      {0, "Paint", WNDPROCPAINT, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 0, kBgNone, TRUE},
      {0, "ZW_TEMP", WNDPROCTEMP, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 4, kBgWhite, FALSE},
      {0, "LVRuler", WNDPROCRULER, CS_DBLCLKS, 0, kBgLightGray, FALSE},
  };
  // The first class that fails ends the start. AppCreateFrame can run only after this, since it
  // creates windows of the frame and status classes.
  for (const ClassDef &d : defs)
    if (!Register(instance, d))
      return 0;
  return AppRegisterViewClasses();
}

short AppRegisterViewClasses(void) {
  const ClassDef defs[] = {
      {0, "VirView", WNDPROCVIEW, CS_HREDRAW | CS_VREDRAW, 4, kBgLightGray, TRUE},
      {0, "VirViewPaint", WNDPROCVIEWPAINT, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, 0, kBgNone, TRUE},
  };
  for (const ClassDef &d : defs)
    if (!Register(AppInstance, d))
      return 0;
  return FileRegisterPreviewClasses() && ColorRegisterWellClass(AppInstance) && ZoomRegisterMagnifier();
}

short AppCreateFrame(HINSTANCE instance) {
  char frameClass[32], statusClass[32];
  LoadString(instance, IDS_FRAMECLASS, frameClass, sizeof frameClass);
  LoadString(instance, IDS_STATUSCLASS, statusClass, sizeof statusClass);
  RECT r = FramePlace();
  // Created without WS_VISIBLE, so the frame stays hidden until ShowFrame runs, when its children
  // are in place.
  HWND frame = CreateWindow(frameClass, SlotText(1), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, 0, 0, instance, nullptr);
  // AppMdiClient must be set by the time CreateWindow returns; a frame without its MDI client
  // counts as a failure too.
  if (!frame || !AppMdiClient)
    return 0;
  AppSetFrameWindow(frame);
  if (!ColorCreateSwatchWindow(frame) || !IniReadDirectories())
    return 0;
  /* The ribbon's pages show sizes in the unit from the start. */
  UnitsSetUnit(UiSettings.unit);
  if (!ToolPaletteCreate(frame))
    return 0;
  RibbonLoadToolSettings(-1);
  ToolApplyBrushSettings(TRUE);
  if (!RibbonCreate(frame, UiSettings.showPanel))
    return 0;
  // The bar is created even when the settings hide it, as a hidden 1 x 1 child. For a child window
  // the menu argument carries its id.
  AppStatusWindow = CreateWindow(statusClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1, 1, frame,
                                 (HMENU)kStatusId, instance, nullptr);
  if (!AppStatusWindow)
    return 0;
  if (UiSettings.showStatus) {
    // SW_SHOWNA shows the bar without activating it, and the next call lifts it above its sibling
    // windows.
    ShowWindow(AppStatusWindow, SW_SHOWNA);
    BringWindowToTop(AppStatusWindow);
  }
  DragAcceptFiles(frame, TRUE);
  if (UiSettings.showPanel)
    RibbonShow();
  // The limits are those of a signed 16-bit coordinate, so positions left of or above the screen
  // origin are kept.
  ColorSettings.palettePosX = IniReadUiInt("CPPOSX", 0, -32768, 32767);
  ColorSettings.palettePosY = IniReadUiInt("CPPOSY", 0, -32768, 32767);
  return 1;
}

// AppStartFrame calls this once, after ShowFrame. The colour palette is opened by a toggle, so a
// second call would not simply repeat the first.
void AppShowStartupPalettes(void) {
  if (UiSettings.showTools)
    ToolPaletteShow();
  if (ColorSettings.paletteShown)
    PalToggleWindow();
}
