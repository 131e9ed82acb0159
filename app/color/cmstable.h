/* The CMYK table: CMYK to RGB sampled once from the kit into a 33 x 33 x 33
 * grid with black applied through six tables, cached in KVSEP.TBL; and
 * RGB to CMYK through the kit with the ink tables applied. Stored CMYK
 * bytes are 255 for no ink. */
#pragma once

#include "cms.h"

#define CMYK_GRID 33
#define CMYK_TABLE_BYTES 292123L
#define CMYK_GRID_BYTES 287496L

struct CmykTableRec {
  HGLOBAL block;
  BOOL valid;
  WORD stamp;                 /* the ink stamp it was built for */
  BYTE black[6][256];         /* dark red, green, blue; paper red, green, blue */
  WORD blackStamp;
  KCMXFORM cmykXform;         /* RGB to CMYK of the CMYK device */
  KCMXFORM plateXform;        /* RGB to CMYK of the print device */
  KCMXFORM reverseXform;      /* CMYK device to RGB, while building */
  BOOL errorShown;            /* a missing transform was reported */
};
extern CmykTableRec CmykTable;

#define CMS_IDS_KEY_MFG 5627
#define CMS_IDS_KEY_MDL 5628

void ColorCmykRowToRgb(const BYTE FAR *cmyk, LPBYTE rgb, WORD count);
void ColorCmykRowToBgr(const BYTE FAR *cmyk, LPBYTE bgr, WORD count);
void ColorRgbRowToCmyk(const BYTE FAR *rgb, LPBYTE cmyk, WORD count);
/* Four separate planes: cyan, magenta, yellow, black. */
struct CmykPlanes {
  LPBYTE plane[4];
};
/* Through the print device's transform into planes. */
void ColorRgbRowToCmykPlanes(const BYTE FAR *rgb, const CmykPlanes *planes, WORD count);
void ColorApplyInkPlanes(const CmykPlanes *planes, WORD count);
/* Interleaved CMYK bytes of a buffer of any size. */
void ColorApplyInkBuffer(LPBYTE cmyk, DWORD bytes);
void ColorRgbToCmykInk(const BYTE *rgb, WORD *ink);
void ColorCmykInkToRgb(const WORD *ink, LPBYTE rgb);
void ColorApplyInk(LPBYTE cmyk, WORD count);
void ColorApplyInkRow(LPBYTE cmyk, DWORD count);
KCMXFORM CmsGetOutputXform(BOOL cmykDevice);
/* 0 out of memory or a kit error, 1 built or loaded, 2 already current. */
short CmsLoadCmykTable(BOOL force);
short CmsBuildBlackTables(void);
void CmsSaveCmykDeviceKeys(void);
/* The CMYK device's input-side record, or null. */
const CmsDeviceRecord FAR *CmsCmykDeviceRecord(short device);
/* KVSEP.TBL beside the private INI file. */
void CmsTablePath(LPSTR path, int size);
void CmsDeleteTableFile(void);
