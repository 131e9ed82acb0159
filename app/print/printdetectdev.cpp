/* The printer driver's device mode: the resolution it names, the paper's
 * orientation, whether it makes copies, the page metrics, and the printer
 * DC made with the kept device mode or the layout's orientation and
 * copies. */
#include "print.h"

#include "printdetectdrv.h"

#include "localesettings.h"
#include "printsettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

LPSTR Device(void) { return PrinterSettings.device; }
LPSTR Port(void) { return PrinterSettings.port ? PrinterSettings.port : (LPSTR) ""; }

BOOL LayoutOrientation(void) {
  return PrintLayout.orientation == DMORIENT_PORTRAIT || PrintLayout.orientation == DMORIENT_LANDSCAPE;
}

/* The layout's orientation when it has one, and the copies when the
 * driver makes them. */
void SetOrientationAndCopies(LPDEVMODE dm) {
  // The driver merges only the members flagged here, so anything left unflagged keeps its current
  // setting.
  dm->dmFields = 0;
  if (LayoutOrientation()) {
    dm->dmFields = DM_ORIENTATION;
    dm->dmOrientation = PrintLayout.orientation;
  }
  if (PrintFacts.driverCopies) {
    dm->dmFields |= DM_COPIES;
    dm->dmCopies = PrintLayout.copies;
  }
}

/* Whether the DC answers an escape. */
bool Supports(HDC dc, short escape) {
  return Escape(dc, QUERYESCSUPPORT, sizeof escape, (LPCSTR)&escape, nullptr) > 0;
}

} // namespace

// Accepts a bare module name of 1 to 19 letters, digits, '_', '-' or '$', so no path or extension
// gets through; 19 characters plus ".DRV" and the terminator take 24 of the 32 bytes in name.
HINSTANCE PrintLoadDriver(LPCSTR driver) {
  const size_t n = driver ? std::strlen(driver) : 0;
  if (n == 0 || n >= 20)
    return 0;
  for (size_t i = 0; i < n; i++)
    if (!std::isalnum((unsigned char)driver[i]) && driver[i] != '_' && driver[i] != '-' && driver[i] != '$')
      return 0;
  char name[32];
  lstrcpy(name, driver);
  lstrcat(name, ".DRV");
  HINSTANCE module = LoadLibrary(name);
  // LoadLibrary reports failure as a small error code rather than null, so those values are folded
  // into 0 for the callers.
  return module < HINSTANCE_ERROR ? 0 : module;
}

bool PrintDriverOpen(PrintDriverRec *d) {
  *d = PrintDriverRec{};
  HINSTANCE lib = PrintLoadDriver(PrinterSettings.driver);
  if (!lib)
    return false;
  d->lib = lib;
  // A driver without this entry still counts as open; PrintDriverBlock is where the null pointer
  // is caught.
  d->ext = (LPFNDEVMODE)GetProcAddress(lib, "ExtDeviceMode");
  return true;
}

// Clearing the record makes a second close harmless, and a record whose open failed may be closed
// too.
void PrintDriverClose(PrintDriverRec *d) {
  if (d->lib)
    FreeLibrary(d->lib);
  *d = PrintDriverRec{};
}

LPDEVMODE PrintDriverBlock(PrintDriverRec *d, WORD mode, void (*prepare)(LPDEVMODE dm)) {
  if (!d->ext)
    return nullptr;
  // Mode 0 asks for the size only. Drivers append private data to DEVMODE, so the answer may
  // exceed the structure but must not be below it.
  int size = d->ext(0, (HMODULE)d->lib, nullptr, Device(), Port(), nullptr, nullptr, 0);
  if (size < (int)sizeof(DEVMODE))
    return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)size);
  LPDEVMODE dm = block ? (LPDEVMODE)GlobalLock(block) : nullptr;
  if (!dm) {
    if (block)
      GlobalFree(block);
    return nullptr;
  }
  if (prepare)
    prepare(dm);
  // Without prepare, DM_MODIFY passes a zeroed block whose dmFields is 0, which requests no
  // change.
  if (d->ext(0, (HMODULE)d->lib, dm, Device(), Port(), (mode & DM_MODIFY) ? dm : nullptr, nullptr, mode) != IDOK) {
    PrintDriverFreeBlock(dm);
    return nullptr;
  }
  return dm;
}

void PrintDriverFreeBlock(LPDEVMODE dm) {
  if (!dm)
    return;
  // GlobalHandle returns the handle in its low word, so callers need to keep only the locked
  // pointer.
  HGLOBAL block = (HGLOBAL)LOWORD(GlobalHandle(dm));
  GlobalUnlock(block);
  GlobalFree(block);
}

void PrintReadResolution(HDC ic) {
  const int logX = GetDeviceCaps(ic, LOGPIXELSX), logY = GetDeviceCaps(ic, LOGPIXELSY);
  // The DC's own figures stand unless the device mode names a print quality.
  PrintFacts.resX = PrintFacts.dmResX = logX;
  PrintFacts.resY = PrintFacts.dmResY = logY;
  PrintDriverRec d;
  if (!PrintDriverOpen(&d))
    return;
  LPDEVMODE made = nullptr;
  const DEVMODE *dm = nullptr;
  if (PrintFacts.devMode)
    dm = (const DEVMODE *)GlobalLock(PrintFacts.devMode);
  else
    dm = made = PrintDriverBlock(&d, DM_COPY, nullptr);
  // A positive quality is dots per inch: 600 without a y resolution gives 600 by 600, while a code
  // of -4 with a y resolution of 300 gives 300 by 300.
  if (dm && (dm->dmFields & DM_PRINTQUALITY)) {
    PrintFacts.dmResX = dm->dmPrintQuality;
    if ((dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0) {
      PrintFacts.dmResY = dm->dmYResolution;
      /* A draft-to-high code names no number: the y resolution stands
       * for both. */
      if (dm->dmPrintQuality <= 0)
        PrintFacts.dmResX = dm->dmYResolution;
    } else {
      PrintFacts.dmResY = PrintFacts.dmResX;
    }
    if (PrintFacts.dmResX == 0) {
      PrintFacts.dmResX = logX;
      PrintFacts.dmResY = logY;
    }
  }
  // A block made here is freed, whereas the kept device mode is only unlocked because PrintFacts
  // still owns it.
  if (made)
    PrintDriverFreeBlock(made);
  else if (PrintFacts.devMode)
    GlobalUnlock(PrintFacts.devMode);
  PrintDriverClose(&d);
}

short PrintGetPageMetrics(BOOL useDevMode) {
  // With useDevMode set but no device mode kept, the driver's default page is measured, ignoring
  // the layout's orientation.
  HDC dc = !useDevMode || PrintFacts.devMode
               ? PrintCreateDC()
               : CreateDC(PrinterSettings.driver, Device(), Port(), nullptr);
  if (!dc)
    return 0;
  const int horz = GetDeviceCaps(dc, HORZRES), vert = GetDeviceCaps(dc, VERTRES);
  POINT corners[2] = {{0, 0}, {horz, vert}};
  int oldMode = SetMapMode(dc, MM_TWIPS);
  DPtoLP(dc, corners, 2);
  SetMapMode(dc, oldMode);
  // The y axis points up in MM_TWIPS, so the height comes out negative before abs.
  const LONG printW = std::abs(corners[1].x - corners[0].x), printH = std::abs(corners[1].y - corners[0].y);
  LONG paperW = printW, paperH = printH, offX = 0, offY = 0;
  POINT pt{};
  if (horz > 0 && vert > 0 && Supports(dc, GETPHYSPAGESIZE) && Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &pt) > 0) {
    // Escapes answer in device pixels, scaled here by the printable area's twips per pixel: 2400
    // printable pixels at 11520 twips make a 2550 pixel sheet 12240 twips wide. The paper is never
    // taken as smaller than the printable area.
    paperW = std::max<LONG>(printW, MulDiv(pt.x, printW, horz));
    paperH = std::max<LONG>(printH, MulDiv(pt.y, printH, vert));
  }
  if (horz > 0 && vert > 0 && Supports(dc, GETPRINTINGOFFSET) && Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &pt) > 0) {
    offX = MulDiv(pt.x, printW, horz);
    offY = MulDiv(pt.y, printH, vert);
  } else {
    // Without a reported offset the margins are assumed equal: (12240 - 11520) / 2 gives 360
    // twips.
    offX = (paperW - printW) / 2;
    offY = (paperH - printH) / 2;
  }
  DeleteDC(dc);
  PrintFacts.measure = LocaleSettings.measure;
  PrintFacts.printableW = (short)printW;
  PrintFacts.printableH = (short)printH;
  PrintFacts.paperW = paperW;
  PrintFacts.paperH = paperH;
  PrintFacts.offsetX = (short)offX;
  PrintFacts.offsetY = (short)offY;
  return 1;
}

// With a kept device mode this returns 1 and leaves PrintFacts.orientation untouched. Otherwise 1
// means the driver answered, and an orientation of 0 then means it named none.
short PrintReadOrientation(void) {
  if (PrintFacts.devMode)
    return 1;
  PrintFacts.orientation = 0;
  PrintDriverRec d;
  if (!PrintDriverOpen(&d))
    return 0;
  short r = 0;
  if (LPDEVMODE dm = PrintDriverBlock(&d, DM_COPY, nullptr)) {
    if (dm->dmFields & DM_ORIENTATION)
      PrintFacts.orientation = dm->dmOrientation;
    PrintDriverFreeBlock(dm);
    r = 1;
  }
  PrintDriverClose(&d);
  return r;
}

// The kept device mode wins over the layout's orientation and copies. The caller owns the DC and
// must delete it.
HDC PrintCreateDC(void) {
  LPSTR driver = PrinterSettings.driver;
  if (!driver || !driver[0] || !Device())
    return 0;
  if (PrintFacts.devMode) {
    const void *dm = GlobalLock(PrintFacts.devMode);
    HDC dc = CreateDC(driver, Device(), Port(), dm);
    GlobalUnlock(PrintFacts.devMode);
    return dc;
  }
  /* A driver that names no orientation still makes the job's copies. */
  if (LayoutOrientation() || PrintFacts.driverCopies) {
    PrintDriverRec d;
    HDC dc = 0;
    if (PrintDriverOpen(&d)) {
      if (LPDEVMODE dm = PrintDriverBlock(&d, DM_COPY | DM_MODIFY, SetOrientationAndCopies)) {
        dc = CreateDC(driver, Device(), Port(), dm);
        PrintDriverFreeBlock(dm);
      }
      PrintDriverClose(&d);
    }
    // When the driver cannot be opened, refuses the block or yields no DC, a plain DC with its
    // default settings is tried instead.
    if (dc)
      return dc;
  }
  return CreateDC(driver, Device(), Port(), nullptr);
}

short PrintDriverCopies(void) {
  PrintDriverRec d;
  if (!PrintDriverOpen(&d))
    return 0;
  short r = 0;
  if (LPDEVMODE dm = PrintDriverBlock(&d, DM_COPY | DM_MODIFY, nullptr)) {
    // A driver that makes copies itself flags DM_COPIES in the block it returns; 0 also covers a
    // driver that could not be asked.
    r = (dm->dmFields & DM_COPIES) ? 1 : 0;
    PrintDriverFreeBlock(dm);
  }
  PrintDriverClose(&d);
  return r;
}
