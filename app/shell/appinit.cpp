/* Start-up parts 1 and 2: the paths and string slots, then every area's
 * tables in their fixed order up to the frame window, the screen facts,
 * the monitor gamma and the painting tools' default options. A failing
 * step of part 2 writes its numbered debug trace and stops the start. */
#include "appinit.h"

#include "edit.h"
#include "fill.h"

#include "appinstance.h"
#include "appstate.h"
#include "cmdline.h"
#include "cmstable.h"
#include "color.h"
#include "colorsettings.h"
#include "companion.h"
#include "fhost.h"
#include "fopendlg.h"
#include "prefs.h"
#include "inipaths.h"
#include "inisettings.h"
#include "msgbox.h"
#include "prefsettings.h"
#include "print.h"
#include "progstandins.h"
#include "scan.h"
#include "units.h"
#include "menustate.h"
#include "smallheap.h"
#include "status.h"
#include "strslots.h"
#include "toolopts.h"
#include "tuneeng.h"
#include "uisettings.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "view.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/* Debug traces of the steps of AppInitMain. */
enum : short {
  // TRACE_DISPLAY is written from two places in AppInitMain; the one after AppInitDisplayClass
  // also shows box 403, which tells them apart.
  TRACE_DISPLAY = 3010,
  TRACE_VIEWBLOCK = 3011,
  TRACE_IDENTITY = 3012,
  TRACE_CLASSES = 3013,
  TRACE_CMS = 3014,
  TRACE_PRINT = 3015,
  TRACE_FILES = 3016,
  TRACE_TUNE = 3017,
  TRACE_FRAME = 3018,
  TRACE_FIOHOST = 3023,
};

/* The check marks that follow the settings, by command. */
enum : WORD {
  CMD_UNDOENABLED = 8228,
  CMD_TOOLPALETTE = 24667,
  CMD_TOOLRIBBON = 24668,
  CMD_STATUSBAR = 24669,
  CMD_COLORPALETTE = 24663,
  CMD_CONVERTNEW = 4904,
};

constexpr UINT IDS_HELPFILE = 8;
constexpr int kIdentityTables = 5;
// Alternate bits in alternate rows give a checkerboard. Each row takes a full WORD because
// CreateBitmap expects word-aligned rows, though only eight pixels are used.
constexpr WORD kPatternBits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// Answers 0 so that a failing step can trace and leave AppInitMain in one statement.
short Fail(short trace) {
  DbgTrace(trace);
  return 0;
}

void BuildHelpPath(void) {
  AppHelpPath[0] = 0;
  char path[INI_PATH_MAX];
  int n = std::snprintf(path, sizeof path, "%s\\%s", IniPaths.programDir, SlotText(IDS_HELPFILE));
  // snprintf answers the length the whole path needs, even when it had to cut it. A path of 260
  // characters or more is not copied, and AppHelpPath stays empty.
  if (n > 0 && n < (int)sizeof AppHelpPath)
    lstrcpy(AppHelpPath, path);
}

short MakePatternBrush(void) {
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, kPatternBits);
  if (!bits)
    return 0;
  AppBrushes.pattern = CreatePatternBrush(bits);
  // The brush keeps its own copy of the pattern, so the bitmap can go at once. The brush itself is
  // deleted in AppShutdown.
  DeleteObject(bits);
  return AppBrushes.pattern != 0;
}

/* Cursors kept for the run: wait, arrow, the program's own and the
 * system's sizing cursors. */
short LoadStartupCursors(void) {
  // The order fixes the index in AppCursors.program: resource 44 is entry 0 and 42 is entry 6.
  // Adding one means enlarging that seven-entry array too.
  static const WORD programCursors[] = {44, 10, 11, 12, 13, 14, 42};
  AppCursors.wait = LoadCursor(0, IDC_WAIT);
  AppCursors.arrow = LoadCursor(0, IDC_ARROW);
  if (!AppCursors.wait || !AppCursors.arrow)
    return 0;
  for (int i = 0; i < (int)(sizeof programCursors / sizeof programCursors[0]); i++)
    if (!(AppCursors.program[i] = LoadCursor(AppInstance, MAKEINTRESOURCE(programCursors[i]))))
      return 0;
  AppCursors.sizeNS = LoadCursor(0, IDC_SIZENS);
  AppCursors.sizeWE = LoadCursor(0, IDC_SIZEWE);
  AppCursors.sizeNWSE = LoadCursor(0, IDC_SIZENWSE);
  AppCursors.sizeNESW = LoadCursor(0, IDC_SIZENESW);
  return 1;
}

/* The display correction of each channel: the whole part of 100.1 times
 * the ratio of the standard gamma 1.8 to the monitor's. */
void ReadMonitorGamma(void) {
  IniReadGamma();
  for (int i = 0; i < 3; i++) {
    char text[16];
    float g = 0;
    // The setting is turned into text and parsed back as a float. Text that does not parse, or a
    // value of zero or less, gives way to the default, which is held in hundredths.
    PrefsFormatGamma(text, PrefsSettings.gamma[i]);
    if (!UnitsTextToFloat(text, &g) || g <= 0)
      g = PREFS_GAMMA_DEFAULT / 100.0f;
    float ratio = 0;
    CmsComputeGammaRatio(1.8f, g, &ratio);
    // The cast drops the fraction. At gamma 1.8 the ratio 1 gives 100.1 and so 100; the extra 0.1
    // keeps a ratio rounded just below 1 from ending as 99. At 2.2 the ratio is about 0.818, which
    // gives 81.
    AppGammaCorrection[i] = (short)(ratio * 100.1f);
  }
  PrefsBuildGammaTables();
}

void CheckFromSetting(HMENU menu, WORD id, BOOL on) { CheckMenuItem(menu, id, on ? MF_CHECKED : MF_UNCHECKED); }

// The saved maximised state applies only when the caller does not ask for a hidden or minimised
// start: SW_SHOWNORMAL becomes SW_SHOWMAXIMIZED, while SW_SHOWMINIMIZED is passed on as it is.
void ShowFrame(int show) {
  BOOL hiding = show == SW_HIDE || show == SW_MINIMIZE || show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE;
  ShowWindow(AppFrameWindow, PrefsBlock.maxWin && !hiding ? SW_SHOWMAXIMIZED : show);
  SetFocus(AppFrameWindow);
  // Sends any pending paint message at once, so the frame is drawn before the remaining start-up
  // steps.
  UpdateWindow(AppFrameWindow);
  HMENU menu = GetMenu(AppFrameWindow);
  CheckFromSetting(menu, CMD_UNDOENABLED, UiSettings.undoEnabled);
  CheckFromSetting(menu, CMD_TOOLPALETTE, UiSettings.showTools);
  CheckFromSetting(menu, CMD_TOOLRIBBON, UiSettings.showPanel);
  CheckFromSetting(menu, CMD_STATUSBAR, UiSettings.showStatus);
  CheckFromSetting(menu, CMD_COLORPALETTE, ColorSettings.paletteShown);
  CheckFromSetting(menu, CMD_CONVERTNEW, UiSettings.convertNew);
}

} // namespace

UINT AppIacMessage;
const char AppIacMessageName[] = "KORVA_TARN_IAC";
UINT AppFileNameOkMessage;
UINT AppCmsChangeMessage;
AppBrushesRec AppBrushes;
char AppHelpPath[260];
LPBYTE AppIdentityTables;
BOOL AppMarqueeOn;
AppCursorsRec AppCursors;
HINSTANCE LvHelpInstance;
short AppGammaCorrection[3];

// Must run before AppRegisterClasses, since Background takes the white and light gray brushes from
// here. Stock objects belong to the system and need no deleting.
void AppTakeStockObjects(void) {
  AppBrushes.white = (HBRUSH)GetStockObject(WHITE_BRUSH);
  AppBrushes.black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  AppBrushes.lightGray = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  AppBrushes.gray = (HBRUSH)GetStockObject(GRAY_BRUSH);
  AppBrushes.darkGray = (HBRUSH)GetStockObject(DKGRAY_BRUSH);
  // This string is the common dialogs' own; registering it yields the number they send when the
  // user confirms a file name.
  AppFileNameOkMessage = RegisterWindowMessage("commdlg_FileNameOK");
}

// The string slots come first because later steps read their texts through SlotText. BuildHelpPath
// and FioHostInit also rely on IniPaths, so this must be done before AppInitMain.
short AppInitPaths(HINSTANCE, LPSTR cmdLine) {
  if (!AppLoadStringSlots())
    return 0;
  IniReadIntl();
  IniFindProgramDir();
  // The first of two passes, made with 0 before the private settings file is located;
  // AppDeferredStartup parses its kept copy with 1.
  if (cmdLine && *cmdLine)
    AppParseCommandLine(cmdLine, 0);
  IniLocatePrivate();
  IniReadDebugMode();
  return 1;
}

// FramePlace and the facts given to IniReadUiSettings use cyIcon, so this has to run before
// either.
void AppReadSystemMetrics(void) {
  AppScreenRec &s = AppScreen;
  s.cxBorder = GetSystemMetrics(SM_CXBORDER);
  s.cyBorder = GetSystemMetrics(SM_CYBORDER);
  s.cxVScroll = GetSystemMetrics(SM_CXVSCROLL);
  s.cyHScroll = GetSystemMetrics(SM_CYHSCROLL);
  s.cxSize = GetSystemMetrics(SM_CXSIZE);
  s.cySize = GetSystemMetrics(SM_CYSIZE);
  s.cyCaption = GetSystemMetrics(SM_CYCAPTION);
  s.cxFrame = GetSystemMetrics(SM_CXFRAME);
  s.cyFrame = GetSystemMetrics(SM_CYFRAME);
  s.cxMin = GetSystemMetrics(SM_CXMIN);
  s.cyMin = GetSystemMetrics(SM_CYMIN);
  s.cxIcon = GetSystemMetrics(SM_CXICON);
  s.cyIcon = GetSystemMetrics(SM_CYICON);
}

/* Reads the screen facts from a display information context. */
static short ReadScreen(HDC ic) {
  AppScreenRec &s = AppScreen;
  s.width = GetDeviceCaps(ic, HORZRES);
  s.height = GetDeviceCaps(ic, VERTRES);
  s.bitsPixel = GetDeviceCaps(ic, BITSPIXEL);
  s.planes = GetDeviceCaps(ic, PLANES);
  s.logPixelsX = GetDeviceCaps(ic, LOGPIXELSX);
  s.logPixelsY = GetDeviceCaps(ic, LOGPIXELSY);
  // A driver that reports no resolution is taken as 72 dots per inch, so the stored values are
  // always positive.
  if (s.logPixelsX <= 0)
    s.logPixelsX = 72;
  if (s.logPixelsY <= 0)
    s.logPixelsY = 72;
  s.aspectX = GetDeviceCaps(ic, ASPECTX);
  s.aspectY = GetDeviceCaps(ic, ASPECTY);
  s.rasterCaps = GetDeviceCaps(ic, RASTERCAPS);
  TEXTMETRIC tm;
  // No font has been selected into the context, so these are the measures of its default system
  // font.
  if (!GetTextMetrics(ic, &tm))
    return 0;
  s.fontHeight = tm.tmHeight;
  s.fontAveWidth = tm.tmAveCharWidth;
  // Multiplying before dividing keeps precision: a font height of 16 gives 1088 / 8 - 20 = 116,
  // and 13 gives 884 / 8 = 110 (cut from 110.5), less 20, which is 90.
  s.layoutHeight = tm.tmHeight * 68 / 8 - 20;
  return 1;
}

short AppInitDisplay(void) {
  if (!VmInit() || DocInitTable() != 1 || ViewInitTable() != 1)
    return 0;
  // An information context answers queries without being able to draw, which is enough for
  // ReadScreen and StatusCreate. It is deleted below whether or not they succeed.
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic)
    return 0;
  short ok = ReadScreen(ic);
  if (ok)
    ok = StatusCreate(ic);
  DeleteDC(ic);
  if (!ok)
    return 0;
  AppReadSystemMetrics();
  if (!LoadStartupCursors())
    return 0;
  // Starting values, set before AppInitMain reaches IniReadUiSettings.
  UiSettings.showStatus = 1;
  UiSettings.showTools = 1;
  ColorSettings.paletteShown = 0;
  AppMarqueeOn = TRUE;
  if (!MakePatternBrush())
    return 0;
  // Not checked: a help path that does not fit leaves the name empty but does not stop the start.
  BuildHelpPath();
  return 1;
}

short AppMakeIdentityTables(void) {
  // The tables fill 5 * 256 = 1280 of the 1284 bytes. The block stays locked for the run, and
  // AppShutdown gets the handle back from the pointer with GlobalHandle.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1284);
  if (!h || !(AppIdentityTables = (LPBYTE)GlobalLock(h)))
    return 0;
  for (int t = 0; t < kIdentityTables; t++)
    for (int i = 0; i < 256; i++)
      AppIdentityTables[t * 256 + i] = (BYTE)i;
  return 1;
}

// Steps completed before a failure are not undone here; the caller only gets 0.
short AppInitMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  if (!AppInitDisplay())
    return Fail(TRACE_DISPLAY);
  if (!(AppViewBlock = LocalAlloc(LMEM_MOVEABLE, 768)))
    return Fail(TRACE_VIEWBLOCK);
  if (!AppMakeIdentityTables())
    return Fail(TRACE_IDENTITY);
  IniReadDefaultPrinter();
  if (!AppRegisterClasses(instance))
    return Fail(TRACE_CLASSES);
  if (!FioHostInit(instance, IniPaths.privateIni, SlotText(77), SlotText(1)))
    return Fail(TRACE_FIOHOST);
  if (!CmsIsAvailable())
    return Fail(TRACE_CMS);
  PrintDetectPrinter();
  if (!PrintInit())
    return Fail(TRACE_PRINT);
  if (!FileLoadSettings())
    return Fail(TRACE_FILES);
  if (!TuneLoadOutputRange())
    return Fail(TRACE_TUNE);
  ReadMonitorGamma();
  if (!AppInitDisplayClass()) {
    // Text 403 is the out-of-memory message that AppStartFrame also uses.
    MsgBoxById(0, 403, 0, 0);
    return Fail(TRACE_DISPLAY);
  }
  // Filled by position, so the order must match IniScreenFacts. The sizes come from
  // AppInitDisplay, and DisplayClass is read only after AppInitDisplayClass has succeeded.
  IniScreenFacts facts = {AppScreen.width, AppScreen.height, AppScreen.cyIcon, DisplayClass};
  // Must precede AppCreateFrame, which takes the frame rectangle, the unit and the panel and
  // status flags from UiSettings.
  IniReadUiSettings(&facts);
  ColorStateInit();
  EditFlagsInit();
  FillStateInit();
  // The defaults go in before AppCreateFrame, which loads and applies the tool settings while it
  // builds the ribbon.
  AppInitToolDefaults();
  if (!AppCreateFrame(instance))
    return Fail(TRACE_FRAME);
  // Done while the frame is still hidden, so the menu state is set before the user first sees it.
  MenuEnableByState(GetMenu(AppFrameWindow));
  ShowFrame(show);
  IniWriteVersion();
  ScanLoadSettings();
  MenuBuildCompanionMenus();
  // Every program that registers this string gets the same number, so the applet's notice can be
  // recognised by it.
  AppCmsChangeMessage = RegisterWindowMessage("KCM_CFG_CHANGE");
  return 1;
}
