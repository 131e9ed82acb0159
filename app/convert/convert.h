/* Colour-mode conversion: the fixed palettes, level values, gray ramps and
 * ordered-dither tables; the engines that turn RGB and grayscale images
 * into indexed and black-and-white images (fixed palettes, the adaptive
 * octree and pattern palettes, error diffusion); the conversions to RGB,
 * grayscale and CMYK; the Convert To commands; Split To and Combine By;
 * the print path's resampling and dithering; Shift, Enlarge, Resample.
 *
 * Engine contract: the source document is read through a work copy and
 * never changed; the result is a new document whose image is tagged
 * modified, carrying its palette. Results: the new document's id, or a
 * negative code (CONV_ERR_..., or the failing buffer or document call's).
 */
#pragma once

#include <windows.h>

/* Results the engines name. */
#define CONV_ERR_NOMEM (-1)
#define CONV_ERR_READ (-3)
#define CONV_CANCELLED (-10)
#define CONV_ERR_KIT (-10)
#define CONV_ERR_INVALID (-52)
#define CONV_TOO_MANY (-200)

/* Progress texts. */
#define CONV_TEXT_BW 1006
#define CONV_TEXT_GRAY 1007
#define CONV_TEXT_INDEXED16 1008
#define CONV_TEXT_INDEXED256 1009
#define CONV_TEXT_RGB 1011
#define CONV_TEXT_COLLECT 142

/* DitherTable kinds. */
#define DITHER_BW 0
#define DITHER_GRAY16 11
/* Offsets in a DitherTable of kinds 1 to 3 (11: Q 0, R 256, M0 512). */
#define DITHER_MATRIX_RGB 1536

/* Palettes and level values. */
void ConvLevelValues(short levels, LPBYTE out);
HPALETTE ConvMakeSystem16Palette(void);
HPALETTE ConvMakeFixedPalette(short kind, short count);
HPALETTE ConvMakeGrayPalette(short count, short kind);
void ConvFixedIndexWeights(short kind, LPBYTE red, LPBYTE green, LPBYTE blue);
void ConvFixedLevelValues(short kind, LPBYTE red, LPBYTE green, LPBYTE blue);
void ConvFixedNearestTables(short kind, LPBYTE block);
void ConvNearestLevelTable(short levels, LPBYTE table);
/* A fixed block of all the palette's entries (red, green, blue, flags),
 * freed by the caller with GlobalFree; 0 on failure. */
HGLOBAL ConvGetPaletteEntries(HPALETTE palette);

/* Ordered-dither tables. */
HGLOBAL DitherBuildTables(short kind, short order);
short DitherScaleMatrix(WORD step, WORD cells, const BYTE FAR *source, LPBYTE dest);
void DitherBuildLevelTables(short count, short offset, LPBYTE quotient, LPBYTE remainder, BOOL dither);

/* Fixed-palette conversions. */
BYTE ConvPickSystem16(BYTE r, BYTE g, BYTE b);
BYTE ConvPickSystem16Diffused(BYTE r, BYTE g, BYTE b);
short DitherRgbToFixedPalette(short doc, short kind, short order);
short DitherRgbToFixedDiffused(short doc, short kind);
short DitherRgbToSystem16(short doc, short order);
short ConvRgbToSystem16(short doc, BOOL diffusion);
short ConvGrayToIndexed16(short doc, short order, short kind);
short ConvGrayToIndexed16Diffused(short doc, short kind);
short ConvGrayToIndexed16Exact(short doc, short kind);
short ConvGrayToIndexed256(short doc, short kind);

/* Black and white. */
short DitherGrayToBwOrdered(short doc, short order);
short DitherGrayToBwDiffused(short doc);
short ConvGrayToBwHalftone(short doc, short resolution, short frequency, short angle, short shape);
short DitherGrayToBwScaled(short doc, short width, short height, float xRes, float yRes, short order);
short DitherGrayToBwDiffusedScaled(short doc, short width, short height, float xRes, float yRes);

/* Adaptive palettes. */
short OctreeCreatePool(void);
void OctreeReset(void);
void OctreeFreePool(void);
WORD OctreeNewNode(void);
void OctreeFreeNode(WORD index);
/* The leaf depth D (bits a leaf tells apart) and the current colour. */
void OctreeSetDepth(short depth);
void OctreeSetColor(BYTE r, BYTE g, BYTE b);
short OctreeInsertPixel(void);
void OctreeReduce(BOOL mostPixels);
/* The leaf of the current colour, 0 when a child on its path is missing;
 * its palette index and colour (after OctreeMakePalette). */
WORD OctreeFindLeaf(void);
BYTE OctreeLeafIndex(WORD leaf);
void OctreeLeafColor(WORD leaf, LPBYTE rgb);
short OctreeLeafCount(void);
short OctreeBuild(short image, short width, short height, short colours, BOOL mostPixels);
short OctreeCollectExact(short image, short width, short height, short colours);
HPALETTE OctreeMakePalette(short preset, short count);
short QuantExactPalette(short doc, short colours);
short QuantOctreeMap(short doc, short colours, BOOL diffusion);
short QuantPatternPalette(short doc, short colours, short order);
void QuantPatternLevelTable(short step, short offset, WORD FAR *table);
void QuantGridWeights(WORD FAR *red, WORD FAR *green, WORD FAR *blue, short levels);

/* To RGB, grayscale and CMYK. */
#define CONV_TEXT_CMYK 1236
#define CONV_MSG_KIT 730
/* Staging of one strip for the kit, and the reserve a conversion needs. */
#define CONV_STAGING_BYTES 90000UL
#define CONV_RESERVE_BYTES 120000UL
void ConvLumaTables(LPBYTE tables);
short ConvToRgbImage(short doc, short sourceType);
short ConvToGrayImage(short doc, short sourceType);
short ConvCmykToRgbImage(short doc);
short ConvRgbToCmykDocument(short doc);
short ConvRgbToCmykImage(short source, short dest, BOOL progress);

/* Convert To: the commands, their dialogs and the finishing step. */
LRESULT ConvToBlackWhite(void);
LRESULT ConvToGrayscale(void);
LRESULT ConvToIndexed16(void);
LRESULT ConvToIndexed256(void);
LRESULT ConvToRgb(void);
LRESULT ConvToCmyk(void);
LRESULT ConvFinish(short source, BOOL replace);
short ConvSaveUndo(short source, short result, short sourceType, short targetType);
short CALLBACK ConvUndoProc(WORD message, struct tagUNDORECORD FAR *record, WORD wParam, LONG lParam);
void ConvSetDocTitle(HWND window, LPCSTR title);
void ConvSetViewChannels(short doc, short type);
BOOL CALLBACK ConvPaletteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ConvGrayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ConvBwDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ConvIndexed16DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK ConvIndexed256DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
short ConvGrayScrollStep(short value, WORD code, short thumb);
void ConvFormatTenths(LPSTR out, short tenths);
short ConvParseTenths(LPCSTR text);

/* The dialog choices, kept while the program runs. */
struct ConvChoicesRec {
  WORD rgb256Palette, rgb256Dither;
  WORD rgb16Palette, rgb16Dither;
  WORD gray16Palette, gray16Dither;
  WORD gray256Palette;
  short bwMethod, bwFrequency, bwAngle;
  short cellSize, scaleDown;
};
extern ConvChoicesRec ConvChoices;
/* What dialog 433 was opened with and gives back: the document's
 * resolution in, the chosen one out. */
extern float ConvBwResolution;
/* Set when a Black & White conversion changes the pixel size. */
extern BOOL ConvSizeChanged;
/* Set when other views overlay the source as a mask layer. */
extern BOOL ConvMaskLinked;

#define CONV_RES_LIMIT 32000
#define CONV_ERR_TOO_WIDE (-35)
#define CONV_ERR_TOO_TALL (-36)

/* Image > Shift. */
struct ShiftSettingsRec {
  float horizontal, vertical; /* pixels; negative left and up */
  short fill;                 /* 0 background, 1 foreground, 2 boundary, 3 wrap */
  short dx, dy;               /* whole pixels */
};
extern ShiftSettingsRec ShiftSettings;
short XformShiftCommand(void);
BOOL CALLBACK XformShiftDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Rows through cursors in a channel (0..3) or whole pixels (-1); 1-bit
 * images a byte a pixel. */
short XformShiftFill(short dest, DWORD maskAndSource, short dx, short dy, short channel);
short XformShiftReplicate(short dest, short source, short dx, short dy, short channel);
short XformShiftWrap(short dest, short source, short dx, short dy, short channel);
/* The destination of a shift of the target: for a fill colour (0, 1) an
 * image of that colour, else a new image; in a view of one channel a copy
 * of the target whose channel alone takes the colour's component (colour:
 * the fill colour's pixel). */
short XformShiftDestination(short target, short fill, short channel, const BYTE FAR *colour);
void XformShiftUndoBegin(short doc, short saved);
short CALLBACK XformShiftUndoProc(WORD message, struct tagUNDORECORD FAR *record, WORD wParam, LONG lParam);

/* Split To, Combine By and the channel views. */
#define CHAN_SPLIT_RGB 8
#define CHAN_SPLIT_HSB 9
#define CHAN_SPLIT_HLS 10
#define CHAN_SPLIT_CMYK 11
LRESULT ChanRunCommand(HWND frame, WORD id);
LRESULT ChanSplit(WORD id);
LRESULT ChanSplitCmykViaKit(WORD id);
LRESULT ChanCombineCommand(WORD id);
short ChanCombine(WORD id, const short *docs, BOOL cmykTarget);
BOOL CALLBACK ChanCombineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ChanAddViews(WORD id);
/* Hue tables: byte to hue (256) for combining, hue to byte (361). */
void ChanHueTables(short *byteToHue, BYTE *hueToByte);

/* Edit > Enlarge. */
struct EnlargeSettingsRec {
  short mode;                       /* 98 all sides, 99 each side */
  float all, left, right, top, bottom; /* pixels */
  short colour;                     /* 100 white, 101 black, 102 foreground, 103 background */
  short unit;
};
extern EnlargeSettingsRec EnlargeSettings;
/* The whole-pixel amounts of the operation. */
extern short EnlargeLeft, EnlargeTop, EnlargeRight, EnlargeBottom;
short XformEnlargeCommand(void);
short XformEnlargeImage(void);
/* The enlarged copy of an image: the border in fill (an image of the new
 * size already filled), the image at (left, top); 1 or an error. */
short XformEnlargeInto(short fill, short image, short left, short top);
BOOL CALLBACK XformEnlargeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void XformEnlargeUndoBegin(short doc, short old);
short CALLBACK XformEnlargeUndoProc(WORD message, struct tagUNDORECORD FAR *record, WORD wParam, LONG lParam);

/* Resampling and dithering for printing: the result documents belong to
 * the caller. Type 12 keeps its three 1-bit planes (red, green, blue) in
 * the extra buffers 3 to 5 of the record. Resolutions in one value: x in
 * the high word, y in the low word. */
#define DOC_RGB8 12
#define CONV_TEXT_8COLOR 1010
short DitherGrayToBwForPrint(short doc, short width, short height, short xRes, short yRes, short order);
short DitherGrayToBwDiffusedForPrint(short doc, short width, short height, DWORD resolution);
short DitherRgbTo8ColorForPrint(short doc, short width, short height, short xRes, short yRes, short order);
short DitherRgbTo8ColorDiffused(short doc, short width, short height, DWORD resolution);
short ResampleRgbToSize(short doc, short width, short height, DWORD resolution);

/* Image > Resample and Resolution. */
struct ResizeSettingsRec {
  float width, height, resolution; /* pixels and pixels per inch after OK */
  short unit, resUnit;
  short keepAspect, createNew;
  short lock;                      /* 41 file size, 42 print size, 43 none */
};
extern ResizeSettingsRec ResampleSettings;
/* The settings of dialogs 421, 767 and 768. */
extern ResizeSettingsRec ResizeSettings;
/* The result of dialogs 421, 767 and 768 in whole pixels, and the flag the
 * selection's Size dialogs set around their run. */
struct XformSizeResultRecord {
  float width, height;
  BOOL selection;
};
extern XformSizeResultRecord XformSizeResult;
/* 1 new size, 2 a new resolution into a new image, 3 the resolution only. */
extern short ResampleMode;
short XformResampleCommand(void);
/* Dialogs 421, 422, 767 and 768. */
BOOL CALLBACK XformSizeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* Image > Resize > Resize: dialog 421, then the selection resized to it
 * through the frame. */
short XformResizeCommand(void);
short XformResampleNewDoc(short doc, short width, short height, float resolution);
short XformSetResolution(HWND view, float resolution);
struct SmartResolutionRec {
  float result, frequency; /* ppi; lines per inch */
  short quality;           /* 46 Best, 47 Good, 48 Fair */
};
extern SmartResolutionRec SmartResolution;
/* The resolution of a screen frequency at a quality radio, per inch. */
float XformSmartResolution(float frequency, short quality);
BOOL CALLBACK XformSmartResDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
short XformResolutionCommand(void);
BOOL CALLBACK XformResolutionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The selected printer's resolution in dots per inch when its detection
 * succeeded and it reports one, else 0 (dialogs 424 and 433 then disable
 * their Printer radios). */
float ConvPrinterResolution(void);
