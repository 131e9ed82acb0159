/* The driver's device mode: the block of its settings that the program
 * keeps for the selected printer (PrintFacts.devMode), read from the
 * driver, given the program's orientation, resolution and copies, edited
 * in the driver's own setup dialog, and copied for Cancel. The driver is a
 * library module named in WIN.INI; only a plain module name is loaded. */
#include "printopts.h"
#include "printoptsint.h"

#include <cstring>

namespace {

/* Loads the driver's module and finds its ExtDeviceMode; the size of
 * its device mode, or 0 when it has none. */
struct Driver {
  HINSTANCE module = 0;
  LPFNDEVMODE extDeviceMode = nullptr;
  int size = 0;
};

BOOL OpenDriver(HWND window, LPCSTR driver, LPCSTR device, LPCSTR port, Driver *d) {
  d->module = PrintLoadDriver(driver);
  if (!d->module)
    return FALSE;
  d->extDeviceMode = (LPFNDEVMODE)GetProcAddress(d->module, "ExtDeviceMode");
  if (d->extDeviceMode)
    d->size = d->extDeviceMode(window, (HMODULE)d->module, nullptr, (LPSTR)device, (LPSTR)port, nullptr, nullptr, 0);
  return TRUE;
}

/* A kept device mode of at least size bytes; TRUE when it had to be made
 * (its contents must then be read). */
BOOL EnsureKept(int size, BOOL *made) {
  *made = FALSE;
  if (PrintFacts.devMode && GlobalSize(PrintFacts.devMode) >= (DWORD)size)
    return TRUE;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)size);
  if (!block)
    return FALSE;
  if (PrintFacts.devMode)
    GlobalFree(PrintFacts.devMode);
  PrintFacts.devMode = block;
  *made = TRUE;
  return TRUE;
}

} // namespace

short PrintDriverExtDeviceMode(HWND window, LPCSTR device, LPCSTR driver, LPCSTR port, BOOL read, WORD flags) {
  Driver d;
  if (!OpenDriver(window, driver, device, port, &d))
    return 0;
  if (!d.extDeviceMode || d.size <= 0) {
    FreeLibrary(d.module);
    return (flags & PDM_PROMPT) ? PrintDriverDeviceMode(window, driver, device, port) : 0;
  }
  BOOL made = FALSE;
  if (!EnsureKept(d.size, &made)) {
    FreeLibrary(d.module);
    return 0;
  }
  LPDEVMODE dm = (LPDEVMODE)GlobalLock(PrintFacts.devMode);
  if (read || made) {
    d.extDeviceMode(window, (HMODULE)d.module, dm, (LPSTR)device, (LPSTR)port, nullptr, nullptr, DM_COPY);
    if (flags == 0) {
      PrintLayout.orientation = (dm->dmFields & DM_ORIENTATION) ? dm->dmOrientation : 0;
      /* A driver that keeps no copy count leaves the program's. */
      if ((dm->dmFields & DM_COPIES) && dm->dmCopies >= 1)
        PrintLayout.copies = dm->dmCopies;
    }
  }
  if ((flags & PDM_ORIENTATION) && PrintLayout.orientation) {
    dm->dmFields |= DM_ORIENTATION;
    dm->dmOrientation = PrintLayout.orientation;
  }
  if (flags & PDM_COPIES) {
    dm->dmFields |= DM_COPIES;
    dm->dmCopies = PrintLayout.copies;
  }
  if (flags & PDM_RESOLUTION) {
    dm->dmFields |= DM_PRINTQUALITY;
    dm->dmPrintQuality = (short)PrintFacts.dmResX;
    if (PrintFacts.dmResY > 0) {
      dm->dmFields |= DM_YRESOLUTION;
      dm->dmYResolution = (short)PrintFacts.dmResY;
    }
  }
  if (flags & PDM_PROMPT)
    d.extDeviceMode(window, (HMODULE)d.module, dm, (LPSTR)device, (LPSTR)port, dm, nullptr,
                    DM_COPY | DM_PROMPT | DM_MODIFY);
  GlobalUnlock(PrintFacts.devMode);
  FreeLibrary(d.module);
  return 1;
}

short PrintDriverDeviceMode(HWND window, LPCSTR driver, LPCSTR device, LPCSTR port) {
  HINSTANCE module = PrintLoadDriver(driver);
  if (!module)
    return 0;
  LPFNDEVICEMODE deviceMode = (LPFNDEVICEMODE)GetProcAddress(module, "DEVICEMODE");
  if (deviceMode)
    deviceMode(window, (HMODULE)module, (LPSTR)device, (LPSTR)port);
  FreeLibrary(module);
  return deviceMode ? 1 : 0;
}

short PrintDeviceModeCopy(HGLOBAL *copy, short direction) {
  HGLOBAL from = direction == PRINT_SAVE ? PrintFacts.devMode : *copy;
  if (!from)
    return 0;
  DWORD size = GlobalSize(from);
  HGLOBAL to = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!to)
    return 0;
  std::memcpy(GlobalLock(to), GlobalLock(from), size);
  GlobalUnlock(from);
  GlobalUnlock(to);
  if (direction == PRINT_SAVE) {
    *copy = to;
  } else {
    if (PrintFacts.devMode)
      GlobalFree(PrintFacts.devMode);
    PrintFacts.devMode = to;
  }
  return 1;
}
