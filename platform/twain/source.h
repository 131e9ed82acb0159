/* An open source: the states of the protocol it moves through, the
 * capabilities the application negotiated, and what its kind (a SANE
 * device or a scripted table) keeps. */
#pragma once

#include "twainint.h"

#include <sane/sane.h>

namespace tw {

/* The protocol's states of a source, as the documented state numbers. */
enum : int {
  kStateOpen = 4,               /* opened, capabilities may be negotiated */
  kStateEnabled = 5,            /* its window is up */
  kStateReady = 6,              /* an image waits for transfer */
  kStateTransferring = 7,       /* an image's transfer has begun */
};

struct OpenSource {
  SourceEntry entry;
  TW_IDENTITY identity{};       /* with the Id the manager gave it */
  TW_UINT32 appId = 0;
  HWND parent = 0;              /* the application's window */
  int state = kStateOpen;
  TW_UINT16 condition = TWCC_SUCCESS;
  SANE_Handle device = nullptr; /* SANE sources */
};

/* The library's instance, whose resources hold the source window. */
void SetInstance(HINSTANCE instance);
HINSTANCE Instance();

/* Opens the device or reads the table; a condition code. */
TW_UINT16 SourceOpen(OpenSource *src);
/* Ends what SourceOpen started. */
void SourceClose(OpenSource *src);
/* A triplet addressed to the source. */
TW_UINT16 SourceTriplet(OpenSource *src, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

} // namespace tw
