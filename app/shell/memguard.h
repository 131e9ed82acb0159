/* Low-memory guards: tests of the free system resources and trial
 * allocations made before operations that need memory. Each tells the user
 * when it fails and report is set. */
#pragma once

#include <windows.h>

/* Below this share of free system resources, in percent, the guards fail. */
#define APP_MIN_RESOURCES 30

/* 1 when 262,144 bytes can be had; else 0 (the out-of-memory box). */
short AppCheckAlloc256K(BOOL report);
/* 0 when resources are low (-64) or 131,072 bytes cannot be had (-1). */
short AppCheckMemory(BOOL report);
/* -64 when resources are low, else 1. */
short AppCheckResources(BOOL report);
/* The guard before commands: -64 for low resources; with fullCheck,
 * AppCheckMemory must pass; with bytes, a trial allocation of that many
 * must succeed (-1 otherwise); else 1. */
short AppCheckMemoryFor(BOOL report, BOOL fullCheck, DWORD bytes);
/* AppCheckMemory that first drops the undo data when a silent check
 * fails and undo holds any. */
short AppCheckMemoryFreeUndo(BOOL report);
HGLOBAL AppGlobalAlloc(UINT flags, DWORD size);
