/* The shared print records, the page-layout defaults and the page-title
 * buffer that start-up makes, and the exit of printing. */
#include "print.h"

#include "post.h"
#include "smallheap.h"

#include <cstring>

PrinterFactsRec PrintFacts;
PrintSettingsRec PrintSettings;
PrintLayoutRec PrintLayout;
PrintGeometryRec PrintGeometry;
PrintJobRec PrintJob;
LPSTR PrintPageTitle;

namespace {

/* The page layout as the program starts with it: keep aspect ratio on,
 * everything else off, one copy, the document name as title. */
void LayoutDefaults(void) {
  PrintLayout = PrintLayoutRec{};
  PrintLayout.keepAspect = 1;
  std::strcpy(PrintLayout.title, "&f");
  PrintLayout.copies = 1;
}

} // namespace

short PrintInit(void) {
  LayoutDefaults();
  /* Without the PostScript fragments and the JPEG codec's parameter
   * block nothing can be printed on a PostScript printer. */
  if (!PostLoadFragments() || !PostJpegParamsAlloc())
    return 0;
  PrintPageTitle = static_cast<LPSTR>(AppHeapAlloc(PRINT_TITLE_SIZE));
  return PrintPageTitle ? 1 : 0;
}

/* The title buffer and the fragments go back to the heap, so that a
 * later start (the tests start the program many times in one process)
 * makes new ones. */
void PrintShutdown(void) {
  if (PrintPageTitle)
    AppHeapFree(PrintPageTitle);
  PrintPageTitle = nullptr;
  PostReleaseFragments();
}
