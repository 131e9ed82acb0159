/* The shared print records, the page-layout defaults and the page-title
 * buffer that start-up makes, and the exit of printing. */
#include "print.h"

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
  /* The PostScript output state belongs to PostScript output, which is
   * not built yet; start-up goes on without it. */
  if (!PrintPageTitle) {
    PrintPageTitle = static_cast<LPSTR>(AppHeapAlloc(PRINT_TITLE_SIZE));
    if (!PrintPageTitle)
      return 0;
  }
  PrintPageTitle[0] = 0;
  return 1;
}

void PrintShutdown(void) {}
