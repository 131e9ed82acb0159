/* KMISC: the utility library every plug-in and the program import.
 *
 * One last-error record for the whole system (ErrInfo), routines over far
 * memory and pixel rows, palettes, a few DOS services and the copy of a
 * global block. A refused call writes the last-error record with KMISC's
 * instance handle and returns its failure value.
 */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The last-error record, 138 bytes, the same layout in every module. */
#pragma pack(push, 1)
typedef struct tagERRINFO {
  WORD Instance;  /* writer's instance (its string table holds MessageId); 0 when Text holds the message */
  WORD Module;    /* writer's number of the failing module or group */
  WORD Place;     /* failing function or step */
  WORD Detail;    /* which condition failed */
  WORD MessageId; /* string id of the message */
  char Text[128]; /* message text, NUL-terminated, at most 127 characters */
} ERRINFO, FAR *LPERRINFO;
#pragma pack(pop)

#define ERRINFO_TEXT_MAX 127

/* Last-error record. */
short KXERRSETERRINFO(HINSTANCE instance, WORD module, WORD place, WORD detail, WORD messageId);
short KXERRSETERRSTRING(WORD module, WORD place, WORD detail, WORD messageId, LPCSTR text);
short KXERRGETERRINFO(LPERRINFO dest);

/* Memory and pixel rows. Blocks are at most 64 KB; counts are 16-bit.
 * 5-6-5 pixels are stored high byte first; 24-bit pixels blue, green, red. */
short KXMISCMEMCOPY(LPVOID dst, LPCVOID src, WORD length);
short KXMISCMEMFILL(LPVOID dst, LPCVOID pattern, short elemSize, WORD count);
short KXMISCMEMEXCHANGE(LPVOID block1, LPVOID block2, WORD length);
short KXMISCMEMBYTEINVERT(LPVOID dst, LPVOID src, WORD count);
/* 0 when equal, else the position (from 1) of the first difference, as an
 * unsigned word since a position may pass 32,767; 1 for count 0 or null. */
WORD KXMISCMEMCMP(LPCVOID block1, LPCVOID block2, WORD count);
short KXMISCMEMBYTETOBIT(LPBYTE dst, const BYTE FAR *src, WORD count, WORD threshold);
short KXMISCMEMBITTOBYTE(LPBYTE dst, const BYTE FAR *src, WORD count);
short KXMISCMEMREDUCE(LPVOID dst, LPCVOID src, short elemSize, WORD count, WORD factor);
short KXMISCMEMENLARGE(LPVOID dst, LPCVOID src, short elemSize, WORD count, WORD factor);
void KXMISCMEM565TO888(LPBYTE dst, const BYTE FAR *src, WORD count);
void KXMISCMEM888TO565(LPBYTE dst, const BYTE FAR *src, WORD count);

/* DOS services; drive 0 is the current drive, 1 is A:. */
LONG KXMISCDOSFREESPACE(short drive);
short KXMISCDOSCHANGEDRVDIR(short drive, LPCSTR path);
/* buffer of at least 67 bytes: "C:\" and the current directory. */
short KXMISCDOSGETCURPATH(LPSTR buffer);
LONG KXMISCDOSFILELENGTH(LPCSTR fileName, HFILE file);

/* A new moveable block 2 bytes longer than the source, with its bytes. */
HGLOBAL KXMISCODUPLICATEHANDLE(HGLOBAL block);

/* Logical palettes; the caller owns and deletes what these return. A lookup
 * table, when given, is 768 bytes (red, green, blue parts of 256) through
 * which every entry's components are mapped. */
/* A new palette with the same entries and flags; 0 on failure. */
HPALETTE KXMISCPALDUPLICATE(HPALETTE pal);
/* The palette of a kind: 1 the 6 x 6 x 6 cube, 2 black and white, 3 the
 * fixed 16 colours, 4 to 8 gray ramps of 256, 128, 64, 32 and 16 entries. */
HPALETTE KXMISCPALCREATE(short kind, const BYTE FAR *lut);
/* A colour cube of red x green x blue levels (at most 256 entries). */
HPALETTE KXMISCPALRGBCREATE(WORD red, WORD green, WORD blue, const BYTE FAR *lut);
/* The palette's entry count; -1 when the handle is no palette. */
short KXMISCPALSIZE(HPALETTE pal);
/* A ramp of entries from 0 to 255 in the channels of flags (bit 0 red,
 * 1 green, 2 blue), the other channels 0. */
HPALETTE CREATEGRAYPALETTE(WORD entries, const BYTE FAR *lut, WORD flags);

/* Moves a window, its size kept and without repainting, by mode: 1 centred,
 * 2 top left, 3 bottom left, 4 top right, 5 bottom right of the reference
 * window (when given and visible) or of the screen, kept on the screen.
 * Non-zero when it moved. */
short KXMISCOMOVEDLG2(HWND hwnd, HWND ref, short mode);
/* As KXMISCOMOVEDLG2 with the window's parent as the reference. */
short KXMISCOMOVEDLG(HWND hwnd, short mode);

int WEP(int exitFlag);

#ifdef __cplusplus
}
#endif
