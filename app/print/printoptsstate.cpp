/* The small services the option and setup dialogs share: the printer's
 * names, the settings group of its kind, the active image's kind, the
 * driver's resolutions and the curve set re-sized in place. */
#include "printoptsint.h"
#include "printopts.h"

#include "doc.h"
#include "printsettings.h"
#include "tune.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

namespace {

/* More pairs than any list box should show are taken as a driver fault. */
const long kMostPairs = 256;

// Lets callers compare and copy the names without testing for null.
LPCSTR Or(LPCSTR text) { return text ? text : ""; }

// Gives 0 when no view is active; PrintOptActiveImageTakesPlates relies on that in its test for a
// type above 0.
short ActiveImageType(void) {
  HWND view = ViewActiveWindow();
  return view ? ViewGetDocType(view) : 0;
}

} // namespace

LPCSTR PrintOptDevice(void) { return Or(PrinterSettings.device); }
LPCSTR PrintOptDriver(void) { return Or(PrinterSettings.driver); }
LPCSTR PrintOptPort(void) { return Or(PrinterSettings.port); }

BOOL PrintOptIsPostScript(void) {
  return PrintFacts.printMode == PRINT_MODE_PS_MONO || PrintFacts.printMode == PRINT_MODE_PS_COLOR;
}

// A reference, so that callers can assign through it. It belongs to the group of the present print
// mode and should be fetched anew after the mode changes.
short &PrintOptColor(void) { return PrintOptIsPostScript() ? PrintSettings.psColor : PrintSettings.gdiColor; }
short &PrintOptScreen(void) { return PrintOptIsPostScript() ? PrintSettings.psScreen : PrintSettings.gdiScreen; }

BOOL PrintOptImageIsCmyk(void) { return ActiveImageType() == DOC_CMYK; }

BOOL PrintOptActiveImageTakesPlates(void) {
  short type = ActiveImageType();
  return type > 0 && type != DOC_BW && type != DOC_GRAY;
}

HGLOBAL PrintOptResolutionPairs(short *count) {
  *count = 0;
  HINSTANCE module = PrintLoadDriver(PrintOptDriver());
  if (!module)
    return 0;
  LPFNDEVCAPS caps = (LPFNDEVCAPS)GetProcAddress(module, "DeviceCapabilities");
  LPDEVMODE dm = PrintFacts.devMode ? (LPDEVMODE)GlobalLock(PrintFacts.devMode) : nullptr;
  HGLOBAL block = 0;
  /* The count first, so that the block holds every pair the driver has. */
  long n = caps ? (long)caps((LPSTR)PrintOptDevice(), (LPSTR)PrintOptPort(), DC_ENUMRESOLUTIONS, nullptr, dm) : 0;
  // Each pair takes two LONGs, so 4 pairs need 32 bytes. A count of 0, a failure (-1) or more than
  // 256 leaves the block at 0.
  if (n > 0 && n <= kMostPairs)
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)n * 2 * sizeof(LONG));
  if (block) {
    long got = (long)caps((LPSTR)PrintOptDevice(), (LPSTR)PrintOptPort(), DC_ENUMRESOLUTIONS,
                          (LPSTR)GlobalLock(block), dm);
    GlobalUnlock(block);
    // The second answer may fail or differ from the first. The block is then dropped, so a
    // returned block always comes with a count above 0.
    if (got > 0 && got <= n) {
      *count = (short)got;
    } else {
      GlobalFree(block);
      block = 0;
    }
  }
  if (dm)
    GlobalUnlock(PrintFacts.devMode);
  // Only after the last call through caps, which points into this module.
  FreeLibrary(module);
  return block;
}

BOOL PrintOptListsPairs(void) {
  // A negative dmResX is a quality code, so the list shows those codes and the driver need not be
  // asked.
  if (PrintSettings.printerLimit || PrintFacts.dmResX < 0)
    return FALSE;
  short count = 0;
  HGLOBAL pairs = PrintOptResolutionPairs(&count);
  if (pairs)
    GlobalFree(pairs);
  return count > 0;
}

void PrintOptReadPrinterResolution(void) {
  HDC ic = CreateIC(PrintOptDriver(), PrintOptDevice(), PrintOptPort(),
                    PrintFacts.devMode ? GlobalLock(PrintFacts.devMode) : nullptr);
  if (PrintFacts.devMode)
    GlobalUnlock(PrintFacts.devMode);
  if (ic) {
    PrintFacts.resX = GetDeviceCaps(ic, LOGPIXELSX);
    PrintFacts.resY = GetDeviceCaps(ic, LOGPIXELSY);
    DeleteDC(ic);
  } else {
    PrintFacts.resX = PrintFacts.dmResX;
    PrintFacts.resY = PrintFacts.dmResY;
  }
}

short PrintOptResizeCurves(void) {
  // Room for five curves of 256 bytes. The copy is needed because PrintSizeCurveSet may replace
  // the block.
  BYTE kept[1280];
  DWORD oldBytes = PrintSettings.curves ? PrintFacts.curveSetSize : 0;
  if (oldBytes > sizeof kept)
    oldBytes = sizeof kept;
  if (oldBytes) {
    const BYTE *curves = (const BYTE *)GlobalLock(PrintSettings.curves);
    if (curves)
      std::memcpy(kept, curves, oldBytes);
    GlobalUnlock(PrintSettings.curves);
  }
  short r = PrintSizeCurveSet();
  if (r != 1)
    return r;
  BYTE *curves = PrintSettings.curves ? (BYTE *)GlobalLock(PrintSettings.curves) : nullptr;
  if (!curves)
    return -1;
  const DWORD newBytes = PrintFacts.curveSetSize;
  const DWORD common = oldBytes < newBytes ? oldBytes : newBytes;
  std::memcpy(curves, kept, common);
  // Each curve is 256 bytes, so i % 256 starts again at 0 for each added one: growing from 256 to
  // 768 bytes writes 0..255 twice.
  for (DWORD i = common; i < newBytes; i++)
    curves[i] = (BYTE)(i % 256);
  GlobalUnlock(PrintSettings.curves);
  return 1;
}

short PrintOptAllocEditorMaps(void) {
  const short type = TuneContext.type;
  // The type is borrowed for the allocation only and put back whatever the result, so the tune
  // code finds its own type again.
  TuneContext.type = PrintFacts.curveLayout;
  short r = LutAllocMap(PrintFacts.curveLayout == PRINT_CURVES_GRAY);
  TuneContext.type = type;
  return r;
}
