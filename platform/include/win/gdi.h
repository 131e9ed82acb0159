/* GDI: device contexts, bitmaps, DIBs, palettes, drawing, text and metafiles.
 *
 * Included by windows.h inside extern "C". Records that reach files or the
 * clipboard (DIB headers, colour entries, metafile records) keep their
 * documented sizes and field order. */
#pragma once

/* Colour references: plain RGB, an index into the selected logical palette,
 * or an RGB matched against that palette. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000UL | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000UL | (DWORD)(WORD)(i)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

#define CLR_INVALID 0xFFFFFFFFUL
#define GDI_ERROR 0xFFFFFFFFUL

/* Stock objects. */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

/* Object types for GetCurrentObject. */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7

/* Pens. */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

/* Brushes. */
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

/* Binary raster operations. */
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

/* Ternary raster operations: the high word's low byte is the truth table
 * over pattern (0xF0), source (0xCC) and destination (0xAA). */
#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGECOPY 0x00C000CAUL
#define MERGEPAINT 0x00BB0226UL
#define PATCOPY 0x00F00021UL
#define PATPAINT 0x00FB0A09UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

/* Background modes, stretch modes, fill modes. */
#define TRANSPARENT 1
#define OPAQUE 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define ALTERNATE 1
#define WINDING 2
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1

/* Mapping modes. */
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

/* GetDeviceCaps indexes and their bits. */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_METAFILE 5

#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

#define CC_CIRCLES 0x0001
#define CC_PIE 0x0002
#define CC_CHORD 0x0004
#define CC_ELLIPSES 0x0008
#define CC_WIDE 0x0010
#define CC_STYLED 0x0020
#define CC_WIDESTYLED 0x0040
#define CC_INTERIORS 0x0080
#define CC_ROUNDRECT 0x0100

#define LC_POLYLINE 0x0002
#define LC_MARKER 0x0004
#define LC_POLYMARKER 0x0008
#define LC_WIDE 0x0010
#define LC_STYLED 0x0020
#define LC_WIDESTYLED 0x0040
#define LC_INTERIORS 0x0080

#define PC_POLYGON 0x0001
#define PC_RECTANGLE 0x0002
#define PC_WINDPOLYGON 0x0004
#define PC_SCANLINE 0x0008
#define PC_WIDE 0x0010
#define PC_STYLED 0x0020
#define PC_WIDESTYLED 0x0040
#define PC_INTERIORS 0x0080

#define TC_OP_CHARACTER 0x0001
#define TC_CP_STROKE 0x0004
#define TC_CR_ANY 0x0010
#define TC_SA_DOUBLE 0x0020
#define TC_SA_INTEGER 0x0040
#define TC_SA_CONTIN 0x0080
#define TC_EA_DOUBLE 0x0100
#define TC_IA_ABLE 0x0200
#define TC_UA_ABLE 0x0400
#define TC_SO_ABLE 0x0800
#define TC_RA_ABLE 0x1000

/* Regions. */
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

/* Palettes. */
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2

/* DIBs. */
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

typedef struct tagBITMAP {
  int bmType;
  int bmWidth;
  int bmHeight;
  int bmWidthBytes;
  BYTE bmPlanes;
  BYTE bmBitsPixel;
  void *bmBits;
} BITMAP, *PBITMAP, *NPBITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE, *LPRGBTRIPLE;

/* The 40-byte header of a DIB. */
typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

/* The 12-byte header of the older DIB form. */
typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
} BITMAPCOREHEADER, *PBITMAPCOREHEADER, *LPBITMAPCOREHEADER;

typedef struct tagBITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
} BITMAPCOREINFO, *PBITMAPCOREINFO, *LPBITMAPCOREINFO;

#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *NPLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  int lbHatch;
} LOGBRUSH, *PLOGBRUSH, *NPLOGBRUSH, *LPLOGBRUSH;

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *NPLOGPALETTE, *LPLOGPALETTE;

/* Device contexts. */
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void *initData);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void *initData);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);
int GetDeviceCaps(HDC hdc, int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, void *out);
BOOL UnrealizeObject(HGDIOBJ obj);
BOOL IsGDIObject(HGDIOBJ obj);

/* Attributes. */
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
DWORD SetBrushOrg(HDC hdc, int x, int y);
DWORD GetBrushOrg(HDC hdc);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

/* Coordinates. */
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
DWORD SetWindowOrg(HDC hdc, int x, int y);
DWORD GetWindowOrg(HDC hdc);
DWORD SetWindowExt(HDC hdc, int x, int y);
DWORD GetWindowExt(HDC hdc);
DWORD SetViewportOrg(HDC hdc, int x, int y);
DWORD GetViewportOrg(HDC hdc);
DWORD SetViewportExt(HDC hdc, int x, int y);
DWORD GetViewportExt(HDC hdc);
DWORD OffsetWindowOrg(HDC hdc, int x, int y);
DWORD OffsetViewportOrg(HDC hdc, int x, int y);
BOOL DPtoLP(HDC hdc, LPPOINT points, int count);
BOOL LPtoDP(HDC hdc, LPPOINT points, int count);

/* Pens and brushes. */
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN *lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int style, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateDIBPatternBrush(HGLOBAL packed, UINT usage);
HBRUSH CreateBrushIndirect(const LOGBRUSH *lb);

/* Bitmaps. */
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void *bits);
HBITMAP CreateBitmapIndirect(const BITMAP *bm);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height);
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void *bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void *bits);

/* Raster operations. */
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT *scroll, const RECT *clip, HRGN update,
              RECT *updateRect);

/* DIBs. */
int SetDIBitsToDevice(HDC hdc, int x, int y, int w, int h, int sx, int sy, UINT startScan,
                      UINT scanLines, const void *bits, const BITMAPINFO *info, UINT usage);
int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void *bits,
              const BITMAPINFO *info, UINT usage);
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void *bits,
              BITMAPINFO *info, UINT usage);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                       const BITMAPINFO *info, UINT usage);

/* Palettes. */
HPALETTE CreatePalette(const LOGPALETTE *lp);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
void AnimatePalette(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY *entries);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY *entries);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY *entries);
BOOL ResizePalette(HPALETTE pal, UINT count);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY *entries);
UINT GetSystemPaletteUse(HDC hdc);
UINT SetSystemPaletteUse(HDC hdc, UINT use);

/* Regions. */
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT *rc);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT *rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ew, int eh);
HRGN CreatePolygonRgn(const POINT *points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT *points, const int *counts, int polygons, int fillMode);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT *rc);
int GetRgnBox(HRGN rgn, RECT *rc);
void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int SelectClipRgn(HDC hdc, HRGN rgn);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, RECT *rc);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT *rc);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC hdc, HRGN rgn);
BOOL PaintRgn(HDC hdc, HRGN rgn);

/* Drawing. */
DWORD MoveTo(HDC hdc, int x, int y);
DWORD GetCurrentPosition(HDC hdc);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT *points, int count);
BOOL Polygon(HDC hdc, const POINT *points, int count);
BOOL PolyPolygon(HDC hdc, const POINT *points, const int *counts, int polygons);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
int FillRect(HDC hdc, const RECT *rc, HBRUSH brush);
int FrameRect(HDC hdc, const RECT *rc, HBRUSH brush);
void InvertRect(HDC hdc, const RECT *rc);
void DrawFocusRect(HDC hdc, const RECT *rc);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF color);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

/* Fonts. The logical font keeps the 50-byte layout of its 16-bit form. */
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

typedef struct tagLOGFONT {
  short lfHeight;
  short lfWidth;
  short lfEscapement;
  short lfOrientation;
  short lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
} LOGFONT, *PLOGFONT, *NPLOGFONT, *LPLOGFONT;

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT *lf);

typedef struct tagTEXTMETRIC {
  int tmHeight;
  int tmAscent;
  int tmDescent;
  int tmInternalLeading;
  int tmExternalLeading;
  int tmAveCharWidth;
  int tmMaxCharWidth;
  int tmWeight;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  int tmOverhang;
  int tmDigitizedAspectX;
  int tmDigitizedAspectY;
} TEXTMETRIC, *PTEXTMETRIC, *NPTEXTMETRIC, *LPTEXTMETRIC;

/* tmPitchAndFamily bits: note that TMPF_FIXED_PITCH set means variable. */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

typedef int(CALLBACK *FONTENUMPROC)(const LOGFONT *lf, const TEXTMETRIC *tm, int type, LPARAM data);
typedef BOOL(CALLBACK *GRAYSTRINGPROC)(HDC hdc, LPARAM data, int count);

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data);
int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM data);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *tm);
int GetTextFace(HDC hdc, int size, LPSTR face);
DWORD GetTextExtent(HDC hdc, LPCSTR str, int count);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR str, int count, SIZE *size);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int *widths);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR str, int count);
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT *rc, LPCSTR str, UINT count,
                const int *dx);
int DrawText(HDC hdc, LPCSTR str, int count, RECT *rc, UINT format);
BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                int w, int h);

/* Metafiles. */
typedef struct tagMETAFILEPICT {
  int mm;
  int xExt;
  int yExt;
  HMETAFILE hMF;
} METAFILEPICT, *LPMETAFILEPICT;

HDC CreateMetaFile(LPCSTR file);
HMETAFILE CloseMetaFile(HDC hdc);
BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf);
HMETAFILE CopyMetaFile(HMETAFILE hmf, LPCSTR file);
HGLOBAL GetMetaFileBits(HMETAFILE hmf);
HMETAFILE SetMetaFileBits(HGLOBAL bits);
HMETAFILE GetMetaFile(LPCSTR file);
BOOL DeleteMetaFile(HMETAFILE hmf);
