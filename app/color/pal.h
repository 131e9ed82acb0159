/* Palettes of the colour windows: the two palette file formats (the binary
 * palette image "ZW_PALETTE" and the text colour list "ZWPAL"), swatch
 * grids, Pick Palette from Selection, the Color Table dialogs, and the
 * small drawing helpers the palette dialogs share.
 *
 *   palswatch.cpp   swatch index images, the gray ramp, the sunken frame
 *   palfile.cpp     opening, reading and writing palette files, file names
 *   palfill.cpp     colour lists drawn as swatch grids into palette images
 *   palload.cpp     loading either kind into a palette image
 *   palpick.cpp     picking colours from pixels
 *   palpickdlg.cpp  the Pick Palette from Selection command, dialog 519
 *   coltable*.cpp   the Color Table dialogs 436 and 814
 *
 * Results are 16-bit: 1 (or an id) on success, a negative error code that
 * ErrShowCode knows on failure.
 */
#pragma once

#include <windows.h>

/* Error codes of the palette files. */
enum {
  PAL_ERR_NOMEM = -1,
  PAL_ERR_SHORTWRITE = -4,
  PAL_ERR_NOTFOUND = -5,
  PAL_ERR_CREATE = -7,
  PAL_ERR_OPEN = -8,
  PAL_ERR_UNKNOWN = -9,
  PAL_ERR_CANCEL = -10,
  PAL_ERR_NOIMAGE = -51,
  PAL_ERR_INVALID = -52,
  PAL_ERR_NOPALETTE = -53,
  PAL_ERR_ILLEGAL = -57
};

/* The binary palette image file's header. */
#define PAL_HEADER_BYTES 80
#define PAL_MAGIC "ZW_PALETTE"
#define PAL_HDR_MAGIC 2
#define PAL_HDR_CLASS 18
#define PAL_HDR_WIDTH 20
#define PAL_HDR_HEIGHT 22

/* Palette classes: the DocType of the palette image or the indexed image. */
#define PAL_CLASS_NONE 0
#define PAL_CLASS_RGB 1
#define PAL_CLASS_GRAY 2
#define PAL_CLASS_INDEXED 3
#define PAL_CLASS_INDEXED16 5
#define PAL_CLASS_CMYK 11

/* An 8-bit image whose pixel (x, y) holds the index x x columns / width +
 * columns x (y x rows / height), at most count - 1 (count at most 256);
 * its id, or -52 when columns or rows is 0 (or a buffer error). */
short PalMakeSwatchImage(short width, short height, short count, short columns, short rows);
/* The square grid for count entries, shared by the palette picker, the
 * indexed swatches and picked colours: c the integer square root, columns
 * c (+1 when c x c < count), then rows c (+1 when c x columns < count).
 * Columns grow first, so 2 entries lie side by side and 10 make 4 x 3,
 * as the cells of Cell Average do. */
void PalSquareGrid(short count, short FAR *columns, short FAR *rows);
short PalMakeSquareSwatch(short width, short height, short count);
/* Every row of the 8-bit image: pixel j = 255 - 255 x (w - j) / w. 1, or
 * -51 for an image id of 0 or less. */
short PalFillGrayRamp(short image);
/* The sunken edge around rect less its top-left pixel, then the top and
 * left lines in the current pen. */
void PalDrawSunkenFrame(const RECT FAR *rect, HDC dc);

/* Opens the file: 1 for a binary palette image file (the 80-byte header
 * copied to header when not null), -9 for any other file (the caller may
 * read it as text), -5 not there, -8 not opened. The file stays open on 1
 * and -9. */
short PalOpenFile(LPCSTR name, HFILE FAR *file, OFSTRUCT FAR *of, LPBYTE header);
/* Reads a text palette file from its start: 1 with a block of count x 3
 * bytes (R, G, B) and the grid (0, 0 for none); -9 not a text palette file,
 * -57 count 0 or less, -1 out of memory. */
short PalReadTextFile(HFILE file, short FAR *columns, short FAR *rows, HGLOBAL FAR *colours,
                      short FAR *count);
/* Writes a text palette file of the palette's entries or, without a
 * palette, of count colours of 3 bytes. 1, -7, -4 or -1 (shown to the
 * owner; a partly written file is deleted). */
short PalSaveFile(short count, HPALETTE palette, const BYTE FAR *colours, LPCSTR name, HWND owner);
/* Writes the palette document's image as a binary palette image file; on
 * success the name becomes the class's and the image is marked unmodified.
 * 1, -7 or -4. */
short PalSaveImageFile(HWND owner, LPCSTR name, short doc, WORD unused);
/* Loads either kind into the palette image (class from its depth: 1 byte
 * gray, 3 RGB, 4 CMYK). Separator mode 2 draws white separators between
 * text swatches; report shows messages. 1, else 0. */
short PalLoadPaletteImage(short image, LPCSTR name, short separatorMode, BOOL report);
/* Draws count colours (3 bytes each) as a swatch grid (columns x rows, or
 * the square grid when either is 0) into the palette image. */
short PalFillFromColours(short image, short columns, short rows, short count, const BYTE FAR *colours,
                         short separatorMode, BYTE separator);

/* The palette file names: full lower-case paths for classes 1, 2 and 11,
 * the file part for 3 and 5. "" none; null for another class. */
#define PAL_NAME_BYTES 144
short PalSetFileName(LPCSTR name, short cls);
LPCSTR PalGetFileName(short cls);

/* Picking methods and the settings of Pick Palette from Selection. */
#define PAL_PICK_AVERAGE 0
#define PAL_PICK_CONTINUOUS 1
#define PAL_PICK_FIXED 2
struct PalPickSettings {
  short count;      /* 8..256 */
  short grid;       /* 0 none, 1 black, 2 white */
  short method;     /* PAL_PICK_... */
  short saveText;   /* write a text palette file */
  short similarity; /* 0..127 */
};
extern PalPickSettings PalPick;
/* Up to count (1..256) colours of the 1- or 3-byte image into colours
 * (count x 3 bytes, R, G, B); the number found in *found. 1, or an error. */
short PalPickColours(short image, short count, short method, short similarity, LPBYTE colours,
                     short FAR *found);
/* The Pick Palette from Selection command on the document. */
short PalPickFromSelection(WORD unused, short doc);
/* Its work for a palette image: nothing (0) without an RGB or gray image
 * and a selection; prepare runs once before the first pick. 1, -10 when
 * cancelled, or the error shown. */
short PalPickToImage(short doc, short paletteImage, HWND owner, void (*prepare)(void));

/* Loads a text palette file into entries first..last of the palette
 * (entries 16 or 256); the 256-entry dialog's check boxes decide matching
 * and the target range. 1, else the error (shown to the owner). */
short PalLoadIntoTable(HWND owner, LPCSTR name, short entries, HPALETTE palette, short first, short last);
/* The View menu's Color Table: dialog 436 for 256-colour images, 814 for
 * the others. The dialog's result. */
LRESULT ColorTableDialog(void);
