/* The help of a companion program's Import or Export item, read from its
 * INI entry. */
#pragma once

#include <windows.h>

/* Answers of IacGetItemHelp. */
enum : short {
  IAC_HELP_FILE = 1,      /* the program's own help file, in path */
  IAC_HELP_BUILTIN = 0,   /* a context of the program's help file, in context */
  IAC_HELP_NOFILE = -1,   /* the program's help file is missing (its path in path) */
  IAC_HELP_NOENTRY = -2,  /* the entry is missing or empty */
  IAC_HELP_NOITEM = -3,   /* not an Import or Export item */
};

/* path holds 260 bytes. */
short IacGetItemHelp(WORD id, LPSTR path, WORD *context);
