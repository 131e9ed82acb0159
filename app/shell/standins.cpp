/* Least stand-ins; see standins.h. */
#include "standins.h"

#include "msgbox.h"
#include "../res/resource.h"

StandinRecord Standins = {0, 100, 2, 0, 0, 0, 0, 0, FALSE, 0, 0};

void DbgTrace(short code) { Standins.lastTrace = code; }

short VmLowResources(short percent) { return Standins.freeResources < percent ? 1 : 0; }

short VmCheckFileWritable(LPCSTR path) {
  HFILE f = _lopen(path, WRITE | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) {
    MsgSetFileContext(path);
    MsgBoxById(0, IDS_CANNOTCREATE, 0, 0);
    MsgClearFileContext();
    return 0;
  }
  _lclose(f);
  return 1;
}

short DocUndoGetState(void) { return Standins.undoState; }

void DocUndoSetState(short state) { Standins.undoState = state; }

BOOL AppWindowsIsDebug(void) { return FALSE; }

HWND WndActivateTopModal(void) {
  if (IsWindow(AppFrameWindow))
    SetActiveWindow(AppFrameWindow);
  if (IsWindow(MsgPendingActive))
    SetActiveWindow(MsgPendingActive);
  return GetActiveWindow();
}

short ViewInvalListBegin(void) {
  Standins.invalBegins++;
  return 1;
}

void ViewInvalListFlush(BOOL, BOOL) { Standins.invalFlushes++; }

void ViewInvalListFlushQuiet(BOOL) { Standins.invalQuiet++; }

short DocGetType(short) { return Standins.docType; }

HWND ViewActivePaintWindow(void) { return Standins.activeView; }

BOOL ViewHasSelection(HWND) { return Standins.viewSelection; }

short MarqueeMarkHidden(HWND, short) {
  Standins.marqueeHidden++;
  return 0;
}

short MarqueeMarkShown(HWND) {
  Standins.marqueeShown++;
  return 0;
}

void StandinReset(void) {
  Standins = StandinRecord{};
  Standins.freeResources = 100;
  Standins.undoState = 2;
}

/* The status bar's neighbours (see standins.h). */
short ViewRulerOriginX, ViewRulerOriginY;
HWND ViewPadWindow;
HWND ColorPaletteWindow;
short SelFixedSizeReadout;
SelFixedReadoutRec SelFixedReadout;
short PrintJobActive;
BOOL SplashShowsImage;
StatusStandinRecord StatusStandins;

void StatusStandinReset(void) {
  StatusStandins = StatusStandinRecord{};
  StatusStandins.doc = 1;
  StatusStandins.resolution = 72.0f;
  StatusStandins.memoryFit = 1;
  ViewRulerOriginX = ViewRulerOriginY = 0;
  ViewPadWindow = ColorPaletteWindow = 0;
  SelFixedSizeReadout = 0;
  SelFixedReadout = SelFixedReadoutRec{};
  PrintJobActive = 0;
  SplashShowsImage = FALSE;
}

short ViewGetInfo(HWND view, short selector) {
  if (!view)
    return -52;
  switch (selector) {
  case 1: return StatusStandins.width;
  case 2: return StatusStandins.height;
  case 3: return StatusStandins.doc;
  case 5: return StatusStandins.type;
  case 19: return StatusStandins.channel;
  default: return -52;
  }
}

void ViewSetChannel(HWND, short channel) { StatusStandins.channel = channel; }

void ViewRepaintInactive(void) { StatusStandins.repaintsInactive++; }

void RulerUnitChanged(short oldUnit, short newUnit) {
  StatusStandins.unitFrom = oldUnit;
  StatusStandins.unitTo = newUnit;
}

void RulerAlignFloatWindows(int top) { StatusStandins.alignTop = top; }

void ToolReadKeyStates(void) { StatusStandins.keyReads++; }

void ViewPadEnableApply(short) { StatusStandins.padApplies++; }

short DocGetAttr(short doc, short selector) {
  if (doc <= 0)
    return -52;
  switch (selector) {
  case 16: return StatusStandins.image;
  case 18: return StatusStandins.mask;
  case 23: return StatusStandins.floating;
  default: return -52;
  }
}

float DocAccessResolution(short doc, short operation, float, float *result) {
  if (doc <= 0)
    return -52.0f;
  if (operation != 2 && operation != 4)
    return 1.0f;
  if (result)
    *result = StatusStandins.resolution;
  return StatusStandins.resolution;
}

short DocCheckMemoryFit(short doc) { return doc <= 0 ? 1 : StatusStandins.memoryFit; }

namespace {

/* Hue in degrees of an RGB colour with its largest and smallest byte. */
short HueOf(const BYTE *rgb, int max, int min) {
  int d = max - min, h;
  if (max == rgb[0])
    h = 60 * (rgb[1] - rgb[2]) / d;
  else if (max == rgb[1])
    h = 120 + 60 * (rgb[2] - rgb[0]) / d;
  else
    h = 240 + 60 * (rgb[0] - rgb[1]) / d;
  return (short)((h + 360) % 360);
}

} // namespace

void ColorRgbToHsbScaled(const BYTE *rgb, short *hsb, short scale) {
  int max = rgb[0] > rgb[1] ? rgb[0] : rgb[1], min = rgb[0] < rgb[1] ? rgb[0] : rgb[1];
  max = rgb[2] > max ? rgb[2] : max;
  min = rgb[2] < min ? rgb[2] : min;
  hsb[0] = max == min ? (short)0x7FFF : HueOf(rgb, max, min);
  hsb[1] = max == 0 ? 0 : (short)(((max - min) * scale + max / 2) / max);
  hsb[2] = (short)((max * scale + 127) / 255);
}

void ColorRgbToHls(const BYTE *rgb, short *hls) {
  int max = rgb[0] > rgb[1] ? rgb[0] : rgb[1], min = rgb[0] < rgb[1] ? rgb[0] : rgb[1];
  max = rgb[2] > max ? rgb[2] : max;
  min = rgb[2] < min ? rgb[2] : min;
  int sum = max + min, d = max - min;
  hls[0] = d == 0 ? (short)0x7FFF : HueOf(rgb, max, min);
  hls[1] = (short)(sum / 2);
  if (d == 0)
    hls[2] = 0;
  else
    hls[2] = (short)(255 * d / (sum <= 255 ? sum : 510 - sum));
}

void StatusPopupShow(int x, int y, DLGPROC, short templateId) {
  StatusStandins.popups++;
  StatusStandins.popupTemplate = templateId;
  StatusStandins.popupX = x;
  StatusStandins.popupY = y;
}

BOOL CALLBACK DLGPROCSTATUSIMAGEINFO(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

BOOL CALLBACK DLGPROCSTATUSSYSTEMINFO(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND DlgInnermostModal(void) { return StatusStandins.innermostModal; }

short AppShowHelpContext(WORD context) {
  StatusStandins.helpContext = context;
  return 1;
}
