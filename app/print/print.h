/* Printing: the records that every part of printing shares and the print
 * core's entries.
 *
 * The core finds out what the selected printer can do (PrintFacts), keeps
 * the per-printer settings file <Windows directory>\<DRIVER>.QPD with its
 * screens and calibration curves (PrintSettings), holds the user's page
 * choices (PrintLayout, filled by the Print dialog), computes where
 * everything goes on the paper in device pixels (PrintGeometry), makes the
 * calibration bars, and keeps the record of the job in progress (PrintJob,
 * whose operations belong to the print job).
 *
 * Results are signed 16-bit: 1 (or an id) on success, 0 or a negative
 * ErrCode on failure, as each entry says.
 */
#pragma once

#include <windows.h>

/* ---- The selected printer ------------------------------------------- */

/* Capability flags of PrintFacts.caps. */
#define PRINT_CAP_IC 0x0001         /* an information context could be made */
#define PRINT_CAP_COLOR 0x0002      /* colour device */
#define PRINT_CAP_DIBTODEV 0x0008   /* RC_DIBTODEV: SetDIBitsToDevice */
#define PRINT_CAP_PS 0x0010         /* PostScript */
#define PRINT_CAP_PSCOLOR 0x0020    /* PostScript colour */
#define PRINT_CAP_STRETCHDIB 0x0040 /* RC_STRETCHDIB: StretchDIBits */
#define PRINT_CAP_COLORDEV 0x0100   /* colour device that is not 1 bit on 3 planes */

/* Print types. */
#define PRINT_TYPE_MONO 1045
#define PRINT_TYPE_COLOR 1046

/* Print modes. */
#define PRINT_MODE_GDI_NODIB 0 /* GDI without SetDIBitsToDevice */
#define PRINT_MODE_GDI_MONO 1
#define PRINT_MODE_GDI_COLOR 2
#define PRINT_MODE_PS_MONO 3
#define PRINT_MODE_PS_COLOR 4

/* Device-mode resolution when no information context could be made. */
#define PRINT_RES_NONE (-300)
/* dmPrintQuality "high": the device-mode resolution that is no number. */
#define PRINT_RES_HIGH (-4)

/* Curve-set layouts (DocType of the curves for the curve editor). */
#define PRINT_CURVES_GRAY 2
#define PRINT_CURVES_RGB 1
#define PRINT_CURVES_CMYK 11

/* What detection found; valid until the next detection. */
struct PrinterFactsRec {
  WORD caps;          /* PRINT_CAP_... */
  short printType;    /* PRINT_TYPE_... */
  short printMode;    /* PRINT_MODE_... */
  LONG resX, resY;    /* LOGPIXELSX and LOGPIXELSY, dots per inch (300 until read) */
  LONG dmResX, dmResY; /* the resolution the device mode names; PRINT_RES_NONE without IC */
  HGLOBAL devMode;    /* the device mode Printer Setup chose; 0 when none (owned here) */
  short orientation;  /* dmOrientation of the driver's settings, 0 when not given */
  /* Page metrics in twips, made by PrintGetPageMetrics. */
  short offsetX, offsetY;       /* printing offset */
  short printableW, printableH; /* printable area */
  LONG paperW, paperH;          /* the whole paper */
  short measure;                /* [intl] iMeasure when the metrics were made */
  BOOL driverCopies;  /* the driver makes the copies (kept by the print job) */
  WORD curveSetSize;  /* 256, 1024 or 1280 bytes */
  short curveCount;   /* 1, 4 or 5 plate curves */
  short curveLayout;  /* PRINT_CURVES_... */
  BOOL detected;      /* a detection has run and succeeded */
};
extern PrinterFactsRec PrintFacts;

/* 1, or -15 when no printer is named or no information context can be
 * made (the caller shows N010). */
short PrintDetectPrinter(void);
/* Fills both resolutions from the information context and the device mode. */
void PrintReadResolution(HDC ic);
/* Fills the page metrics; 1, or 0 when no DC can be made. */
short PrintGetPageMetrics(BOOL useDevMode);
/* Reads the orientation from the driver when no device mode is kept; 1
 * when the settings were read (or a device mode is kept), else 0. */
short PrintReadOrientation(void);
/* The printer's DC with the kept device mode, or the layout's orientation
 * and copies; 0 when none can be made. */
HDC PrintCreateDC(void);
/* 1 when the driver makes copies itself (DM_COPIES), else 0. */
short PrintDriverCopies(void);
/* The driver module <driver>.DRV, loaded; 0 when it cannot be loaded or
 * the name (from WIN.INI) is not a plain module name of at most 19
 * characters, which keeps a path or another file from being loaded. */
HINSTANCE PrintLoadDriver(LPCSTR driver);
/* Sizes the curve set by the print mode, the settings and the layout's
 * CMYK four pages, and reloads [Active]; the job calls it after the Print
 * dialog, which may switch CMYK four pages. 1, or -1 without memory. */
short PrintSizeCurveSet(void);
/* At start-up: the layout defaults and the page-title buffer; 1 or 0. */
short PrintInit(void);
/* At exit. */
void PrintShutdown(void);

/* ---- The settings file ---------------------------------------------- */

/* Screen shapes. */
#define PRINT_SHAPE_NONE 0
#define PRINT_SHAPE_DIFFUSION 1
#define PRINT_SHAPE_DISPERSED 2
#define PRINT_SHAPE_ROUND 3
#define PRINT_SHAPE_ELLIPTICAL 4
#define PRINT_SHAPE_DIAMOND 5
#define PRINT_SHAPE_LINE 6
#define PRINT_SHAPE_SQUARE 7
#define PRINT_SHAPE_CROSS 8

/* Plates, in the order of the screens and of the job's plate index. */
#define PRINT_PLATE_C 0
#define PRINT_PLATE_M 1
#define PRINT_PLATE_Y 2
#define PRINT_PLATE_K 3

/* The nine screen words, kept together so that they save and restore as
 * one block. */
struct PrintScreensRec {
  short shape;    /* PRINT_SHAPE_... */
  short freq[4];  /* C, M, Y, K: tenths of lines per inch */
  short angle[4]; /* C, M, Y, K: tenths of a degree */
};

/* How the selected printer is driven; one instance, re-read at every
 * detection. "Who" settings: 0 the printer, 1 the program, 2 the printer
 * with its defaults. */
struct PrintSettingsRec {
  PrintScreensRec screens;
  BYTE shadow;    /* darkest output value */
  BYTE highlight; /* lightest output value */
  /* GDI printers (modes 1 and 2). */
  short gdiColor; /* 0 colour, 1 monochrome */
  short gdiScreen;
  short gdiCalibration;
  /* PostScript printers (modes 3 and 4), in this order. */
  short psColor;
  short psSeparation;
  short psScreen;
  short psCalibration;
  short psLevel;        /* 1: Level 2 may be used */
  short psCompress;
  short psAccurateScreen;
  short psCompressType; /* 0 JPEG, 1 LZW */
  short psCompressLevel; /* 1..100 */
  short psDataType;     /* 1 after every successful read */
  BOOL printerLimit;    /* [Internal] PrinterLimit for the two limited devices */
  HGLOBAL curves;       /* curveCount plate curves of 256 bytes, one after another */
};
extern PrintSettingsRec PrintSettings;

/* The settings file of the selected driver: <Windows directory>\<DRIVER>.QPD. */
void PrintSettingsPath(LPSTR out /* 260 */);
/* The file of that name shipped in the program directory, read for
 * [Default] when the Windows directory's file lacks it. */
void PrintShippedSettingsPath(LPSTR out /* 260 */);

/* The nine screens of [Active], else of [Default]; 1, or 0 when either
 * lacks a key or holds a value out of range. */
short PrintReadScreens(LPCSTR file);
/* The default screens for the printer's x resolution and kind. */
void PrintDefaultScreens(void);
/* The screens of [Default], or the default screens when any is missing or
 * out of range. */
void PrintReadDefaultScreens(void);
/* Writes the nine screen keys to [Active]. */
void PrintWriteScreens(void);
/* The output range and the printer kind's group from [Active], else
 * [Default]; 1, or 0 when a key is missing or out of range. */
short PrintReadSettings(LPCSTR file);
/* The default settings of both groups and the full output range. */
void PrintDefaultSettings(void);
/* Writes the output range and the current group to [Active]. */
void PrintWriteSettings(void);
/* useDefault 0: [Active] into the plate curves; 1: [Default] into the
 * curve editor's map set. A plate with a key of the wrong length becomes
 * the identity. */
void PrintLoadCalibrationCurves(LPCSTR file, BOOL useDefault);
/* Writes the plate curves to [Active] (identity curves as empty keys). */
void PrintWriteCurves(void);
/* 0 when every entry equals its index, else 1. */
short PrintCurveIsIdentity(const BYTE FAR *curve);
/* Copies plate curve index (0 gray, 1..4 the channels) into out; a curve
 * beyond the count, or a set that is not there, is the identity. */
void PrintGetCurve(short index, BYTE FAR *out /* 256 */);
/* Two hexadecimal digits (either case) to a byte, and a byte to two
 * upper-case digits (no terminator). */
BYTE PrintHexDigitsToByte(LPCSTR digits);
void PrintByteToHexDigits(BYTE value, LPSTR digits);

/* Output range and curves, for the Options dialog. */
/* Rescales the first curve into the output range when it leaves it. */
void PrintApplyOutputRange(void);
/* The plate curves into the curve editor's map set (the first rescaled
 * into the output range). */
void PrintCurvesToEditor(void);
/* The curve editor's map set back into the plate curves, widening the
 * output range where the first curve leaves it. */
void PrintCurvesFromEditor(void);

/* ---- The user's page choices ---------------------------------------- */

#define PRINT_TITLE_TEMPLATE 128
#define PRINT_TITLE_SIZE 256

/* Kept for the run of the program and saved and restored whole by the
 * Print dialog; lengths in twips (1/1440 inch). */
struct PrintLayoutRec {
  LONG x, y;          /* the printed block's left and top from the paper's edges */
  LONG width, height; /* printed size of the image */
  short keepAspect;   /* 1 at start */
  short fitToPage;
  short centerV;      /* switched on the first time the dialog opens */
  short centerH;
  char title[PRINT_TITLE_TEMPLATE]; /* title template, "&f" at start */
  short copies;       /* 1..32767 */
  short orientation;  /* 1 portrait, 2 landscape, 0 when the driver gives none */
  short cmykFourPages;
  short negative;
  short marks;        /* Printer Marks */
  short emulsionDown;
  short tile;
  LONG tileOverlap;
};
extern PrintLayoutRec PrintLayout;
/* The expanded page title, PRINT_TITLE_SIZE bytes of the small heap made
 * by PrintInit; null before. */
extern LPSTR PrintPageTitle;

/* ---- Where everything goes on the page ------------------------------ */

/* Corners of the crop marks. */
#define PRINT_CROP_TL 0
#define PRINT_CROP_TR 1
#define PRINT_CROP_BR 2
#define PRINT_CROP_BL 3
/* Sides of the registration marks. */
#define PRINT_REG_LEFT 0
#define PRINT_REG_RIGHT 1
#define PRINT_REG_TOP 2
#define PRINT_REG_BOTTOM 3

/* The number of patches of the patch bar. */
#define PRINT_PATCHES 11

/* Device pixels unless noted; 32 bits throughout, so that pages at high
 * resolutions fit. Rectangles are left, top, right, bottom. */
struct PrintGeometryRec {
  LONG printableW, printableH; /* the printable area */
  LONG offsetX, offsetY;       /* the block's start inside the printable area */
  LONG fullW, fullH;           /* printed size of the whole image */
  LONG clipW, clipH;           /* the same, limited to the room on the page */
  LONG visX, visY, visW, visH; /* the visible part, in image pixels */
  RECT block;                  /* everything printed */
  RECT image;
  LONG marginL, marginR, marginT, marginB;
  LONG gap;                    /* between the image and the marks */
  LONG markLen;                /* crop-mark length */
  LONG regSize;                /* registration-mark side */
  RECT crop[4];                /* PRINT_CROP_... */
  RECT reg[4];                 /* PRINT_REG_... */
  RECT caption;
  LONG captionSpace;           /* between caption and image */
  RECT grayBar;
  LONG grayBarSpacing;
  BOOL grayBarCentred;         /* the bar stands below the bottom registration mark */
  RECT stepBar, patchBar;
  LONG barSpacing;
  short patchCount;            /* PRINT_PATCHES with colour bars, else 0 */
  BOOL captionAbove;           /* the caption moved above the patch bar */
};
extern PrintGeometryRec PrintGeometry;

/* Lays out the page for an image buffer of the given DocType whose
 * printed size is layoutW x layoutH image pixels at imageRes dpi; 1, or 0
 * when no printer DC can be made to measure the title. */
short PrintComputeLayout(short buffer, short type, LONG layoutW, LONG layoutH, short imageRes, LPCSTR title);
/* The layout's position and the printable area, twips to device pixels. */
void PrintLayoutToDevice(void);
/* The position and printed size, device pixels back to twips. */
void PrintLayoutFromDevice(void);

/* ---- Calibration bars ------------------------------------------------ */

/* Each maker returns a new document at res dpi (its id), or a negative
 * ErrCode (-1 memory, -3 a row, -10 Esc); Negative and CMYK four pages
 * come from PrintLayout. */
/* Ten gray steps side by side: 8-bit gray, or RGB when color. */
short PrintMakeGrayBar(short width, short height, short res, BOOL color);
/* Ten steps stacked: type DOC_RGB (gray steps) or DOC_CMYK (a plates
 * document). */
short PrintMakeStepBar(short width, short height, short res, short type);
/* Eleven colour patches stacked: DOC_RGB or DOC_CMYK (plates). */
short PrintMakePatchBar(short width, short height, short res, short type);
/* The buffer of plate (PRINT_PLATE_...) of a plates document, a DOC_CMYK
 * document whose image is 0 and whose cyan, magenta, yellow and black
 * 8-bit planes lie in attachedBuffer3 to attachedBuffer6 (freed with it);
 * plate -1 gives the image. 0 when doc is no document. */
short PrintPlateBuffer(short doc, short plate);
/* Switches the bar makers' progress meter off (the preview's small bars)
 * or back on. */
void PrintBarsQuiet(BOOL quiet);

/* ---- The job in progress --------------------------------------------- */

/* The record the job fills before it calls a page driver; read by the
 * page drivers, the dithering and screening routines and the shell. */
struct PrintJobRec {
  short pageDoc;        /* the document whose image the page drivers print */
  BOOL ownsPageDoc;     /* the job made that document and closes it */
  BOOL programCopies;   /* the job prints each page once per copy */
  short firstCopyPass;  /* 1 when the program makes copies, else the copy count */
  short pageNumber;     /* 1 for the first page, up by one per tile */
  short plate;          /* PRINT_PLATE_... while CMYK four pages prints its plates */
  BOOL calibrate;       /* calibrate by program: the plate curves apply */
  BOOL printing;        /* from the job's start to its end */
  BOOL abort;           /* set by the abort dialog's Cancel */
  HWND abortDlg;        /* the modeless abort dialog */
  FARPROC abortProc;    /* instance of the abort procedure */
  FARPROC dlgProc;      /* instance of the abort dialog's procedure */
  LPSTR savedTitle;     /* PRINT_TITLE_SIZE bytes of the small heap, kept */
  DWORD sendTotal;      /* width x height of everything a page sends */
  DWORD sendCount;      /* sent so far */
};
extern PrintJobRec PrintJob;

/* ---- Small services ------------------------------------------------- */

/* The ErrCode of a failed NEXTBAND or NEWFRAME (0 when it succeeded). */
short PrintEscapeResult(short result);
/* Fills target (made with its size and the source's bits per pixel) from
 * source by nearest-neighbour sampling; 1 or a negative ErrCode. type is
 * passed on for 1-bit sources. */
short PrintResampleNearest(short source, short target, short type);
