/* The records the program hands to filter, acquire and export modules,
 * in the published plug-in interface's field order and widths, byte
 * packed. Every far pointer and procedure address of the interface is a
 * native pointer here (the modules that run are native libraries beside
 * their NE files); every other field keeps its width. The 32-bit
 * parameters field, data cell and saved value carry a global handle in
 * their low word. Modules and the host compile against this header. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* Rectangles: top, left, bottom, right. */
typedef struct tagPSRECT16 {
  int16_t top, left, bottom, right;
} PSRECT16;
typedef struct tagPSRECT32 {
  int32_t top, left, bottom, right;
} PSRECT32;
typedef struct tagPSPOINT16 {
  int16_t v, h;
} PSPOINT16;

/* The call-backs, the caller removing the arguments. */
typedef uint8_t (*PSTESTABORT)(void);
typedef void (*PSUPDATEPROGRESS)(int32_t done, int32_t total);
typedef void (*PSPROCESSEVENT)(void *event);
typedef void (*PSHOSTPROC)(void);

/* The pixel map DISPLAYPIXELS draws from. */
typedef struct tagPSPIXELMAP {
  int32_t version;
  PSRECT32 bounds;
  int32_t imageMode;
  int32_t rowBytes;
  int32_t colBytes;
  int32_t planeBytes;
  void *baseAddr;
} PSPIXELMAP;

typedef int16_t (*PSDISPLAYPIXELS)(const PSPIXELMAP *source, const PSRECT32 *srcRect, int32_t dstRow,
                                   int32_t dstCol, int32_t platformContext);

/* A module's entry point "ENTRYPOINT"n. */
typedef void (*PSENTRYPOINT)(int16_t selector, void *record, int32_t *data, int16_t *result);

/* Selectors. */
#define PS_SELECTOR_ABOUT 0
#define PS_SELECTOR_PARAMETERS 1
#define PS_SELECTOR_PREPARE 2
#define PS_SELECTOR_START 3
#define PS_SELECTOR_CONTINUE 4
#define PS_SELECTOR_FINISH 5

/* The image modes. */
#define PS_MODE_BITMAP 0
#define PS_MODE_GRAY 1
#define PS_MODE_INDEXED 2
#define PS_MODE_RGB 3
#define PS_MODE_CMYK 4

typedef struct tagPLUGINABOUTRECORD {
  void *platformData; /* points at the frame window's handle */
} PluginAboutRecord;

typedef struct tagPLUGINFILTERRECORD {
  int32_t serialNumber;
  PSTESTABORT abortProc;
  PSUPDATEPROGRESS progressProc;
  int32_t parameters;
  PSPOINT16 imageSize;
  int16_t planes;
  PSRECT16 filterRect;
  uint16_t background[3];
  uint16_t foreground[3];
  int32_t maxSpace;
  int32_t bufferSpace;
  PSRECT16 inRect;
  int16_t inLoPlane, inHiPlane;
  PSRECT16 outRect;
  int16_t outLoPlane, outHiPlane;
  void *inData;
  int32_t inRowBytes;
  void *outData;
  int32_t outRowBytes;
  uint8_t isFloating, haveMask, autoMask;
  PSRECT16 maskRect;
  void *maskData;
  int32_t maskRowBytes;
  uint8_t backColor[4];
  uint8_t foreColor[4];
  char hostSig[4];
  PSHOSTPROC hostProc;
  int16_t imageMode;
  int32_t imageHRes, imageVRes;
  PSPOINT16 floatCoord, wholeSize;
  uint8_t monitor[40];
  void *platformData;
  void *bufferProcs;
  void *resourceProcs;
  PSPROCESSEVENT processEvent;
  PSDISPLAYPIXELS displayPixels;
  void *handleProcs;
  uint8_t reserved[232];
} PluginFilterRecord;

typedef struct tagPLUGINACQUIRERECORD {
  int32_t serialNumber;
  PSTESTABORT abortProc;
  PSUPDATEPROGRESS progressProc;
  int32_t maxData;
  int16_t imageMode;
  PSPOINT16 imageSize;
  int16_t depth;
  int16_t planes;
  int32_t imageHRes, imageVRes;
  uint8_t redLUT[256], greenLUT[256], blueLUT[256];
  void *data;
  PSRECT16 theRect;
  int16_t loPlane, hiPlane;
  int16_t colBytes;
  int32_t rowBytes;
  int32_t planeBytes;
  uint8_t filename[256];
  int16_t vRefNum;
  uint8_t dirty;
  char hostSig[4];
  PSHOSTPROC hostProc;
  int32_t hostModes;
  int16_t planeMap[16];
  uint8_t canTranspose, needTranspose;
  void *duotoneInfo;
  int32_t diskSpace;
  void *spaceProc;
  uint8_t monitor[40];
  void *platformData;
  void *bufferProcs;
  void *resourceProcs;
  PSPROCESSEVENT processEvent;
  uint8_t flags[2];
  uint8_t acquireAgain;
  uint8_t flag;
  PSDISPLAYPIXELS displayPixels;
  void *handleProcs;
  uint8_t reserved[228];
} PluginAcquireRecord;

typedef struct tagPLUGINEXPORTRECORD {
  int32_t serialNumber;
  PSTESTABORT abortProc;
  PSUPDATEPROGRESS progressProc;
  int32_t maxData;
  int16_t imageMode;
  PSPOINT16 imageSize;
  int16_t depth;
  int16_t planes;
  int32_t imageHRes, imageVRes;
  uint8_t redLUT[256], greenLUT[256], blueLUT[256];
  PSRECT16 theRect;
  int16_t loPlane, hiPlane;
  void *data;
  int32_t rowBytes;
  uint8_t filename[256];
  int16_t vRefNum;
  uint8_t dirty;
  PSRECT16 selectBBox;
  char hostSig[4];
  PSHOSTPROC hostProc;
  void *duotoneInfo;
  int16_t thePlane;
  uint8_t monitor[40];
  void *platformData;
  void *bufferProcs;
  void *resourceProcs;
  PSPROCESSEVENT processEvent;
  PSDISPLAYPIXELS displayPixels;
  void *handleProcs;
  uint8_t reserved[232];
} PluginExportRecord;

#pragma pack(pop)

#ifdef __cplusplus
}
#endif
