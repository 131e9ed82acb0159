/* The entries a driver module exports: ExtDeviceMode, DeviceCapabilities,
 * the older DEVICEMODE, and ENABLE, through which CreateDC and CreateIC
 * open a device. Each module's .def says which of them it exports. */
#include "prndrv.h"

#include "internal/gdidrv.h"

#include <cstring>

namespace lv {
namespace {

HINSTANCE gInstance = 0;

} // namespace

void DrvSetInstance(HINSTANCE inst) { gInstance = inst; }
HINSTANCE DrvInstance() { return gInstance; }

int DrvExtDeviceMode(HWND hwnd, LPDEVMODE out, LPSTR device, LPSTR port, LPDEVMODE in,
                     LPSTR profile, WORD mode) {
  Personality p = DriverPersonality(device);
  if (mode == 0)
    return (int)sizeof(DEVMODE);
  PrnSettings s = ReadSettings(p, device, port, profile);
  if ((mode & DM_MODIFY) && in)
    MergeDevMode(s, p, in); /* in and out may be one block: read it first */
  if ((mode & DM_PROMPT) && !RunSetupDialog(hwnd, p, device, s))
    return IDCANCEL;
  if (mode & DM_UPDATE)
    WriteSettings(s, p, device, port, profile);
  if (mode & DM_COPY) {
    if (!out)
      return -1;
    DEVMODE dm;
    FillDevMode(dm, s, p, device);
    memcpy(out, &dm, sizeof dm);
  }
  return IDOK;
}

DWORD DrvDeviceCapabilities(LPSTR device, LPSTR, WORD index, LPSTR output, LPDEVMODE) {
  Personality p = DriverPersonality(device);
  switch (index) {
  case DC_FIELDS: return DevModeFields(p);
  case DC_SIZE: return sizeof(DEVMODE);
  case DC_EXTRA: return 0;
  case DC_VERSION: return DM_SPECVERSION;
  case DC_DRIVER: return 0x0100;
  case DC_COPIES: return p.copies ? 99 : 1;
  case DC_ORIENTATION: return 90;
  case DC_PAPERS:
    if (output) {
      WORD papers[2] = {DMPAPER_LETTER, DMPAPER_A4};
      memcpy(output, papers, sizeof papers);
    }
    return 2;
  case DC_ENUMRESOLUTIONS:
    if (output) {
      for (size_t i = 0; i < p.resolutions.size(); ++i) {
        LONG pair[2] = {p.resolutions[i], p.resolutions[i]};
        memcpy(output + i * sizeof pair, pair, sizeof pair);
      }
    }
    return (DWORD)p.resolutions.size();
  }
  return (DWORD)-1;
}

void DrvDeviceMode(HWND hwnd, LPSTR device, LPSTR port) {
  Personality p = DriverPersonality(device);
  PrnSettings s = ReadSettings(p, device, port, nullptr);
  if (RunSetupDialog(hwnd, p, device, s))
    WriteSettings(s, p, device, port, nullptr);
}

} // namespace lv

using namespace lv;

extern "C" {

int ExtDeviceMode(HWND hwnd, HMODULE, LPDEVMODE out, LPSTR device, LPSTR port, LPDEVMODE in,
                  LPSTR profile, WORD mode) {
  return DrvExtDeviceMode(hwnd, out, device, port, in, profile, mode);
}

DWORD DeviceCapabilities(LPSTR device, LPSTR port, WORD index, LPSTR output, LPDEVMODE dm) {
  return DrvDeviceCapabilities(device, port, index, output, dm);
}

void DeviceMode(HWND hwnd, HMODULE, LPSTR device, LPSTR port) { DrvDeviceMode(hwnd, device, port); }

PrnDevice *Enable(LPCSTR device, LPCSTR port, const DEVMODE *dm, BOOL info) {
  return OpenRasterDevice(DriverPersonality(device), device, port, dm, info != FALSE);
}

int LibMain(HINSTANCE inst, WORD, WORD, LPSTR) {
  DrvSetInstance(inst);
  return 1;
}

int WEP(int) { return 1; }

} // extern "C"
