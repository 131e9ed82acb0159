/* What the plug-in host's files share: its state for the run and the
 * steps every wrapper takes (the table, loading libraries, reports). */
#pragma once

#include "fhost.h"

/* The host's state for the whole run. */
struct FioHostRec {
  HINSTANCE instance;
  LPSTR pluginDir;     /* with a trailing backslash (128 bytes) */
  LPSTR pluginDirBare; /* the same without it (128 bytes) */
  char iniPath[128];   /* KORVA.INI in the Windows directory */
  char cachePath[128]; /* "~~kFile.tmp" in the Windows directory */
  BOOL tableValid;
  HGLOBAL table;       /* FORMATENTRY records, sorted by extension */
  short count, capacity;
  short keptFormat;    /* the library of the last read or write */
  HINSTANCE keptLibrary;
  /* Strings 7001 to 7005 and 6042. */
  char dirName[16], extension[8], fmtNumName[24], section[16], key[16], cacheKey[16];
};
extern FioHostRec FioHost;

/* The table's capacity when built and its growth. */
#define FIO_TABLE_START 15
#define FIO_TABLE_STEP 10
/* The host's strings: KORVA.INI's name, the plug-in directory's name,
 * the libraries' extension, the format-count entry, the plug-in
 * directory's section and key, the cache's key. */
#define FIO_STR_KORVAINI 5939
#define FIO_STR_DIRNAME 7001
#define FIO_STR_EXTENSION 7002
#define FIO_STR_FMTNUM 7003
#define FIO_STR_SECTION 7004
#define FIO_STR_KEY 7005
#define FIO_STR_CACHEKEY 6042
#define FIO_STR_CONNECTING 1115
/* KORVA.INI's section of the cache's path. */
#define FIO_SECTION_UI "UI"
/* Sizes of the cache file's parts. */
#define FIO_CACHE_DIRREC 44
#define FIO_CACHE_ENTRY 109

/* The table, built when not valid; its format count. */
short FioEnsureTable(void);
/* Copies entry format (1 .. count) into *entry; FALSE when out of range. */
BOOL FioCopyEntry(short format, FORMATENTRY *entry);
/* Reads [Library] FIOPATH into the two directory buffers. */
void FioReadPluginDir(void);

/* The entry of an ordinal, null when the library has none. */
inline FARPROC FioProc(HINSTANCE library, WORD ordinal) {
  return GetProcAddress(library, (LPCSTR)(uintptr_t)ordinal);
}
/* Loads a library from the plug-in directory as the current directory;
 * 0 after report place 19, detail 1, 7006. */
HINSTANCE FioLoadLibrary(LPCSTR library);
/* The entry of an ordinal; null after report place 20, detail 1, 7015. */
FARPROC FioGetOrdinal(HINSTANCE library, WORD ordinal);
/* The library of format for a read or write, kept loaded after it: the
 * kept one when it is this format's, else the kept one freed and this one
 * loaded. 0 when it cannot be loaded. */
HINSTANCE FioKeptLibrary(short format, const FORMATENTRY *entry);

/* After GETFILEDATA answered -1 or FILEREAD 0: messages 7014 and 7021
 * are written again with the host's own text and the path. */
void FioRewriteMessage(LPCSTR path);
/* The path lower-cased into a buffer of FIO_PATH_MAX + 1 bytes; FALSE
 * when it does not fit. */
BOOL FioLowerPath(LPCSTR path, LPSTR out);
/* ErrInfo emptied before a plug-in call, so that a failure shows the
 * plug-in's or the call-back's own message, never an older one. */
void FioClearError(void);
