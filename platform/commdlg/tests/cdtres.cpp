/* Templates of a program's own for the common dialog tests, held by a
 * resource-only library. */
#include <windows.h>

extern "C" int CDTRESHERE(void) { return 1; }
