/* The GDI page drivers: one page through the printer driver's graphics
 * calls, band by band when the driver bands.
 *
 * PrintPageGdi takes one-bit documents at device size, PrintPageGdiColor
 * an eight-colour image with eight-colour bars, PrintPageGdiStretch an
 * 8-bit gray or RGB image that the driver stretches and halftones. Each
 * call is one spooler job: the caption, the marks, the image and the
 * bars go out where the page layout put them, each through the band
 * writer of its form, then NEWFRAME (or the last NEXTBAND). Any failure
 * sends ABORTDOC, and PrintEndDoc then sends no ENDDOC. */
#include "printjob.h"

#include "print.h"

#include "cms.h"
#include "convert.h"
#include "doc.h"
#include "docrows.h"
#include "progress.h"

#include <algorithm>
#include <cmath>

namespace {

enum PageKind { kMono, kColour, kStretch };

/* One piece of the page: a document's rows and where they go. */
struct PagePiece {
  BOOL present;
  RECT rect;               /* on the page */
  short width, height;     /* of the source */
  BOOL colour;             /* stretch: RGB rows; else gray */
  int planes;              /* 1 (one bit or 8/24 bit) or 3 (eight colours) */
  ROWCURSOR rows[3];
  BOOL open[3];
};

/* The image buffer or the three planes of an eight-colour document. */
int PlanesOf(short doc, short ids[3]) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  if (d.type == DOC_RGB8) {
    ids[0] = d.attachedBuffer3, ids[1] = d.attachedBuffer4, ids[2] = d.attachedBuffer5;
    return 3;
  }
  ids[0] = d.image;
  return 1;
}

/* Opens the rows of doc (or of the buffer given) for the rectangle. A
 * piece with no rows is left out. */
short OpenPiece(PagePiece &p, short doc, short buffer, const RECT &rect, BOOL colour) {
  p = PagePiece{};
  short ids[3] = {buffer, 0, 0};
  p.planes = buffer > 0 ? 1 : PlanesOf(doc, ids);
  if (!p.planes || ids[0] <= 0)
    return PRINT_ERR_ROW;
  short bpp;
  if (BufGetSize(ids[0], &p.width, &p.height, &bpp) != 1)
    return PRINT_ERR_ROW;
  for (int k = 0; k < p.planes; k++) {
    if (ids[k] <= 0 || BufOpenRows(ids[k], 0, 0, -1, &p.rows[k]) != 1)
      return PRINT_ERR_ROW;
    p.open[k] = TRUE;
  }
  p.rect = rect;
  p.colour = colour;
  p.present = TRUE;
  return 0;
}

void ClosePiece(PagePiece &p) {
  for (int k = 0; k < 3; k++)
    if (p.open[k])
      BufCloseRows(&p.rows[k]);
  p = PagePiece{};
}

/* The source's own size placed at the rectangle's corner, and never more
 * than the rectangle: one-bit and eight-colour parts go one pixel to one
 * device pixel. */
RECT DeviceRect(const PagePiece &p) {
  RECT r = p.rect;
  r.right = std::min<LONG>(r.right, r.left + p.width);
  r.bottom = std::min<LONG>(r.bottom, r.top + p.height);
  return r;
}

/* Sends what of piece p lies inside band (the whole part when null). */
short SendPiece(HDC dc, PageKind kind, BOOL colourDevice, PagePiece &p, const RECT FAR *band) {
  if (!p.present)
    return 0;
  RECT target = kind == kStretch ? p.rect : DeviceRect(p), part;
  if (band ? !IntersectRect(&part, &target, band) : IsRectEmpty(&target))
    return 0;
  if (!band)
    part = target;
  int w = part.right - part.left, h = part.bottom - part.top;
  int dx = part.left - target.left, dy = part.top - target.top;
  if (kind == kStretch) {
    double sx = (double)(target.right - target.left) / p.width;
    double sy = (double)(target.bottom - target.top) / p.height;
    int left = (int)std::floor(dx / sx + 0.5), top = (int)std::floor(dy / sy + 0.5);
    int right = (int)std::floor(left + w / sx + 0.5), bottom = (int)std::floor(top + h / sy + 0.5);
    right = std::min<int>(right, p.width);
    bottom = std::min<int>(bottom, p.height);
    return PrintStretchRows(dc, part.left, part.top, w, h, &p.rows[0], left, top, right - left,
                            bottom - top, p.colour);
  }
  if (p.planes == 1)
    return PrintBlitMonoBand(dc, part.left, part.top, w, h, &p.rows[0], dx, dy);
  if (colourDevice)
    return PrintBlitPlanesRow(dc, part.left, part.top, w, h, &p.rows[0], &p.rows[1], &p.rows[2], dx, dy);
  return PrintDibPlanesBand(dc, part.left, part.top, w, h, &p.rows[0], &p.rows[1], &p.rows[2], dx, dy);
}

/* The caption, white on black on a PostScript page printed negative. */
void Caption(HDC dc, const RECT FAR *band, BOOL inverse) {
  const RECT &r = PrintGeometry.caption;
  RECT common;
  if (!PrintPageTitle || !PrintPageTitle[0] || IsRectEmpty(&r))
    return;
  if (band && !IntersectRect(&common, &r, band))
    return;
  if (inverse) {
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
  }
  TextOut(dc, r.left, r.top, PrintPageTitle, lstrlen(PrintPageTitle));
}

short Marks(HDC dc, const RECT FAR *band, BOOL &sent) {
  if (!PrintLayout.marks)
    return 0;
  if (!(PrintFacts.caps & PRINT_CAP_PS)) {
    PrintDrawMarks(dc, band);
    return 0;
  }
  if (sent)
    return 0;
  sent = TRUE;
  return PostSendMarks(dc);
}

short AbortCheck(HDC dc) {
  return PRTABORTPROC(dc, 0) && !PrintJob.abort ? 0 : PRINT_ERR_CANCEL;
}

struct PageArgs {
  PageKind kind;
  short image, grayBar, stepBar, patchBar;
  BOOL colour;       /* stretch: RGB; colour: the colour-device flag */
  int width, height; /* stretch: the image's printed size, 0 its own */
};

short SendPage(const PageArgs &a) {
  BOOL gray = a.grayBar > 0 && !IsRectEmpty(&PrintGeometry.grayBar);
  BOOL bars = a.patchBar > 0 && PrintGeometry.patchCount > 0;
  short result = 0, printBuffer = 0;
  WORKCOPY work{};
  BOOL working = FALSE;
  if (a.kind == kStretch) {
    short buffer = 0;
    result = DocWorkBegin(&work, a.image, -1, &buffer);
    if (result >= 0) {
      working = TRUE;
      /* The conversion for the print device works in place: give it a
       * share of the image, so that the document itself stays as it is. */
      short share = BufShareRect(buffer, 0, 0, 0, BufGetInfo(buffer, 1), BufGetInfo(buffer, 2));
      result = share;
      if (share > 0) {
        result = CmsConvertForPrinter(0, share);
        if (result > 0 && result != share)
          BufFree(share);
        if (result > 0)
          printBuffer = result;
        else
          BufFree(share);
      }
    }
    if (result < 0) {
      if (working)
        DocWorkEnd(&work);
      return result;
    }
  }
  HDC dc = PrintCreateDC();
  if (!dc) {
    if (printBuffer)
      BufFree(printBuffer);
    if (working)
      DocWorkEnd(&work);
    return PRINT_ERR_NOPRINTER;
  }
  short query = NEXTBAND;
  BOOL banding = Escape(dc, QUERYESCSUPPORT, sizeof query, (LPCSTR)&query, NULL) > 0;

  /* The image, the gray bar, the step bar and the patch bar. */
  PagePiece parts[4] = {};
  RECT image = PrintGeometry.image;
  if (a.kind == kStretch && a.width > 0 && a.height > 0) {
    image.right = image.left + a.width;
    image.bottom = image.top + a.height;
  }
  result = OpenPiece(parts[0], a.image, printBuffer, image, a.colour);
  if (!result && gray)
    result = OpenPiece(parts[1], a.grayBar, 0, PrintGeometry.grayBar, FALSE);
  if (!result && bars)
    result = OpenPiece(parts[2], a.stepBar, 0, PrintGeometry.stepBar, a.colour);
  if (!result && bars)
    result = OpenPiece(parts[3], a.patchBar, 0, PrintGeometry.patchBar, a.colour);
  PrintJob.sendTotal = PrintJob.sendCount = 0;
  for (PagePiece &p : parts)
    if (p.present)
      PrintJob.sendTotal += (DWORD)p.width * p.height;

  short started = result ? result : PrintStartDoc(dc);
  if (started < 0) {
    result = started;
  } else {
    PrintProgressSending();
    BOOL ps = (PrintFacts.caps & PRINT_CAP_PS) != 0, inverse = FALSE, marksSent = FALSE;
    BOOL aborted = FALSE; /* a band writer failed and sent ABORTDOC itself */
    if (a.kind == kMono && ps && PrintLayout.negative) {
      RECT page = {0, 0, (int)PrintGeometry.printableW, (int)PrintGeometry.printableH};
      FillRect(dc, &page, (HBRUSH)GetStockObject(BLACK_BRUSH));
      inverse = TRUE;
      if (PrintLayout.emulsionDown)
        result = PostSendText(dc, PostGetFragment(34));
    }
    PageKind writer[4] = {a.kind, a.kind == kColour ? kMono : a.kind, a.kind, a.kind};
    if (banding) {
      while (!result) {
        RECT band;
        result = PrintEscapeResult((short)Escape(dc, NEXTBAND, 0, NULL, &band));
        if (result || IsRectEmpty(&band))
          break;
        Caption(dc, &band, inverse);
        if (!(result = AbortCheck(dc)))
          result = Marks(dc, &band, marksSent);
        for (int k = 0; k < 4 && !result; k++)
          aborted = (result = SendPiece(dc, writer[k], a.colour, parts[k], &band)) < 0;
        if (!result)
          result = AbortCheck(dc);
      }
    } else {
      Caption(dc, NULL, inverse);
      result = Marks(dc, NULL, marksSent);
      for (int k = 0; k < 4 && !result; k++)
        aborted = (result = SendPiece(dc, writer[k], a.colour, parts[k], NULL)) < 0;
      if (!result)
        result = PrintEscapeResult((short)Escape(dc, NEWFRAME, 0, NULL, NULL));
    }
    if (result && !aborted)
      PrintAbortDoc(dc);
    PrintEndDoc(dc, result);
    ProgressEnd(TRUE);
  }
  DeleteDC(dc);
  for (PagePiece &p : parts)
    ClosePiece(p);
  if (printBuffer)
    BufFree(printBuffer);
  if (working)
    DocWorkEnd(&work);
  return result;
}

} // namespace

short PrintPageGdi(short image, short grayBar, short stepBar, short patchBar) {
  return SendPage(PageArgs{kMono, image, grayBar, stepBar, patchBar, FALSE, 0, 0});
}

short PrintPageGdiColor(short image, short grayBar, short stepBar, short patchBar, BOOL colourDevice) {
  return SendPage(PageArgs{kColour, image, grayBar, stepBar, patchBar, colourDevice, 0, 0});
}

short PrintPageGdiStretch(short image, short grayBar, short stepBar, short patchBar, BOOL colour,
                          int width, int height) {
  return SendPage(PageArgs{kStretch, image, grayBar, stepBar, patchBar, colour, width, height});
}
