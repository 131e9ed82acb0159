/* LZEXPAND: reading files written by the COMPRESS tool as if they were
 * expanded, and plain files unchanged. Programs include this beside
 * windows.h.
 *
 * An expand-format file starts with a 14-byte header: "SZDD", 88 F0 27 33,
 * the method "A", the last character of the expanded name (or 0) and the
 * expanded length as a little-endian DWORD; LZSS data follows. The handles
 * LZOpenFile and LZInit answer stand for the expanded file: LZRead and LZSeek
 * address its bytes. A plain file's handle is the file's own HFILE. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Error results, all negative. */
#define LZERROR_BADINHANDLE (-1) /* the source handle is not open */
#define LZERROR_BADOUTHANDLE (-2) /* the target handle is not open */
#define LZERROR_READ (-3) /* the source is cut or its data is damaged */
#define LZERROR_WRITE (-4) /* the target could not be written */
#define LZERROR_GLOBALLOC (-5) /* no memory for the state */
#define LZERROR_GLOBLOCK (-6) /* the state could not be locked */
#define LZERROR_BADVALUE (-7) /* a parameter is out of range */
#define LZERROR_UNKNOWNALG (-8) /* the header names a method other than "A" */

/* Opens the file by OpenFile style; for reading, answers a handle of the
 * expanded data (LZInit of the opened file). Other styles act as OpenFile. */
HFILE LZOpenFile(LPCSTR lpszFile, LPOFSTRUCT lpof, UINT style);
/* Takes over an opened file: answers the file itself when it is plain, else
 * a new handle that reads it expanded (the file is closed with it). */
HFILE LZInit(HFILE hfSource);
/* Reads up to cb expanded bytes; answers the count read or an LZERROR_. */
int LZRead(HFILE hf, void FAR *lpvBuf, int cb);
/* Moves in the expanded data by origin 0 (start), 1 (current) or 2 (end);
 * answers the new position or an LZERROR_. */
LONG LZSeek(HFILE hf, LONG lOffset, int nOrigin);
void LZClose(HFILE hf);
/* Writes the expanded source to the target; answers the bytes written or an
 * LZERROR_. Neither handle is closed. */
LONG LZCopy(HFILE hfSource, HFILE hfDest);
/* Copies into lpszBuffer the name the file expands to: the stored last
 * character in place of a trailing "_" of the extension. A plain file's name
 * is copied unchanged. Answers TRUE, or an LZERROR_. */
int GetExpandedName(LPCSTR lpszSource, LPSTR lpszBuffer);

#ifdef __cplusplus
}
#endif
