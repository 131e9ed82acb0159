/* Page layout: where the image, the crop and registration marks, the gray
 * and colour bars and the caption go, in printer device pixels measured
 * from the printable area's top-left corner, and which part of the image
 * shows. The Print dialog runs it on every change, its preview draws the
 * result scaled down, and the job and the page drivers print from it.
 *
 * All lengths are 32-bit (products 64-bit): at high resolutions a page
 * passes what 16 bits hold. */
#include "print.h"

#include "bufstore.h"
#include "doc.h"

#include <algorithm>
#include <cstring>

namespace {

/* The sizes the steps share. */
struct Sizes {
  LONG R, Ry;            /* resolution */
  LONG roomW, roomH;     /* room on the page */
  LONG L, g;             /* mark length, registration-mark side */
  LONG captionW, captionH;
  LONG grayBarW, grayBarH;
  LONG colorBarW, stepH, patchH;
  bool barsMoved;        /* the colour bars stand outside the crop marks */
};

LONG CeilDiv(long long a, long long b) { return b > 0 ? (LONG)((a + b - 1) / b) : 0; }

void SetRect32(RECT *r, LONG left, LONG top, LONG right, LONG bottom) {
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

void Offset(RECT *r, LONG dx, LONG dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

/* Step 7: the printed size in the room left by the margins. */
void PrintedSize(const Sizes &z, LONG layoutW, LONG layoutH, short imageRes) {
  PrintGeometryRec &p = PrintGeometry;
  const LONG W0 = std::max<LONG>(0, z.roomW - p.marginL - p.marginR);
  const LONG H0 = std::max<LONG>(0, z.roomH - p.marginT - p.marginB);
  if (PrintLayout.fitToPage && PrintLayout.keepAspect) {
    p.fullW = W0;
    p.fullH = CeilDiv((long long)W0 * layoutH, layoutW);
    if (p.fullH > H0) {
      p.fullH = H0;
      p.fullW = CeilDiv((long long)H0 * layoutW, layoutH);
    }
  } else if (PrintLayout.fitToPage) {
    p.fullW = W0;
    p.fullH = H0;
  } else {
    const LONG res = imageRes > 0 ? imageRes : 1;
    p.fullH = (LONG)((long long)layoutH * z.Ry / res);
    p.fullW = (LONG)((long long)layoutW * z.R / res);
  }
  p.clipW = std::min(p.fullW, W0);
  p.clipH = std::min(p.fullH, H0);
}

bool HasColorBars(short type) {
  if (type == DOC_BW || type == DOC_GRAY)
    return false;
  const short mode = PrintFacts.printMode;
  return PrintLayout.cmykFourPages || (mode == PRINT_MODE_PS_COLOR && PrintSettings.psColor == 0) ||
         (mode == PRINT_MODE_GDI_COLOR && PrintSettings.gdiColor == 0);
}

/* Step 4: the caption measured on the printer; false without a DC. */
bool MeasureCaption(LPCSTR title, Sizes *z) {
  HDC dc = PrintCreateDC();
  if (!dc)
    return false;
  DWORD extent = GetTextExtent(dc, title, (int)std::strlen(title));
  DeleteDC(dc);
  z->captionW = LOWORD(extent);
  z->captionH = HIWORD(extent);
  return true;
}

/* Steps 13 to 18: every rectangle relative to the block's top-left. */
void PlaceRectangles(const Sizes &z) {
  PrintGeometryRec &p = PrintGeometry;
  RECT &im = p.image;
  SetRect32(&im, p.marginL, p.marginT, p.marginL + p.clipW, p.marginT + p.clipH);
  if (PrintLayout.marks) {
    const LONG g = z.g, gap = p.gap, L = z.L;
    const LONG midY = (p.clipH + 1) / 2 + im.top - g / 2, midX = (p.clipW + 1) / 2 + im.left - g / 2;
    SetRect32(&p.reg[PRINT_REG_LEFT], im.left - g - gap, midY, im.left - gap, midY + g);
    SetRect32(&p.reg[PRINT_REG_RIGHT], im.right + gap, midY, im.right + gap + g, midY + g);
    SetRect32(&p.reg[PRINT_REG_TOP], midX, im.top - g - gap, midX + g, im.top - gap);
    SetRect32(&p.reg[PRINT_REG_BOTTOM], midX, im.bottom + gap, midX + g, im.bottom + gap + g);
    if (p.grayBarCentred) {
      const LONG left = (im.left + im.right) / 2 - z.grayBarW / 2, top = im.bottom + g + 2 * gap;
      SetRect32(&p.grayBar, left, top, left + z.grayBarW, top + z.grayBarH);
    } else {
      const LONG left = im.left + p.grayBarSpacing, top = im.bottom + p.grayBarSpacing;
      SetRect32(&p.grayBar, left, top, left + z.grayBarW, top + z.grayBarH);
    }
    if (p.patchCount) {
      const LONG stepLeft = z.barsMoved ? im.right + L + gap : im.right + p.barSpacing;
      const LONG stepTop = im.bottom - z.stepH - p.barSpacing;
      SetRect32(&p.stepBar, stepLeft, stepTop, stepLeft + z.colorBarW, stepTop + z.stepH);
      const LONG patchRight = z.barsMoved ? im.left - L - gap : im.left - p.barSpacing;
      const LONG patchTop = im.bottom - p.barSpacing - z.patchH;
      SetRect32(&p.patchBar, patchRight - z.colorBarW, patchTop, patchRight, patchTop + z.patchH);
    }
    SetRect32(&p.crop[PRINT_CROP_TL], im.left - L, im.top - L, im.left, im.top);
    SetRect32(&p.crop[PRINT_CROP_TR], im.right, im.top - L, im.right + L, im.top);
    SetRect32(&p.crop[PRINT_CROP_BR], im.right, im.bottom, im.right + L, im.bottom + L);
    SetRect32(&p.crop[PRINT_CROP_BL], im.left - L, im.bottom, im.left, im.bottom + L);
  }
  if (z.captionW > 0 || z.captionH > 0) {
    const LONG top = (p.captionAbove ? p.patchBar.top + z.L : im.top) - p.captionSpace - z.captionH;
    const LONG left = (p.block.right - z.captionW) / 2;
    SetRect32(&p.caption, left, top, left + z.captionW, top + z.captionH);
  }
}

} // namespace

void PrintLayoutToDevice(void) {
  PrintGeometryRec &p = PrintGeometry;
  const LONG R = PrintFacts.resX, Ry = PrintFacts.resY;
  p.offsetX = std::max<LONG>(0, (LONG)((long long)R * PrintLayout.x / 1440 - (long long)PrintFacts.offsetX * R / 1440));
  p.offsetY = std::max<LONG>(0, (LONG)((long long)Ry * PrintLayout.y / 1440 - (long long)PrintFacts.offsetY * Ry / 1440));
  p.printableW = (LONG)((long long)PrintFacts.printableW * R / 1440);
  p.printableH = (LONG)((long long)PrintFacts.printableH * Ry / 1440);
}

void PrintLayoutFromDevice(void) {
  const PrintGeometryRec &p = PrintGeometry;
  const LONG R = PrintFacts.resX > 0 ? PrintFacts.resX : 1, Ry = PrintFacts.resY > 0 ? PrintFacts.resY : 1;
  PrintLayout.x = PrintFacts.offsetX + (LONG)((long long)p.offsetX * 1440 / R);
  PrintLayout.y = PrintFacts.offsetY + (LONG)((long long)p.offsetY * 1440 / Ry);
  PrintLayout.width = (LONG)((long long)p.fullW * 1440 / R);
  PrintLayout.height = (LONG)((long long)p.fullH * 1440 / Ry);
}

short PrintComputeLayout(short buffer, short type, LONG layoutW, LONG layoutH, short imageRes, LPCSTR title) {
  PrintGeometryRec &p = PrintGeometry;
  const PrintLayoutRec &lay = PrintLayout;
  const bool fit = lay.fitToPage != 0, marks = lay.marks != 0;
  /* Step 1: what earlier layouts left is cleared; the printable area and
   * the offsets stay (PrintLayoutToDevice made them). */
  const LONG printableW = p.printableW, printableH = p.printableH, offsetX = p.offsetX, offsetY = p.offsetY;
  p = PrintGeometryRec{};
  p.printableW = printableW, p.printableH = printableH, p.offsetX = offsetX, p.offsetY = offsetY;

  Sizes z{};
  z.R = PrintFacts.resX;
  z.Ry = PrintFacts.resY;
  /* Step 2. */
  z.roomW = lay.centerH || fit ? printableW : printableW - offsetX;
  z.roomH = lay.centerV || fit ? printableH : printableH - offsetY;
  /* Step 3. */
  if (marks) {
    p.gap = z.R * 10 / 100;
    z.L = p.markLen = z.R * 40 / 100;
    p.marginL = p.marginR = p.marginT = p.marginB = z.L;
    z.g = p.regSize = z.R * 30 / 100;
  }
  /* Step 4. */
  if (title && title[0]) {
    if (!MeasureCaption(title, &z))
      return 0;
    p.captionSpace = marks ? z.L + (z.R * 25 / 100) / 2 : z.R * 25 / 100;
    p.marginT = p.captionSpace + z.captionH;
    if (lay.centerV)
      p.marginB = p.marginT;
  }
  /* Step 5. */
  if (marks) {
    z.grayBarH = z.Ry * 20 / 100;
    p.grayBarSpacing = z.R * 15 / 100;
    if (HasColorBars(type)) {
      p.barSpacing = z.R * 15 / 100;
      p.patchCount = PRINT_PATCHES;
      z.colorBarW = z.R * 20 / 100;
      p.marginL = std::max(p.marginL, p.barSpacing + z.colorBarW);
      p.marginR = std::max(p.marginR, p.barSpacing + z.colorBarW);
    }
  }
  /* Steps 6 and 7. */
  PrintedSize(z, layoutW, layoutH, imageRes);
  bool moved = false;
  if (marks) {
    /* Step 8: a bar too wide for beside the bottom registration mark
     * goes below it. */
    z.grayBarW = 10 * z.grayBarH;
    if ((p.clipW - z.g) / 2 < z.grayBarW + 2 * p.grayBarSpacing) {
      p.marginB = z.L + p.gap + z.grayBarH;
      if (lay.centerV)
        p.marginT = p.marginB = std::max(p.marginT, p.marginB);
      p.grayBarCentred = TRUE;
      moved = true;
    }
    /* Step 9: colour bars too tall for beside the image go outside the
     * crop marks, and a wide caption then above the patch bar. */
    if (p.patchCount) {
      z.stepH = 10 * z.colorBarW;
      z.patchH = p.patchCount * z.colorBarW;
      if ((p.clipH - z.g) / 2 < z.patchH + 2 * p.barSpacing) {
        p.marginL = p.marginR = z.L + p.gap + z.colorBarW;
        z.barsMoved = true;
        moved = true;
        if (p.marginT + p.clipH < p.barSpacing + z.patchH && z.captionW > p.clipW + 2 * (p.marginL - z.colorBarW)) {
          p.marginT = z.patchH + p.captionSpace + z.captionH + p.barSpacing - z.L - p.clipH;
          if (lay.centerV)
            p.marginB = p.marginT;
          p.captionAbove = TRUE;
        }
      }
    }
  }
  /* Step 10. */
  if (moved)
    PrintedSize(z, layoutW, layoutH, imageRes);
  /* Step 11. */
  if (p.grayBarCentred && p.marginL + p.marginR + p.clipW < z.grayBarW)
    p.marginL = p.marginR = (z.grayBarW - p.clipW) / 2;
  /* Step 12. */
  LONG blockW = p.clipW + p.marginL + p.marginR;
  if (blockW < z.captionW) {
    p.marginL += (z.captionW - blockW) / 2;
    blockW = z.captionW;
  }
  const LONG blockH = p.clipH + p.marginT + p.marginB;
  SetRect32(&p.block, 0, 0, blockW, blockH);
  /* Steps 13 to 18. */
  PlaceRectangles(z);
  /* Step 19. */
  LONG left = fit ? 0 : offsetX, top = fit ? 0 : offsetY;
  if (lay.centerH)
    left = p.offsetX = (z.roomW - blockW) / 2;
  if (lay.centerV)
    top = p.offsetY = (z.roomH - blockH) / 2;
  Offset(&p.block, left, top);
  Offset(&p.image, left, top);
  if (z.captionW > 0 || z.captionH > 0)
    Offset(&p.caption, left, top);
  if (marks) {
    Offset(&p.grayBar, left, top);
    for (int i = 0; i < 4; i++) {
      Offset(&p.crop[i], left, top);
      Offset(&p.reg[i], left, top);
    }
  }
  if (p.patchCount) {
    Offset(&p.stepBar, left, top);
    Offset(&p.patchBar, left, top);
  }
  /* Step 20. */
  short imageW = 0, imageH = 0, bytes = 0;
  BufGetSize(buffer, &imageW, &imageH, &bytes);
  p.visX = p.visY = 0;
  p.visW = p.fullW > 0 ? (LONG)((long long)p.clipW * imageW / p.fullW) : 0;
  p.visH = p.fullH > 0 ? (LONG)((long long)p.clipH * imageH / p.fullH) : 0;
  return 1;
}
