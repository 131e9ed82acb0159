/* The marquee's tables and painting state, shared by its builder and its
 * painter (and read by the tests). */
#pragma once

#include <windows.h>

#include <climits>

/* Edge flags of a run. */
#define MQ_LEFT 1
#define MQ_TOP 2
#define MQ_RIGHT 4
#define MQ_BOTTOM 8

/* Masks of this many rows or more are painted by scanning the mask. */
#define MQ_MAX_ROWS 8000

#pragma pack(push, 1)
typedef struct tagMQROW {
  WORD firstSingle, singleCount, firstEdge, edgeCount;
} MQROW;
typedef struct tagMQSINGLE {
  BYTE flags;
  WORD x;
} MQSINGLE;
typedef struct tagMQEDGE {
  BYTE flags;
  WORD x;
  WORD length; /* 2 or more */
} MQEDGE;
#pragma pack(pop)
static_assert(sizeof(MQROW) == 8 && sizeof(MQSINGLE) == 3 && sizeof(MQEDGE) == 5);

/* The three movable blocks (0 while not built) and their fill. */
typedef struct tagMARQUEETABLES {
  HGLOBAL rowIndex, singles, edges;
  short rows;
  WORD singleCapacity, edgeCapacity;
  WORD singleCount, edgeCount;
} MARQUEETABLES;
extern MARQUEETABLES MarqueeTables;

/* 1 with fresh tables for a mask of rows rows; -1 (none) at 8000 rows or
 * more or without memory. */
short MarqueeAlloc(short rows);
/* One run of a row; 1, or -1 when its table is full. */
short MarqueeAppend(BYTE flags, short x, short row, short length);

/* The content of a mask as a scan finds it: the box of its non-zero bytes
 * and the box of its selected ones (left > right while none). */
struct MQCONTENT {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  int selLeft = INT_MAX, selTop = INT_MAX, selRight = -1, selBottom = -1;
  void Extend(int x, int y) {
    left = x < left ? x : left;
    right = x > right ? x : right;
    top = y < top ? y : top;
    bottom = y > bottom ? y : bottom;
  }
  void Selected(int x0, int x1, int y) {
    selLeft = x0 < selLeft ? x0 : selLeft;
    selRight = x1 > selRight ? x1 : selRight;
    selTop = y < selTop ? y : selTop;
    selBottom = y > selBottom ? y : selBottom;
  }
};
/* Called for each run with a flag; FALSE stops the scan. */
typedef BOOL (*MQRUNPROC)(void *data, BYTE flags, short x, short row, short length);
/* Scans rows first..last - 1 of a mask for its selected runs: 1, -1 when
 * the run procedure stopped it, or the store's code. */
short MarqueeScanRows(short mask, short width, short height, short first, short last, MQRUNPROC run, void *data,
                      MQCONTENT *content);

/* Painting: the pattern brush's origin (0..7 each) and the rows already
 * painted in the current pass. */
extern POINT MarqueeOrigin;
extern short MarqueeBand;
/* The 8 x 8 pattern of the ants: four dark, four light, moving one pixel
 * a row. */
HBRUSH MarqueeBrush(void);
