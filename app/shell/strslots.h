/* The string slots: fixed texts of the string table loaded once at
 * start-up, each into a buffer of its own size, so that the texts every
 * area shows (program title, unit names, channel letters, byte formats,
 * merge modes...) are at hand without a load. Also the shared path
 * buffers made beside them from the small-block heap. */
#pragma once

#include <windows.h>

#define SLOT_COUNT 95

/* The text of the slot of string id, "" when no slot holds that id or the
 * slots are not loaded yet. */
LPCSTR SlotText(UINT id);
/* Makes the shared path buffers and loads every slot; 0 on failure after
 * debug trace 3005, 3001 or 3002 (buffers) or 3000 (a text). */
short AppLoadStringSlots(void);

/* The shared path buffers of the small-block heap. */
struct AppPathBuffersRec {
  LPSTR path128;     /* general path buffers */
  LPSTR path120;
  LPSTR colorDir;    /* colour-file and palette-file directories (120) */
  LPSTR paletteDir;
  LPSTR rgbPalette;  /* palette file names (128) */
  LPSTR grayPalette;
  LPSTR cmykPalette;
  LPSTR short18a;    /* two 18-byte buffers */
  LPSTR short18b;
  LPSTR path120b;    /* a further 120-byte buffer */
};
extern AppPathBuffersRec AppPathBuffers;
