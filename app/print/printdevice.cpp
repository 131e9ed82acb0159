/* The printer driver's device mode: resolution, orientation, copies, the
 * page metrics and the printer DC made with them. */
#include "print.h"

void PrintReadResolution(HDC) {}
short PrintGetPageMetrics(BOOL) { return 0; }
short PrintReadOrientation(void) { return 0; }
HDC PrintCreateDC(void) { return 0; }
short PrintDriverCopies(void) { return 0; }
