/* The engines of Select > Expand. The colours of the selected pixels are
 * counted into a histogram (per channel for gray and CMYK; R, G, B, hue,
 * saturation, brightness and the gray level of achromatic pixels for RGB
 * and indexed images), each counted run is widened by the similarity into
 * a membership table, and then either every member pixel of the image is
 * selected or the region grower fills from every selected pixel through
 * member pixels. Black-and-white images compare with one chosen colour.
 *
 * Indexed pixel bytes look up the similarity tables' 256-entry palette
 * copy, so a byte past the palette's count counts as black instead of
 * reading past the copy. */
#include "selexpand.h"

#include "select.h"
#include "selmask.h"
#include "wandint.h"

#include "bufstore.h"
#include "doc.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include "color.h"
#include "msgbox.h"
#include "progress.h"

#include <cstring>
#include <initializer_list>

EXPANDSETTINGS ExpandSettings = {64, 0, EXPAND_CMP_RGB, 1, 1};
EXPANDSTATE ExpandState;

namespace {

const short EXPAND_OK = 1, EXPAND_NOMEM = -1, EXPAND_CANCEL = -10;
const char kExpandText[] = " Expanding selection...";

/* Offsets of the CMYK percentage tables. */
constexpr int kCmykTable = 101;

// Rounds a byte to a percentage: 128 gives 12927 / 255 = 50 and 255 gives 100. The result stays
// within 0..100, so it fits a table of 101 entries.
int Percent(int b) { return (b * 100 + 127) / 255; }

// Locks the histogram block, or gives null when there is none. Each successful call needs a
// matching UnlockCounts.
DWORD FAR *Counts() { return ExpandState.histogram ? (DWORD FAR *)GlobalLock(ExpandState.histogram) : nullptr; }
void UnlockCounts() {
  if (ExpandState.histogram)
    GlobalUnlock(ExpandState.histogram);
}

/* One selected pixel counted. */
void Count(DWORD FAR *c, const BYTE FAR *px) {
  const EXPANDSTATE &e = ExpandState;
  switch (e.imageClass) {
  case DOC_GRAY: c[px[e.channel]]++; break;
  case DOC_CMYK:
    // Each ink has its own table of 101 entries, so 50 percent in the third channel is counted at
    // 2 * 101 + 50 = 252.
    for (int k = 0; k < 4; k++)
      c[k * kCmykTable + Percent(px[k])]++;
    break;
  default: {
    const BYTE *rgb = e.imageClass == DOC_INDEXED ? WandState.palette + (size_t)px[0] * 4 : px;
    HSBPIXEL hsb;
    ColorRgbToHsbPicker(rgb, &hsb);
    c[rgb[0]]++, c[256 + rgb[1]]++, c[512 + rgb[2]]++;
    // A hue of 0x7FFF marks a pixel without colour. It is counted by its gray level instead, so it
    // adds no false hue to the circle.
    if (hsb.hue == 0x7FFF)
      c[WAND_T_GRAY + rgb[0]]++;
    else
      c[WAND_T_HUE + (hsb.hue < 0 ? 0 : hsb.hue > 359 ? 359 : hsb.hue)]++;
    c[WAND_T_SAT + Percent(hsb.sat)]++;
    c[WAND_T_BRI + Percent(hsb.bri)]++;
    break;
  }
  }
}

/* Hue runs widened around the circle. */
void WidenHue(const DWORD FAR *c, LPBYTE m, int t) {
  // Takes each run of counted hues s..e and marks s - t to e + t. A group that crosses 359/0 is
  // handled as two runs whose widened parts overlap, which marks the same hues.
  for (int s = 0; s < 360;) {
    if (!c[s]) {
      s++;
      continue;
    }
    int e = s;
    while (e + 1 < 360 && c[e + 1])
      e++;
    // Caps the widened run at one full turn of 360 entries. With s = 0, e = 359 and t = 64 it goes
    // from -64 to 295 instead of to 423.
    const int last = e + t - (s - t) >= 360 ? s - t + 359 : e + t;
    // The double modulo wraps both ends, as h may be negative: -5 becomes 355, and 365 becomes 5.
    for (int h = s - t; h <= last; h++)
      m[(h % 360 + 360) % 360] = 1;
    s = e + 1;
  }
}

// Closes the cursors that were really opened when the scope ends, so the early returns in the
// scans need no cleanup. Code that closes a cursor by hand must also clear its flag.
struct Cursors {
  ROWCURSOR image, mask, result;
  bool imageOpen = false, maskOpen = false, resultOpen = false;
  ~Cursors() {
    if (imageOpen)
      BufCloseRows(&image);
    if (maskOpen)
      BufCloseRows(&mask);
    if (resultOpen)
      BufCloseRows(&result);
  }
};

// Opens the image for reading from row first. Black-and-white rows are requested widened because
// the callers index them by pixel as row[x]. ExpandState.imageClass decides this, not the
// geometry.
short OpenImage(const SELGEOMETRY &g, short first, Cursors &c) {
  const WORD mode = ExpandState.imageClass == DOC_BW ? (WORD)(BUF_READ | BUF_ROWS_WIDEN) : (WORD)BUF_READ;
  const short r = BufOpenRows(g.image, first, mode, -1, &c.image);
  c.imageOpen = r > 0;
  return r;
}

/* Row y of the old mask's part inside the image: its bytes from column
 * left, or null (no mask: everything selected). */
const BYTE FAR *OldMaskRow(const SELGEOMETRY &g, Cursors &c, short y, short *err) {
  *err = 1;
  if (g.mask <= 0)
    return nullptr;
  // The mask is opened on first use, at the row that matches g.top; mask rows count from g.y,
  // which can lie above the image.
  if (!c.maskOpen) {
    const short r = BufOpenRows(g.mask, (short)(g.top - g.y), BUF_READ, -1, &c.mask);
    if (r < 0) {
      *err = r;
      return nullptr;
    }
    c.maskOpen = true;
  }
  const BYTE FAR *row = BufSeekRow(&c.mask, (short)(y - g.y));
  if (!row)
    *err = EXPAND_NOMEM;
  // Shifts the row so that index 0 is image column g.left; callers read sel[x - g.left]. A
  // selection starting at x = -10 with g.left = 0 skips 10 mask bytes. A null result is a failure
  // only when err is negative.
  return row ? row + (g.left - g.x) : nullptr;
}

short SoftAllowed(short imageClass) {
  return imageClass == DOC_GRAY || imageClass == DOC_RGB || imageClass == DOC_CMYK;
}

// The final run (level 0) takes the soft edge from ExpandSettings, previews from the dialog's
// state. Image classes that SoftAllowed refuses get 0 whatever the setting.
short SoftOf(short level) {
  const short soft = level ? ExpandState.dialog.soft : ExpandSettings.soft;
  return SoftAllowed(ExpandState.imageClass) ? soft : (short)0;
}

/* The geometry's part inside the image as a mask of its own (the old mask
 * itself when the selection lies inside). */
short ClippedOldMask(const SELGEOMETRY &g) {
  // May hand back the document's own mask, so the caller has to compare the id with g.mask before
  // freeing the result.
  if (g.left == g.x && g.top == g.y && g.right - g.left == g.width && g.bottom - g.top == g.height)
    return g.mask;
  return BufShareRect(g.mask, 0, (short)(g.left - g.x), (short)(g.top - g.y), (short)(g.right - g.left),
                      (short)(g.bottom - g.top));
}

void FreeOwned(DOCRECORD FAR *d) {
  if (d->mask > 0)
    BufFree(d->mask);
  for (HGLOBAL block : {d->mergeSettings, d->selBlockA, d->selBlockB})
    if (block)
      GlobalFree(block);
}

void Install(const SELGEOMETRY &g, short level, short mask, RECT frame, short soft) {
  LPDOCRECORD d = DocLock(g.doc);
  if (!d)
    return;
  // The old words are released here only for a final run with undo disabled. With undo on, the
  // snapshot owns the old mask, and during a preview ExpandSavedSelection still refers to the
  // original selection, so freeing them would break a restore.
  if (level == 0 && UndoRec.state == UNDO_DISABLED)
    FreeOwned(d);
  d->selX = (short)frame.left;
  d->selY = (short)frame.top;
  // The frame is inclusive, hence the + 1: 10..19 is 10 pixels wide.
  d->selWidth = (short)(frame.right - frame.left + 1);
  d->selHeight = (short)(frame.bottom - frame.top + 1);
  d->mask = mask;
  d->selKind = SEL_KIND_MASK;
  d->mergeSettings = d->selBlockA = d->selBlockB = 0;
  d->selAux = soft > 0;
  DocUnlock(g.doc);
  SelectionRect = frame;
}

/* The common failure path: the error shown unless cancelled, the final
 * run's undo step aborted, a preview forgotten. */
short Fail(HWND view, short level, short mask, short code) {
  // Takes over the mask and frees it, so the caller must not use the id afterwards. Returns 0,
  // which the two engines pass on as their own result.
  HWND paint = (HWND)ViewGetInfo(view, 7);
  if (mask > 0)
    BufFree(mask);
  ProgressEnd(TRUE);
  if (level == 2)
    SelInvalidateRect(view, paint);
  // A final run is put back through the open undo step, so that step must have been begun before
  // the engine is called. A preview has no such step.
  if (level == 0)
    UndoSelectionEditProc(SEL_UNDO_ABORT, &UndoRec, 0, 0);
  else
    ExpandSavedSelection.previewLevel = 0;
  MarqueeBuild(ViewActiveWindow(), FALSE);
  MarqueeMarkShown(paint);
  if (code != EXPAND_CANCEL)
    ErrShowCode(view, code, 0, 0);
  return 0;
}

/* The mask softened by soft pixels on every side (the frame grown). */
short Soften(short *mask, RECT *frame, short soft) {
  // The old mask is freed only once the softened one exists. On failure the caller still holds a
  // valid id, which Fail then releases.
  const short softened = SoftEdgeMask(*mask, soft, 2, TRUE, FALSE, TRUE);
  if (softened < 0)
    return softened;
  BufFree(*mask);
  *mask = softened;
  // Growing both sides by soft keeps the frame in step with the mask: 10..19 with soft 5 becomes
  // 5..24, 20 pixels wide. The frame may then reach past the image.
  InflateRect(frame, soft, soft);
  return EXPAND_OK;
}

// Must run before Install and MarqueeBuild replace the selection rectangles, because
// SelInvalidateRect works from the current ones and the old outline would otherwise stay on
// screen.
void ShowPreview(HWND view, short level, const SELGEOMETRY &g) {
  HWND paint = (HWND)ViewGetInfo(view, 7);
  SelInvalidateRect(view, paint);
  if (level > 0 && g.floating > 0)
    UpdateWindow(paint);
}

/* Every pixel of the image that passes the test gets mark in the new
 * mask (its cursor opened in c.result) and widens box when one is given;
 * the meter steps from first. 1 or a code. */
short MarkSimilar(const SELGEOMETRY &g, Cursors &c, short mask, BYTE mark, short level, long first, RECT *box) {
  short r = OpenImage(g, 0, c);
  if (r > 0) {
    r = BufOpenRows(mask, 0, BUF_READWRITE, -1, &c.result);
    c.resultOpen = r > 0;
  }
  if (r <= 0)
    return r;
  // Rebuilt for each run because the similarity and the comparison may have changed between
  // previews. It also chooses the s.test used below.
  ExpandBuildMembership(ExpandState.imageClass);
  WANDSTATE &s = WandState;
  for (short y = 0; y < g.imageHeight; y++) {
    // Only the final run obeys a cancel; previews ignore the meter's answer.
    if (ProgressStep(first + y) && level == 0)
      return EXPAND_CANCEL;
    s.src = BufSeekRow(&c.image, y);
    LPBYTE out = BufSeekRow(&c.result, y);
    if (!s.src || !out)
      return EXPAND_NOMEM;
    for (short x = 0; x < g.imageWidth; x++) {
      if (!s.test(x))
        continue;
      out[x] = mark;
      if (!box)
        continue;
      // The box starts reversed (left = width, right = -1), so the first hit has to set both
      // sides; these are therefore separate tests and not an else chain. Rows come in rising
      // order, so the latest hit is the bottom.
      if (x < box->left)
        box->left = x;
      if (x > box->right)
        box->right = x;
      if (y < box->top)
        box->top = y;
      box->bottom = y;
    }
  }
  return EXPAND_OK;
}

} // namespace

void ExpandFreeHistogram(void) {
  if (ExpandState.histogram)
    GlobalFree(ExpandState.histogram);
  ExpandState.histogram = 0;
  ExpandState.entries = 0;
  WandState.membership = WandState.presence = nullptr;
  WandState.paletteCount = 0;
  memset(WandState.palette, 0, sizeof WandState.palette);
}

short ExpandBuildHistogram(void) {
  EXPANDSTATE &e = ExpandState;
  // An existing histogram is reused, so the similarity can change without counting again. A
  // different selection or image class needs ExpandFreeHistogram first.
  if (e.histogram)
    return EXPAND_OK;
  HWND view = ExpandSavedSelection.view;
  SELGEOMETRY g;
  SelReadGeometry(view, &g);
  short r = WandLoadPalette(g.doc, e.imageClass == DOC_INDEXED ? DOC_INDEXED : DOC_RGB);
  if (r < 0)
    return r;
  e.entries = e.imageClass == DOC_GRAY ? EXPAND_ENTRIES_GRAY
              : e.imageClass == DOC_CMYK ? EXPAND_ENTRIES_CMYK
                                         : EXPAND_ENTRIES_RGB;
  // One block holds both tables: four bytes of count and one byte of membership per entry. With
  // 256 entries the membership starts at byte 1024. The zero fill matters because counting only
  // increments.
  e.histogram = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)e.entries * 5 + 20);
  if (!e.histogram)
    return EXPAND_NOMEM;
  // Black-and-white images are compared with a chosen colour and need no counts. An empty area
  // leaves the counts at zero.
  if (e.imageClass == DOC_BW || g.top >= g.bottom || g.left >= g.right)
    return EXPAND_OK;
  Cursors c;
  if ((r = OpenImage(g, g.top, c)) < 0)
    return r;
  DWORD FAR *counts = Counts();
  for (short y = g.top; y < g.bottom && r > 0; y++) {
    const BYTE FAR *sel = OldMaskRow(g, c, y, &r);
    const BYTE FAR *row = r > 0 ? BufSeekRow(&c.image, y) : nullptr;
    if (r > 0 && !row)
      r = EXPAND_NOMEM;
    // Only bytes of 128 and above contribute colours, so partly covered edge pixels do not widen
    // the result. Without a mask the whole rectangle counts.
    for (short x = g.left; r > 0 && x < g.right; x++)
      if (!sel || sel[x - g.left] >= 128)
        Count(counts, row + (size_t)x * e.bytesPerPixel);
  }
  UnlockCounts();
  return r < 0 ? r : (short)EXPAND_OK;
}

// Widens each run of counted values by the tolerance: 100..102 with tolerance 10 becomes 90..112.
// Unlike hues, these scales do not wrap; an end such as 5 - 10 = -5 goes through SimClampRun with
// the maximum. The tables run from 0 to maximum inclusive.
void ExpandWidenCounts(const DWORD FAR *counts, LPBYTE membership, short tolerance, short maximum) {
  for (int s = 0; s <= maximum;) {
    if (!counts[s]) {
      s++;
      continue;
    }
    int e = s;
    while (e + 1 <= maximum && counts[e + 1])
      e++;
    SimClampRun(membership, (short)(s - tolerance), (short)(e + tolerance), maximum);
    s = e + 1;
  }
}

// Scaling to 100 makes saturation and brightness direct indexes into their 101-entry tables.
// Saturation and brightness modes look at one table alone. Otherwise a colourless pixel is judged
// by its gray level, and a coloured one must pass hue, saturation and brightness together.
short ExpandTestHsb(short x) {
  const WANDSTATE &s = WandState;
  const BYTE FAR *p = s.src + x * s.bytesPerPixel;
  const BYTE FAR *m = s.membership;
  HSBPIXEL hsb;
  ColorRgbToHsbScaled(p, &hsb, 100);
  if (ExpandState.dialog.comparedBy == EXPAND_CMP_SAT)
    return m[WAND_T_SAT + hsb.sat];
  if (ExpandState.dialog.comparedBy == EXPAND_CMP_BRI)
    return m[WAND_T_BRI + hsb.bri];
  if (hsb.hue == 0x7FFF)
    return m[WAND_T_GRAY + p[0]];
  return m[WAND_T_HUE + hsb.hue] && m[WAND_T_SAT + hsb.sat] && m[WAND_T_BRI + hsb.bri];
}

// The four inks are tested independently, so a pixel can pass with a mixture that no selected
// pixel had, provided each percentage is near a counted one.
short ExpandTestCmykPercent(short x) {
  const BYTE FAR *p = WandState.src + x * 4;
  const BYTE FAR *m = WandState.membership;
  return m[Percent(p[0])] && m[kCmykTable + Percent(p[1])] && m[2 * kCmykTable + Percent(p[2])] &&
         m[3 * kCmykTable + Percent(p[3])];
}

void ExpandBuildMembership(short imageClass) {
  EXPANDSTATE &e = ExpandState;
  WANDSTATE &s = WandState;
  s.imageClass = imageClass;
  s.channel = e.channel;
  s.bytesPerPixel = e.bytesPerPixel;
  if (imageClass == DOC_BW) {
    s.seedValue = (BYTE)e.dialog.color;
    s.test = WandTestEqual;
    return;
  }
  DWORD FAR *c = Counts();
  if (!c)
    return;
  // The membership bytes follow directly after the counts in the same block, so both tables use
  // the same offsets.
  LPBYTE m = (LPBYTE)(c + e.entries);
  s.membership = m;
  // Starts from the counted values themselves, which also wipes what an earlier, larger similarity
  // had marked.
  for (WORD i = 0; i < e.entries; i++)
    m[i] = c[i] != 0;
  const short t = e.dialog.similarity;
  if (imageClass == DOC_GRAY) {
    s.test = WandTestChannel;
    ExpandWidenCounts(c, m, t, 255);
  } else if (imageClass == DOC_CMYK) {
    s.test = ExpandTestCmykPercent;
    for (int k = 0; k < 4; k++)
      ExpandWidenCounts(c + k * kCmykTable, m + k * kCmykTable, t, 100);
  } else {
    const short by = e.dialog.comparedBy;
    s.test = by == EXPAND_CMP_RGB ? WandTestRgb : ExpandTestHsb;
    switch (by) {
    case EXPAND_CMP_RGB:
      for (int k = 0; k < 3; k++)
        ExpandWidenCounts(c + k * 256, m + k * 256, t, 255);
      break;
    case EXPAND_CMP_HSB:
      // In this mode the similarity is a percentage, so it is scaled to the hue circle: 10 becomes
      // 36 degrees. The hue-only mode below uses it as degrees unscaled.
      WidenHue(c + WAND_T_HUE, m + WAND_T_HUE, t * 360 / 100);
      ExpandWidenCounts(c + WAND_T_SAT, m + WAND_T_SAT, t, 100);
      ExpandWidenCounts(c + WAND_T_BRI, m + WAND_T_BRI, t, 100);
      ExpandWidenCounts(c + WAND_T_GRAY, m + WAND_T_GRAY, t, 255);
      break;
    case EXPAND_CMP_HUE:
      WidenHue(c + WAND_T_HUE, m + WAND_T_HUE, t);
      ExpandWidenCounts(c + WAND_T_GRAY, m + WAND_T_GRAY, t, 255);
      // Saturation and brightness are opened completely, so the combined test in ExpandTestHsb
      // depends on hue alone for coloured pixels.
      memset(m + WAND_T_SAT, 1, 101);
      memset(m + WAND_T_BRI, 1, 101);
      break;
    case EXPAND_CMP_SAT:
      ExpandWidenCounts(c + WAND_T_SAT, m + WAND_T_SAT, t, 100);
      memset(m + WAND_T_HUE, 1, 360);
      memset(m + WAND_T_BRI, 1, 101);
      memset(m + WAND_T_GRAY, 1, 256);
      break;
    default:
      ExpandWidenCounts(c + WAND_T_BRI, m + WAND_T_BRI, t, 100);
      memset(m + WAND_T_HUE, 1, 360);
      memset(m + WAND_T_SAT, 1, 101);
      memset(m + WAND_T_GRAY, 1, 256);
      break;
    }
    if (imageClass == DOC_INDEXED) {
      /* Each palette entry once, as a one-pixel row of RGB. */
      const BYTE FAR *savedRow = s.src;
      // The test chosen above expects RGB pixels, so it is pointed at the palette entries for a
      // moment. Each answer goes into the entry's fourth byte, which costs 256 tests instead of a
      // colour conversion for each image pixel.
      s.bytesPerPixel = 3;
      for (int i = 0; i < 256; i++) {
        s.src = s.palette + i * 4;
        s.palette[i * 4 + 3] = s.test(0) ? 1 : 0;
      }
      s.src = savedRow;
      s.bytesPerPixel = e.bytesPerPixel;
      // Switched only after the loop, which still needs the RGB test; from here on pixels are
      // judged through the palette marks.
      s.test = WandTestPalette;
    }
  }
  UnlockCounts();
}

// Finds the first selected pixel in row order and returns its colour as 0 or 1. Returns -1 without
// a selection inside the image, without a selected pixel, or when a row cannot be read.
short ExpandBwSampleValue(void) {
  HWND view = ExpandSavedSelection.view;
  if (!view)
    return -1;
  SELGEOMETRY g;
  SelReadGeometry(view, &g);
  if (g.kind == SEL_KIND_NONE || g.top >= g.bottom || g.left >= g.right)
    return -1;
  const short savedClass = ExpandState.imageClass;
  // OpenImage picks the row format from this class, so it is set just for the call and put back
  // before any return.
  ExpandState.imageClass = DOC_BW;
  Cursors c;
  short r = OpenImage(g, g.top, c);
  ExpandState.imageClass = savedClass;
  if (r < 0)
    return -1;
  for (short y = g.top; y < g.bottom; y++) {
    const BYTE FAR *sel = OldMaskRow(g, c, y, &r);
    const BYTE FAR *row = r > 0 ? BufSeekRow(&c.image, y) : nullptr;
    if (!row)
      return -1;
    for (short x = g.left; x < g.right; x++)
      if (!sel || sel[x - g.left] >= 128)
        return row[x] ? 1 : 0;
  }
  return -1;
}

// Marks the members in a mask of full image size, crops it to their box, softens it and installs
// it. Except for black-and-white images, ExpandBuildHistogram must have run first, as the
// membership comes from its counts.
short ExpandSimilar(short level, HWND view) {
  EXPANDSTATE &e = ExpandState;
  HWND paint = (HWND)ViewGetInfo(view, 7);
  const short soft = SoftOf(level);
  MarqueeMarkHidden(paint, 0);
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  SELGEOMETRY g;
  SelReadGeometry(view, &g);
  const short w = g.imageWidth, h = g.imageHeight;
  ProgressBegin(kExpandText, soft > 0 ? 2L * h : h, level == 0);
  short mask = BufCreate(8, w, h, 1, 4, BUF_CREATE_ZERO);
  short r = mask > 0 ? EXPAND_OK : mask < 0 ? mask : (short)EXPAND_NOMEM;
  RECT box = {w, h, -1, -1};
  {
    // The inner scope closes the cursors before the mask is combined, cropped or freed below.
    Cursors c;
    if (r > 0)
      r = MarkSimilar(g, c, mask, 255, level, 0, &box);
  }
  if (r > 0 && e.imageClass == DOC_BW && g.kind != SEL_KIND_NONE && g.right > g.left && g.bottom > g.top) {
    short old = g.mask > 0 ? ClippedOldMask(g) : -1;
    if (old < 0 && g.mask > 0)
      r = old;
    else {
      r = MaskCombine(mask, old, (short)(g.right - g.left), (short)(g.bottom - g.top), g.left, g.top, MASK_ADD);
      // Only a cut-out made for this call is freed; the document's own mask must survive.
      if (old > 0 && old != g.mask)
        BufFree(old);
      if (box.right < 0)
        box = RECT{g.left, g.top, g.right - 1, g.bottom - 1};
    }
  }
  if (r > 0 && ProgressStep(h) && level == 0)
    r = EXPAND_CANCEL;
  if (r > 0 && box.right < 0)
    r = SEL_ERR_NOSEL;
  // Skipped when the box already covers the whole image. On a failed crop the full mask stays in
  // mask, so Fail can free it.
  if (r > 0 && (box.left > 0 || box.top > 0 || box.right < w - 1 || box.bottom < h - 1)) {
    const short cut = BufShareRect(mask, 0, (short)box.left, (short)box.top, (short)(box.right - box.left + 1),
                                   (short)(box.bottom - box.top + 1));
    if (cut < 0)
      r = cut;
    else {
      BufFree(mask);
      mask = cut;
    }
  }
  if (r > 0 && soft > 0)
    r = Soften(&mask, &box, soft);
  SetCursor(cursor);
  if (r <= 0)
    return Fail(view, level, mask, r < 0 ? r : (short)EXPAND_NOMEM);
  ShowPreview(view, level, g);
  Install(g, level, mask, box, soft);
  ProgressEnd(TRUE);
  MarqueeBuild(view, FALSE);
  MarqueeMarkShown(paint);
  return 1;
}

/* The similar pixels are marked 1 in the new mask in one pass over the
 * image, then the fill grows through the marks alone, so it touches one
 * buffer (made resident when the pool allows) instead of two; the marks
 * left unreached go back to 0. */
short ExpandConnected(short level, HWND view) {
  HWND paint = (HWND)ViewGetInfo(view, 7);
  const short soft = SoftOf(level);
  MarqueeMarkHidden(paint, 0);
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  SELGEOMETRY g;
  SelReadGeometry(view, &g);
  const short w = g.imageWidth, h = g.imageHeight;
  const long rows = g.bottom > g.top ? g.bottom - g.top : 0;
  // The meter counts one step for the new mask, h for marking, rows for filling and h for
  // softening. With h = 100, 20 selected rows and a soft edge that is 221.
  ProgressBegin(kExpandText, rows + 1 + h + (soft > 0 ? h : 0), level == 0);
  short mask = BufCreate(8, w, h, 1, 4, BUF_CREATE_ZERO);
  short r = mask > 0 ? EXPAND_OK : mask < 0 ? mask : (short)EXPAND_NOMEM;
  if (r > 0 && ProgressStep(1) && level == 0)
    r = EXPAND_CANCEL;
  WANDSTATE &s = WandState;
  {
    Cursors c;
    if (r > 0)
      r = MarkSimilar(g, c, mask, 1, level, 1, nullptr);
    // The fill reads only the marks, so the image is released early. Clearing the flag keeps the
    // destructor from closing it a second time.
    if (c.imageOpen)
      BufCloseRows(&c.image);
    c.imageOpen = false;
    if (r > 0) {
      s.width = w;
      s.height = h;
      // Source and destination are the same rows: the fill reads the marks and writes its result
      // over them. A pixel set to 255 no longer equals the seed value 1, so it is not taken again.
      s.srcRows = s.dstRows = &c.result;
      BufMakeResident(mask, BUF_READWRITE);
      s.srcTable = s.dstTable = BufGetRowTable(mask, &c.result);
      s.current = -1;
      s.bytesPerPixel = 1;
      s.channel = 0;
      s.seedValue = 1;
      s.test = WandTestEqual;
      WandFill.counting = FALSE;
      WandFill.visited = nullptr;
      r = WandSpanStackInit();
    }
    // Remembers that the stack exists, since r may turn negative during the fill and the stack
    // must still be freed.
    const bool stack = r > 0;
    for (short y = g.top; r > 0 && y < g.bottom; y++) {
      if (ProgressStep(1 + h + y - g.top) && level == 0) {
        r = EXPAND_CANCEL;
        break;
      }
      const BYTE FAR *sel = OldMaskRow(g, c, y, &r);
      for (short x = g.left; r > 0 && x < g.right; x++) {
        if (sel && sel[x - g.left] < 128)
          continue;
        // Repeated for each pixel because WandSeedFill can leave another row current, and s.dst
        // would then point at the wrong row.
        if (WandSelectRow(y) != 1) {
          r = EXPAND_NOMEM;
          break;
        }
        // Already reached by an earlier fill, so neighbouring selected pixels do not start the
        // same region again.
        if (s.dst[x] == 255)
          continue;
        s.dst[x] = 255;
        r = WandSeedFill(x, y, 0, 1);
      }
    }
    if (stack)
      WandSpanStackFree();
    // These globals refer to the local cursor c.result, which ends with this block, so they must
    // not outlive it.
    s.srcRows = s.dstRows = nullptr;
    s.srcTable = s.dstTable = nullptr;
    s.current = -1;
    for (short y = 0; r > 0 && y < h; y++) {
      LPBYTE out = BufSeekRow(&c.result, y);
      if (!out) {
        r = EXPAND_NOMEM;
        break;
      }
      // A leftover 1 would count as partial coverage in later merges; afterwards the mask holds
      // only 0 and 255.
      for (short x = 0; x < w; x++)
        if (out[x] == 1)
          out[x] = 0;
    }
  }
  if (r > 0 && ProgressStep(rows + 1 + h) && level == 0)
    r = EXPAND_CANCEL;
  RECT frame = {0, 0, w - 1, h - 1};
  if (r > 0 && soft > 0)
    r = Soften(&mask, &frame, soft);
  SetCursor(cursor);
  if (r <= 0)
    return Fail(view, level, mask, r < 0 ? r : (short)EXPAND_NOMEM);
  ShowPreview(view, level, g);
  Install(g, level, mask, frame, soft);
  ProgressEnd(TRUE);
  // The mask still has the full image size here. Only the final run crops it to its content;
  // previews keep the large frame.
  MarqueeBuild(view, level == 0);
  MarqueeMarkShown(paint);
  return 1;
}
