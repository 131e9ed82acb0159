/* The selected printer's driver module, loaded for one question to its
 * ExtDeviceMode and freed again. */
#pragma once

#include <windows.h>

struct PrintDriverRec {
  HINSTANCE lib;    /* the driver module, 0 when it could not be loaded */
  LPFNDEVMODE ext;  /* its ExtDeviceMode, null when it has none */
};

/* Loads <DRIVER>.DRV; false when it cannot be loaded. */
bool PrintDriverOpen(PrintDriverRec *d);
void PrintDriverClose(PrintDriverRec *d);
/* A zeroed device mode block of the driver's size (locked), filled by
 * ExtDeviceMode with mode; with DM_MODIFY the block is first set up by
 * prepare and serves as input and output. Null when the driver has no
 * ExtDeviceMode, the block cannot be had or the call does not return
 * IDOK; free it with PrintDriverFreeBlock. */
LPDEVMODE PrintDriverBlock(PrintDriverRec *d, WORD mode, void (*prepare)(LPDEVMODE dm));
void PrintDriverFreeBlock(LPDEVMODE dm);
