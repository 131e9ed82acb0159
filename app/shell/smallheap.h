/* The small-block heap: one global memory block that holds the program's
 * small long-lived strings and tables (path, message and printer buffers,
 * plug-in and add-on tables).
 *
 * Each allocation is a 4-byte header (in-use word, size word) followed by
 * the caller's bytes, one after another without gaps. The heap grows in
 * three steps, 16,384 -> 32,768 -> 48,000 -> 65,535 bytes, and never
 * shrinks; freed space is given back only when it was the last allocation.
 */
#pragma once

#include <windows.h>

/* size bytes, the first of them set to 0; NULL when the heap cannot grow
 * to hold them. Every pointer stays valid until AppHeapRelease. */
void FAR *AppHeapAlloc(WORD size);
/* 1 when p was freed or there is no heap; 0 when p is not an allocation
 * of this heap that is in use. */
short AppHeapFree(void FAR *p);
/* Frees the heap block at exit. */
void AppHeapRelease(void);
/* The heap's current size and its free bytes behind the last allocation;
 * both 0 before the first allocation. */
void AppHeapGetInfo(DWORD *size, DWORD *freeBytes);
