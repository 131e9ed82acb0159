/* KINSAUX's shared helpers: its strings, bounded copies into script
 * values, path parts and little-endian words of file records. */
#pragma once

#include "kinsaux.h"

/* The library's strings, loaded at its start. */
enum KaxStringId {
  KAX_S_VANTREL_ALBUM = 100, /* "Vantrel Album" */
  KAX_S_VANTREL_INI,         /* "vantrel.ini" */
  KAX_S_ALBUMS,              /* "Albums" */
  KAX_S_ALBUM,               /* "Album" */
  KAX_S_DEFABMDIR,           /* "DefAbmDir" */
  KAX_S_CONFIG,              /* "Config" */
  KAX_S_ALBUM_CFG,           /* "album.cfg" */
  KAX_S_ALBUM_ENTRY,         /* "%s 1 0 0 0 0" */
  KAX_S_LAST = KAX_S_ALBUM_ENTRY
};
const char *KaxString(int id);

/* Copies text into a script value, cut to KAX_VALUE_SIZE with its zero. */
void KaxSetValue(LPSTR value, const char *text);
/* The part of a path after its last "\", "/" or ":". */
const char *KaxFilePart(const char *path);
/* dir, a "\" unless dir is empty or ends in "\" or ":", and name into out
 * of size bytes; FALSE when that does not fit. */
BOOL KaxJoinPath(char *out, int size, const char *dir, const char *name);
/* Lower-cases text in place. */
void KaxLower(char *text);

WORD KaxGetWord(const BYTE *p);
void KaxPutWord(BYTE *p, WORD v);
/* The exclusive-or of count words from p. */
WORD KaxXorWords(const BYTE *p, int count);
