/* Printer detection: what the selected printer can do (colour, the
 * device-independent-bitmap calls, PostScript), its resolution, the print
 * mode that follows, and that printer's settings file and curves. It runs
 * at start-up, on File > Print and Options, and after Printer Setup. */
#include "print.h"

#include "printsettings.h"

namespace {

const short kNoPrinter = -15;

/* The technology text of a driver that answers GETTECHNOLOGY. */
bool IsPostScript(HDC ic) {
  short escape = GETTECHNOLOGY;
  if (Escape(ic, QUERYESCSUPPORT, sizeof escape, (LPCSTR)&escape, nullptr) <= 0)
    return false;
  char text[256] = "";
  Escape(ic, GETTECHNOLOGY, 0, nullptr, text);
  text[sizeof text - 1] = 0;
  return lstrcmpi(text, "PostScript") == 0;
}

/* Steps 4 to 6: the capability flags and the print type. */
void ReadCapabilities(HDC ic) {
  PrinterFactsRec &f = PrintFacts;
  const int planes = GetDeviceCaps(ic, PLANES), bits = GetDeviceCaps(ic, BITSPIXEL);
  const int colors = GetDeviceCaps(ic, NUMCOLORS), raster = GetDeviceCaps(ic, RASTERCAPS);
  f.printType = PRINT_TYPE_MONO;
  if (planes == 3 || bits > 8 || colors > 2) {
    f.caps |= PRINT_CAP_COLOR;
    f.printType = PRINT_TYPE_COLOR;
    if (!(bits == 1 && planes == 3))
      f.caps |= PRINT_CAP_COLORDEV;
  }
  if (raster & RC_DIBTODEV)
    f.caps |= PRINT_CAP_DIBTODEV;
  else
    f.printType = PRINT_TYPE_MONO;
  if (raster & RC_STRETCHDIB)
    f.caps |= PRINT_CAP_STRETCHDIB;
  if (IsPostScript(ic)) {
    f.caps |= PRINT_CAP_PS;
    if (colors > 2 || bits > 1) {
      f.caps |= PRINT_CAP_PSCOLOR;
      f.printType = PRINT_TYPE_COLOR;
    } else {
      f.printType = PRINT_TYPE_MONO;
    }
  }
}

short PrintModeOf(const PrinterFactsRec &f) {
  const bool color = f.printType == PRINT_TYPE_COLOR;
  if (f.caps & PRINT_CAP_PS)
    return color ? PRINT_MODE_PS_COLOR : PRINT_MODE_PS_MONO;
  if (!(f.caps & PRINT_CAP_DIBTODEV))
    return PRINT_MODE_GDI_NODIB;
  return color ? PRINT_MODE_GDI_COLOR : PRINT_MODE_GDI_MONO;
}

} // namespace

short PrintDetectPrinter(void) {
  PrinterFactsRec &f = PrintFacts;
  f.resX = f.resY = 0;
  f.caps = 0;
  f.detected = FALSE;
  LPSTR device = PrinterSettings.device, driver = PrinterSettings.driver;
  if (!device || !device[0] || !driver || !driver[0])
    return kNoPrinter;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  const void *dm = f.devMode ? GlobalLock(f.devMode) : nullptr;
  HDC ic = CreateIC(driver, device, PrinterSettings.port ? PrinterSettings.port : "", dm);
  if (f.devMode)
    GlobalUnlock(f.devMode);
  if (!ic) {
    f.dmResX = f.dmResY = PRINT_RES_NONE;
    SetCursor(cursor);
    return kNoPrinter;
  }
  f.resX = f.resY = 300;
  f.caps = PRINT_CAP_IC;
  ReadCapabilities(ic);
  PrintReadResolution(ic);
  DeleteDC(ic);
  f.printMode = PrintModeOf(f);

  char file[260];
  PrintSettingsPath(file);
  if (!PrintReadScreens(file))
    PrintDefaultScreens();
  if (!PrintReadSettings(file))
    PrintDefaultSettings();
  if (f.printMode == PRINT_MODE_GDI_NODIB)
    PrintSettings.gdiScreen = PrintSettings.psScreen = 1;
  PrintSizeCurveSet();
  SetCursor(cursor);
  f.detected = TRUE;
  return 1;
}
