/* The program-wide state of opening and saving that the Open, Save As and
 * New Image dialogs, the open roads and the saves share. */
#pragma once

#include <windows.h>

/* The Open dialog's choice for the next open from it; every other road
 * opens in mode 0. An open takes them into its own read context, so that
 * a name queued meanwhile changes nothing. */
#define OPEN_MODE_FULL 0
#define OPEN_MODE_CROP 1
extern short OpenMode;
/* The document gets no FileData and no kept-open file. */
extern BOOL OpenAsCopy;
/* The crop rectangle of mode 1, in pixels once the dialog ended. */
struct FileCropRect {
  float left, top, width, height;
};
extern FileCropRect OpenCropRect;

/* The Open dialog's filter, from 1; the format count + 1 is "All
 * Formats". [UI] FileFormatIndex. */
extern short FilterIndex;

/* The generic file dialogs: the directory they start in and end in (128
 * bytes, ANSI, lower case) and the full name chosen last. */
extern LPSTR FileDialogDir;
extern char FileDialogName[256];

/* One running number for the titles of untitled windows, shared by
 * opened copies and new images. */
extern short FileTitleCounter;

/* The save asked for the mask with the image (Save As check, question
 * 6045); the last save was cancelled or failed. */
extern BOOL FileSaveWithMask;
extern BOOL FileSaveFailed;
