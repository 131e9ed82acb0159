/* The colour pickers' samples: one pixel of a bare image buffer (at the
 * picker's sampling channel) or of a view, filled into a ColorSample and
 * shown in the status bar. A CMYK composite pixel is given as RGB
 * through the colour pair cache, or kept as its stored bytes for a
 * picker that works in CMYK. */
#include "eyedrop.h"

#include "colorcache.h"
#include "doc.h"
#include "view.h"

short EyedropPickerChannel = -1;
BOOL EyedropPickerCmyk;

namespace {

/* The read colour's bytes: CMYK pixels come as their stored bytes
 * complemented. */
void Bytes(DWORD color, BYTE out[4]) {
  for (int i = 0; i < 4; i++)
    out[i] = (BYTE)(color >> (8 * i));
}

void Fill(ColorSample FAR *out, short type, short channel, DWORD color, short value, BOOL keepCmyk) {
  if (!out)
    return;
  out->type = (WORD)type;
  out->low = (BYTE)value;
  out->value = (WORD)value;
  BYTE bytes[4];
  Bytes(color, bytes);
  if (type == DOC_CMYK && channel < 0) {
    if (keepCmyk) {
      for (int i = 0; i < 4; i++)
        out->color[i] = (BYTE)~bytes[i];
      return;
    }
    color = EyedropCmykToRgbCached(FALSE, bytes);
    Bytes(color, bytes);
  }
  out->color[0] = bytes[0], out->color[1] = bytes[1], out->color[2] = bytes[2], out->color[3] = 0;
}

} // namespace

short EyedropSampleImagePixel(short image, short type, HPALETTE palette, short x, short y, ColorSample FAR *out) {
  if (image <= 0 || x < 0 || y < 0)
    return 0;
  DWORD color = 0;
  short value = 0;
  if (EyedropReadImagePixel(image, x, y, palette, type, EyedropPickerChannel, &color, &value) != 1)
    return 0;
  Fill(out, type, EyedropPickerChannel, color, value, FALSE);
  EyedropShowColorStatus(x, y, EyedropPickerChannel >= 0 ? (short)DOC_GRAY : type, color, value, FALSE);
  return 1;
}

short EyedropSampleViewPixel(HWND view, short type, short x, short y, ColorSample FAR *out) {
  if (!view || !IsWindow(view) || x < 0 || y < 0)
    return 0;
  DWORD color = 0;
  short value = 0;
  if (EyedropReadViewPixel(view, x, y, &value, &color) != 1)
    return 0;
  Fill(out, type, EyedropChannel, color, value, EyedropPickerCmyk);
  EyedropShowColorStatus(x, y, EyedropChannel >= 0 ? (short)DOC_GRAY : type, color, value, FALSE);
  return 1;
}
