/* Colour management of LUMIVEX: the dot-gain settings and the ink tables
 * that compensate and simulate printed dot growth, the byte-table helpers
 * they share with the CMYK table (cmstable.h), and the session with the
 * colour kit and its devices. Ink amounts here are 0..255, 255 the most
 * ink. */
#pragma once

#include <windows.h>

/* DotGainSettings: nine measured dot percentages (at nominal 10 .. 90 %)
 * per ink, cyan, magenta, yellow, black, then the stamp. */
#define DOTGAIN_POINTS 9
#define DOTGAIN_INKS 4
struct DotGainSettingsRec {
  BYTE measured[DOTGAIN_INKS][DOTGAIN_POINTS];
  WORD stamp;  /* low byte method; bits 8-14 percentage + 10; bit 15 edited */
};
static_assert(sizeof(DotGainSettingsRec) == 38);
extern DotGainSettingsRec DotGainSettings;

#define DOTGAIN_BY_MEASUREMENT 1
#define DOTGAIN_BY_PERCENT 2
#define DOTGAIN_EDITED 0x8000
/* By percent, 0 %: the identity curves. */
#define INK_DEFAULT_STAMP 2562

/* InkTables: four plates of 512 bytes, cyan, magenta, yellow, black;
 * bytes 0..255 simulate (nominal ink to printed), 256..511 compensate. */
#define INK_PLATE_BYTES 512
#define INK_BLOCK_BYTES 2064
extern HGLOBAL InkTables;
/* The stamp the tables were last built for. */
extern WORD InkTablesStamp;

/* Builds the tables for the stamp; 0 without memory or for an unknown
 * method, else 1. */
short CmsSetInkTables(WORD stamp);
/* All four plates from the measured values. */
void CmsInkFromMeasurement(LPBYTE tables);
/* The power for a dot gain percentage. */
void CmsDotGainGamma(short percent, float *gamma);
/* Bytes 256..511 of the plate as the inverse of bytes 0..255. */
void CmsInvertCurve(LPBYTE plate);
/* The smooth curve through the points into the 256-byte table. */
#define CURVE_NO_MEMORY (-1)
#define CURVE_TOO_MANY (-2)
short CmsCurveFit(short count, const POINT *points, LPBYTE table);
/* Dialog 829; 1 for OK (the settings changed in place), else 0. */
short CmsRunDotGainDialog(HWND owner);

/* A Bresenham line of values from (start, startValue) up to, not
 * including, end. */
void CmsTableLine(LPBYTE table, short end, short endValue, short start, short startValue);
/* Bridges every dip of the table between first and last by a line. */
void CmsTableMakeMonotone(LPBYTE table, short first, short last);

#include <kcms.h>

/* The colour-management session: the devices and configured transforms
 * of the kit, kept in KVCMGR.CFG in the Windows directory. */
#define CMS_DEVICES 15
#define CMS_KINDS 8
#define CMS_NAME_BYTES 16  /* a configuration name: 15 characters and a NUL */
#define CMS_NO_DEVICE 255

#pragma pack(push, 2)
struct CmsConfigHeader {
  WORD time[9];     /* when written, nine-word local time */
  DWORD devices;    /* N */
  DWORD others;     /* configured (non-device) transforms found */
  BYTE zero[12];
};
static_assert(sizeof(CmsConfigHeader) == 38);

struct CmsDeviceRecord {
  DWORD deviceClass;     /* attribute 25 */
  WORD side;             /* 1 input side, 2 output side, 0 unknown */
  DWORD handle;          /* 0 in the file */
  DWORD id;              /* attribute 1 */
  DWORD product, medium, sense;
  float ucr, gcr;
  char brand[256];
  char model[256];
  DWORD space;           /* the device side's colour space */
  DWORD zero1, zero2;
  BYTE spare1[12];
  KCMATTRVALUE created;  /* attribute 17 */
  BYTE spare2[178];
};
static_assert(sizeof(CmsDeviceRecord) == 1024);

struct CmsSlotRecord {
  WORD inUse, inFound, outFound;
  DWORD handle;          /* 0 in the file */
  DWORD id;
  DWORD inRecord, outRecord;
  BYTE setup[20];
};
static_assert(sizeof(CmsSlotRecord) == 42);
#pragma pack(pop)

#define CMS_SIDE_INPUT 1
#define CMS_SIDE_OUTPUT 2
#define CMS_SLOT_BYTES (CMS_DEVICES * CMS_KINDS * 42)
#define CMS_CLASSES 7

struct CmsDeviceSlotsRec {
  BYTE source, cmyk, print, oneShot, scanner, monitor;
};
extern CmsDeviceSlotsRec CmsDeviceSlots;

struct CmsSessionRec {
  BOOL open;                      /* the kit is initialised */
  CmsConfigHeader FAR *header;    /* a kit buffer */
  HGLOBAL deviceBlock, slotBlock;
  CmsDeviceRecord FAR *devices;
  CmsSlotRecord FAR *slots;       /* device-major, kinds 1..8 */
  struct {
    WORD first, count;
  } classes[CMS_CLASSES];         /* classes 1, 2, 5, 3, 6, 17, 18 */
  char names[CMS_DEVICES][CMS_NAME_BYTES];
  KCMINFO info;
  BOOL changed;                   /* the set-up dialog changed the slots */
};
extern CmsSessionRec CmsSession;

/* The slot of a device and kind 1..8. */
CmsSlotRecord FAR *CmsSlot(short device, short kind);

short CmsStartup(void);
void CmsShutdown(void);
short CmsIsAvailable(void);
short CmsKitOpen(void);
short CmsKitClose(void);
/* Opens the file and reads its header: 1 when not older than the kit's
 * configuration and profiles. */
short CmsConfigCheck(void);
/* 1 when the whole file was read and is sound: its size is the header's
 * count of records, at most the kit's, with every record index in range. */
short CmsConfigRead(void);
short CmsConfigBuild(void);
short CmsConfigWrite(void);
/* 0 starts the meter, -1 with Esc, 100 ends it, else a step: 1 after Esc. */
short CmsProgress(LPCSTR message, short value);
void CmsTrimBlanks(LPSTR text, short length);
void CmsFreePtr(void FAR *pointer);
short CmsFormatDeviceName(LPSTR out, const CmsDeviceRecord FAR *record);
/* The file's path in the Windows directory. */
void CmsConfigPath(LPSTR path, int size);
/* CMYK device test: its kind-8 input side and kind-3 output side are one
 * CMYK device. */
BOOL CmsIsCmykDevice(short device);

/* Source and output devices (a source value is a device d for its kind-1
 * transform, 15 + d for its kind-4 transform, 255 for none). */
#define CMS_ERR_NO_MEMORY 17
/* The configured transform for an image being opened: CMYK (type 11) the
 * CMYK device's kind 8, else the one-shot source (used once) or the source
 * device; kit errors shown. 0 when none. */
KCMXFORM CmsGetImageXform(short imageType);
/* The device and kind of a source value; FALSE for none. */
BOOL CmsDecodeSource(BYTE value, short *device, short *kind);
void CmsGetOutputDeviceName(LPSTR out);
/* The source device's own transform as ICC data in a new global block
 * (left locked) and the device's name; 0, the kit's error, 20 without a
 * source device, or 17 without memory. */
short CmsGetOutputXformData(HGLOBAL FAR *data, DWORD FAR *size, LPSTR deviceName);
/* The transform whose identifier is the device record's: 0 with the
 * handle, else the kit's code with handle 0. */
KCMSTATUS CmsFindDeviceXform(short record, KCMXFORM FAR *xform);
void CmsEvaluateRowsInPlace(KCMXFORM xform, LPBYTE rows, WORD pixels, WORD count);
/* One call of the file-read call-back: rows[i] is row firstRow + i of
 * width pixels from column x; height and bottomUp tell which band ends the
 * file. */
struct CmsReadBand {
  LPBYTE FAR *rows;
  WORD count, firstRow, width, bytesPerPixel, height;
  BOOL bottomUp;
  WORD x;
};
/* What CmsTransformReadRows leaves to the caller. */
#define CMS_ROWS_WRITE 0  /* write the rows the band now describes */
#define CMS_ROWS_KEPT 1   /* gathered: nothing to write now */
#define CMS_ROWS_AGAIN 2  /* write the band (earlier rows), then call again with the original band */
/* RGB rows through the image transform. The band describes rows to write:
 * a converted batch, or the rows as they were without a transform, for
 * other than 3 bytes per pixel, or when the buffers cannot be had (then
 * freed). Gathered rows that a band does not continue come back first
 * (CMS_ROWS_AGAIN); a band of no rows, at the end of the read, takes the
 * rows still gathered. */
short CmsTransformReadRows(CmsReadBand *band);
/* Frees the read buffers; after every open. */
void CmsFreeReadBuffers(void);
/* A new palette of every entry through the transform; the old one is
 * deleted. 0 for a missing argument or on failure. */
HPALETTE CmsTransformPalette(HPALETTE palette, KCMXFORM xform);
void CmsSwapSourceDevice(void);

/* A device record as its lists show it: brand and model, and by class the
 * medium, sense, UCR and GCR. */
void CmsDeviceText(const CmsDeviceRecord FAR *record, LPSTR out, int size);
/* Dialog 838, the system configuration's devices; the dialog's result. */
LRESULT CmsRunConfigDialog(HWND owner);
/* The identifiers of the input-side and output-side records of the text,
 * each 0xFFFFFFFF when none. */
void CmsFindDeviceIds(LPCSTR text, DWORD *input, DWORD *output);
/* Joins the transforms of the identifiers (ending with 0) into one; 1. */
short CmsComposeSequence(const DWORD *ids, KCMXFORM *xform);
void CmsSetConfiguredSlot(short kind, short device, KCMXFORM xform, DWORD input, DWORD output);

/* The image-transform slot: the transform taken from an image being
 * opened, 0 when none (the Open dialog fills and frees it). */
extern KCMXFORM CmsImageXformSlot;
/* Dialog 839, the source device of opened images (or, for the scanner,
 * of acquired images); the dialog's result. */
short CmsRunSourceDialog(HWND owner);
short CmsRunSourceDialogForScan(HWND owner);
/* Dialog 841 for printing: on OK the print device, and its name in item
 * 2012 of the calling dialog. */
short CmsRunOutputDialog(HWND dialog);
/* Dialog 841 for the conversion to CMYK: only CMYK devices; on OK the
 * CMYK device. */
short CmsRunConvertOutputDialog(HWND owner);
/* Forgets the lists' remembered selections. */
void CmsResetDeviceLists(void);

/* What the user sees of colour management: the monitor transform (kind 6
 * of the monitor device, or of the CMYK device while a modal dialog is
 * open or a proof is built), the monitor gamma, the print image in device
 * RGB, the soft proof and the kit's Color Configure applet. */
/* Some views are painted through the monitor transform: a proof is open. */
extern BOOL CmsPaintToMonitor;
/* Set while the true-colour picker paints its colour forms for a CMYK
 * image: whatever is painted meanwhile goes through the monitor
 * transform, so that the forms show the colours as the CMYK device
 * prints them. */
extern BOOL CmsPaintingCmykForms;
/* The painter's test: the document is shown in a proof view, or a CMYK
 * image's colour form is being painted; such rows go through the monitor
 * transform. CmsPaintToMonitor is cleared once no proof view is open any
 * more. */
BOOL CmsMonitorShownFor(short doc);
/* A proof document is being built: palettes go through the CMYK device. */
extern BOOL CmsBuildingProof;
/* out = log10(0.5^(1/a)) / log10(0.5^(1/b)), that is b / a; 1 when either
 * is not positive. */
void CmsComputeGammaRatio(float a, float b, float *out);
/* The display correction exponent of a gamma in hundredths: the whole part
 * of 100.1 x the ratio of 1.8 to it. */
short CmsGammaExponent(short hundredths);
/* Display rows (blue, green, red) in place; rows that are not contiguous
 * go through the work block in pieces that fit it. Kit errors leave the
 * pixels unchanged. */
void CmsRowsToMonitor(LPBYTE rows, WORD pixels, WORD count, WORD stride);
/* count rows of 3-byte pixels (blue first when bgr), lineStride apart,
 * in place through an activated transform. */
void CmsEvaluateRgbRows(KCMXFORM xform, LPBYTE first, WORD pixels, WORD count, LONG lineStride, BOOL bgr);
/* One RGB row in place through the monitor device's transform. */
void CmsRowToMonitor(LPBYTE row, WORD count);
/* A new palette of the entries through the transform; 0 on failure. The
 * palette given stays as it is. */
HPALETTE CmsPaletteToMonitor(HPALETTE palette);
/* The work block of CmsRowsToMonitor, set by a dialog that holds one for
 * its length (0 to drop it); without one a block of 32 KB is made on first
 * need and kept. */
void CmsSetMonitorBlock(LPBYTE block, DWORD bytes);
/* Deactivates and frees the kept monitor transform and the own block. */
void CmsReleaseMonitorXform(void);

/* The print image in device RGB for the chosen print device: the buffer
 * to print, -10 when cancelled, or another negative error. */
short CmsConvertForPrinter(short unused, short image);
/* A 24-bit image in place, strip by strip, through an activated transform;
 * 1, or -10 when cancelled or when the image is not 24-bit. */
short CmsTransformImage(short image, KCMXFORM xform);

/* Monitor Gamma (command 4173) and Soft Proof (command 4179). */
LRESULT CmsRunMonitorGammaDialog(HWND owner);
LRESULT CmsSoftProof(HWND owner);
/* The smallest reduction 1..16 at which the document's image fits the MDI
 * client; 16 at most. */
short CmsProofZoom(short doc);
/* Dialog 841 for the proof: on OK the device shown on the monitor. */
short CmsRunProofDeviceDialog(HWND owner);

/* The kit's applet: started by WinExec, open while its module is loaded. */
void CmsRunColorConfigure(void);
BOOL CmsConfigureRunning(void);
/* After the applet changed the kit: the session ended and started again,
 * the monitor transform and the device lists forgotten. */
void CmsRestart(void);
/* The restart when the frame marked one on "KCM_CFG_CHANGE" (a device
 * dialog being activated); 1 when it ran, the mark then cleared. */
short CmsRestartIfPending(void);
