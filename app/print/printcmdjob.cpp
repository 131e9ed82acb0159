/* The print job after the Print dialog's OK: how the copies are made,
 * the low-resolution question, the job's colour and calibration choices,
 * and the pages: the whole image, its visible part, a negative or
 * mirrored copy, or tiles, each handed to PrintPage (PrintPagePlates for
 * CMYK four pages).
 *
 * The view's document is never changed: every page that differs from it
 * is a document of the job's own on a duplicate of the image, closed
 * again after its page. Tiles step by the tile less the overlap; the
 * overlap is kept below the tile, so that every step moves on by at least
 * one pixel whatever overlap an earlier image left behind. */
#include "printjob.h"

#include "print.h"

#include "appinit.h"
#include "doc.h"
#include "docrows.h"
#include "kmisc.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

#include <algorithm>

namespace {

/* What a job keeps to undo at its end. */
struct JobRec {
  WORKCOPY work;
  BOOL working;
  short source;      /* the document the pages are cut from */
  short duplicate;   /* the duplicated image buffer of tiles and copies */
  short channelDoc;  /* the gray document of a single-channel view */
  HPALETTE palette;  /* an indexed image's palette */
  short savedType;   /* PrintFacts.printType before the job */
  short savedFour;   /* PrintLayout.cmykFourPages before the job */
  HCURSOR cursor;
};

void ClosePageDoc(void) {
  if (PrintJob.ownsPageDoc && PrintJob.pageDoc > 0)
    DocClose(PrintJob.pageDoc);
  PrintJob.ownsPageDoc = FALSE;
  PrintJob.pageDoc = 0;
}

/* Copies are the driver's when it can make them, else the job's. */
void ChooseCopies(void) {
  PrintFacts.driverCopies = PrintDriverCopies() == 1;
  PrintJob.programCopies = !PrintFacts.driverCopies;
  PrintJob.firstCopyPass = PrintJob.programCopies ? 1 : PrintLayout.copies;
}

BOOL Gdi(void) {
  return PrintFacts.printMode <= PRINT_MODE_GDI_COLOR;
}

/* A document of the job on buffer (which it takes over) at the printer's
 * resolution; an indexed image gets a copy of the source's palette. */
short MakePageDoc(short buffer, short type, HPALETTE palette) {
  short doc = DocCreate(buffer, (float)PrintFacts.resX, (float)PrintFacts.resY, 0, type);
  if (doc < 0) {
    BufFree(buffer);
    return doc;
  }
  if (palette) {
    HPALETTE copy = KXMISCPALDUPLICATE(palette);
    if (!copy) {
      DocClose(doc);
      return PRINT_ERR_MEMORY;
    }
    DocSetPalette(doc, copy);
  }
  return doc;
}

/* Mirror on GDI printers with Emulsion Down, complement with Negative;
 * the document becomes the page document. */
short TakePage(short doc, short type, BOOL negate) {
  if (PrintLayout.emulsionDown && Gdi() && !PrintMirrorImage(doc)) {
    DocClose(doc);
    return PRINT_ERR_ROW;
  }
  if (negate && PrintLayout.negative && !PrintNegateImage(doc, type)) {
    DocClose(doc);
    return PRINT_ERR_ROW;
  }
  ClosePageDoc();
  PrintJob.pageDoc = doc;
  PrintJob.ownsPageDoc = TRUE;
  return 0;
}

/* The source's image, floating selection merged, duplicated once. */
short Duplicate(JobRec &job) {
  short buffer = 0;
  short r = DocWorkBegin(&job.work, job.source, -1, &buffer);
  if (r < 0)
    return r;
  job.working = TRUE;
  job.duplicate = BufCopy(0, buffer, 0);
  return job.duplicate < 0 ? job.duplicate : 0;
}

short PageOf(short type, BOOL plates, int width, int height) {
  return plates ? PrintPagePlates(type, width, height) : PrintPage(type, width, height);
}

/* Tiles down each column, the columns left to right. */
short Tiles(JobRec &job, short type, BOOL plates) {
  short r = Duplicate(job);
  if (r < 0)
    return r;
  const PrintGeometryRec &g = PrintGeometry;
  int w = BufGetInfo(job.duplicate, 1), h = BufGetInfo(job.duplicate, 2);
  LONG overlap = PrintLayout.tileOverlap;
  int tileW = std::max<int>(1, g.visW), tileH = std::max<int>(1, g.visH);
  int printW = g.clipW, printH = g.clipH;
  int ox = PrintLayout.width > 0 ? (int)((long long)w * overlap / PrintLayout.width) : 0;
  int oy = PrintLayout.height > 0 ? (int)((long long)h * overlap / PrintLayout.height) : 0;
  int dox = (int)((long long)PrintFacts.resX * overlap / 1440);
  int doy = (int)((long long)PrintFacts.resY * overlap / 1440);
  ox = std::clamp(ox, 0, tileW - 1);
  oy = std::clamp(oy, 0, tileH - 1);
  dox = std::clamp(dox, 0, std::max(0, printW - 1));
  doy = std::clamp(doy, 0, std::max(0, printH - 1));
  RECT image = g.image;
  LONG restW = g.fullW;
  r = 0;
  for (int x = g.visX; r >= 0 && x < g.visX + w; x += tileW - ox) {
    int tw = std::min(tileW, g.visX + w - x);
    int pw = x + tileW >= g.visX + w ? (int)restW : printW;
    LONG restH = g.fullH;
    for (int y = g.visY; r >= 0 && y < g.visY + h; y += tileH - oy) {
      int th = std::min(tileH, g.visY + h - y);
      int ph = y + tileH >= g.visY + h ? (int)restH : printH;
      PrintGeometry.image.right = PrintGeometry.image.left + pw;
      PrintGeometry.image.bottom = PrintGeometry.image.top + ph;
      short part = BufShareRect(job.duplicate, 0, (short)x, (short)y, (short)tw, (short)th);
      short doc = part < 0 ? part : MakePageDoc(part, type, job.palette);
      r = doc < 0 ? doc : TakePage(doc, type, !plates);
      if (r >= 0)
        r = PageOf(type, plates, pw, ph);
      restH -= ph - doy;
      PrintJob.pageNumber++;
    }
    restW -= pw - dox;
  }
  PrintGeometry.image = image;
  return r;
}

/* The whole page: the view's document itself, or a copy of it that is
 * cropped to the visible part, mirrored or complemented. */
short WholePage(JobRec &job, short type, BOOL plates) {
  const PrintGeometryRec &g = PrintGeometry;
  BOOL clipped = g.clipW != g.fullW || g.clipH != g.fullH;
  BOOL negate = !plates && PrintLayout.negative;
  if (negate || PrintLayout.emulsionDown || clipped) {
    short r = Duplicate(job);
    if (r < 0)
      return r;
    short buffer = job.duplicate;
    if (clipped) {
      buffer = BufShareRect(job.duplicate, 0, (short)g.visX, (short)g.visY, (short)g.visW, (short)g.visH);
      if (buffer < 0)
        return buffer;
    } else {
      job.duplicate = 0;
    }
    short doc = MakePageDoc(buffer, type, job.palette);
    r = doc < 0 ? doc : TakePage(doc, type, !plates);
    if (r < 0)
      return r;
  }
  return PageOf(type, plates, g.clipW, g.clipH);
}

short Run(short type, BOOL plates) {
  JobRec job{};
  HWND view = ViewActiveWindow();
  job.savedType = PrintFacts.printType;
  job.savedFour = PrintLayout.cmykFourPages;
  short r = PrintSizeCurveSet();
  if (r < 0)
    return r;
  BOOL ps = (PrintFacts.caps & PRINT_CAP_PS) != 0;
  BOOL dib = (PrintFacts.caps & PRINT_CAP_DIBTODEV) != 0;
  PrintJob.calibrate = (ps && PrintSettings.psCalibration == 1) ||
                       (!ps && dib && PrintSettings.gdiCalibration == 1);
  if (plates) {
    PrintFacts.printType = PRINT_TYPE_MONO;
  } else if (PrintFacts.printType == PRINT_TYPE_COLOR &&
             ((ps && PrintSettings.psColor == 1) || (!ps && dib && PrintSettings.gdiColor == 1))) {
    PrintFacts.printType = PRINT_TYPE_MONO;
  }
  PrintJob.printing = TRUE;
  PrintJob.pageDoc = job.source = ViewGetDocId(view);
  PrintJob.ownsPageDoc = FALSE;
  PrintJob.pageNumber = 1;
  PrintJob.plate = PRINT_PLATE_K;
  job.cursor = SetCursor(AppCursors.wait);

  if (type == DOC_INDEXED || type == DOC_INDEXED16) {
    DOCRECORD d;
    if (DocCopyRecord(job.source, &d))
      job.palette = d.palette;
  }
  short channel = plates ? -1 : ViewGetChannel(view);
  if (channel >= 0) {
    /* One channel prints as a gray image of its own. */
    short buffer = 0;
    r = DocWorkBegin(&job.work, job.source, channel, &buffer);
    if (r >= 0) {
      job.working = TRUE;
      short copy = BufCopy(0, buffer, 0);
      short doc = copy < 0 ? copy : MakePageDoc(copy, DOC_GRAY, 0);
      DocWorkEnd(&job.work);
      job.working = FALSE;
      r = doc;
      if (doc > 0) {
        PrintJob.pageDoc = job.source = job.channelDoc = doc;
        type = DOC_GRAY;
        job.palette = 0;
      }
    }
  }
  if (r >= 0)
    r = PrintLayout.tile ? Tiles(job, type, plates) : WholePage(job, type, plates);

  ClosePageDoc();
  if (job.working)
    DocWorkEnd(&job.work);
  if (job.channelDoc > 0)
    DocClose(job.channelDoc);
  if (job.duplicate > 0)
    BufFree(job.duplicate);
  SetCursor(job.cursor);
  PrintLayout.cmykFourPages = job.savedFour;
  PrintJob.printing = FALSE;
  PrintFacts.printType = job.savedType;
  PrintFacts.driverCopies = FALSE;
  return r;
}

} // namespace

short PrintRunJob(void) {
  ChooseCopies();
  HWND view = ViewActiveWindow();
  if (!view)
    return PRINT_ERR_NOVIEW;
  short type = ViewGetDisplayType(view);
  /* A resolution that is not the printer's own distorts dithered dots. */
  if (PrintFacts.dmResX != PrintFacts.resX && PrintFacts.dmResX != PRINT_RES_HIGH &&
      (type == DOC_BW || PrintSettings.gdiScreen == 1) &&
      MsgBoxById(AppFrameWindow, PRINT_IDS_LOWRES, 0, 0) == IDNO)
    return 1;
  if (PrintLayout.cmykFourPages) {
    if (type != DOC_BW && type != DOC_GRAY)
      return PrintRunPlatesJob(type);
    short four = PrintLayout.cmykFourPages;
    PrintLayout.cmykFourPages = 0;
    short r = Run(type, FALSE);
    PrintLayout.cmykFourPages = four;
    return r;
  }
  return Run(type, FALSE);
}

short PrintRunPlatesJob(short type) {
  return Run(type, TRUE);
}
