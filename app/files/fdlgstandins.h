/* Least stand-ins for what the Open dialog calls of other helpers' areas
 * until they land beside it:
 *   FileIsOpenElsewhere     saving: no view shows a file
 * and of printing, as saving's branch brings it to the shell's stand-ins:
 *   PrintResampleNearest
 */
#pragma once

#include <windows.h>

/* Fills target (its size set) from source by nearest-neighbour sampling;
 * 1, or 0 when the two differ in bits per pixel. */
short PrintResampleNearest(short source, short target, short type);
/* 1 when another view shows a document bound to path. */
short FileIsOpenElsewhere(LPCSTR path, WORD unused, short doc, BOOL includeSelf);
