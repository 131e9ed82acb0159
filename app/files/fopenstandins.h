/* Least stand-ins of the Open and New Image dialogs' state that the open
 * road and File > New read, until the dialogs land in this folder: the
 * image type as a document type, the names the Open dialog's OK hands on,
 * the choices of its last run, and the New Image dialog with its record. */
#pragma once

#include "kfio.h"

#include <windows.h>

/* 4 black and white, 5 and 3 indexed, 2 gray, 11 CMYK, 1 RGB for the
 * colour types and for any other. */
short FioTypeToDocType(FioType type);

/* The names the dialog's OK handed on, 0 after Cancel. */
extern HGLOBAL FileOpenNames;
/* Set while the OLE server opens a document. */
extern BOOL FileOpenForOle;

/* What the open reads of the dialog's last run. */
struct FileOpenDlgRec {
  short nameCount;       /* names chosen */
  BOOL copyChoice;       /* "Op&en Copy" */
  BOOL nameEndsWithDot;  /* the typed name ended with '.': no extension appended */
  char defaultExt[8];    /* ".tif": the single format's extension, "" for all formats */
};
extern FileOpenDlgRec FileOpenDlg;

/* The New Image dialog's choice: the Data Type list's position, the size
 * in pixels and the resolution in pixels per inch. */
struct NewImageSettingsRec {
  short typeIndex;
  float width, height;
  float resolution;
};
extern NewImageSettingsRec NewImageSettings;
/* Dialog 302's procedure; ends with 1 (OK) or 0. */
BOOL CALLBACK NewImageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Until the plug-in host's operations land in this folder (fhost.h
 * declares them): identification answers 0 with "Unknown file format.",
 * a read 0, no format has information, and a report keeps its id. */
