/* The read context of one open: the host's record whose head is the
 * FileRequest handed to the plug-in, so that FNCALLBACKREAD finds the rest
 * behind the pointer it gets back. It lives on the stack of the open that
 * reads, and nothing outside that open can change it. */
#pragma once

#include "bufstore.h"
#include "kfio.h"

#include <windows.h>

struct OpenReadRecord {
  FILEREQUEST request;   /* first: the plug-in hands this pointer back */
  HWND canvas;           /* the view's canvas, 0 without window */
  short bits;            /* the document's bits per pixel */
  short imageWidth, imageHeight; /* the file's image */
  short crop;            /* the rectangle below is kept, not the whole image */
  short left, top, width, height;
  BOOL hiColor;          /* 5-6-5 rows widened to 24 bits */
  BOOL readMask;         /* the mask channel goes to the mask buffer */
  BOOL maskOnly;         /* the colour rows too go to the mask buffer */
  BOOL showRows;         /* progressive display takes the rows */
  BOOL bottomUp;         /* the file's rows come last row first */
  ROWCURSOR image, mask; /* id -1 when not open */
  LONG progress;         /* pixels counted so far */
  char path[260];        /* for the messages */
};

/* At the end of a read: the rows the colour read buffers still hold,
 * written; 1, or the call-back's failure (0, -1 for Esc). */
short FileReadFlush(OpenReadRecord *r);
