/* The text tool: the user's text rendered with a font into an 8-bit mask
 * (glyphs drawn unsmoothed into monochrome bitmaps at the image's
 * resolution and expanded byte by byte), the Enter Text dialog that takes
 * the text and its text files, and the placement of the mask as a
 * selection, as a floating selection or straight into the image, with the
 * Update of the text placed last and its undo.
 *
 * Sizes and shadow offsets are in points; pixels = points x resolution /
 * 72 with the resolution truncated to a whole number, in 32 bits. The
 * style, offsets, colours and face live in the ribbon's RibbonTextOptions
 * (toolopts.h); the rest of the program-wide state is TextState.
 *
 * Results are 16-bit: 1 (or an id) on success, a TEXT_ERR_... code on
 * failure. */
#pragma once

#include <windows.h>

#include "toolopts.h"
#include "undo.h"

/* Error codes. */
#define TEXT_ERR_NOMEM (-1)
#define TEXT_ERR_SHORTWRITE (-4)
#define TEXT_ERR_CREATE (-7)
#define TEXT_ERR_OPEN (-8)
#define TEXT_ERR_WIDE (-30)
#define TEXT_ERR_TALL (-31)
#define TEXT_ERR_FILEBIG (-32)
#define TEXT_ERR_FILELINES (-34)
#define TEXT_ERR_INTERNAL (-53)
#define TEXT_ERR_LINES (-95)
/* Internal error numbers shown with TEXT_ERR_INTERNAL. */
#define TEXT_INTERNAL_NOTEXT 100
#define TEXT_INTERNAL_NOLINES 101
#define TEXT_INTERNAL_NOFONT 102

/* Limits. */
#define TEXT_MAX_CHARS 2048
#define TEXT_BLOCK_BYTES 2052
#define TEXT_MAX_LINES 50
#define TEXT_FILE_MAX 2047
#define TEXT_MAX_PIXELS 16000

/* Alignments and entry modes (the page's menu commands). */
#define TEXT_ALIGN_LEFT 1000
#define TEXT_ALIGN_RIGHT 1001
#define TEXT_ALIGN_CENTER 1002
#define TEXT_ENTRY_MASK 1003
#define TEXT_ENTRY_FLOATING 1004
#define TEXT_ENTRY_DIRECT 1005

/* The mask bytes of text and shadow when a shadow is drawn. */
#define TEXT_MASK_TEXT 128
#define TEXT_MASK_SHADOW 255

/* The program-wide text state besides the ribbon's options. */
struct TextStateRec {
  LOGFONT font;      /* the face as enumerated; lfHeight unused (the size is the options') */
  HGLOBAL text;      /* TEXT_BLOCK_BYTES, CR LF between lines; 0 no text */
  float resolution;  /* of the target image, dots per inch */
  BOOL shadow;       /* shadowX or shadowY is not 0 */
};
extern TextStateRec TextState;

/* One rendered line: the result bitmap and, with a shadow, the bitmap of
 * the text alone; the glyphs' position inside them. */
struct TextBitmaps {
  short width, height;
  HBITMAP bitmap, oldBitmap;
  HDC dc;
  short x, y;
  HBITMAP textBitmap, oldTextBitmap; /* shadow only, else 0 */
  HDC textDc;
};

/* lfHeight of a size at a resolution: points x resolution / -72 in 32
 * bits, 0 becoming 1; TEXT_ERR_TALL for a cell of 16,000 pixels or more. */
short TextFontHeight(short points, float resolution, short FAR *height);
/* A font of the face at the options' size and styles, 0 when refused. */
HFONT TextCreateFont(const LOGFONT FAR *face, const TextOptionsRec FAR *style);
/* Shadow offsets in pixels (absolute values). */
short TextPointsToPixels(short points);
/* Renders one line with the font selected into dc; 1, or 0 (too large,
 * no GDI objects). */
short TextRenderBitmaps(HDC dc, HFONT font, const TextOptionsRec FAR *style, LPCSTR str, short length,
                        TextBitmaps FAR *out);
void TextFreeBitmaps(TextBitmaps FAR *bitmaps);

/* The line breaks: CR LF, a lone CR and a lone LF each end one line. The
 * number of lines of length bytes (an empty text is one empty line), and
 * the start and length of line `line`. */
short TextCountLines(LPCSTR text, short length);
short TextLineAt(LPCSTR text, short length, short line, short FAR *start);

/* The whole text in TextState rendered into a mask buffer trimmed to its
 * content (one pixel of margin); the mask or an error. */
short TextRenderMask(HWND view, short doc);

/* The byte-expansion table: 255 or 0 for each bit of packed rows. */
short TextExpandInit(void);
void TextExpandFree(void);
void TextExpandRow(LPBYTE row, const BYTE FAR *bits, WORD count);
void TextMarkShadowRow(LPBYTE row, const BYTE FAR *bits, WORD count);

/* Text files of the Enter Text dialog. */
short TextLoadFile(HINSTANCE instance, HWND edit, OFSTRUCT FAR *of, LPCSTR path);
short TextSaveFile(HINSTANCE instance, HWND edit, OFSTRUCT FAR *of, LPCSTR path);
/* The text of a file's bytes for the edit: every break made CR LF; the
 * length or TEXT_ERR_FILELINES. out holds 2 x TEXT_FILE_MAX + 1 bytes. */
short TextToEditLines(LPCSTR bytes, short length, LPSTR out);

/* Dialog 116: 1 with the new text in TextState.text, 0 cancelled. */
#define TEXT_DIALOG 116
BOOL CALLBACK TextDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
short TextDialogRun(HWND owner);

/* Placement. */
short CALLBACK TextToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
void TextPlace(POINT at, BOOL update);
/* The placement, errors returned instead of shown (TextPlace shows them). */
short TextPlaceRun(HWND view, POINT at, BOOL update);
/* Steps after the dialog: the text in TextState rendered and entered. */
short TextPlaceCurrent(HWND view, POINT at, BOOL update);
short TextMakeColorImage(short image, short mask);
short TextMakeShadowedImage(short image, short textMask, short fullMask);
short TextSetUndoDirect(short image, short floating, short y, short x, short width, short height);
short CALLBACK TextUndoProc(WORD message, UNDORECORD FAR *record, WORD wParam, LONG lParam);
void TextSetUpdatable(HWND ribbon, BOOL flag);
void TextRemoveLast(void);
void TextAlignPoint(short y, short x, POINT FAR *out, short width, short height);

/* What the last placement used: the face, the size and the settings that
 * change the rendering, with the entry mode. */
struct TextLastRec {
  char face[LF_FACESIZE];
  short size;
  short bold, italic, underline, strikeOut, outline;
  short shadowX, shadowY;
  DWORD color, shadowColor;
  short antiAlias, align, entry;
};
struct TextPlacedRec {
  short doc;          /* holding the updatable text */
  POINT at;           /* click point of the last placement */
  RECT rect;          /* left x, top y, right width, bottom height of the last placement */
  TextLastRec last;
  short savedPart;    /* direct placement: the image part under it, -1 none */
};
extern TextPlacedRec TextPlaced;
/* The last placed text can be updated (enables Update). */
extern BOOL TextUpdatable;
/* At exit: the kept image part and the text block are freed. */
void TextFreeKeptImage(void);
/* TRUE when the current options render the same as the last placement. */
BOOL TextSameAsLast(void);

/* The ribbon page (112). */
#define TEXT_PAGE 112
#define TEXT_UPDATE_BUTTON 440
BOOL CALLBACK TextRibbonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int CALLBACK ENUMALLFACES(const LOGFONT FAR *lf, const TEXTMETRIC FAR *tm, int type, LPARAM data);
int CALLBACK ENUMALLSIZE(const LOGFONT FAR *lf, const TEXTMETRIC FAR *tm, int type, LPARAM data);
DWORD TextPresetColor(short index);
void TextFillSizeList(HWND dialog);
void TextSetOffsetRanges(HWND dialog);
short TextRibbonValidate(BOOL report);
void TextRescaleForResolution(float oldRes, float newRes);
/* The size list of a face: enumerated fonts converted to points, sorted,
 * without duplicates or 0. */
struct TextSizeListRec {
  HGLOBAL block;      /* LOGFONT entries */
  short count;
  BOOL raster;        /* every font enumerated was a raster font */
  short selected;     /* index + 1 */
};
extern TextSizeListRec TextSizes;
/* The sizes offered for scalable faces, set at start-up. */
extern short TextScalableSizes;
/* Re-enumerates face into TextSizes; the count. */
short TextEnumSizes(HDC dc, LPCSTR face);
