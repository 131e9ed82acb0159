/* Printing: escapes, the spooler's document calls, device modes and the
 * entries every printer driver module exports.
 *
 * A printer driver is a library module <DRIVER>.DRV found through the
 * module search. CreateDC and CreateIC load it and hold it while the DC
 * lives. A program reads and edits the driver's settings through the
 * driver's own exports: ExtDeviceMode (a DEVMODE block), DeviceCapabilities
 * and the older DEVICEMODE, which shows the driver's setup dialog and keeps
 * the result in WIN.INI's [device,port] section.
 *
 * The drivers of this platform: LVMONO ("Mono Raster Printer", one bit,
 * PBM pages), LVCOLOR ("Color Raster Printer", 24 bits, PNG pages), LVTEST
 * (every fact from WIN.INI [LvTest <device>], a journal of every call) and
 * LVOLD (DEVICEMODE only). Printed pages are files JOBnnnn-Ppp.PBM or .PNG;
 * platform/print/README.md says where they go and how tests read the
 * LVTEST journal. */
#pragma once

/* Escapes (Escape's second argument). */
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define SETCOLORTABLE 4
#define GETCOLORTABLE 5
#define FLUSHOUTPUT 6
#define DRAFTMODE 7
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19
#define GETTECHNOLOGY 20

/* Spooler results of the job escapes and calls. */
#define SP_NOTREPORTED 0x4000
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

/* The abort procedure installed with SETABORTPROC or SetAbortProc: called
 * with the printer DC and an error code (0, or SP_OUTOFDISK while waiting
 * for disk space); 0 cancels the job. */
typedef BOOL (*ABORTPROC)(HDC hdc, int code);

typedef struct tagDOCINFO {
  short cbSize;        /* sizeof(DOCINFO) */
  LPCSTR lpszDocName;  /* the job's title */
  LPCSTR lpszOutput;   /* a file to print to instead of the port, or null */
} DOCINFO, *LPDOCINFO;

int Escape(HDC hdc, int escape, int cbInput, LPCSTR inData, void *outData);
int StartDoc(HDC hdc, const DOCINFO *info);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

/* Device modes. */
#define CCHDEVICENAME 32
#define DM_SPECVERSION 0x030A

typedef struct tagDEVMODE {
  char dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;        /* bytes of the public part */
  WORD dmDriverExtra; /* bytes of the driver's own part that follows it */
  DWORD dmFields;     /* DM_* bits of the fields that hold a value */
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength; /* tenths of a millimetre */
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality; /* dots per inch, or a DMRES_ code */
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
} DEVMODE, *PDEVMODE, *LPDEVMODE;

/* dmFields bits. */
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

#define DMPAPER_LETTER 1
#define DMPAPER_A4 9

#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

/* ExtDeviceMode's modes; 0 asks for the size of the driver's block. */
#define DM_UPDATE 1 /* write the result to the driver's settings in WIN.INI */
#define DM_COPY 2   /* write the result to the output block */
#define DM_PROMPT 4 /* show the setup dialog; the result is IDOK or IDCANCEL */
#define DM_MODIFY 8 /* merge the input block's fields first */
#define DM_OUT_DEFAULT DM_UPDATE
#define DM_OUT_BUFFER DM_COPY
#define DM_IN_PROMPT DM_PROMPT
#define DM_IN_BUFFER DM_MODIFY

/* DeviceCapabilities' indexes. */
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13 /* pairs of LONG x and y dots per inch */
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18

/* The driver's exports, as GetProcAddress finds them by name. */
typedef int (*LPFNDEVMODE)(HWND hwnd, HMODULE driver, LPDEVMODE out, LPSTR device, LPSTR port,
                           LPDEVMODE in, LPSTR profile, WORD mode);   /* "ExtDeviceMode" */
typedef DWORD (*LPFNDEVCAPS)(LPSTR device, LPSTR port, WORD index, LPSTR output,
                             LPDEVMODE devmode);                       /* "DeviceCapabilities" */
typedef void (*LPFNDEVICEMODE)(HWND hwnd, HMODULE driver, LPSTR device, LPSTR port); /* "DEVICEMODE" */
