/* The question about unsaved palette images, asked before the program
 * closes and before the Color Palette loads another palette. */
#include "palwin.h"

BOOL PalQuerySaveChanges(short, short) { return TRUE; }
