/* Indexed, grayscale and CMYK images expanded to RGB, and every type
 * reduced to gray with the luminance weights 76, 150 and 29 of 255. CMYK
 * goes through the colour kit (convcmyk.cpp) so that the image data is the
 * kit's, not the display's table. */
#include "convint.h"

#include "doc.h"

// Expands pixels to RGB or reduces them to gray, one row at a time through ConvEachRow. Indexed
// sources are looked up in a palette copied out beforehand by PaletteOf, so the document is not
// locked during the row loop. The gray path adds three weighted tables, and sends CMYK through a
// temporary RGB document first.
void ConvLumaTables(LPBYTE tables) {
  for (long v = 0; v < 256; v++) {
    tables[v] = (BYTE)((v * 76 + 127) / 255);
    tables[256 + v] = (BYTE)((v * 150 + 127) / 255);
    tables[512 + v] = (BYTE)((v * 29 + 127) / 255);
  }
}

namespace {

// Equal components are returned as they are, because the three separately rounded parts can miss:
// for 4 they are 1, 2 and 0, which add up to 3.
BYTE Luma(const BYTE *t, BYTE r, BYTE g, BYTE b) {
  return r == g && g == b ? r : (BYTE)(t[r] + t[256 + g] + t[512 + b]);
}

/* The document's palette as 256 RGB triples (black past its end). */
bool PaletteOf(short doc, BYTE (*rgb)[3]) {
  LPDOCRECORD d = DocLock(doc);
  HPALETTE p = d ? d->palette : 0;
  if (d)
    DocUnlock(doc);
  HGLOBAL h = ConvGetPaletteEntries(p);
  if (!h)
    return false;
  const PALETTEENTRY *e = static_cast<const PALETTEENTRY *>(GlobalLock(h));
  // The entry block does not tell its length, so the count is read again to keep the loop within
  // it.
  WORD count = 0;
  GetObject(p, sizeof count, &count);
  for (int i = 0; i < 256; i++) {
    PALETTEENTRY c = i < count ? e[i] : PALETTEENTRY{};
    rgb[i][0] = c.peRed, rgb[i][1] = c.peGreen, rgb[i][2] = c.peBlue;
  }
  GlobalUnlock(h);
  GlobalFree(h);
  return true;
}

} // namespace

short ConvToRgbImage(short doc, short sourceType) {
  if (sourceType == DOC_CMYK)
    return ConvCmykToRgbImage(doc);
  BYTE pal[256][3];
  bool indexed = sourceType == DOC_INDEXED || sourceType == DOC_INDEXED16;
  // Done before the frame exists, so a failure can return with nothing to undo.
  if (indexed && !PaletteOf(doc, pal))
    return CONV_ERR_NOMEM;
  ConvFrame f{};
  short r = ConvFrameBegin(f, doc);
  if (r >= 0)
    r = ConvFrameCreate(f, DOC_RGB, 24, 0, 0, BUF_READ, BUF_WRITEONLY);
  if (r >= 0) {
    ConvFrameMeter(f, CONV_TEXT_RGB, f.height);
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short) {
      for (short x = 0; x < f.width; x++, d += 3) {
        if (indexed)
          d[0] = pal[s[x]][0], d[1] = pal[s[x]][1], d[2] = pal[s[x]][2];
        else
          d[0] = d[1] = d[2] = s[x];
      }
    });
  }
  return ConvFrameEnd(f, r, 0);
}

short ConvToGrayImage(short doc, short sourceType) {
  short rgbDoc = 0;
  if (sourceType == DOC_CMYK) {
    rgbDoc = ConvCmykToRgbImage(doc);
    if (rgbDoc < 0)
      return rgbDoc;
    doc = rgbDoc;
    sourceType = DOC_RGB;
  }
  BYTE pal[256][3];
  bool indexed = sourceType == DOC_INDEXED || sourceType == DOC_INDEXED16;
  BYTE luma[768];
  ConvLumaTables(luma);
  ConvFrame f{};
  // If the palette fails, the frame is still zeroed and ConvFrameEnd just passes the error on.
  short r = indexed && !PaletteOf(doc, pal) ? (short)CONV_ERR_NOMEM : ConvFrameBegin(f, doc);
  if (r >= 0)
    r = ConvFrameCreate(f, DOC_GRAY, 8, 0, 0, BUF_READ, BUF_WRITEONLY);
  if (r >= 0) {
    ConvFrameMeter(f, CONV_TEXT_GRAY, f.height);
    r = ConvEachRow(f, [&](LPBYTE s, LPBYTE d, short) {
      for (short x = 0; x < f.width; x++) {
        // Any source that is not indexed is read as three bytes a pixel, in the order red, green,
        // blue.
        const BYTE *p = indexed ? pal[s[x]] : s + 3 * x;
        d[x] = Luma(luma, p[0], p[1], p[2]);
      }
    });
  }
  // The frame's work copy was taken from the temporary document, so it ends before that document
  // is closed.
  r = ConvFrameEnd(f, r, 0);
  if (rgbDoc > 0)
    DocClose(rgbDoc);
  return r;
}
