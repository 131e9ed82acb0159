/* Printer detection: what the selected printer can do, its print mode and
 * the settings file that goes with it. */
#include "print.h"

short PrintDetectPrinter(void) { return -15; }
