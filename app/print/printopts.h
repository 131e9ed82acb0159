/* The printer's option dialogs: Options (820) with its Compress Options
 * (833) and Halftone Screen (317) dialogs, which edit the selected
 * printer's settings and write them to its settings file, and Printer
 * Setup (310), which lists the printers WIN.INI names, makes one of them
 * the selected printer and keeps its driver's settings as the program's
 * device mode.
 *
 *   printopts.cpp      File > Print > Options, the snapshot for Cancel
 *   printoptsdlg.cpp   dialog 820: its commands and field checks
 *   printoptsupd.cpp   dialog 820: what is offered in each print mode
 *   printoptsnum.cpp   tenths in text and their checks
 *   printoptscomp.cpp  dialog 833
 *   printoptsht.cpp    dialog 317
 *   printoptsstate.cpp what these share (printoptsint.h): the printer's
 *                      names, its driver's resolutions, the curve set
 *   printsetup.cpp     File > Print > Printer Setup, dialog 310
 *   printsetuplist.cpp the printer list from WIN.INI [devices]
 *   printsetupdev.cpp  the driver's device mode: read, set, prompt, copy
 */
#pragma once

#include <windows.h>

/* Dialog templates. */
#define IDD_PRINTOPTIONS 820
#define IDD_PRINTCOMPRESS 833
#define IDD_PRINTHALFTONE 317
#define IDD_PRINTSETUP 310

/* Help contexts of the dialogs while they run. */
#define PRINT_HELP_SETUP 4192
#define PRINT_HELP_OPTIONS 4193
#define PRINT_HELP_HALFTONE 45091
#define PRINT_HELP_CALIBRATE 45092
#define PRINT_HELP_COMPRESS 45094

/* Texts: the compression types and the draft-to-high quality codes. */
#define IDS_PRINT_JPEG 6080
#define IDS_PRINT_LZW 6081
#define IDS_PRINT_HIGH 6083 /* 6083 to 6086: High, Medium, Low, Draft */

/* Dialog 820's controls. */
#define OPT_PRINTER 2010
#define OPT_TARGET 2012
#define OPT_RESOLUTION 81
#define OPT_FREQ 71
#define OPT_ANGLE 72
#define OPT_SHADOW 73
#define OPT_HIGHLIGHT 74
#define OPT_SHADOW_SPIN 161
#define OPT_HIGHLIGHT_SPIN 162
#define OPT_ACCURATE 51
#define OPT_LEVEL2 52
#define OPT_COMPRESS 53
#define OPT_COLOR 31           /* Print Type: 31 colour, 32 monochrome */
#define OPT_MONO 32
#define OPT_SEP_PROGRAM 34     /* Separation: 34 by the program, 35 by printer defaults */
#define OPT_SEP_DEFAULT 35
#define OPT_SCREEN_PRINTER 36  /* Halftone: 36, 37 by the program, 38 */
#define OPT_SCREEN_PROGRAM 37
#define OPT_SCREEN_DEFAULT 38
#define OPT_CAL_PRINTER 39     /* Calibration: 39, 40 by the program, 41 */
#define OPT_CAL_PROGRAM 40
#define OPT_CAL_DEFAULT 41
#define OPT_HALFTONE 101
#define OPT_CALIBRATE 102
#define OPT_COMPRESSDLG 103
#define OPT_DOTGAIN 104
#define OPT_DEFAULT 105
#define OPT_RESET 106

/* Dialog 833's controls. */
#define CMP_TYPE 81
#define CMP_LEVEL 71
#define CMP_SCROLL 161

/* Dialog 317's controls: the shape list, then per plate (cyan, magenta,
 * yellow, black) a swatch, a frequency edit and an angle edit, three ids
 * apart. */
#define HT_SHAPE 1029
#define HT_LABEL_FIRST 1030    /* 1030 to 1033 */
#define HT_SWATCH_CYAN 1034    /* swatch, frequency, angle: 1034-1036, ... 1043-1045 */
#define HT_FREQ_CYAN 1035
#define HT_ANGLE_CYAN 1036
#define HT_SWATCH_BLACK 1043
#define HT_FREQ_BLACK 1044
#define HT_ANGLE_BLACK 1045
#define HT_DEFAULT 1026

/* Dialog 310's controls. */
#define SETUP_LIST 1001
#define SETUP_SETUP 1002
#define SETUP_OPTIONS 1003

/* One printer-port pair of the printer list; the list is one global block
 * of PRINT_LIST_MAX entries. */
#define PRINT_LIST_MAX 20
#define PRINT_DEVICE_LEN 128
#define PRINT_DRIVER_LEN 20
#define PRINT_PORT_LEN 20
struct PrintListEntry {
  char device[PRINT_DEVICE_LEN]; /* the [devices] key */
  char driver[PRINT_DRIVER_LEN]; /* the value's text before the first comma */
  char port[PRINT_PORT_LEN];
};
static_assert(sizeof(PrintListEntry) == 168, "an entry is 168 bytes");

/* What PrintDriverExtDeviceMode writes into the kept device mode. */
#define PDM_ORIENTATION 1 /* the Print dialog's orientation */
#define PDM_RESOLUTION 2  /* the device-mode resolution */
#define PDM_COPIES 4      /* the copy count */
#define PDM_PROMPT 8      /* the driver's own setup dialog */

/* PrintSettingsSnapshot and PrintDeviceModeCopy directions. */
#define PRINT_SAVE 1
#define PRINT_RESTORE 2

/* File > Print > Options (command 4193): 1 OK, 0 Cancel or no printer.
 * The settings file's [Active] is rewritten in either case. */
LRESULT PrintOptionsCommand(HWND owner);
BOOL CALLBACK PrintOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK PrintCompressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK PrintHalftoneDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Sets dialog 820's controls from the settings by the print mode's rules;
 * refresh FALSE also fills the printer texts, the resolution list and the
 * spin buttons. */
void PrintOptionsUpdate(HWND dialog, BOOL refresh);
/* Enables dialog 317's screen controls for a shape. */
void PrintHalftoneEnable(HWND dialog, short shape);

/* Saves (PRINT_SAVE) the chosen parts of the settings (mode words, screens,
 * curve set) into a new block at *block, or puts them back (PRINT_RESTORE)
 * and frees the block. 1, or -1 when the block cannot be had. */
short PrintSettingsSnapshot(BOOL settings, BOOL screens, BOOL curves, short direction, HGLOBAL *block);

/* Tenths of a unit as text with the locale decimal character. */
void PrintFormatTenths(LPSTR text, short value);
/* Ten times the number in text; -30000 for a text that is not a number,
 * 30000 above 2400.0. */
short PrintParseTenths(LPCSTR text);
/* 1 when tenths lies outside minimum..maximum (whole units): message 2004
 * shown and the focus on item. */
short PrintCheckTenths(HWND dialog, int item, short tenths, short minimum, short maximum);

/* File > Print > Printer Setup (command 4192) and the Print dialog's Setup
 * button: the dialog's result; Cancel brings the previous printer back. */
LRESULT PrintSetupCommand(HWND owner);
BOOL CALLBACK PrintSetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Fills the list block (PRINT_LIST_MAX entries) from WIN.INI [devices]:
 * the number of entries. */
short PrintListPrinters(HGLOBAL list);
/* Reads the driver's settings into the kept device mode (read TRUE, or
 * when none is kept) and writes the PDM_ flags' values into it: 1, or 0
 * when the driver cannot be loaded or has no ExtDeviceMode (PDM_PROMPT
 * then falls back on the driver's DEVICEMODE). */
short PrintDriverExtDeviceMode(HWND window, LPCSTR device, LPCSTR driver, LPCSTR port, BOOL read, WORD flags);
/* The driver's old setup dialog (its DEVICEMODE entry): 1, or 0 when the
 * driver cannot be loaded. */
short PrintDriverDeviceMode(HWND window, LPCSTR driver, LPCSTR device, LPCSTR port);
/* PRINT_SAVE: *copy becomes a new copy of the kept device mode; PRINT_RESTORE:
 * the kept device mode becomes a new copy of *copy. 1, or 0 when there is
 * nothing to copy or memory fails. */
short PrintDeviceModeCopy(HGLOBAL *copy, short direction);
