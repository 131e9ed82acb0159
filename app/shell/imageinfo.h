/* View > Image Information (F12, dialog 821): the facts of an image and of
 * its file, its view count and its clients, with its thumbnail, for each
 * image window of a list in turn. */
#pragma once

#include <windows.h>

/* The image windows the dialog steps through with Prev and Next. */
struct ImageInfoList {
  const HWND *views;
  short count;
  short index; /* the one shown */
};

/* Runs the dialog for the active image window alone; its result. */
LRESULT CmdImageInfo(HWND owner);
/* The dialog's procedure; WM_INITDIALOG's lParam is the ImageInfoList,
 * which outlives the dialog and whose index Prev and Next move. */
BOOL CALLBACK DlgProcImageInfo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
