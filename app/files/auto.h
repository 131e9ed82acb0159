/* Automatic processing: the fixed chain of steps (quarter turn, flip,
 * negative, tone lookup table, resample) that a partner's command 4370 or
 * a batch list's processing text runs on an image buffer. Each step reads
 * one paged buffer and answers a new one, or a negative error code. The
 * parameter block comes from another program or a text: every field is
 * checked before a buffer is made. */
#pragma once

#include <windows.h>

/* The parameter block, 72 bytes of global memory, by byte offset. */
#pragma pack(push, 1)
typedef struct tagAUTOPARAMS {
  short freeInput;    /* 0: free the input when the chain made another buffer */
  short freeBlock;    /* 2: free this block when done */
  short refuse;       /* 4: 3 is refused */
  short turn;         /* 6: quarter turn, 0, 90 or -90 */
  short flip;         /* 8: 0 none, 1 mirror, 2 vertical flip */
  short negative;     /* 10: nonzero, a negative */
  short lutMode;      /* 12: 0, 1, 2, 11 or 12 */
  short gamma[3];     /* 14: red, green, blue, in hundredths */
  BYTE upper[3];      /* 20: upper input levels */
  BYTE lower[3];      /* 23: lower input levels */
  short resample;     /* 26: nonzero, resample */
  short resolution;   /* 28: of the new size */
  short unused;       /* 30 */
  LONG newWidth;      /* 32: in the current unit */
  LONG newHeight;     /* 36 */
  BYTE spare[32];     /* 40..71 */
} AUTOPARAMS;
#pragma pack(pop)
typedef AUTOPARAMS AutoParams;
#define AUTO_PARAMS_BYTES 72

/* Set while a batch list opens a file with a processing text: the chain
 * keeps its result for the opener instead of replying to a partner. */
extern short AutoBatchFlag;
/* The result a batch-mode chain kept, 0 none. */
extern short AutoBatchResult;

/* Error codes of the steps. */
#define AUTO_ERR_ROW (-3)
#define AUTO_ERR_CANCEL (-10)
#define AUTO_ERR_PARAM (-52)

/* Runs the chain on buffer with the block; 1 when it produced a buffer,
 * else 0. Outside batch mode the result id (or 0) is replied to the
 * partner with ReplyMessage. */
short AutoProcessBuffer(HWND window, short buffer, HGLOBAL block);
/* After a batch list opened the current document: 1 when it was processed. */
short AutoProcessNewDoc(void);
/* A processing text of 18 numbers into a block (missing numbers 0). */
void AutoParseText(LPCSTR text, AUTOPARAMS FAR *params);
/* -52 when a field would make a step fail or divide by zero for a buffer
 * of bits per pixel, else 0. */
short AutoCheckParams(const AUTOPARAMS FAR *params, short bits);

/* The steps: a new buffer id, or a negative error code, which the step
 * has shown (-10, Esc, shows nothing). */
short AutoRotate90(short buffer, short angle);
short AutoFlip(short buffer, short kind);
short AutoInvert(short buffer);
short AutoApplyLut(short buffer, short mode, const short FAR *gammas, const BYTE FAR *upper,
                   const BYTE FAR *lower);
/* The working table (WorkLut) applied to the rows of TuneContext's image
 * into a new 8-bit (gray) or 24-bit buffer; -10 without a working table. */
short AutoLutRows(void);
short AutoResample(short buffer, short resolution, LONG width, LONG height);
