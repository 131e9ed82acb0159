/* KVUI's private state and helpers, shared by its source files: the
 * library instance, the GDI objects every control of every module draws
 * with, the screen metrics read at load, and small drawing routines. */
#pragma once

#include "kvui.h"

/* The shared bitmaps, in the order of their names in kvlib.cpp. */
enum KvBitmap {
  KVBM_RADIOD, /* radio button unchecked */
  KVBM_RADIOU, /* checked */
  KVBM_RADIOUS, /* pushed */
  KVBM_CHECKD, /* check box unchecked */
  KVBM_CHECKU, /* checked */
  KVBM_CHECKU_G, /* checked and disabled */
  KVBM_SPIND, /* spin halves: normal image, pushed image to its right */
  KVBM_SPINU,
  KVBM_SPINL,
  KVBM_SPINR,
  KVBM_COUNT
};

#define KV_BUTTON_TEXTS 7   /* 7001 &Abort .. 7007 &No */
#define KV_BUTTON_TEXT_SIZE 16

struct KvShared {
  HINSTANCE instance;
  BOOL objectsExist;
  int clients;
  HBITMAP bitmaps[KVBM_COUNT];
  HPEN greyPen;    /* solid, 1 pixel, (128, 128, 128) */
  HFONT boldFont;  /* the controls' bold dialog font */
  HBRUSH checker;  /* light grey and white alternating pixels */
  int screenW, screenH, logPixelsY, captionH;
  char buttonText[KV_BUTTON_TEXTS][KV_BUTTON_TEXT_SIZE];
};

extern KvShared Kv;

/* The shared objects: made at load, remade by UIREGISTER after the last
 * client deleted them. FALSE (nothing left half made) when one fails. */
BOOL KvCreateObjects(void);
void KvDeleteObjects(void);

/* Registers KV_ListBox, KV_ComboBox and KV_Edit over the system classes;
 * FALSE when one fails. */
BOOL Kv3dRegister(HINSTANCE inst);

/* The message boxes' state table emptied at load. */
void KvMsgBoxReset(void);

/* Drawing: solid colours by name, lines that include both end points. */
#define KV_BLACK RGB(0, 0, 0)
#define KV_DKGRAY RGB(128, 128, 128)
#define KV_LTGRAY RGB(192, 192, 192)
#define KV_WHITE RGB(255, 255, 255)

void KvFill(HDC dc, int left, int top, int right, int bottom, COLORREF colour); /* right, bottom excluded */
void KvHLine(HDC dc, int x0, int x1, int y, COLORREF colour);
void KvVLine(HDC dc, int x, int y0, int y1, COLORREF colour);
/* The outline of the rectangle from (left, top) to (right, bottom) inclusive. */
void KvFrame(HDC dc, int left, int top, int right, int bottom, COLORREF colour);
/* Copies a w x h part of bitmap from (sx, sy) to (x, y). */
void KvBlit(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int sx, int sy);
/* The bitmap's width and height. */
void KvBitmapSize(HBITMAP bitmap, int *w, int *h);

/* The window's text, cut to max - 1 characters. */
int KvWindowText(HWND hwnd, char *buffer, int max);
/* Window words by index (each word 2 bytes). */
inline WORD KvGet(HWND h, int index) { return GetWindowWord(h, index * 2); }
inline void KvSet(HWND h, int index, WORD v) { SetWindowWord(h, index * 2, v); }
