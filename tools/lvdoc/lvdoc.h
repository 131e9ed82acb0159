/* lvdoc's commands and the document helpers they share: images read from
 * netpbm files into documents, rows and buffers written back to them. */
#pragma once

#include "fioimage.h"

#include <windows.h>

#include <string>
#include <vector>

using LvdocArgs = std::vector<std::string>;

/* Each command answers the exit status; failures go to stderr. */
int LvdocCompose(const LvdocArgs &args);
int LvdocTint(const LvdocArgs &args);
int LvdocChannel(const LvdocArgs &args);
int LvdocMaskedBg(const LvdocArgs &args);
int LvdocMaskLayer(const LvdocArgs &args);
int LvdocUndo(const LvdocArgs &args);
int LvdocDemo(const LvdocArgs &args);

/* 1 with the message on stderr. */
int LvdocFail(const std::string &message);
/* A whole number of the command line; false when it is not one. */
bool LvdocNumber(const std::string &text, long min, long max, long *value);

/* A netpbm file as a new buffer and the document type of its pixels;
 * 0 with the message in error when it cannot be read or made. */
short LvdocLoadBuffer(const std::string &path, short *type, std::string *error);
/* A netpbm file as a new document of its own. */
short LvdocLoadDoc(const std::string &path, std::string *error);
/* Gives doc a floating image and its mask at (x, y) of the image. */
bool LvdocSetFloating(short doc, const std::string &floating, const std::string &mask, long x, long y,
                      std::string *error);

/* The hidden frame window of the program's menu, AppInstance the module
 * of the program's string table; 0 when it cannot be made. */
HWND LvdocFrame();
/* A hidden image view bound to doc, 0 when none can be made; closed
 * (record and window) by LvdocCloseView. */
HWND LvdocView(short doc);
void LvdocCloseView(HWND view);

/* Rows of one of the document types (1-bit rows as bytes 0 and 255) into
 * a netpbm file; true when written. */
struct LvdocRows {
  short type = 0;
  int width = 0;
  std::vector<std::vector<BYTE>> rows;
};
bool LvdocWriteRows(const std::string &path, const LvdocRows &rows, std::string *error);
/* Every row of a buffer, in the type of its document. */
bool LvdocReadBuffer(short buffer, short type, LvdocRows *rows);
