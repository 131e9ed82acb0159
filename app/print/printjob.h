/* The print job and the GDI page output.
 *
 * File > Print (and "/p" on the command line) runs PrintCommand: the
 * Print dialog, then the job, which cuts the image into tiles or crops
 * it to the printable part, prepares each page at printer resolution in
 * the form the print mode needs (gray, black and white, eight colours,
 * RGB or four ink plates), makes the calibration bars and hands the page
 * to a page driver. Each page-driver call is one spooler job, opened by
 * PrintStartDoc and closed by PrintEndDoc, with the abort dialog up in
 * between. The GDI page drivers send their page band by band through the
 * band writers below; the PostScript page drivers are the PostScript
 * output's (post.h).
 *
 *   printcmd.cpp      PrintCommand, PrintNoteTitle
 *   printdoc.cpp      PrintStartDoc, PrintEndDoc, PrintProgressSending
 *   printabort.cpp    the abort dialog 126 and the abort procedure
 *   printmarks.cpp    crop and registration marks
 *   printcmdjob.cpp   PrintRunJob, PrintRunPlatesJob, the tiling loop
 *   printpage.cpp     PrintPage and PrintPagePlates
 *   printpageprep.cpp the screening dispatchers, plane split, mirror,
 *                     negative
 *   printgdiband.cpp  PrintBlitMonoBand, PrintBlitPlanesRow,
 *                     PrintDibPlanesBand
 *   printgdistretch.cpp PrintStretchRows
 *   printgdipage.cpp  PrintPageGdi, PrintPageGdiColor, PrintPageGdiStretch
 *
 * Results are signed 16-bit ErrCodes: 0 or more success, -1 out of
 * memory, -3 a row the store could not deliver, -10 cancelled by the
 * user, -15 no printer, -16 the job could not start, -17 a printer call
 * failed. Page sizes and positions are device pixels, which pass 32,767
 * at high resolutions: they are int. */
#pragma once

#include <windows.h>

#include "bufstore.h"
#include "post.h"

#include <functional>

/* Codes the job and the page drivers return beside the store's. */
enum {
  PRINT_OK = 0,
  PRINT_ERR_MEMORY = -1,
  PRINT_ERR_ROW = -3,
  PRINT_ERR_CANCEL = -10,
  PRINT_ERR_NOPRINTER = -15,
  PRINT_ERR_START = -16,
  PRINT_ERR_FAILED = -17,
  PRINT_ERR_NOVIEW = -51
};

/* The abort dialog and its texts. */
#define PRINT_DLG_ABORT 126
#define PRINT_ID_ABORT_DEVICE 1013 /* the device name */
#define PRINT_ID_ABORT_PORT 1015   /* " on " and the port */
#define PRINT_ID_ABORT_TO 1016     /* template " to", the document before it */

/* Strings of the job. */
#define PRINT_IDS_PROGRAM 1        /* "Lumivex" */
#define PRINT_IDS_DASH 334         /* " - " */
#define PRINT_IDS_ON 247           /* " on " */
#define PRINT_IDS_PLATELETTER 359  /* + plate: "C", "M", "Y", "K" */
#define PRINT_IDS_PLATENAME 6089   /* + plate: "Cyan" ... "Black" */
#define PRINT_IDS_PAGE 6087        /* " Page " */
#define PRINT_IDS_LOWRES 640       /* the low-resolution question */
#define PRINT_IDS_SPLIT 1090       /* " Splitting into CMYK channels..." */
#define PRINT_IDS_SENDING 1106     /* " Sending image to printer driver..." */
#define PRINT_IDS_PREPARE 1107     /* " Preprocessing for printing..." */

/* The 24,576-byte budget of one band of the band writers. */
#define PRINT_BAND_BYTES 0x6000

/* ---- the job (printcmd*.cpp, printpage*.cpp) ---- */

/* File > Print for the active view: detection, dialog 309, the job.
 * Shows a negative job result itself; -51 (not shown) without a view,
 * -15 (shown) without a printer, 0 when the dialog was cancelled. */
short PrintCommand(HWND owner);
/* Before File > Print: notes whether the page title begins with "#". */
void PrintNoteTitle(void);
/* Whether the page title began with "#" when File > Print was chosen. */
BOOL PrintTitleNoted(void);

/* The job after the Print dialog's OK. */
short PrintRunJob(void);
/* The job when CMYK four pages is on for a colour image. */
short PrintRunPlatesJob(short type);
/* One page or tile of the page document, printed width × height. */
short PrintPage(short type, int width, int height);
/* The four plates of one page or tile. */
short PrintPagePlates(short type, int width, int height);

/* Screening by the screen shape of the printer's settings, at the
 * printer's x resolution: a gray document to a one-bit one, an RGB
 * document to eight colours, a plates document to one-bit plates. The
 * new document id or a negative ErrCode. */
short PrintScreenGray(short doc, int width, int height);
short PrintScreenRgb(short doc, int width, int height);
short PrintScreenPlates(short doc, int width, int height);

/* A plates document (type 11, image word 0, four 8-bit planes C, M, Y,
 * K) from a 32-bit CMYK document; keep 0 complements every byte. */
short PrintSplitCmykPlanes(short doc, BOOL keep);
/* Mirrors the document's image left to right; 1, or 0 on failure. */
short PrintMirrorImage(short doc);
/* Complements the image (or the palette of indexed types); 1 or 0. */
short PrintNegateImage(short doc, short type);

/* ---- document start and end, abort dialog, marks ---- */

/* Before a page driver's first escape: abort dialog, title, STARTDOC.
 * 1, or -16 (PrintEndDoc has then run already). */
short PrintStartDoc(HDC dc);
/* After every page driver, also after a failure: ENDDOC unless the
 * result is negative or the job was cancelled; tears the dialog down
 * and restores the page title. */
void PrintEndDoc(HDC dc, short result);
/* The sending meter (total 256) with the copy, page and plate. */
void PrintProgressSending(void);
/* Crop and registration marks of one band (null: the whole page). */
void PrintDrawMarks(HDC dc, const RECT FAR *band);
/* One registration mark of pen width pen in mark (clipped to band). */
void PrintDrawRegMark(short pen, const RECT FAR *mark, const RECT FAR *band, HDC dc);

/* Dialog procedure of the abort dialog 126 (export 95). */
BOOL CALLBACK DLGPROCABORT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The abort procedure installed with SETABORTPROC (export 96): pumps
 * messages; 0 once the user cancelled. */
BOOL CALLBACK PRTABORTPROC(HDC dc, int code);

/* ---- GDI page output (printgdi*.cpp) ---- */

/* Band writers: 0, or a negative ErrCode after sending ABORTDOC. A row
 * the store cannot deliver gives -3. */
short PrintBlitMonoBand(HDC dc, int x, int y, int width, int height, ROWCURSOR FAR *rows, int srcX,
                        int srcRow);
short PrintBlitPlanesRow(HDC dc, int x, int y, int width, int height, ROWCURSOR FAR *red,
                         ROWCURSOR FAR *green, ROWCURSOR FAR *blue, int srcX, int srcRow);
short PrintDibPlanesBand(HDC dc, int x, int y, int width, int height, ROWCURSOR FAR *red,
                         ROWCURSOR FAR *green, ROWCURSOR FAR *blue, int srcX, int srcRow);
short PrintStretchRows(HDC dc, int dstX, int dstY, int dstWidth, int dstHeight, ROWCURSOR FAR *rows,
                       int srcX, int srcY, int srcWidth, int srcHeight, BOOL colour);

/* Page drivers: document ids, a bar id below 1 is no bar. */
short PrintPageGdi(short image, short grayBar, short stepBar, short patchBar);
short PrintPageGdiColor(short image, short grayBar, short stepBar, short patchBar, BOOL colourDevice);
short PrintPageGdiStretch(short image, short grayBar, short stepBar, short patchBar, BOOL colour,
                          int width, int height);

/* ---- inside the job: what the page drivers and band writers share
 * (printdoc.cpp) ---- */

/* After each row sent: counts width into the sending meter, asks the
 * abort procedure; 0, or -10 once the user cancelled. */
short PrintSendRow(HDC dc, int width);
/* Appends text to out (size bytes in all), cutting what does not fit. */
void PrintAppendCut(LPSTR out, int size, LPCSTR text);
/* ABORTDOC: the spooler drops the job. */
void PrintAbortDoc(HDC dc);
/* What a page's preparation depends on, from the printer's facts and
 * settings: the program screens itself on PostScript with Screen 1 and
 * on GDI printers without SetDIBitsToDevice or with Screen not 2. */
struct PrintPageFacts {
  BOOL ps, psColour, dib, stretch;
  short screen;    /* Screen of the printer's kind */
  BOOL selfScreen; /* the program makes the halftones */
};
PrintPageFacts PrintPageFactsNow(void);
/* The bars are made at device size (sent as they are) rather than at
 * 100 dpi for the driver to stretch. */
BOOL PrintBarsAtDevice(short type);
/* Size and resolution of a bar made for the layout's rectangle. */
void PrintBarSize(short type, const RECT &rect, short *width, short *height, short *res);
/* The gray bar when the layout has one, and with colour bars the step
 * and patch bars of barType (DOC_RGB, DOC_CMYK plates, 0 none); 0 or the
 * makers' error. */
short PrintMakeBars(short type, short barType, short *gray, short *step, short *patch);
/* A bar screened to its rectangle's size; 0 for no bar. */
short PrintScreenBar(short bar, const RECT &rect, short (*screen)(short, int, int));
/* Calls driver once per copy pass, first pass to the copy count, up to
 * the first failure; its last result. */
short PrintEachCopy(const std::function<short()> &driver);
/* The page document becomes doc, owned by the job. */
void PrintReplacePageDoc(short doc);
/* The documents a page makes and its preparation meter; all closed when
 * it goes. */
struct PrintTemps {
  short ids[32] = {};
  int count = 0;
  BOOL metering = FALSE;
  short Keep(short id) {
    if (id > 0 && count < 32)
      ids[count++] = id;
    return id;
  }
  void Preparing(LONG rows); /* the meter " Preprocessing for printing..." */
  void Prepared(void);       /* ends it before the first page driver */
  ~PrintTemps();
};

/* The copy pass being printed, 1 up to the copy count. */
extern short PrintCopyPass;
/* The marks' pen: half a percent of the x resolution, at least 2. */
short PrintMarkPen(void);
/* The abort dialog's line: the quoted document name with its plate, the
 * page with Tile, then tail; cut to size bytes. */
void PrintAbortText(LPSTR out, int size, LPCSTR tail);
