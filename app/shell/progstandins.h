/* Least stand-ins for what the program's start, main loop, frame and
 * commands call in areas that are not built yet. Each keeps the name its
 * callers use, answers as they rely on, opens no window and counts its
 * calls (StandinCalls) so that tests can see it was reached. They go as
 * their areas land, each group with the issue named in its heading below:
 *   documents, views, zoom
 *     ("Documents: records, undo, ...", "Views: view windows, ...")
 *   opening, saving, the plug-in host, new images, clipboard, OLE,
 *     scanning, companion and partner programs ("Opening and saving: ...",
 *     "Clipboards, paste and the OLE server", "Scanning over SANE, ...")
 *   selection, painting tools, tone, conversion, colour, printing (the
 *     issues of those areas)
 */
#pragma once

#include <windows.h>

#include "standins.h"

/* Calls of stand-in name since the start (0 for a name never called). */
int StandinCalls(LPCSTR name);
void StandinNote(LPCSTR name);

/* Command 4354 of the partner channel, as far as start-up needs it: open
 * the file whose path the global block at lParam holds ("/P " before it:
 * open and print); 1 when id was 4354. */
short IacServeOpenFile(HWND frame, WORD id, LPARAM lParam, LONG *result);
/* Commands 4363 to 4365 of the partner channel, as far as the add-on
 * libraries need them to read and write the buffers they are given: 4356
 * (L buffer, H information block) writes the buffer's public header at
 * the block's start and answers 1 (0 when it cannot), 4363
 * (L buffer, H first row) opens a read-write row cursor and answers its
 * number (0 after an error, which is shown), 4364 (L cursor) closes it,
 * 4365 (L cursor) answers the current row's address and advances; 1 when
 * id was one of them. */
short IacServeRows(HWND frame, WORD id, LPARAM lParam, LRESULT *result);


/* opening, saving, plug-in host, new images, clipboard, OLE, scanning,
 * companion and partner programs (files; "Opening and saving: ...",
 * "Clipboards, paste and the OLE server", "Scanning over SANE, ...") */
/* partner commands: 1 when handled, its result in *result */
short IacDispatchCommand(HWND frame, WORD id, LPARAM lParam, LRESULT *result);
void IacOnImportResult(HGLOBAL, BOOL);
/* the companion check: no companion program runs yet */
BOOL CompanionFromOwnTask(HWND);
/* 1 when the file exists in the program directory */
short IacProgramExists(LPCSTR name);
void IacChangeDirectory(void);
LRESULT ScanAcquireCommand(HWND);
LRESULT ScanSelectScannerCommand(HWND);
LRESULT ScanPostProcessAcquired(HWND, LPARAM);
void ScanLoadSettings(void);
void ScanInitTwainIdentity(void);
BOOL ScanTwainFilterMessage(HWND, MSG *);
void ScanCloseHelperWindow(void);
void ScanTwainCloseSession(void);

/* painting tools (paint; "Painting: tool slots and palette, ...") */
BOOL StrokeHoldsBuffers(void);

/* colour models, choosers and colour management (color; "Colour core and
 * the colour kit on LittleCMS") */
void CmsRestart(void);
/* log10(0.5^(1/a)) / log10(0.5^(1/b)) */
void CmsComputeGammaRatio(float a, float b, float *out);
LRESULT CmsRunMonitorGammaDialog(HWND);
LRESULT CmsSoftProof(HWND);
short ColorCreateSwatchWindow(HWND);
void ColorSwatchPaletteMessage(UINT, WPARAM, LPARAM);

/* printing (print; "Printing: the print core, ...") */
void PrintDetectPrinter(void);
short PrintInit(void);
void PrintShutdown(void);
void PrintNoteTitle(void);
LRESULT PrintCommand(HWND);
LRESULT PrintSetupCommand(HWND);
LRESULT PrintOptionsCommand(HWND);
