/* File access the readers and writers share: exact reads and writes,
 * the file's size, byte order, and staging files. */
#pragma once

#include <windows.h>

/* TRUE only when all n bytes were read (or written). */
BOOL PlugRead(HFILE file, void FAR *buffer, DWORD n);
BOOL PlugReadAt(HFILE file, LONG offset, void FAR *buffer, DWORD n);
BOOL PlugWrite(HFILE file, const void FAR *buffer, DWORD n);
/* Up to n bytes; the count read, -1 on failure. */
LONG PlugReadSome(HFILE file, void FAR *buffer, DWORD n);
BOOL PlugSeek(HFILE file, LONG offset);
/* The file's length, the position left as it was; -1 on failure. */
LONG PlugFileSize(HFILE file);

inline WORD PlugLe16(const BYTE FAR *p) { return (WORD)(p[0] | p[1] << 8); }
inline DWORD PlugLe32(const BYTE FAR *p) { return p[0] | p[1] << 8 | p[2] << 16 | (DWORD)p[3] << 24; }
inline WORD PlugBe16(const BYTE FAR *p) { return (WORD)(p[0] << 8 | p[1]); }
inline DWORD PlugBe32(const BYTE FAR *p) { return (DWORD)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
inline void PlugPutLe16(LPBYTE p, WORD v) { p[0] = (BYTE)v, p[1] = (BYTE)(v >> 8); }
inline void PlugPutLe32(LPBYTE p, DWORD v) { PlugPutLe16(p, (WORD)v), PlugPutLe16(p + 2, (WORD)(v >> 16)); }
inline void PlugPutBe16(LPBYTE p, WORD v) { p[0] = (BYTE)(v >> 8), p[1] = (BYTE)v; }
inline void PlugPutBe32(LPBYTE p, DWORD v) { PlugPutBe16(p, (WORD)(v >> 16)), PlugPutBe16(p + 2, (WORD)v); }

/* A staging file: a new, unique, owner-only file in the temporary
 * directory (prefix "tst"), open for reading and writing. */
typedef struct tagPLUGTEMP {
  HFILE file; /* HFILE_ERROR while none is open */
  char path[260];
} PLUGTEMP;

BOOL PlugTempCreate(PLUGTEMP *temp);
/* Closes and deletes it; harmless on one never made. */
void PlugTempRemove(PLUGTEMP *temp);
