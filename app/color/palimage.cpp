/* The Color Palette's palette images: one document per class (RGB
 * spectrum, gray ramp, CMYK spectrum), made on first use at the palette
 * view's size and kept for the run, loaded the first time from the class's
 * [UI] palette file; the image-supply call-back of the palette view; and
 * Default, which generates the class's image again. */
#include "palwin.h"

#include "bufstore.h"
#include "colorsettings.h"
#include "convert.h"
#include "doc.h"
#include "docrows.h"
#include "docstandins.h"
#include "practice.h"
#include "tuneeng.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"

namespace {

short BitsOf(short palClass) { return palClass == PAL_CLASS_GRAY ? 8 : palClass == PAL_CLASS_CMYK ? 32 : 24; }

LPCSTR SettingsPath(short palClass) {
  switch (palClass) {
  case PAL_CLASS_GRAY: return ColorSettings.grayPal;
  case PAL_CLASS_CMYK: return ColorSettings.cmykPal;
  default: return ColorSettings.rgbPal;
  }
}

/* The CMYK spectrum: made in RGB and converted, else the test pattern. */
short CmykSpectrum(short image) {
  short w = 0, h = 0, bpp = 0;
  BufGetSize(image, &w, &h, &bpp);
  short rgb = TuneBuildSpectrumImage(0, w, h, FALSE);
  if (rgb <= 0)
    return PaintMakePracticePattern(PAL_CLASS_CMYK, image, 0);
  short r = ConvRgbToCmykImage(rgb, image, FALSE);
  BufFree(rgb);
  return r;
}

} // namespace

short PalGenerateImage(short palClass, short image) {
  switch (palClass) {
  case PAL_CLASS_GRAY: return PalFillGrayRamp(image);
  case PAL_CLASS_CMYK: return CmykSpectrum(image);
  default: return TuneBuildSpectrumImage(image, 0, 0, FALSE) > 0 ? (short)1 : (short)PAL_ERR_NOMEM;
  }
}

short PalClassOfType(short type) {
  switch (type) {
  case DOC_GRAY: return PAL_CLASS_GRAY;
  case DOC_CMYK: return PAL_CLASS_CMYK;
  default: return PAL_CLASS_RGB;
  }
}

short PalMakePaletteImage(HWND view, short FAR *doc) {
  *doc = 0;
  HWND active = ViewActiveWindow();
  const short palClass = PalClassOfType(active ? ViewGetDocType(active) : (short)DOC_RGB);
  const short slot = PalDocSlot(palClass);
  if (PalState.docs[slot] > 0 && DocCheckId(PalState.docs[slot]) == 0) {
    *doc = PalState.docs[slot];
    return 1;
  }
  RECT client = {0, 0, 0, 0};
  if (view)
    GetClientRect(view, &client);
  short w = (short)(client.right > 2 ? client.right : 2), h = (short)(client.bottom > 4 ? client.bottom : 4);
  short image = BufCreate(BitsOf(palClass), w, h, 1, 4, 0);
  if (image <= 0) {
    *doc = image < 0 ? image : (short)PAL_ERR_NOMEM;
    return 0;
  }
  short made = DocCreateDefaultRes(image, palClass);
  if (made <= 0) {
    BufFree(image);
    *doc = made;
    return 0;
  }
  BOOL loaded = FALSE;
  if (!PalState.pathTried[slot]) {
    PalState.pathTried[slot] = TRUE;
    LPCSTR path = SettingsPath(palClass);
    PalState.palClass = palClass;
    loaded = path[0] && PalLoadPaletteImage(image, path, 0, FALSE) == 1;
  }
  if (!loaded)
    PalGenerateImage(palClass, image);
  PalState.docs[slot] = made;
  *doc = made;
  return 1;
}

short PalMakePaletteSupply(HWND control, short FAR *doc, WNDPROC FAR *subclass) {
  *subclass = nullptr;
  ColorPaletteView = control;
  return PalMakePaletteImage(control, doc);
}

short PalResetDefault(short palClass) {
  const short slot = PalDocSlot(palClass);
  if (slot < 0 || PalState.docs[slot] <= 0)
    return PAL_ERR_NOIMAGE;
  DOCRECORD d;
  if (!DocCopyRecord(PalState.docs[slot], &d) || d.image <= 0)
    return PAL_ERR_NOIMAGE;
  short r = PalGenerateImage(palClass, d.image);
  WORD unmodified = 0;
  BufTag(d.image, 1, &unmodified);
  PalSetFileName("", palClass);
  if (ColorPaletteView)
    InvalidateRect(ColorPaletteView, nullptr, FALSE);
  return r;
}
