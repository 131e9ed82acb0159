/* The dialogs every plug-in shares: running a template modally with a
 * parameter block, the light-grey background, the format-info dialog and
 * the Information dialog that describes one file from its FileData.
 *
 * A plug-in describes its Information dialog once in a PLUGINFODESC
 * (template, field and string ids, number rules, report module) and
 * exports two one-line functions: the SHOWDLGFILEDATA entry, which calls
 * PlugShowInfoDialog, and the dialog procedure, which calls
 * PlugInfoDlgProc. Fields a plug-in shows its own way are filled by its
 * fill hook after the common ones, with the helpers below.
 */
#pragma once

#include "plugskel.h"

/* Light-grey dialogs: the flag the format-info dialog paints by (set in
 * the library entry of the plug-ins that want it). */
void PlugSetGreyDialogs(BOOL grey);
BOOL PlugGreyDialogs(void);
/* The WM_CTLCOLOR answer of a light-grey dialog: for buttons, the dialog
 * and static controls the text background becomes light grey and the
 * light-grey brush is returned; 0 (default handling) for the rest. */
BOOL PlugDlgCtlColor(WPARAM dc, LPARAM lParam);

/* Where a dialog entry reports its failures: without a procedure
 * instance (module, place, procDetail, 7015), without a dialog (module,
 * place, dialogDetail, 7018). Module 0 reports neither. */
typedef struct tagPLUGDLGREPORT {
  WORD module, place, procDetail, dialogDetail;
} PLUGDLGREPORT;

/* Runs a template of the library as a modal dialog of parent with block
 * as its parameter, making and freeing the procedure instance. Answers
 * the dialog's result, or -1 after the report when it could not be run. */
int PlugDialogBox(UINT templateId, HWND parent, DLGPROC proc, LPVOID block, const PLUGDLGREPORT *report);

/* SHOWDLGFORMATINFO: the fixed-text dialog, ended by OK or Cancel with 1.
 * Answers 1, or 0 after a report with the skeleton module and place. */
short PlugShowFormatInfo(WORD callerWord, HWND parent, UINT templateId, WORD place);
/* The same with a procedure of the plug-in's own (one that calls
 * DLGPROCFORMATINFO); place 0 leaves a dialog that cannot be made
 * unreported. */
short PlugShowFormatInfoWith(DLGPROC proc, WORD callerWord, HWND parent, UINT templateId, WORD place);

extern "C" BOOL CALLBACK DLGPROCFORMATINFO(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The items of the Information dialog, in the order of PLUGINFODESC.fields. */
enum {
  PLUG_INFO_TYPE,
  PLUG_INFO_WIDTH,
  PLUG_INFO_HEIGHT,
  PLUG_INFO_RES,
  PLUG_INFO_IMAGESIZE,
  PLUG_INFO_NAME,
  PLUG_INFO_FORMAT,
  PLUG_INFO_COMPRESSION,
  PLUG_INFO_PREVIEW,
  PLUG_INFO_FILESIZE,
  PLUG_INFO_READABLE,
  PLUG_INFO_ITEMS
};

/* PLUGINFODESC.resolution: how dots per inch x 10000 become the number shown. */
#define PLUG_RES_TRUNCATED 0 /* xDpi / 10000; metric x 100 / 254, at least 1 */
#define PLUG_RES_ROUNDED 1   /* (xDpi + 5000) / 10000; metric (xDpi + 12700) / 25400 */

/* PLUGINFODESC.shortener. */
#define PLUG_SHORTEN_ANSI 0  /* steps by ANSI characters, names up to 23 */
#define PLUG_SHORTEN_BYTES 1 /* steps by bytes, names up to 12 (8.3) */

/* PLUGINFODESC.compression: which text the Compression field shows. */
#define PLUG_COMPTEXT_BYCODE 0 /* rleId when Compression is 2, else noneId */
#define PLUG_COMPTEXT_RLE 1    /* always rleId */
#define PLUG_COMPTEXT_NONE 2   /* always noneId */
#define PLUG_COMPTEXT_NONZERO 3 /* rleId when Compression is not 0, else noneId */

/* PLUGINFODESC.sizeRule: the image size in bytes. */
#define PLUG_SIZE_TRUNCATED 0 /* (bits x width / 8) x height */
#define PLUG_SIZE_ROWBYTES 1  /* ((bits x width + 7) / 8) x height */
#define PLUG_SIZE_PIXELBYTES 2 /* width x height x ((bits + 7) / 8) */

typedef struct tagPLUGINFOTYPE {
  FioType type;
  UINT nameId;
} PLUGINFOTYPE;

typedef struct tagPLUGINFODESC {
  UINT templateId;
  PLUGDLGREPORT report; /* of SHOWDLGFILEDATA */
  WORD prevId, nextId;  /* the Prev and Next buttons */
  WORD fields[PLUG_INFO_ITEMS]; /* control of each item; 0 = left to the hook */
  UINT pixelsId;        /* "%d Pixels" */
  UINT perInchId, perCmId; /* "%d Pixels/Inch", "%d Pixels/Cm" */
  UINT kbId, bytesId;   /* "%s KB", "%s bytes" */
  UINT yesId, noId, noneId;
  UINT rleId;           /* "RLE compression", or the format's compressed text */
  UINT descriptionId;   /* the Format field */
  const PLUGINFOTYPE *types; /* data type names by FioType */
  WORD typeCount;
  BYTE resolution;      /* PLUG_RES_* */
  BYTE shortener;       /* PLUG_SHORTEN_* */
  BYTE compression;     /* PLUG_COMPTEXT_* */
  BYTE sizeRule;        /* PLUG_SIZE_* */
  BYTE greyByFlag;      /* paint grey only while PlugGreyDialogs(); else always */
  /* Fills or overrides the plug-in's own fields after the common ones,
   * with the record locked; null when there are none. */
  void (*fill)(HWND dialog, LPFILEDATA fd, HGLOBAL fileData);
} PLUGINFODESC;

/* A save-options dialog that chooses one of two radio buttons, 31 and 32:
 * light grey, centred, opened with the current choice, the first radio
 * disabled unless firstEnabled; OK ends it with 1, Cancel and the close
 * box with 0. */
#define PLUG_CHOICE_FIRST 31
#define PLUG_CHOICE_SECOND 32
typedef struct tagPLUGCHOICEDLG {
  DLGPARAMBLOCK base;
  WORD choice;       /* the radio checked: PLUG_CHOICE_FIRST or _SECOND */
  WORD firstEnabled;
} PLUGCHOICEDLG, FAR *LPPLUGCHOICEDLG;
/* Runs it; the dialog's result (1 OK: *choice is the new choice; 0
 * Cancel: *choice unchanged), or -1 after the report. */
int PlugShowChoiceDialog(UINT templateId, DLGPROC proc, WORD callerWord, HWND parent, HGLOBAL fileData,
                         WORD *choice, BOOL firstEnabled, const PLUGDLGREPORT *report);
/* The body of the plug-in's save-options procedure. */
BOOL PlugChoiceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* SHOWDLGFILEDATA: 1 closed with OK or Cancel, 2 Prev, 3 Next, 0 failure
 * (after a report). proc is the plug-in's exported procedure. */
short PlugShowInfoDialog(const PLUGINFODESC *desc, DLGPROC proc, WORD callerWord, HWND parent,
                         HGLOBAL fileData, WORD enablePrev, WORD enableNext);
/* The body of the plug-in's Information dialog procedure. */
BOOL PlugInfoDlgProc(const PLUGINFODESC *desc, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Fills every field from the record, and the Prev and Next buttons. */
void PlugFillInfoDialog(const PLUGINFODESC *desc, HWND dialog, HGLOBAL fileData, WORD enablePrev,
                        WORD enableNext);

/* Field helpers for the fill hooks. A string that cannot be loaded leaves
 * its field empty. */
void PlugSetDlgString(HWND dialog, int id, UINT stringId);
/* The string as a wsprintf format with one number; its "%d" prints the
 * whole value, also above 32767. */
void PlugSetDlgNumber(HWND dialog, int id, UINT formatId, int value);
/* bytes with the "%s bytes" format up to 99 KB, else rounded KB with the
 * "%s KB" format, the number with thousands separators. */
void PlugSetDlgSize(HWND dialog, int id, DWORD bytes, UINT bytesId, UINT kbId);
/* The resolution shown for xDpi (dots per inch x 10000), by rule and the
 * user's measure; *metric tells which format applies. */
int PlugInfoResolution(LONG xDpi, BYTE rule, BOOL *metric);
/* The image size in bytes by rule. */
DWORD PlugInfoImageSize(const IMAGEDESC FAR *image, BYTE rule);

/* v with the user's thousands separator ("sThousand", default ","):
 * 1234567 gives "1,234,567". buffer holds at least 16 bytes. */
void PlugFormatThousands(LPSTR buffer, DWORD v);
/* Shortens a path in place to at most max(n, 30) characters by putting
 * "...\" after the drive and dropping directories after it; 1. */
short PlugShortenPath(LPSTR path, WORD n);
/* The same stepping by bytes and keeping at most 12 characters of the
 * name. */
short PlugShortenPathBytes(LPSTR path, WORD n);
