/* The four PostScript page drivers: one spooler job of one page each,
 * the page's PostScript sent through the driver's pass-through.
 *
 * Every driver follows the same steps: open the rows of the image and
 * the bars, start the job, paint the page black for Negative, mirror it
 * for Emulsion Down, write the caption, send the marks and (for pages
 * the printer screens) the page set-up, then the image and the bars each
 * in its form, and NEWFRAME. The drivers differ only in the forms:
 *
 *   PostPageImage           8-bit gray or RGB (or compressed); the gray
 *                           bar gray; colour bars as plates, or gray
 *                           plates with CMYK four pages
 *   PostPageScreened        three one-bit planes; the gray bar one bit
 *                           through the monochrome band blit
 *   PostPagePlates          four 8-bit plates; the gray bar gray
 *   PostPagePlatesScreened  four one-bit plates; the gray bar one bit
 *
 * A sender that fails has sent ABORTDOC itself; any other failure sends
 * it here. A cancel sends neither ABORTDOC nor anything else: the job is
 * left unfinished and the spooler drops it when the DC goes. */
#include "post.h"

#include "print.h"
#include "printjob.h"

#include "doc.h"
#include "docrows.h"
#include "progress.h"

#include <algorithm>

namespace {

enum Form { kGray8, kRgb8, kPlanes, kCmyk8, kCmyk1, kMonoBlit, kCompressed };

/* One part of the page: its rows and where they go. */
struct Piece {
  BOOL present;
  Form form;
  RECT rect;           /* on the page */
  short buffer;        /* the image buffer (compressed: read by the sender) */
  short width, height; /* of the source */
  int planes;
  ROWCURSOR rows[4];
  BOOL open[4];
};

int PlaneCount(Form form) {
  return form == kPlanes ? 3 : form == kCmyk8 || form == kCmyk1 ? 4 : 1;
}

/* The buffers a form reads: the planes of an eight-colour or plates
 * document, else its image (or the buffer given). */
BOOL BuffersOf(short doc, short buffer, Form form, short ids[4]) {
  if (buffer > 0) {
    ids[0] = buffer;
    return TRUE;
  }
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return FALSE;
  ids[0] = form == kPlanes || form == kCmyk8 || form == kCmyk1 ? d.attachedBuffer3 : d.image;
  ids[1] = d.attachedBuffer4, ids[2] = d.attachedBuffer5, ids[3] = d.attachedBuffer6;
  return TRUE;
}

short OpenPiece(Piece &p, Form form, short doc, short buffer, const RECT &rect) {
  p = Piece{};
  short ids[4] = {};
  short bpp;
  if (!BuffersOf(doc, buffer, form, ids) || ids[0] <= 0 ||
      BufGetSize(ids[0], &p.width, &p.height, &bpp) != 1)
    return PRINT_ERR_ROW;
  p.form = form;
  p.rect = rect;
  p.buffer = ids[0];
  p.planes = form == kCompressed ? 0 : PlaneCount(form);
  for (int k = 0; k < p.planes; k++) {
    if (ids[k] <= 0 || BufOpenRows(ids[k], 0, 0, -1, &p.rows[k]) != 1)
      return PRINT_ERR_ROW;
    p.open[k] = TRUE;
  }
  p.present = TRUE;
  return 0;
}

void ClosePiece(Piece &p) {
  for (int k = 0; k < 4; k++)
    if (p.open[k])
      BufCloseRows(&p.rows[k]);
  p = Piece{};
}

/* Sends one part in its form. The 8-bit forms are scaled to their
 * rectangle; the one-bit forms go one device pixel to one pixel. */
short SendPiece(HDC dc, Piece &p, BOOL colour) {
  int x = p.rect.left, y = p.rect.top;
  int xsize = p.rect.right - p.rect.left, ysize = p.rect.bottom - p.rect.top;
  ROWCURSOR FAR *r = p.rows;
  switch (p.form) {
  case kGray8:
  case kRgb8:
    return PostSendImageRows(dc, x, y, xsize, ysize, p.width, p.height, &r[0], p.form == kRgb8);
  case kCompressed:
    return PostSendCompressed(dc, x, y, xsize, ysize, p.width, p.height, p.buffer, colour);
  case kPlanes:
    return PostSendPlaneRows(dc, x, y, p.width, p.height, &r[0], &r[1], &r[2]);
  case kCmyk8:
    return PostSendCmykRows(dc, x, y, xsize, ysize, p.width, p.height, &r[0], &r[1], &r[2], &r[3]);
  case kCmyk1:
    return PostSendCmykPlaneRows(dc, x, y, p.width, p.height, &r[0], &r[1], &r[2], &r[3]);
  case kMonoBlit:
    return PrintBlitMonoBand(dc, x, y, std::min<int>(xsize, p.width), std::min<int>(ysize, p.height), &r[0],
                             0, 0);
  }
  return PRINT_ERR_FAILED;
}

/* What comes before the image: Negative's black page, Emulsion Down's
 * mirror, the caption (white on a negative page) and the marks. */
short PageTop(HDC dc) {
  short r = 0;
  BOOL negative = PrintLayout.negative != 0;
  if (negative) {
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    RECT page = {0, 0, (int)PrintGeometry.printableW, (int)PrintGeometry.printableH};
    FillRect(dc, &page, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
  if (PrintLayout.emulsionDown) {
    LPSTR mirror = PostGetFragment(34);
    r = mirror ? PostSendText(dc, mirror) : (short)PRINT_ERR_FAILED;
  }
  const RECT &caption = PrintGeometry.caption;
  if (!r && PrintPageTitle && PrintPageTitle[0] && !IsRectEmpty(&caption))
    TextOut(dc, caption.left, caption.top, PrintPageTitle, lstrlen(PrintPageTitle));
  if (negative) {
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
  }
  if (!r && PrintLayout.marks)
    r = PostSendMarks(dc);
  return r;
}

struct PageArgs {
  short image, grayBar, stepBar, patchBar;
  Form imageForm, grayForm, barForm;
  BOOL setup;        /* the printer screens: send the page set-up */
  BOOL colour;       /* the page set-up's colour flag */
  BOOL work;         /* the image through a work copy (floating merged) */
  int width, height; /* the image's printed size; 0: its own */
};

short SendPage(const PageArgs &a) {
  BOOL marks = PrintLayout.marks != 0;
  BOOL gray = marks && a.grayBar > 0 && !IsRectEmpty(&PrintGeometry.grayBar);
  BOOL bars = marks && a.patchBar > 0 && PrintGeometry.patchCount > 0;
  WORKCOPY work{};
  short buffer = 0, r = 0;
  if (a.work) {
    r = DocWorkBegin(&work, a.image, -1, &buffer);
    if (r < 0)
      return r;
  }
  HDC dc = PrintCreateDC();
  if (!dc) {
    if (a.work)
      DocWorkEnd(&work);
    return PRINT_ERR_NOPRINTER;
  }
  Piece parts[4] = {};
  RECT image = PrintGeometry.image;
  if (a.width > 0 && a.height > 0) {
    image.right = image.left + a.width;
    image.bottom = image.top + a.height;
  }
  Form imageForm = a.imageForm;
  if (a.work && PrintSettings.psLevel == 1 && PrintSettings.psCompress == 1)
    imageForm = kCompressed;
  r = OpenPiece(parts[0], imageForm, a.image, buffer, image);
  if (!r && gray)
    r = OpenPiece(parts[1], a.grayForm, a.grayBar, 0, PrintGeometry.grayBar);
  if (!r && bars)
    r = OpenPiece(parts[2], a.barForm, a.stepBar, 0, PrintGeometry.stepBar);
  if (!r && bars)
    r = OpenPiece(parts[3], a.barForm, a.patchBar, 0, PrintGeometry.patchBar);
  PrintJob.sendTotal = PrintJob.sendCount = 0;
  for (Piece &p : parts)
    if (p.present)
      PrintJob.sendTotal += (DWORD)p.width * p.height;

  short started = r ? r : PrintStartDoc(dc);
  if (started < 0) {
    r = started;
  } else {
    BOOL aborted = FALSE; /* a sender failed and sent ABORTDOC itself */
    BOOL metering = FALSE;
    r = PageTop(dc);
    if (!r) {
      PrintProgressSending();
      metering = TRUE;
      if (a.setup)
        r = PostSendPageSetup(dc, a.colour);
    }
    for (int k = 0; k < 4 && !r; k++)
      if (parts[k].present)
        aborted = (r = SendPiece(dc, parts[k], a.colour)) < 0;
    if (!r)
      r = PrintEscapeResult((short)Escape(dc, NEWFRAME, 0, NULL, NULL));
    if (r == PRINT_ERR_CANCEL || PrintJob.abort)
      r = PRINT_ERR_CANCEL;
    else if (r && !aborted)
      PrintAbortDoc(dc);
    if (metering)
      ProgressEnd(TRUE);
    PrintEndDoc(dc, r);
  }
  DeleteDC(dc);
  for (Piece &p : parts)
    ClosePiece(p);
  if (a.work)
    DocWorkEnd(&work);
  return r;
}

} // namespace

short PostPageImage(short image, short grayBar, short stepBar, short patchBar, BOOL colour, int width,
                    int height) {
  Form bars = PrintLayout.cmykFourPages ? kGray8 : kCmyk8;
  return SendPage(PageArgs{image, grayBar, stepBar, patchBar, colour ? kRgb8 : kGray8, kGray8, bars, TRUE,
                           colour, TRUE, width, height});
}

short PostPageScreened(short image, short grayBar, short stepBar, short patchBar) {
  return SendPage(
      PageArgs{image, grayBar, stepBar, patchBar, kPlanes, kMonoBlit, kPlanes, FALSE, FALSE, FALSE, 0, 0});
}

short PostPagePlates(short plates, short grayBar, short stepBar, short patchBar, int width, int height) {
  return SendPage(
      PageArgs{plates, grayBar, stepBar, patchBar, kCmyk8, kGray8, kCmyk8, TRUE, TRUE, FALSE, width, height});
}

short PostPagePlatesScreened(short plates, short grayBar, short stepBar, short patchBar) {
  return SendPage(
      PageArgs{plates, grayBar, stepBar, patchBar, kCmyk1, kMonoBlit, kCmyk1, FALSE, FALSE, FALSE, 0, 0});
}
