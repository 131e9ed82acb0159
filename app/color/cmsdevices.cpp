/* Source and output devices: the transform an opened image is converted
 * with, the source device's transform kept with a saved image, palettes
 * and rows through a transform, and the output device's name. */
#include "cms.h"

#include "msgbox.h"

#include <cstring>

namespace {

// Turns the device choices in CmsDeviceSlots into kit transforms and applies transforms to pixels
// and palettes. A source choice is one byte that CmsDecodeSource splits into device and kind;
// CmsGetImageXform then asks the kit for the configured transform, while CmsGetOutputXformData
// goes through the slot's device record and copies the transform's data into a global block. Rows
// and palettes are described to the kit by Interleaved and converted in place.
const UINT kMsgKitText = 730;
// The source value CmsSwapSourceDevice holds aside; it starts as no device.
BYTE gSavedSource = CMS_NO_DEVICE;

void ShowKitText(KCMSTATUS code) {
  char text[KCM_TEXT_BYTES] = "";
  _KCMGETERRORTEXT(code, text);
  MsgBoxById(0, kMsgKitText, (LPARAM)text, 0);
}

// Describes 8-bit samples lying side by side, with no padding between lines: stride 3 and 100
// pixels give a line stride of 300. A stride larger than channels skips the extra bytes of each
// pixel.
KCMLAYOUT Interleaved(LONG channels, LONG stride, LONG pixels, LONG lines, LPBYTE first) {
  KCMLAYOUT l{};
  l.sampleType = KCM_SAMPLE_8, l.channels = channels, l.bitsPerSample = 8;
  l.pixelStride = stride, l.lineStride = stride * pixels, l.lineCount = lines, l.pixelsPerLine = pixels;
  for (LONG c = 0; c < channels; c++)
    l.channel[c].data = first + c;
  return l;
}

}  // namespace

// CMS_DEVICES + 2 gives device 2 with the storage-to-monitor kind. From 2 * CMS_DEVICES on the
// result is FALSE and the outputs are left unset.
BOOL CmsDecodeSource(BYTE value, short *device, short *kind) {
  if (value < CMS_DEVICES) {
    *device = value, *kind = KCM_KIND_SCANNER_TO_STORAGE;
    return TRUE;
  }
  if (value < 2 * CMS_DEVICES) {
    *device = (short)(value - CMS_DEVICES), *kind = KCM_KIND_STORAGE_TO_MONITOR;
    return TRUE;
  }
  return FALSE;
}

// Type 11 uses the CMYK device, other types the source device. A result of 0 means no transform; a
// kit error is shown to the user first, an undecodable source is not.
KCMXFORM CmsGetImageXform(short imageType) {
  short device = CmsDeviceSlots.cmyk, kind = KCM_KIND_OUTPUT_TO_STORAGE;
  if (imageType != 11) {
    BYTE value = CmsDeviceSlots.source;
    // A one-time choice replaces the source for this call and is cleared as it is read, so the
    // next image uses the lasting source again.
    if (CmsDeviceSlots.oneShot < CMS_DEVICES) {
      value = CmsDeviceSlots.oneShot;
      CmsDeviceSlots.oneShot = CMS_NO_DEVICE;
    }
    if (!CmsDecodeSource(value, &device, &kind))
      return 0;
  }
  KCMXFORM x = 0;
  KCMSTATUS r = _KCMGETCONFIGUREDXFORM((DWORD)kind, (DWORD)device, &x);
  if (r != KCM_SUCCESS) {
    ShowKitText(r);
    return 0;
  }
  return x;
}

void CmsGetOutputDeviceName(LPSTR out) {
  out[0] = '\0';
  // The conversion device stands in only while no print device is chosen.
  BYTE device = CmsDeviceSlots.print == CMS_NO_DEVICE ? CmsDeviceSlots.cmyk : CmsDeviceSlots.print;
  if (device >= CMS_DEVICES || !CmsSession.slots)
    return;
  const CmsSlotRecord FAR *s = CmsSlot(device, KCM_KIND_STORAGE_TO_OUTPUT);
  if (s->outFound)
    CmsFormatDeviceName(out, &CmsSession.devices[s->outRecord]);
}

KCMSTATUS CmsFindDeviceXform(short record, KCMXFORM FAR *xform) {
  *xform = 0;
  if (!CmsSession.devices || record < 0 || (DWORD)record >= CmsSession.header->devices)
    return KCM_ERR_BAD_ARGUMENT;
  KCMCRITERION byId = {KCM_ATTR_XFORM_ID, KCM_VT_NUMBER, CmsSession.devices[record].id};
  DWORD found = 0;
  KCMSTATUS r = _KCMFINDXFORMS(1, &byId, 1, xform, &found);
  // A search that succeeds but matches nothing is turned into an error, so success always comes
  // with a match. The caller frees the transform.
  if (r == KCM_SUCCESS && found == 0)
    r = KCM_ERR_BAD_HANDLE;
  if (r != KCM_SUCCESS)
    *xform = 0;
  return r;
}

// Returns 0 on success, and the block then belongs to the caller; on failure *data stays 0.
// deviceName and size may be null.
short CmsGetOutputXformData(HGLOBAL FAR *data, DWORD FAR *size, LPSTR deviceName) {
  *data = 0;
  if (deviceName)
    deviceName[0] = '\0';
  short device, kind;
  if (!CmsSession.slots || !CmsDecodeSource(CmsDeviceSlots.source, &device, &kind))
    return KCM_ERR_NOT_CONFIGURED;
  const CmsSlotRecord FAR *s = CmsSlot(device, KCM_KIND_STORAGE_TO_MONITOR);
  if (!s->inFound)
    return KCM_ERR_NOT_CONFIGURED;
  KCMXFORM x = 0;
  KCMSTATUS r = CmsFindDeviceXform((short)s->inRecord, &x);
  if (r != KCM_SUCCESS)
    return (short)r;
  if (deviceName)
    CmsFormatDeviceName(deviceName, &CmsSession.devices[s->inRecord]);
  DWORD bytes = 0;
  r = _KCMACTIVATEXFORM(x);
  if (r == KCM_SUCCESS)
    r = _KCMGETXFORMDATASIZE(x, &bytes);
  HGLOBAL block = r == KCM_SUCCESS ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes) : 0;
  void FAR *p = block ? GlobalLock(block) : nullptr;
  if (r == KCM_SUCCESS && !p)
    r = CMS_ERR_NO_MEMORY;
  if (r == KCM_SUCCESS)
    r = _KCMGETXFORMDATA(x, bytes, p);
  // Reached on success and failure alike, so the transform is released on both paths; each step
  // above runs only while r is still success.
  _KCMDEACTIVATEXFORM(x);
  _KCMFREEXFORM(x);
  if (r != KCM_SUCCESS) {
    if (block)
      GlobalUnlock(block), GlobalFree(block);
    return (short)r;
  }
  *data = block;
  if (size)
    *size = bytes;
  return 0;
}

void CmsEvaluateRowsInPlace(KCMXFORM xform, LPBYTE rows, WORD pixels, WORD count) {
  KCMLAYOUT l = Interleaved(3, 3, pixels, count, rows);
  _KCMEVALUATEXFORM(xform, &l, &l);
}

// On success the old palette is deleted and the caller must use the returned one; on 0 the old
// palette is still valid.
HPALETTE CmsTransformPalette(HPALETTE palette, KCMXFORM xform) {
  if (!palette || !xform)
    return 0;
  WORD n = 0;
  GetObject(palette, sizeof n, &n);
  if (!n)
    return 0;
  // Four bytes for version and count, then four per entry: 256 colours take 1028 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 + 4L * n);
  LOGPALETTE FAR *lp = block ? (LOGPALETTE FAR *)GlobalLock(block) : nullptr;
  if (!lp) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  lp->palVersion = 0x300, lp->palNumEntries = n;
  GetPaletteEntries(palette, 0, n, lp->palPalEntry);
  // Three channels at stride 4 convert red, green and blue and leave each entry's flags byte
  // alone.
  KCMLAYOUT l = Interleaved(3, 4, n, 1, (LPBYTE)lp->palPalEntry);
  HPALETTE made = _KCMEVALUATEXFORM(xform, &l, &l) == KCM_SUCCESS ? CreatePalette(lp) : 0;
  GlobalUnlock(block), GlobalFree(block);
  if (made)
    DeleteObject(palette);
  return made;
}

// A second call restores the first state.
void CmsSwapSourceDevice(void) {
  BYTE s = CmsDeviceSlots.source;
  CmsDeviceSlots.source = gSavedSource;
  gSavedSource = s;
}
