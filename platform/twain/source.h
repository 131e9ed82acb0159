/* An open source: the states of the protocol it moves through, the
 * capabilities the application negotiated, the image waiting for
 * transfer and where its transfer stands, and what its kind (a SANE
 * device or a scripted table) keeps. */
#pragma once

#include "srcimage.h"
#include "twainint.h"

#include <sane/sane.h>

#include <memory>

namespace tw {

struct TableScript;
struct ScanWork;

/* The protocol's states of a source, as the documented state numbers. */
enum : int {
  kStateOpen = 4,               /* opened, capabilities may be negotiated */
  kStateEnabled = 5,            /* its window is up */
  kStateReady = 6,              /* an image waits for transfer */
  kStateTransferring = 7,       /* an image's transfer has begun */
};

/* Messages of a source to itself, posted to its event window. */
enum : UINT {
  kMsgEvent = WM_USER + 0x5A0,  /* wParam: the TWMessage to hand the application */
  kMsgScanDone,                 /* the scan worker has ended */
};

/* The source window's controls. */
enum : int {
  kIdMode = 101,
  kIdResolution = 102,
  kIdLeft = 103,
  kIdTop = 104,
  kIdWidth = 105,
  kIdHeight = 106,
  kIdProgress = 107,
};

struct OpenSource {
  OpenSource();
  ~OpenSource();

  SourceEntry entry;
  TW_IDENTITY identity{};       /* with the Id the manager gave it */
  TW_UINT32 appId = 0;
  HWND parent = 0;              /* the application's window */
  int state = kStateOpen;
  TW_UINT16 condition = TWCC_SUCCESS;
  HWND events = 0;              /* hidden window the source posts itself to */
  HWND window = 0;              /* the source window while enabled */
  TW_UINT16 missed = MSG_NULL;  /* an event dispatched past MSG_PROCESSEVENT */

  /* Negotiated capabilities. */
  TW_UINT16 xferMech = TWSX_NATIVE;
  TW_UINT16 planarChunky = TWPC_CHUNKY;
  TW_INT16 xferCount = -1;
  TW_UINT16 pixelType = TWPT_GRAY; /* the mode the window starts in */
  TW_SETUPFILEXFER file{};

  /* The image waiting for transfer and the transfer's position. */
  ScanImage image;
  TW_UINT16 pending = 0;        /* images still to come, this one included */
  int plane = 0;
  TW_INT32 nextRow = 0;
  size_t nextBlock = 0;         /* of a table's scripted blocks */

  SANE_Handle device = nullptr; /* SANE sources */
  std::unique_ptr<TableScript> table;
  std::unique_ptr<ScanWork> work;
};

/* The library's instance, whose resources hold the source window. */
void SetInstance(HINSTANCE instance);
HINSTANCE Instance();

/* Takes back the window classes of the library as it is unloaded. */
void UnregisterWindowClasses();

/* The open source with that Id, or whose event or source window hwnd is. */
OpenSource *FindOpenById(TW_UINT32 id);
OpenSource *FindOpenByWindow(HWND hwnd);

/* Opens the device or reads the table; a condition code. */
TW_UINT16 SourceOpen(OpenSource *src);
/* Ends what SourceOpen started. */
void SourceClose(OpenSource *src);
/* A triplet addressed to the source. */
TW_UINT16 SourceTriplet(OpenSource *src, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

/* Answers a failure with that condition code. */
TW_UINT16 SourceFail(OpenSource *src, TW_UINT16 condition);

/* DAT_CAPABILITY (srccaps.cpp). */
TW_UINT16 SourceCapability(OpenSource *src, TW_UINT16 msg, pTW_CAPABILITY cap);

/* The image triplets and the pending transfers (srcxfer.cpp). */
TW_UINT16 SourceImageInfo(OpenSource *src, pTW_IMAGEINFO info);
TW_UINT16 SourceSetupMemory(OpenSource *src, pTW_SETUPMEMXFER setup);
TW_UINT16 SourceMemoryBlock(OpenSource *src, pTW_IMAGEMEMXFER block);
TW_UINT16 SourceNative(OpenSource *src, TW_UINT32 *handle);
TW_UINT16 SourceSetupFile(OpenSource *src, TW_UINT16 msg, pTW_SETUPFILEXFER setup);
TW_UINT16 SourceFile(OpenSource *src);
TW_UINT16 SourcePalette(OpenSource *src, pTW_PALETTE8 palette);
TW_UINT16 SourcePending(OpenSource *src, TW_UINT16 msg, pTW_PENDINGXFERS pending);
/* An image is ready: state 6 and its transfer from the start. */
void SourceImageReady(OpenSource *src, TW_UINT16 count);

/* The source window and the scan worker (srcwnd.cpp, sanescan.cpp). */
bool SourceWindowOpen(OpenSource *src);
void SourceWindowClose(OpenSource *src);
void UnregisterProgressClass();
/* The window's controls follow the state: Scan only while enabled. */
void SourceWindowSync(OpenSource *src);
/* Sets the device's options from its TWAIN.INI section. */
void SaneApplyIni(OpenSource *src);
/* Starts a scan with the current options; false when it cannot start. */
bool SaneStartScan(OpenSource *src);
/* Takes the ended worker's image; true when it holds one. */
bool SaneFinishScan(OpenSource *src);
/* Stops a running scan and waits for its worker. */
void SaneStopScan(OpenSource *src);
/* The share of the running scan read so far, 0 to 100; -1 when none runs. */
int SaneProgress(const OpenSource *src);

/* Scripted sources (tablesrc.cpp). */
TW_UINT16 TableOpen(OpenSource *src);
/* A scripted failure of the triplet: true with *rc set. */
bool TableFails(OpenSource *src, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16 *rc);

} // namespace tw
