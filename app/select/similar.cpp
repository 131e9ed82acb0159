/* Colour-similarity tables: the colours of a sample are marked in presence
 * tables, each present value is widened by the tolerance into membership
 * tables, and the pixel tests (similartest.cpp) look pixels up. For
 * indexed images the test is evaluated once per palette entry.
 *
 * The palette copy always has 256 entries, zero beyond the palette's
 * count, so that any pixel byte indexes it safely. */
#include "wandint.h"

#include "color.h"
#include "doc.h"

#include <cstring>

// WandBuildSampleTables allocates both tables and marks the sample's colours, then
// WandBuildMembership widens the marks and chooses the test function that callers reach through
// WandState.test. All of them share WandState, so the image class, row source and sample rectangle
// must be set beforehand. For indexed images WandLoadPalette must also have run, since marking
// reads colours from the palette copy.
WANDSETTINGS WandSettings = {0,  0,  20, {20, 20}, 0,  20, 20, 20, 20, 20, {20, 20, 20, 20, 20, 20},
                             {20, 20, 20, 20, 20, 20}, 0, 10, {10, 10, 10, 10, 10, 10, 10, 10}};
WANDSTATE WandState;

namespace {

enum { SIM_OK = 1, SIM_NOMEM = -1, SIM_NOPALETTE = -51 };

/* Presence marks of one pixel (bytes of the image's own layout). */
void Mark(const BYTE FAR *px) {
  WANDSTATE &s = WandState;
  LPBYTE pr = s.presence;
  switch (s.imageClass) {
  case DOC_GRAY:
    pr[px[s.channel]] = 1;
    break;
  case DOC_CMYK:
    for (int k = 0; k < 4; k++)
      pr[k * 256 + px[k]] = 1;
    break;
  default: {
    const BYTE FAR *rgb = s.imageClass == DOC_INDEXED ? s.palette + px[0] * 4 : px;
    HSBPIXEL hsb;
    ColorRgbToHsbScaled(rgb, &hsb, 100);
    pr[rgb[0]] = pr[256 + rgb[1]] = pr[512 + rgb[2]] = 1;
    pr[WAND_T_SAT + hsb.sat] = pr[WAND_T_BRI + hsb.bri] = 1;
    // A hue of 0x7FFF means the colour has none. Such greys go into a table of their own, where
    // the red byte is enough because the three are equal.
    if (hsb.hue == 0x7FFF)
      pr[WAND_T_GRAY + rgb[0]] = 1;
    else
      pr[WAND_T_HUE + hsb.hue] = 1;
    break;
  }
  }
}

void SetAll(LPBYTE m, int count) { memset(m, 1, (size_t)count); }

/* Hue runs widened around the circle. */
void WidenHue(const BYTE FAR *pr, LPBYTE m, int minus, int plus) {
  for (int s = 0; s < 360;) {
    if (!pr[s]) {
      s++;
      continue;
    }
    int e = s;
    while (e + 1 < 360 && pr[e + 1])
      e++;
    // The run 350 to 355 with plus 10 reaches 365, which wraps to 5. Adding 360 before the second
    // remainder brings negative values round as well: -5 becomes 355.
    for (int h = s - minus; h <= e + plus; h++)
      m[(h % 360 + 360) % 360] = 1;
    s = e + 1;
  }
}

void ChannelRuns(int offset, int minus, int plus) {
  SimWidenRuns(WandState.presence + offset, WandState.membership + offset, (short)minus, (short)plus, 255);
}

// Percent to byte range, rounded: 20 gives 51 and 10 gives 26.
int Percent255(int p) { return (p * 255 + 50) / 100; }

} // namespace

// Also makes the row the one the pixel tests read, so it must be called before them. Rows outside
// the image give null, and a row table takes precedence over the cursor.
const BYTE FAR *WandSourceRow(short y) {
  WANDSTATE &s = WandState;
  if (y < 0 || y >= s.height || !s.srcRows)
    return nullptr;
  s.src = s.srcTable ? s.srcTable[y] : BufSeekRow(s.srcRows, y);
  s.current = -1;
  return s.src;
}

void WandFreeTables(void) {
  if (WandState.tables) {
    GlobalUnlock(WandState.tables);
    GlobalFree(WandState.tables);
  }
  // Both tables lie in the one block, so their pointers go with the handle, and a repeated call
  // does nothing.
  WandState.tables = 0;
  WandState.presence = WandState.membership = nullptr;
}

short WandLoadPalette(short doc, short imageClass) {
  WANDSTATE &s = WandState;
  memset(s.palette, 0, sizeof s.palette);
  s.paletteCount = 0;
  if (imageClass != DOC_INDEXED)
    return SIM_OK;
  LPDOCRECORD d = DocLock(doc);
  HPALETTE pal = d ? d->palette : 0;
  if (d)
    DocUnlock(doc);
  WORD count = 0;
  if (!pal || GetObject(pal, sizeof count, &count) <= 0 || count == 0)
    return SIM_NOPALETTE;
  PALETTEENTRY entries[256];
  // Capped at the size of the entries array. The fourth byte of each copied entry stays 0 here;
  // WandBuildMembership later stores the entry's test result in it.
  UINT n = GetPaletteEntries(pal, 0, count > 256 ? 256 : count, entries);
  for (UINT i = 0; i < n; i++) {
    s.palette[i * 4] = entries[i].peRed;
    s.palette[i * 4 + 1] = entries[i].peGreen;
    s.palette[i * 4 + 2] = entries[i].peBlue;
  }
  s.paletteCount = (short)n;
  return SIM_OK;
}

// Clamping keeps the writes inside the table: 250 to 275 with maximum 255 marks only 250 to 255.
void SimClampRun(LPBYTE membership, short first, short last, short maximum) {
  if (first < 0)
    first = 0;
  if (last > maximum)
    last = maximum;
  for (int v = first; v <= last; v++)
    membership[v] = 1;
}

// Takes each run of adjacent marks as a whole: marks at 5, 6 and 7 with minus 2 and plus 3 give 3
// to 10. The maximum is the last valid index, not the size.
void SimWidenRuns(const BYTE FAR *presence, LPBYTE membership, short minus, short plus, short maximum) {
  for (int s = 0; s <= maximum;) {
    if (!presence[s]) {
      s++;
      continue;
    }
    int e = s;
    while (e + 1 <= maximum && presence[e + 1])
      e++;
    SimClampRun(membership, (short)(s - minus), (short)(e + plus), maximum);
    s = e + 1;
  }
}

short WandBuildSampleTables(short areaMode, ROWCURSOR FAR *area) {
  WANDSTATE &s = WandState;
  // The seed starts as the sample's corner; with a mask it is replaced below by the first pixel
  // the mask lets through, as the corner may lie outside it.
  s.seedX = s.sample[0];
  s.seedY = s.sample[1];
  // The colour size is three channel tables of 256, 360 hues, 101 steps each of saturation and
  // brightness, and 256 greys: 1586.
  s.tableSize = s.imageClass == DOC_GRAY ? 256 : s.imageClass == DOC_CMYK ? 1024 : 1586;
  WandFreeTables();
  // One block for both tables. It must start zeroed, because marking only ever writes ones.
  s.tables = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2u * s.tableSize + 8);
  if (!s.tables)
    return SIM_NOMEM;
  s.presence = (LPBYTE)GlobalLock(s.tables);
  s.membership = s.presence + s.tableSize;
  s.test = s.imageClass == DOC_GRAY ? WandTestChannel : s.imageClass == DOC_CMYK ? WandTestCmyk : WandTestHsb;
  bool seeded = areaMode < 2;
  for (int y = s.sample[1]; y <= s.sample[3]; y++) {
    const BYTE FAR *row = WandSourceRow((short)y);
    if (!row)
      break;
    const BYTE FAR *maskRow = nullptr;
    if (areaMode >= 2) {
      // Mask rows and columns count from the sample's top left corner, not the image's.
      maskRow = area ? BufSeekRow(area, (short)(y - s.sample[1])) : nullptr;
      if (!maskRow)
        break;
    }
    for (int x = s.sample[0]; x <= s.sample[2]; x++) {
      if (maskRow && !maskRow[x - s.sample[0]])
        continue;
      if (!seeded) {
        s.seedX = (short)x;
        s.seedY = (short)y;
        seeded = true;
      }
      Mark(row + (size_t)x * s.bytesPerPixel);
    }
  }
  return SIM_OK;
}

// Presence is only read here, so a new tolerance can be applied without sampling again. With
// bucket set, t is used directly as a byte distance for every channel, and colour images are
// compared as RGB whatever the settings say.
void WandBuildMembership(BOOL bucket, short t) {
  WANDSTATE &s = WandState;
  const WANDSETTINGS &w = WandSettings;
  LPBYTE pr = s.presence, m = s.membership;
  memset(m, 0, s.tableSize);
  if (s.imageClass == DOC_GRAY) {
    int minus = w.grayTolerance, plus = w.grayTolerance;
    if (bucket)
      minus = plus = t;
    else if (w.grayComparedBy == 1)
      minus = w.grayRange[0], plus = w.grayRange[1];
    ChannelRuns(0, minus, plus);
    return;
  }
  if (s.imageClass == DOC_CMYK) {
    for (int k = 0; k < 4; k++) {
      int minus = Percent255(w.cmykTolerance), plus = minus;
      if (bucket)
        minus = plus = t;
      else if (w.cmykComparedBy == 1)
        minus = Percent255(w.cmykRange[k]), plus = Percent255(w.cmykRange[4 + k]);
      ChannelRuns(k * 256, minus, plus);
    }
    return;
  }
  const short by = w.colorComparedBy;
  if (bucket || by == WAND_CMP_RGB || by == WAND_CMP_RGBRANGE) {
    s.test = WandTestRgb;
    for (int k = 0; k < 3; k++) {
      int minus = bucket ? t : by == WAND_CMP_RGB ? w.rgbTolerance : w.rgbRange[k];
      int plus = bucket ? t : by == WAND_CMP_RGB ? w.rgbTolerance : w.rgbRange[3 + k];
      ChannelRuns(k * 256, minus, plus);
    }
  } else {
    s.test = WandTestHsb;
    // Full range by default, so components the chosen comparison ignores accept every value.
    int h[2] = {359, 359}, sat[2] = {100, 100}, bri[2] = {100, 100};
    if (by == WAND_CMP_HSB) {
      const int T = w.hsbTolerance;
      // Percent of the hue circle, rounded: T = 20 gives 72 degrees.
      h[0] = h[1] = (T * 359 + 50) / 100;
      sat[0] = sat[1] = bri[0] = bri[1] = T;
    } else if (by == WAND_CMP_HUE) {
      h[0] = h[1] = w.hueTolerance;
    } else if (by == WAND_CMP_SAT) {
      sat[0] = sat[1] = w.satTolerance;
    } else if (by == WAND_CMP_BRI) {
      bri[0] = bri[1] = w.briTolerance;
    } else {
      h[0] = w.hsbRange[0], h[1] = w.hsbRange[3];
      sat[0] = w.hsbRange[1], sat[1] = w.hsbRange[4];
      bri[0] = w.hsbRange[2], bri[1] = w.hsbRange[5];
    }
    // A full range is filled directly, because widening marks nothing when the sample has no entry
    // in that table, as with hues in a grey sample.
    if (h[0] == 359 && h[1] == 359)
      SetAll(m + WAND_T_HUE, 360);
    else
      WidenHue(pr + WAND_T_HUE, m + WAND_T_HUE, h[0], h[1]);
    if (sat[0] == 100 && sat[1] == 100)
      SetAll(m + WAND_T_SAT, 101);
    else
      SimWidenRuns(pr + WAND_T_SAT, m + WAND_T_SAT, (short)sat[0], (short)sat[1], 100);
    if (bri[0] == 100 && bri[1] == 100)
      SetAll(m + WAND_T_BRI, 101);
    else
      SimWidenRuns(pr + WAND_T_BRI, m + WAND_T_BRI, (short)bri[0], (short)bri[1], 100);
    if (h[0] == 359 && h[1] == 359)
      SetAll(m + WAND_T_GRAY, 256);
    else
      SimWidenRuns(pr + WAND_T_GRAY, m + WAND_T_GRAY, (short)((h[0] * 100 + 179) / 359),
                   (short)((h[1] * 100 + 179) / 359), 255);
  }
  if (s.imageClass != DOC_INDEXED)
    return;
  /* Each palette entry once, as a one-pixel row of RGB. */
  const BYTE FAR *savedRow = s.src;
  const short savedBpp = s.bytesPerPixel;
  s.bytesPerPixel = 3;
  for (int i = 0; i < s.paletteCount; i++) {
    s.src = s.palette + i * 4;
    // The test chosen above runs on the palette colour, and its answer is kept in the entry's
    // fourth byte. This must follow the membership tables, and src and bytesPerPixel are borrowed
    // for it and put back afterwards.
    s.palette[i * 4 + 3] = s.test(0) ? 1 : 0;
  }
  s.src = savedRow;
  s.bytesPerPixel = savedBpp;
  s.test = WandTestPalette;
}
