/* Page layout: where the image, marks, bars and caption go, in device
 * pixels. */
#include "print.h"

short PrintComputeLayout(short, short, LONG, LONG, short, LPCSTR) { return 0; }
void PrintLayoutToDevice(void) {}
void PrintLayoutFromDevice(void) {}
