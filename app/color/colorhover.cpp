/* The colour under the mouse on a swatch or a well, shown in the status
 * bar's colour cell as the active image would show it: a gray level, a
 * palette index with its entry, or the colour in the colour palette
 * window's model. */
#include "color.h"

#include "colorsettings.h"
#include "doc.h"
#include "status.h"
#include "view.h"
#include "viewwnd.h"

namespace {

const short kModelFirst = 451, kReadoutFirst = 8;

short ReadoutModel(void) {
  short m = ColorSettings.paletteModel;
  return m >= kModelFirst && m <= kModelFirst + 3 ? (short)(m - kModelFirst + kReadoutFirst) : kReadoutFirst;
}

}  // namespace

void ColorShowHover(HWND window, DWORD color) {
  HWND view = ViewActiveWindow();
  short type = view ? ViewGetDocType(view) : DOC_RGB;
  short display = view ? ViewGetDisplayType(view) : DOC_RGB;
  StatusColorReadout r{};
  r.color[0] = GetRValue(color), r.color[1] = GetGValue(color), r.color[2] = GetBValue(color);
  r.imageType = type;
  r.model = ReadoutModel();
  BYTE gray = ColorGrayOf(color);
  if ((type == DOC_RGB || type == DOC_CMYK) && display == DOC_GRAY) {
    r.value = gray, r.imageType = DOC_GRAY;
  } else if (type == DOC_GRAY) {
    r.value = gray;
  } else if (type == DOC_BW) {
    r.value = gray > 127 ? 255 : 0;
  } else if (type == DOC_INDEXED || type == DOC_INDEXED16) {
    HPALETTE palette = ColorWellPalette(window);
    PALETTEENTRY e{};
    r.value = palette ? (short)GetNearestPaletteIndex(palette, color & 0x00FFFFFF) : 0;
    if (palette && GetPaletteEntries(palette, (UINT)r.value, 1, &e) == 1)
      r.color[0] = e.peRed, r.color[1] = e.peGreen, r.color[2] = e.peBlue;
  } else if (r.model == 11) {
    BYTE rgb[3] = {r.color[0], r.color[1], r.color[2]};
    ColorRgbToCmykBytes(r.color, rgb);
  }
  StatusShowColor(&r);
}
