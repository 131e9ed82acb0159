/* The calibration bars printed beside the image. */
#include "print.h"

short PrintMakeGrayBar(short, short, short, BOOL) { return -1; }
short PrintMakeStepBar(short, short, short, short) { return -1; }
short PrintMakePatchBar(short, short, short, short) { return -1; }
void PrintBarsQuiet(BOOL) {}
