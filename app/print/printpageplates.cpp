/* PrintPagePlates: CMYK four pages, one page for each of the cyan,
 * magenta, yellow and black plates of a colour image.
 *
 * The image and the two colour bars are separated into plates, each
 * plane taken out as a gray document of its own (complemented with
 * Negative); each plate then goes out as a gray page, screened by the
 * printer, stretched by the driver or screened by the program with that
 * plate's screen. The gray bar goes only with the black plate. */
#include "printjob.h"

#include "print.h"

#include "convert.h"
#include "doc.h"
#include "halftone.h"
#include "resample.h"
#include "smallheap.h"

#include <cstring>

namespace {

short *PlaneWord(DOCRECORD &d, int k) {
  short *words[4] = {&d.attachedBuffer3, &d.attachedBuffer4, &d.attachedBuffer5, &d.attachedBuffer6};
  return words[k];
}

/* Takes the four planes out of a plates document (which the page closes
 * without them) as gray documents, complemented with Negative. */
short TakePlanes(short plates, short out[4], PrintTemps &temps) {
  DOCRECORD d;
  short ids[4] = {};
  LPDOCRECORD p = DocLock(plates);
  if (!p)
    return PRINT_ERR_ROW;
  d = *p;
  for (int k = 0; k < 4; k++) {
    ids[k] = *PlaneWord(*p, k);
    *PlaneWord(*p, k) = 0;
  }
  DocUnlock(plates);
  short r = 0;
  for (int k = 0; k < 4; k++) {
    out[k] = 0;
    if (ids[k] <= 0) {
      r = PRINT_ERR_ROW;
      continue;
    }
    if (r < 0) {
      BufFree(ids[k]);
      continue;
    }
    short doc = DocCreate(ids[k], d.xRes, d.yRes, 0, DOC_GRAY);
    if (doc < 0) {
      BufFree(ids[k]);
      r = doc;
      continue;
    }
    out[k] = temps.Keep(doc);
    if (PrintLayout.negative && !PrintNegateImage(doc, DOC_GRAY))
      r = PRINT_ERR_ROW;
  }
  return r;
}

/* One plate's page: the plate, its bar planes and (black only) the gray
 * bar. */
short PlatePage(short plate, short gray, short step, short patch, int width, int height,
                BOOL first, PrintTemps &temps) {
  PrintPageFacts f = PrintPageFactsNow();
  if (f.ps && f.screen != 1)
    return PrintEachCopy([&] { return PostPageImage(plate, gray, step, patch, FALSE, width, height); });
  if (!f.ps && f.dib && PrintSettings.gdiScreen == 2) {
    if (f.stretch)
      return PrintEachCopy([&] { return PrintPageGdiStretch(plate, gray, step, patch, FALSE, width, height); });
    if (!first)
      temps.Preparing(height);
    short sized = temps.Keep(
        ResampleGrayToSize(plate, (short)width, (short)height, MAKELONG(PrintFacts.resX, PrintFacts.resY)));
    temps.Prepared();
    if (sized < 0)
      return sized;
    return PrintEachCopy([&] { return PrintPageGdiStretch(sized, gray, step, patch, FALSE, 0, 0); });
  }
  short sGray = temps.Keep(PrintScreenBar(gray, PrintGeometry.grayBar, PrintScreenGray));
  short sStep = sGray < 0 ? sGray : temps.Keep(PrintScreenBar(step, PrintGeometry.stepBar, PrintScreenGray));
  short sPatch = sStep < 0 ? sStep : temps.Keep(PrintScreenBar(patch, PrintGeometry.patchBar, PrintScreenGray));
  short image = sPatch < 0 ? sPatch : temps.Keep(PrintScreenGray(plate, width, height));
  if (image < 0)
    return image;
  return PrintEachCopy([&] { return PrintPageGdi(image, sGray, sStep, sPatch); });
}

} // namespace

short PrintPagePlates(short type, int width, int height) {
  PrintTemps temps;
  /* The page title is extended per plate; keep it as it came, whole. */
  LPSTR title = (LPSTR)AppHeapAlloc(PRINT_TITLE_SIZE);
  if (!title)
    return PRINT_ERR_MEMORY;
  lstrcpyn(title, PrintPageTitle ? PrintPageTitle : "", PRINT_TITLE_SIZE);

  const PrintGeometryRec &g = PrintGeometry;
  temps.Preparing(height + (g.grayBar.bottom - g.grayBar.top) + (g.stepBar.bottom - g.stepBar.top) +
                  (g.patchBar.bottom - g.patchBar.top) + 10);
  short gray, step, patch, doc = PrintJob.pageDoc;
  short r = PrintMakeBars(DOC_RGB, DOC_CMYK, &gray, &step, &patch);
  temps.Keep(gray), temps.Keep(step), temps.Keep(patch);
  if (r >= 0 && (type == DOC_INDEXED || type == DOC_INDEXED16)) {
    short rgb = ConvToRgbImage(doc, type);
    if (rgb < 0)
      r = rgb;
    else
      PrintReplacePageDoc(doc = rgb), type = DOC_RGB;
  }
  short plates[4] = {}, steps[4] = {}, patches[4] = {};
  if (r >= 0) {
    short p = temps.Keep(type == DOC_CMYK ? PrintSplitCmykPlanes(doc, TRUE) : SepRgbToPlates(doc, 1));
    r = p < 0 ? p : TakePlanes(p, plates, temps);
  }
  if (r >= 0 && step > 0)
    r = TakePlanes(step, steps, temps);
  if (r >= 0 && patch > 0)
    r = TakePlanes(patch, patches, temps);
  temps.Prepared();

  for (short k = PRINT_PLATE_C; r >= 0 && k <= PRINT_PLATE_K; k++) {
    PrintJob.plate = k;
    r = PlatePage(plates[k], k == PRINT_PLATE_K ? gray : 0, steps[k], patches[k], width, height,
                  k == PRINT_PLATE_C, temps);
  }
  PrintJob.plate = PRINT_PLATE_K;
  if (PrintPageTitle)
    lstrcpyn(PrintPageTitle, title, PRINT_TITLE_SIZE);
  AppHeapFree(title);
  return r;
}
