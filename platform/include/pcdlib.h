/* The Photo CD access library (PCDLIB.DLL): opens Photo CD image pac files
 * and delivers their pictures at the resolutions the file holds, as grey,
 * indexed or RGB pixels, in the orientation the caller asks for.
 *
 * Callers import the entries by the ordinals given below. Every entry
 * answers a word: PCD_OK, or one of the PCD_ERR_* codes.
 *
 * A picture's extent and every rectangle are given in the orientation set
 * with PCDSETORIENTATION: with PCD_ORIENT_TURNLEFT or PCD_ORIENT_TURNRIGHT
 * a stored 768 x 512 picture is 512 wide and 768 high.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
#define PCD_OK 0
#define PCD_ERR_OPEN 1       /* the file cannot be opened or is no image pac */
#define PCD_ERR_HANDLE 2     /* no such open file */
#define PCD_ERR_ARGUMENT 3   /* a value outside the entry's range */
#define PCD_ERR_RESOLUTION 4 /* the file does not hold that resolution */
#define PCD_ERR_NOTSELECTED 5 /* no resolution selected yet */
#define PCD_ERR_READ 6       /* the file ends or cannot be read */
#define PCD_ERR_MEMORY 7
#define PCD_ERR_TOOMANY 8    /* every handle is in use */

/* Resolution numbers; bit n of PCDGETRESOLUTIONS' mask is number n. */
#define PCD_RES_BASE64 0 /* 64 x 96, not held by image pacs */
#define PCD_RES_BASE16 1 /* 128 x 192 */
#define PCD_RES_BASE4 2  /* 256 x 384 */
#define PCD_RES_BASE 3   /* 512 x 768 */
#define PCD_RES_4BASE 4  /* 1024 x 1536 */
#define PCD_RES_16BASE 5 /* 2048 x 3072 */

/* Orientations: how the stored picture is turned before delivery. The
 * picture's own (PCDGETORIENTATION) is the one that shows it upright. */
#define PCD_ORIENT_STORED 0    /* as stored */
#define PCD_ORIENT_HALF 2      /* a half turn */
#define PCD_ORIENT_TURNLEFT 4  /* a quarter turn anticlockwise */
#define PCD_ORIENT_TURNRIGHT 7 /* a quarter turn clockwise */

/* Pixel formats of PCDREADRECT. */
#define PCD_TYPE_GRAY 0  /* one byte: the luma */
#define PCD_TYPE_RGB 1   /* red, green, blue, for callers that manage colour themselves */
#define PCD_TYPE_BGR 2   /* blue, green, red */
#define PCD_TYPE_INDEX 3 /* one byte: an index into the colour table of PCDMAKECOLORTABLE */

/* Options of PCDSETOPTION, all 0 when a file is opened. */
#define PCD_OPT_SMOOTHCHROMA 1 /* interpolate the half-resolution colour, else repeat it */
#define PCD_OPT_CLIPWHITE 3    /* RGB formats: reference white is full scale and brighter
                                * highlights clip; else the whole range is scaled into 0..255 */

/* The version that PCDGETVERSION gives with its two bytes swapped: the
 * word it stores is 0x3001. */
#define PCD_VERSION 0x0130

/* A rectangle in the current orientation; right and bottom excluded. */
typedef struct tagPCDRECT {
  short left, top, right, bottom;
} PCDRECT, FAR *LPPCDRECT;

/* The colour table block of PCDMAKECOLORTABLE: a word entry count, then
 * the entries, each blue, green, red and a flag byte 0. The indexed format
 * packs 3 bits of red, 3 of green and 2 of blue (red in the top bits), each
 * channel's levels spread evenly over 0..255; the table must be asked for
 * with those bits and a spread of 1 for each channel. */
#define PCD_TABLE_ENTRIES_AT 2

WORD WINAPI PCDREADRECT(WORD handle, const PCDRECT FAR *rect, LPBYTE buffer, LONG lineBytes); /* @2 */
WORD WINAPI PCDOPEN(LPCSTR path, WORD FAR *handle);                                            /* @5 */
WORD WINAPI PCDCLOSE(WORD handle);                                                             /* @6 */
WORD WINAPI PCDSETORIENTATION(WORD handle, WORD orientation);                                  /* @7 */
WORD WINAPI PCDGETRESOLUTIONS(WORD handle, DWORD FAR *mask, WORD FAR *count);                  /* @14 */
WORD WINAPI PCDGETEXTENT(WORD handle, PCDRECT FAR *extent);                                    /* @16 */
WORD WINAPI PCDSETOPTION(WORD handle, LONG value, WORD option);                                /* @17 */
WORD WINAPI PCDMAKECOLORTABLE(WORD reserved1, WORD reserved2, WORD reserved3, WORD reserved4,
                              WORD reserved5, WORD count, WORD reserved6, WORD redBits,
                              WORD greenBits, WORD blueBits, WORD redSpread, WORD greenSpread,
                              WORD blueSpread, HGLOBAL FAR *table);                            /* @21 */
WORD WINAPI PCDSELECTRESOLUTION(WORD handle, WORD resolution);                                 /* @28 */
WORD WINAPI PCDSETIMAGETYPE(WORD handle, WORD type);                                           /* @30 */
WORD WINAPI PCDGETVERSION(WORD FAR *version);                                                  /* @31 */
WORD WINAPI PCDFREEBLOCK(HGLOBAL block);                                                       /* @63 */
WORD WINAPI PCDGETORIENTATION(WORD handle, WORD FAR *orientation);                             /* @79 */

#ifdef __cplusplus
}
#endif
