/* The true-colour picker's pixels and arithmetic: the strip that varies
 * the selected component, the 256 x 256 field that varies the other two
 * (continuous or in cells), the marker positions, the variation grid and
 * the setting of one component of the working colour. */
#include "pick.h"

#include "colorcache.h"

#include <algorithm>

namespace {

// Computes pixel rows, marker positions and component changes from a colour record passed in,
// without touching a window or the PickTrue record. The field is a function of the selected radio:
// that component stays fixed and the other two run along x and y, with high values at the top.
// PickFieldPoint turns a colour into a position and PickFieldPickPoint prepares a clicked position
// for reading, so both must keep to the axes and grid lines that PickMakeFieldRow draws. Hue is
// held in degrees but moves on a byte scale for the strip and the marker.
const short kSide = 256;
const BYTE kWhite = 255;
// A variation cell of 16 pixels plus a 1 pixel line gives the pitch of 17; nine cells without a
// line after the last take 9 * 17 - 1 = 152 pixels.
const short kVarCell = 16, kVarPitch = 17, kVarCells = 9, kVarSide = 152;

BYTE Clamp255(int v) { return (BYTE)std::clamp(v, 0, 255); }

/* Byte to hue and hue to byte. */
short HueOfByte(int x) { return (short)((x * 359 + 127) / 255); }
// 360 hues share 256 bytes, so the way back isn't exact: hue 2 gives (510 + 179) / 359 = 1, and
// byte 1 gives hue 1.
short ByteOfHue(short h) { return (short)((h * 255 + 179) / 359); }

/* The field's hue axis in continuous mode: 0..179 over the left half,
 * 180..359 over the right. */
short FieldHue(short x) { return (short)(x < 128 ? x * 179 / 127 : 180 + (x - 128) * 179 / 127); }

void PutHsb(LPBYTE px, short h, short s, short b) {
  HSBPIXEL p = {h, s, b};
  RowPixelHsbToRgb(px, &p);
}

void PutRgb(LPBYTE px, int r, int g, int b) { px[0] = (BYTE)r, px[1] = (BYTE)g, px[2] = (BYTE)b; }

/* One field pixel: a is the horizontal axis, v the vertical one; hue is
 * the hue of a for the S and B radios. */
void FieldPixel(LPBYTE px, short radio, const PickColorRec *c, short a, short v, short hue) {
  // The selected component comes from the colour, the other two from the axes. PickFieldPoint and
  // PickVariationColor use the same assignment; if one is changed alone, the marker points at a
  // different colour.
  switch (radio) {
  case PICK_RADIO_R: PutRgb(px, c->rgb[0], a, v); break;
  case PICK_RADIO_G: PutRgb(px, a, c->rgb[1], v); break;
  case PICK_RADIO_B: PutRgb(px, a, v, c->rgb[2]); break;
  case PICK_RADIO_H: PutHsb(px, c->hsb.hue, a, v); break;
  case PICK_RADIO_S: PutHsb(px, hue, c->hsb.sat, v); break;
  default: PutHsb(px, hue, v, c->hsb.bri); break;
  }
}

// A grey has no hue of its own; its marker is placed at 0.
short HueByte(const PickColorRec *c) { return c->hsb.hue == HSB_GRAY_HUE ? 0 : ByteOfHue(c->hsb.hue); }

} // namespace

short PickCellPixels(short cellSize) {
  // The size names the cells along a side, not their pixels: 256 / 8 = 32 pixels for the smallest
  // number, 256 / 32 = 8 for the largest. Other codes give 16.
  return cellSize == PICK_CELL_8 ? 32 : cellSize == PICK_CELL_32 ? 8 : 16;
}

void PickMakeStripRow(LPBYTE row, short radio) {
  for (short x = 0; x < kSide; x++, row += 3) {
    switch (radio) {
    case PICK_RADIO_R: PutRgb(row, x, 0, 0); break;
    case PICK_RADIO_G: PutRgb(row, 0, x, 0); break;
    case PICK_RADIO_B: PutRgb(row, 0, 0, x); break;
    case PICK_RADIO_H: PutHsb(row, HueOfByte(x), 255, 255); break;
    // Saturation and brightness both get a plain grey ramp. The strip never depends on the working
    // colour, so it needs rebuilding just when the radio changes.
    default: PutRgb(row, x, x, x); break;
    }
  }
}

void PickMakeFieldRow(LPBYTE row, short y, short radio, const PickColorRec *c, short n) {
  const short v = (short)(255 - y);
  // Zero selects the continuous field, one colour per pixel.
  if (n <= 0) {
    for (short x = 0; x < kSide; x++)
      FieldPixel(row + 3 * x, radio, c, x, v, FieldHue(x));
    return;
  }
  std::fill(row, row + 3 * kSide, kWhite);
  // Such a row stays white as a grid line. With n 16 row 16 has v 239, and 240 divides by 16; row
  // 0 would qualify too but is excepted, so the top cells have no line above them.
  if (y > 0 && (v + 1) % n == 0)
    return;
  // Raises v to the top value of its cell, for example 230 to 239 with n 16, so all rows of a cell
  // get the same colour. This needs n to be a power of two.
  const short w = (short)(v | (n - 1));
  for (short k = 0; k * n < kSide; k++) {
    const short start = (short)(k * n), cellValue = (short)(start + n - 1);
    // The last column of a cell is left white as the line, except in the last cell, which runs to
    // the edge.
    const short fill = start + n >= kSide ? n : (short)(n - 1);
    BYTE px[3];
    FieldPixel(px, radio, c, cellValue, w, HueOfByte(cellValue));
    for (short x = start; x < start + fill; x++)
      std::copy(px, px + 3, row + 3 * x);
  }
}

short PickStripValue(short radio, const PickColorRec *c) {
  switch (radio) {
  case PICK_RADIO_R: return c->rgb[0];
  case PICK_RADIO_G: return c->rgb[1];
  case PICK_RADIO_B: return c->rgb[2];
  case PICK_RADIO_H: return HueByte(c);
  case PICK_RADIO_S: return c->hsb.sat;
  default: return c->hsb.bri;
  }
}

POINT PickFieldPoint(short radio, const PickColorRec *c, short n) {
  const BYTE *rgb = c->rgb;
  POINT p;
  switch (radio) {
  case PICK_RADIO_R: p = {rgb[1], 255 - rgb[2]}; break;
  case PICK_RADIO_G: p = {rgb[0], 255 - rgb[2]}; break;
  case PICK_RADIO_B: p = {rgb[0], 255 - rgb[1]}; break;
  case PICK_RADIO_H: p = {c->hsb.sat, 255 - c->hsb.bri}; break;
  case PICK_RADIO_S: p = {HueByte(c), 255 - c->hsb.bri}; break;
  default: p = {HueByte(c), 255 - c->hsb.sat}; break;
  }
  // In cell mode the point moves to the cell's top left corner, so x 100 becomes 96 with n 16.
  if (n > 0)
    p.x -= p.x % n, p.y -= p.y % n;
  return p;
}

POINT PickFieldPickPoint(POINT at, short n) {
  // Positions outside the image are taken to its nearest edge, which keeps the caller's row index
  // within range.
  at.x = std::clamp<LONG>(at.x, 0, kSide - 1);
  at.y = std::clamp<LONG>(at.y, 0, kSide - 1);
  if (n > 0) {
    // A point on a white line would give white as the colour, so it moves one pixel into a cell:
    // with n 16 column 15 goes to 16 and row 16 to 17. The tests mirror the line tests of
    // PickMakeFieldRow.
    if (at.x % n == n - 1 && at.x + 1 < kSide)
      at.x++;
    if (at.y > 0 && (256 - at.y) % n == 0 && at.y + 1 < kSide)
      at.y++;
  }
  return at;
}

void PickVariationColor(short radio, const PickColorRec *c, short i, short j, short s, LPBYTE rgb) {
  // The centre returns the colour itself, so it doesn't suffer from rounding on the way through
  // HSB.
  if (i == 4 && j == 4) {
    std::copy(c->rgb, c->rgb + 3, rgb);
    return;
  }
  // Steps count from the centre, to the right and upwards. With s 8 the top right cell, i 0 and j
  // 8, adds 32 to both components.
  const int dx = (j - 4) * s, dy = (4 - i) * s;
  const BYTE *w = c->rgb;
  const HSBPIXEL &h = c->hsb;
  const short hue = h.hue == HSB_GRAY_HUE ? 0 : h.hue;
  switch (radio) {
  case PICK_RADIO_R: PutRgb(rgb, w[0], Clamp255(w[1] + dx), Clamp255(w[2] + dy)); break;
  case PICK_RADIO_G: PutRgb(rgb, Clamp255(w[0] + dx), w[1], Clamp255(w[2] + dy)); break;
  case PICK_RADIO_B: PutRgb(rgb, Clamp255(w[0] + dx), Clamp255(w[1] + dy), w[2]); break;
  case PICK_RADIO_H: PutHsb(rgb, hue, Clamp255(h.sat + dx), Clamp255(h.bri + dy)); break;
  // The hue stops at 0 and 359 and doesn't wrap round, so cells near the ends can repeat a colour.
  case PICK_RADIO_S: PutHsb(rgb, (short)std::clamp(hue + dx, 0, 359), h.sat, Clamp255(h.bri + dy)); break;
  default: PutHsb(rgb, (short)std::clamp(hue + dx, 0, 359), Clamp255(h.sat + dy), h.bri); break;
  }
}

void PickMakeVariationRow(LPBYTE row, short y, short radio, const PickColorRec *c, short s) {
  const int luminance = (299 * c->rgb[0] + 587 * c->rgb[1] + 114 * c->rgb[2]) / 1000;
  // Black lines for a light colour and white ones for a dark colour keep the grid visible.
  const BYTE line = luminance >= 128 ? 0 : kWhite;
  std::fill(row, row + 3 * kVarSide, line);
  // Row 16 of each group of 17 is the line between two rows of cells, so y 33 is a line and y 34
  // starts cell row 2.
  if (y % kVarPitch >= kVarCell)
    return;
  const short i = (short)(y / kVarPitch);
  for (short j = 0; j < kVarCells; j++) {
    BYTE px[3];
    PickVariationColor(radio, c, i, j, s, px);
    for (short x = (short)(j * kVarPitch); x < j * kVarPitch + kVarCell; x++)
      std::copy(px, px + 3, row + 3 * x);
  }
}

void PickLoadColor(PickColorRec *c, DWORD color, BOOL cmykShown) {
  c->rgb[0] = GetRValue(color), c->rgb[1] = GetGValue(color), c->rgb[2] = GetBValue(color);
  RowPixelRgbToHsb(&c->hsb, c->rgb);
  // While CMYK is hidden the old values stay in the record; they have to be recomputed before they
  // are shown.
  if (cmykShown)
    EyedropRgbToCmykCached(FALSE, color, c->cmyk);
}

void PickSetComponent(PickColorRec *c, short control, short value, BOOL cmykShown) {
  value = Clamp255(value);
  if (control >= PICK_RADIO_H && control <= PICK_RADIO_V) {
    // The hue arrives as a byte like every other component; 128 becomes 46079 / 255 = 180 degrees.
    if (control == PICK_RADIO_H)
      c->hsb.hue = HueOfByte(value);
    else
      (control == PICK_RADIO_S ? c->hsb.sat : c->hsb.bri) = value;
    // The HSB values stay as they were set and aren't derived back from the rounded RGB colour,
    // which would make them drift.
    RowPixelHsbToRgb(c->rgb, &c->hsb);
  } else if (control >= PICK_RADIO_R && control <= PICK_RADIO_B) {
    c->rgb[control - PICK_RADIO_R] = (BYTE)value;
    RowPixelRgbToHsb(&c->hsb, c->rgb);
  } else {
    // The CMYK controls are the edits 327 to 330, which map to the indices 0 to 3.
    c->cmyk[std::clamp(control - 327, 0, 3)] = (BYTE)value;
    DWORD rgb = EyedropCmykToRgbCached(FALSE, c->cmyk);
    PutRgb(c->rgb, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    RowPixelRgbToHsb(&c->hsb, c->rgb);
    // Leaves before the conversion below, which would replace the CMYK values just entered with
    // ones computed from RGB.
    return;
  }
  if (cmykShown)
    EyedropRgbToCmykCached(FALSE, RGB(c->rgb[0], c->rgb[1], c->rgb[2]), c->cmyk);
}
