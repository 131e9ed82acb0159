/* lvrender's parts: a screen of a chosen size and depth with the display
 * class and the display settings of a private INI file, an image read
 * into rows, a buffer and a document, and the three ways of drawing it
 * (RenderBands, RenderBuffer, a view painted in bands). The benchmark
 * shares them. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

/* A screen: size and depth (1, 3, 4, 8, 16, 24 bits), and the private INI
 * file ([Internal] DispType, VGABIOS; [UI] SystemPalette, Dither,
 * EnableScrGamma, GammaR, GammaG, GammaB); an empty path reads every
 * setting's default. */
struct LvrScreen {
  int width = 1024, height = 768, bits = 24;
  std::string ini;
};

/* Sets the screen up, black, with its display class and settings, as the
 * program's start does; false with the reason in error. */
bool LvrSetUpScreen(const LvrScreen &screen, std::string *error);
/* "WxHxD" into the screen's size and depth; false when it is not one. */
bool LvrParseScreen(const std::string &text, LvrScreen *screen);

/* An image as the renderers read it: whole rows one after another at the
 * stride, of a DocType, with the palette of indexed images. */
struct LvrImage {
  short type = 0;
  int width = 0, height = 0;
  WORD stride = 0;
  std::vector<BYTE> rows;
  std::vector<BYTE> palette; /* red, green, blue triples */
};

/* Reads netpbm (PBM, PGM, PPM, PAM CMYK) or, failing that, any file a
 * plug-in reads; false with the reason in error. */
bool LvrReadImage(const std::string &path, LvrImage *image, std::string *error);
/* The image's palette as a logical palette, 0 when it has none. */
HPALETTE LvrMakePalette(const LvrImage &image);
/* A new buffer of the image's rows; 0 with error. */
short LvrMakeBuffer(const LvrImage &image, std::string *error);
/* A new document of the image (with its palette); 0 with error. */
short LvrMakeDocument(const LvrImage &image, std::string *error);

/* What a view shows: zoom mode and factor (view.h), the position of the
 * screen's top left on the zoomed image, and the channel code. */
struct LvrViewSettings {
  short zoomMode = 0, factor = 1;
  short scrollX = 0, scrollY = 0;
  short channel = 0;
};
/* A plain window over the area of the screen with an auxiliary view
 * record of the document; 0 when either cannot be made. LvrCloseView
 * frees both. */
HWND LvrMakeView(short doc, const LvrViewSettings &settings, const RECT &area);
void LvrCloseView(HWND view);
/* Paints the view's whole window in strips of at most stripRows rows,
 * each one band call; false when a band failed. */
bool LvrPaintView(HWND view, const LvrViewSettings &settings, int stripRows);
/* The whole screen as a rectangle. */
RECT LvrScreenRect();

/* Draws the image: the whole of it at (x, y) through RenderBands (its
 * palette realised as a background one when background), or the top of
 * its buffer through RenderBuffer over the screen from (0, 0); false
 * with error when nothing was drawn. */
bool LvrDrawRows(const LvrImage &image, int x, int y, bool background, std::string *error);
bool LvrDrawBuffer(const LvrImage &image, std::string *error);

/* The screen as shown, into a PNG file. */
bool LvrSaveScreen(const std::string &path, std::string *error);
