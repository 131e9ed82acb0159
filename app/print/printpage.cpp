/* PrintPage: one page or tile of the page document, prepared in the form
 * its print mode takes and handed to a page driver once per copy pass.
 *
 *   gray          PostScript screens it, or the program screens it to
 *                 one bit, or the driver stretches it
 *   black & white always one bit through the GDI page driver
 *   colour        plates for a PostScript colour printer that separates
 *                 by the program, eight colours when the program screens,
 *                 else RGB stretched by the driver or PostScript
 *
 * The calibration bars are made for the page, at device size when they
 * are sent as they are (one bit, or no StretchDIBits), else at 100 dpi
 * for the driver to stretch. Everything made here is closed at the end. */
#include "printjob.h"

#include "print.h"

#include "convert.h"
#include "doc.h"
#include "docrows.h"
#include "halftone.h"
#include "progress.h"
#include "resample.h"

#include <functional>

namespace {

int Width(const RECT &r) {
  return r.right - r.left;
}
int Height(const RECT &r) {
  return r.bottom - r.top;
}

} // namespace

// Gathers the facts afresh from PrintFacts and PrintSettings at each call, so every page function
// decides by the same rules and nothing has to be kept up to date between pages.
PrintPageFacts PrintPageFactsNow(void) {
  PrintPageFacts f;
  WORD caps = PrintFacts.caps;
  f.ps = (caps & PRINT_CAP_PS) != 0;
  f.psColour = (caps & PRINT_CAP_PSCOLOR) != 0;
  f.dib = (caps & PRINT_CAP_DIBTODEV) != 0;
  f.stretch = (caps & PRINT_CAP_STRETCHDIB) != 0;
  f.screen = f.ps ? PrintSettings.psScreen : PrintSettings.gdiScreen;
  // On a GDI printer the driver is left to screen only when it takes DIBs and gdiScreen is 2; any
  // other combination makes the program screen. On PostScript the program screens only with
  // psScreen 1.
  f.selfScreen = (f.ps && PrintSettings.psScreen == 1) ||
                 (!f.ps && (!f.dib || PrintSettings.gdiScreen != 2));
  return f;
}

// The choice has to match the path the page takes later: a bar that goes out as it is needs device
// pixels, while one that the driver or PostScript stretches can stay small.
BOOL PrintBarsAtDevice(short type) {
  PrintPageFacts f = PrintPageFactsNow();
  return type == DOC_BW || !f.stretch || (f.ps && PrintSettings.psScreen == 1) ||
         (f.dib && PrintSettings.gdiScreen == 1);
}

// Gives the size and resolution a bar is to be made at. Away from device size the rectangle is
// brought to 100 dpi, rounding down: at 300 dpi a bar 600 pixels wide is made 200 wide.
void PrintBarSize(short type, const RECT &rect, short *width, short *height, short *res) {
  if (PrintBarsAtDevice(type)) {
    *width = (short)Width(rect);
    *height = (short)Height(rect);
    *res = (short)PrintFacts.resX;
    return;
  }
  *width = (short)(Width(rect) * 100L / PrintFacts.resX);
  *height = (short)(Height(rect) * 100L / PrintFacts.resY);
  *res = 100;
}

// Returns 0 or the first negative error. The three ids are zeroed first, so a bar that is not
// wanted stays 0, which PrintScreenBar passes on as 0. A barType of 0 asks for the gray bar alone.
short PrintMakeBars(short type, short barType, short *gray, short *step, short *patch) {
  short w, h, res;
  *gray = *step = *patch = 0;
  if (PrintLayout.marks && !IsRectEmpty(&PrintGeometry.grayBar)) {
    PrintBarSize(type, PrintGeometry.grayBar, &w, &h, &res);
    if ((*gray = PrintMakeGrayBar(w, h, res, FALSE)) < 0)
      return *gray;
  }
  // Both colour bars hang on patchCount: a layout without patches gets no step bar either.
  if (barType && PrintGeometry.patchCount > 0) {
    PrintBarSize(type, PrintGeometry.stepBar, &w, &h, &res);
    if ((*step = PrintMakeStepBar(w, h, res, barType)) < 0)
      return *step;
    PrintBarSize(type, PrintGeometry.patchBar, &w, &h, &res);
    if ((*patch = PrintMakePatchBar(w, h, res, barType)) < 0)
      return *patch;
  }
  return 0;
}

// Only a positive id is screened, so an absent bar comes back as 0 and not as an error; a negative
// result is the screening function's own failure.
short PrintScreenBar(short bar, const RECT &rect, short (*screen)(short, int, int)) {
  return bar > 0 ? screen(bar, Width(rect), Height(rect)) : 0;
}

// The pass number travels in the global PrintCopyPass, as the driver takes no argument. Passes run
// from firstCopyPass up to copies: 1 and 3 give three calls, 3 and 3 give one. A negative result
// ends the passes, and the counter goes back to 1 either way.
short PrintEachCopy(const std::function<short()> &driver) {
  short r = 0;
  for (PrintCopyPass = PrintJob.firstCopyPass; PrintCopyPass <= PrintLayout.copies; PrintCopyPass++)
    if ((r = driver()) < 0)
      break;
  PrintCopyPass = 1;
  return r;
}

// The old page document is closed only if the job owns it. The new one is owned from here on, so
// the next replacement closes it; a caller must not close it or keep it in a PrintTemps as well.
void PrintReplacePageDoc(short doc) {
  if (PrintJob.ownsPageDoc && PrintJob.pageDoc > 0)
    DocClose(PrintJob.pageDoc);
  PrintJob.pageDoc = doc;
  PrintJob.ownsPageDoc = TRUE;
}

// Runs on every way out of the page functions: it ends a progress display still open after an
// early error return, then closes the kept documents, last one first.
PrintTemps::~PrintTemps() {
  Prepared();
  while (count > 0)
    DocClose(ids[--count]);
}

// May be called again without harm, as the metering flag lets ProgressEnd run once for each
// Preparing. The page functions call it before the first copy pass, so the preparing display is
// over when the driver starts.
void PrintTemps::Prepared(void) {
  if (metering)
    ProgressEnd(TRUE);
  metering = FALSE;
}

void PrintTemps::Preparing(LONG rows) {
  ProgressBegin(MAKEINTRESOURCE(PRINT_IDS_PREPARE), rows, TRUE);
  metering = TRUE;
}

namespace {

/* A one-bit document of width x height from a black-and-white one. */
short BwAtSize(short doc, int width, int height) {
  WORKCOPY work{};
  short buffer = 0;
  // From here the working copy must be ended whatever happens, so the errors below are carried in
  // out past DocWorkEnd instead of returning at once.
  short r = DocWorkBegin(&work, doc, -1, &buffer);
  if (r < 0)
    return r;
  short out;
  // A size that already fits needs no resampling. Both branches leave in out a buffer that this
  // function must free or hand to a document.
  if (BufGetInfo(buffer, 1) == width && BufGetInfo(buffer, 2) == height) {
    out = BufCopy(0, buffer, 0);
  } else {
    out = BufCreate(1, (short)width, (short)height, 1, 2, 0);
    // A failed resampling frees the new buffer and puts the error in its place, so the one test
    // after DocWorkEnd covers creation and resampling alike.
    if (out > 0 && (r = ResampleImage(buffer, out, DOC_BW)) < 0) {
      BufFree(out);
      out = r;
    }
  }
  DocWorkEnd(&work);
  if (out < 0)
    return out;
  short result = DocCreate(out, (float)PrintFacts.resX, (float)PrintFacts.resY, 0, DOC_BW);
  // Without a document nothing else holds the buffer, so it is freed here.
  if (result < 0)
    BufFree(out);
  return result;
}

/* The gray path. */
short GrayPage(short doc, int width, int height, PrintTemps &temps) {
  PrintPageFacts f = PrintPageFactsNow();
  short gray, step, patch;
  short r = PrintMakeBars(DOC_GRAY, 0, &gray, &step, &patch);
  if (r < 0)
    return r;
  temps.Keep(gray);
  // PostScript does the screening: the gray document goes out unscaled with the size it is to
  // fill, and there is nothing left to prepare.
  if (f.ps && f.screen != 1) {
    temps.Prepared();
    return PrintEachCopy([&] { return PostPageImage(doc, gray, 0, 0, FALSE, width, height); });
  }
  if (f.selfScreen) {
    short bar = temps.Keep(PrintScreenBar(gray, PrintGeometry.grayBar, PrintScreenGray));
    // An error in the bar is carried into image, so the later step is skipped and one test after
    // Prepared catches either failure.
    short image = bar < 0 ? bar : temps.Keep(PrintScreenGray(doc, width, height));
    temps.Prepared();
    if (image < 0)
      return image;
    return PrintEachCopy([&] { return PrintPageGdi(image, bar, 0, 0); });
  }
  if (f.stretch) {
    temps.Prepared();
    return PrintEachCopy([&] { return PrintPageGdiStretch(doc, gray, 0, 0, FALSE, width, height); });
  }
  // Without stretching in the driver the image is brought to device size here, and the driver is
  // then given 0, 0 in place of a size.
  short sized = temps.Keep(
      ResampleGrayToSize(doc, (short)width, (short)height, MAKELONG(PrintFacts.resX, PrintFacts.resY)));
  temps.Prepared();
  if (sized < 0)
    return sized;
  return PrintEachCopy([&] { return PrintPageGdiStretch(sized, gray, 0, 0, FALSE, 0, 0); });
}

/* Black and white: always one bit through GDI. */
short BwPage(short doc, int width, int height, PrintTemps &temps) {
  short gray, step, patch;
  short r = PrintMakeBars(DOC_BW, 0, &gray, &step, &patch);
  if (r < 0)
    return r;
  temps.Keep(gray);
  // For DOC_BW the gray bar was made at device size, so screening keeps its pixels one to one.
  short bar = temps.Keep(PrintScreenBar(gray, PrintGeometry.grayBar, PrintScreenGray));
  short image = bar < 0 ? bar : temps.Keep(BwAtSize(doc, width, height));
  temps.Prepared();
  if (image < 0)
    return image;
  return PrintEachCopy([&] { return PrintPageGdi(image, bar, 0, 0); });
}

/* Plates to a PostScript colour printer, screened by the program or by
 * the printer. */
short PlatesToPostScript(short plates, short gray, short step, short patch, int width, int height,
                         PrintTemps &temps) {
  if (PrintSettings.psScreen == 1) {
    // Each step runs only if the one before it succeeded, and a negative id is handed along the
    // chain to sPlates, the only one that needs testing. A bar that is absent is 0 and does not
    // break the chain.
    short sGray = temps.Keep(PrintScreenBar(gray, PrintGeometry.grayBar, PrintScreenGray));
    short sStep = sGray < 0 ? sGray : temps.Keep(PrintScreenBar(step, PrintGeometry.stepBar, PrintScreenPlates));
    short sPatch = sStep < 0 ? sStep : temps.Keep(PrintScreenBar(patch, PrintGeometry.patchBar, PrintScreenPlates));
    short sPlates = sPatch < 0 ? sPatch : temps.Keep(PrintScreenPlates(plates, width, height));
    temps.Prepared();
    if (sPlates < 0)
      return sPlates;
    return PrintEachCopy([&] { return PostPagePlatesScreened(sPlates, sGray, sStep, sPatch); });
  }
  temps.Prepared();
  // The printer screens: the plates and bars go out as they are, and width and height tell the
  // driver how large to draw.
  return PrintEachCopy([&] { return PostPagePlates(plates, gray, step, patch, width, height); });
}

/* The colour path: an RGB page document. */
short ColourPage(short doc, int width, int height, PrintTemps &temps) {
  PrintPageFacts f = PrintPageFactsNow();
  short gray, step, patch, r;
  // Only a colour PostScript printer comes in here, for plates separated by the program or an
  // image it screens itself. With psScreen 1 and no separation by the program it falls through to
  // the eight-colour path below.
  if (f.psColour && (PrintSettings.psSeparation == 1 || f.screen != 1)) {
    if ((r = PrintMakeBars(DOC_RGB, DOC_CMYK, &gray, &step, &patch)) < 0)
      return r;
    temps.Keep(gray), temps.Keep(step), temps.Keep(patch);
    if (PrintSettings.psSeparation == 1) {
      short plates = temps.Keep(SepRgbToPlates(doc, 0));
      if (plates < 0) {
        temps.Prepared();
        return plates;
      }
      return PlatesToPostScript(plates, gray, step, patch, width, height, temps);
    }
    temps.Prepared();
    return PrintEachCopy([&] { return PostPageImage(doc, gray, step, patch, TRUE, width, height); });
  }
  // From here the bars are made in RGB, so they can pass through the same PrintScreenRgb as the
  // image.
  if ((r = PrintMakeBars(DOC_RGB, DOC_RGB, &gray, &step, &patch)) < 0)
    return r;
  temps.Keep(gray), temps.Keep(step), temps.Keep(patch);
  if (f.selfScreen) {
    short sGray = temps.Keep(PrintScreenBar(gray, PrintGeometry.grayBar, PrintScreenGray));
    short sStep = sGray < 0 ? sGray : temps.Keep(PrintScreenBar(step, PrintGeometry.stepBar, PrintScreenRgb));
    short sPatch = sStep < 0 ? sStep : temps.Keep(PrintScreenBar(patch, PrintGeometry.patchBar, PrintScreenRgb));
    short image = sPatch < 0 ? sPatch : temps.Keep(PrintScreenRgb(doc, width, height));
    temps.Prepared();
    if (image < 0)
      return image;
    // The eight-colour image is the same for both kinds of printer; only the driver that sends it
    // differs.
    if (f.psColour)
      return PrintEachCopy([&] { return PostPageScreened(image, sGray, sStep, sPatch); });
    BOOL device = (PrintFacts.caps & PRINT_CAP_COLORDEV) != 0;
    return PrintEachCopy([&] { return PrintPageGdiColor(image, sGray, sStep, sPatch, device); });
  }
  if (f.stretch) {
    temps.Prepared();
    return PrintEachCopy([&] { return PrintPageGdiStretch(doc, gray, step, patch, TRUE, width, height); });
  }
  short sized = temps.Keep(
      ResampleRgbToSize(doc, (short)width, (short)height, MAKELONG(PrintFacts.resY, PrintFacts.resX)));
  temps.Prepared();
  if (sized < 0)
    return sized;
  return PrintEachCopy([&] { return PrintPageGdiStretch(sized, gray, step, patch, TRUE, 0, 0); });
}

/* CMYK printed in colour on a PostScript colour printer: its own plates. */
short CmykPage(short doc, int width, int height, PrintTemps &temps) {
  short gray, step, patch;
  short r = PrintMakeBars(DOC_RGB, DOC_CMYK, &gray, &step, &patch);
  if (r < 0)
    return r;
  temps.Keep(gray), temps.Keep(step), temps.Keep(patch);
  // FALSE makes the split invert each byte of the planes, where the four-page path asks for them
  // unchanged.
  short plates = temps.Keep(PrintSplitCmykPlanes(doc, FALSE));
  if (plates < 0) {
    temps.Prepared();
    return plates;
  }
  return PlatesToPostScript(plates, gray, step, patch, width, height, temps);
}

} // namespace

short PrintPage(short type, int width, int height) {
  // Declared first, so it lives until the chosen path has returned: the documents made here stay
  // open through the last copy pass.
  PrintTemps temps;
  BOOL mono = PrintFacts.printType == PRINT_TYPE_MONO;
  BOOL psColour = (PrintFacts.caps & PRINT_CAP_PSCOLOR) != 0;
  const PrintGeometryRec &g = PrintGeometry;
  // The display's length is the number of rows to be made, image and bars together, plus 10. An
  // image of 3000 rows with three bars of 60 gives 3190.
  LONG rows = height + Height(g.grayBar) + Height(g.stepBar) + Height(g.patchBar) + 10;
  temps.Preparing(rows);

  short doc = PrintJob.pageDoc;
  BOOL toGray = mono && (type == DOC_RGB || type == DOC_INDEXED || type == DOC_INDEXED16 || type == DOC_CMYK);
  // CMYK stays as it is only on a colour PostScript printer, so a DOC_CMYK that reaches the switch
  // below is never printed in mono and has plates to go to.
  BOOL toRgb = !mono && (type == DOC_INDEXED || type == DOC_INDEXED16 || (type == DOC_CMYK && !psColour));
  if (toGray || toRgb) {
    short converted = toGray ? ConvToGrayImage(doc, type) : ConvToRgbImage(doc, type);
    if (converted < 0)
      return converted;
    // The converted document becomes the job's page document and not a temporary, so it outlives
    // this call. On a failed conversion the job still holds the old one.
    PrintReplacePageDoc(converted);
    doc = converted;
    type = toGray ? DOC_GRAY : DOC_RGB;
  }
  switch (type) {
  case DOC_GRAY:
    return GrayPage(doc, width, height, temps);
  case DOC_BW:
    return BwPage(doc, width, height, temps);
  case DOC_CMYK:
    return CmykPage(doc, width, height, temps);
  // RGB comes here, including indexed and CMYK pages converted above.
  default:
    return ColourPage(doc, width, height, temps);
  }
}
