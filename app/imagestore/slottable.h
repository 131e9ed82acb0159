/* Slot tables: the growable tables of fixed-size records behind image
 * buffers, documents and views. A record is named by a positive slot index
 * (the buffer, document or view id); slot 0 is never handed out. Each
 * record is a global block of its own, so the table may grow and move
 * while records stay put; records are reached only between SlotLock and
 * SlotUnlock.
 *
 * The table header is a moveable local block: element size, used count,
 * capacity (slot 0 included), eight reserved words, then one word per
 * slot (the record's block handle, or -1 when free) and one spare word.
 */
#pragma once

#include <windows.h>

/* Kinds of the program-wide tables. */
#define SLOT_KIND_BUFFERS 1
#define SLOT_KIND_DOCUMENTS 2
#define SLOT_KIND_VIEWS 3

#define SLOT_FREE ((WORD)0xFFFF)
#define SLOT_GROWTH 10

/* The program-wide tables, made at start by the buffer, document and view
 * modules; 0 until then. */
extern HLOCAL SlotBufTable;
extern HLOCAL SlotDocTable;
extern HLOCAL SlotViewTable;

/* 0 when there is no memory (or for element size 0). */
HLOCAL SlotTableCreate(WORD elemSize, WORD capacity);
/* 1 when freed; 0 (table kept) while a slot is used, or for a null table. */
short SlotTableDestroy(HLOCAL table);
/* A zero-filled record in the lowest free slot, growing the table by 10
 * when it is full; *table follows the header if it moves. -1 on failure. */
short SlotAlloc(HLOCAL *table);
/* 1 when a used slot was freed with its record; 0 otherwise, also while
 * the record is locked. */
short SlotFree(HLOCAL table, short slot);
/* The record, locked; null for a slot that holds none. */
void *SlotLock(HLOCAL table, short slot);
short SlotUnlock(HLOCAL table, short slot);
/* Number of used slots, their indices written in ascending order when out
 * is given; -1 for a null table. */
short SlotListUsed(HLOCAL table, short *out);

/* By kind: the record block of a used slot, else 0. */
HGLOBAL SlotGetHandle(short kind, short slot);
/* By kind: the slot word (SLOT_FREE for a free slot); 0 for a bad kind or
 * an index outside 1..capacity-1. */
WORD SlotGetRaw(short kind, short slot);
/* By kind: the next used slot after slot (0 to start) with its record
 * block; 0 when none is left; -1 for a negative index, a bad kind or a
 * table that is not made. */
short SlotNext(short kind, short slot, HGLOBAL *record);
