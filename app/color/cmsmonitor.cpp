/* The monitor transform: the kit's kind-6 transform (RGB as the device
 * shows it on the monitor) of the monitor device, or of the CMYK device
 * while a modal dialog is open or a proof is built. One handle is kept,
 * fetched and activated on first use, and released by Soft Proof and by
 * colour-management restarts. The display painter's rows, single RGB
 * rows and palettes go through it; and the gamma ratio the display
 * correction is made from. */
#include "cms.h"

#include "msgbox.h"

#include <cmath>
#include <cstring>

BOOL CmsPaintToMonitor;
BOOL CmsBuildingProof;

namespace {

/* The largest own work block, as the picker's largest. */
const DWORD kOwnBlockBytes = 32768;

struct MonitorRec {
  KCMXFORM xform;      /* activated, 0 when none */
  short device;        /* the device it was fetched for */
  BOOL failed;         /* the fetch for that device failed: not retried */
  LPBYTE block;        /* the work block in use */
  DWORD blockBytes;
  HGLOBAL ownBlock;    /* the block made here, when no dialog set one */
} gMonitor = {0, -1, FALSE, nullptr, 0, 0};

/* The CMYK device while a proof is built (and for the display painter
 * while a modal dialog is open), else the monitor device. */
short WantedDevice(BOOL modalCounts) {
  return CmsBuildingProof || (modalCounts && ModalDepth > 0) ? CmsDeviceSlots.cmyk : CmsDeviceSlots.monitor;
}

void DropXform(void) {
  if (gMonitor.xform) {
    _KCMDEACTIVATEXFORM(gMonitor.xform);
    _KCMFREEXFORM(gMonitor.xform);
  }
  gMonitor.xform = 0;
  gMonitor.device = -1;
  gMonitor.failed = FALSE;
}

/* The transform for the device, fetched and activated when it is not the
 * kept one; 0 without a device or on a kit error. */
KCMXFORM XformFor(short device) {
  if (device < 0 || device >= CMS_DEVICES)
    return 0;
  if (device == gMonitor.device)
    return gMonitor.failed ? 0 : gMonitor.xform;
  DropXform();
  gMonitor.device = device;
  KCMXFORM x = 0;
  if (_KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_PROOF, (DWORD)device, &x) != KCM_SUCCESS ||
      _KCMACTIVATEXFORM(x) != KCM_SUCCESS) {
    if (x)
      _KCMFREEXFORM(x);
    gMonitor.failed = TRUE;
    return 0;
  }
  gMonitor.xform = x;
  return x;
}

LPBYTE WorkBlock(DWORD *bytes) {
  if (!gMonitor.block) {
    gMonitor.ownBlock = GlobalAlloc(GMEM_MOVEABLE, kOwnBlockBytes);
    gMonitor.block = gMonitor.ownBlock ? (LPBYTE)GlobalLock(gMonitor.ownBlock) : nullptr;
    gMonitor.blockBytes = gMonitor.block ? kOwnBlockBytes : 0;
  }
  *bytes = gMonitor.blockBytes;
  return gMonitor.block;
}

void FreeOwnBlock(void) {
  if (!gMonitor.ownBlock)
    return;
  if (gMonitor.block)
    GlobalUnlock(gMonitor.ownBlock);
  GlobalFree(gMonitor.ownBlock);
  gMonitor.ownBlock = 0;
  gMonitor.block = nullptr;
  gMonitor.blockBytes = 0;
}

/* Rows apart: packed into the block as many whole rows as fit, or a row
 * longer than the block in pieces of as many pixels as fit. */
void ThroughBlock(KCMXFORM x, LPBYTE rows, WORD pixels, WORD count, WORD stride) {
  DWORD bytes;
  LPBYTE block = WorkBlock(&bytes);
  const DWORD rowBytes = 3UL * pixels;
  if (!block || bytes < 3)
    return;
  if (rowBytes <= bytes) {
    const WORD perPiece = (WORD)(bytes / rowBytes < 0xFFFF ? bytes / rowBytes : 0xFFFF);
    for (WORD y = 0; y < count; y += perPiece) {
      WORD n = (WORD)(count - y < perPiece ? count - y : perPiece);
      for (WORD i = 0; i < n; i++)
        std::memcpy(block + i * rowBytes, rows + (DWORD)(y + i) * stride, rowBytes);
      CmsEvaluateRgbRows(x, block, pixels, n, (LONG)rowBytes, TRUE);
      for (WORD i = 0; i < n; i++)
        std::memcpy(rows + (DWORD)(y + i) * stride, block + i * rowBytes, rowBytes);
    }
    return;
  }
  const WORD perPiece = (WORD)(bytes / 3);
  for (WORD y = 0; y < count; y++) {
    LPBYTE row = rows + (DWORD)y * stride;
    for (WORD p = 0; p < pixels; p += perPiece) {
      WORD n = (WORD)(pixels - p < perPiece ? pixels - p : perPiece);
      std::memcpy(block, row + 3UL * p, 3UL * n);
      CmsEvaluateRgbRows(x, block, n, 1, 3L * n, TRUE);
      std::memcpy(row + 3UL * p, block, 3UL * n);
    }
  }
}

} // namespace

void CmsComputeGammaRatio(float a, float b, float *out) {
  if (!(a > 0) || !(b > 0)) {
    *out = 1.0f;
    return;
  }
  *out = (float)(std::log10(std::pow(0.5, 1.0 / a)) / std::log10(std::pow(0.5, 1.0 / b)));
}

void CmsEvaluateRgbRows(KCMXFORM xform, LPBYTE first, WORD pixels, WORD count, LONG lineStride, BOOL bgr) {
  KCMLAYOUT l{};
  l.sampleType = KCM_SAMPLE_8, l.channels = 3, l.bitsPerSample = 8;
  l.pixelStride = 3, l.lineStride = lineStride, l.lineCount = count, l.pixelsPerLine = pixels;
  for (int c = 0; c < 3; c++)
    l.channel[c].data = first + (bgr ? 2 - c : c);
  _KCMEVALUATEXFORM(xform, &l, &l);
}

short CmsGammaExponent(short hundredths) {
  float ratio = 1.0f;
  CmsComputeGammaRatio(1.8f, hundredths / 100.0f, &ratio);
  return (short)(ratio * 100.1f);
}

void CmsRowsToMonitor(LPBYTE rows, WORD pixels, WORD count, WORD stride) {
  if (!rows || !pixels || !count)
    return;
  KCMXFORM x = XformFor(WantedDevice(TRUE));
  if (!x)
    return;
  if (count == 1 || stride == 3UL * pixels)
    CmsEvaluateRgbRows(x, rows, pixels, count, 3L * pixels, TRUE);
  else
    ThroughBlock(x, rows, pixels, count, stride);
}

void CmsRowToMonitor(LPBYTE row, WORD count) {
  if (!row || !count)
    return;
  if (KCMXFORM x = XformFor(CmsDeviceSlots.monitor))
    CmsEvaluateRgbRows(x, row, count, 1, 3L * count, FALSE);
}

HPALETTE CmsPaletteToMonitor(HPALETTE palette) {
  WORD n = 0;
  if (!palette || !GetObject(palette, sizeof n, &n) || !n)
    return 0;
  KCMXFORM x = XformFor(WantedDevice(FALSE));
  HGLOBAL block = x ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 + 4L * n) : 0;
  LOGPALETTE FAR *lp = block ? (LOGPALETTE FAR *)GlobalLock(block) : nullptr;
  if (!lp) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  lp->palVersion = 0x300, lp->palNumEntries = n;
  GetPaletteEntries(palette, 0, n, lp->palPalEntry);
  HPALETTE copy = CreatePalette(lp);
  GlobalUnlock(block), GlobalFree(block);
  HPALETTE made = CmsTransformPalette(copy, x);
  if (!made && copy)
    DeleteObject(copy);
  return made;
}

void CmsSetMonitorBlock(LPBYTE block, DWORD bytes) {
  FreeOwnBlock();
  gMonitor.block = block;
  gMonitor.blockBytes = block ? bytes : 0;
}

void CmsReleaseMonitorXform(void) {
  DropXform();
  FreeOwnBlock();
}
