/* RGB images through a transform in place, strip by strip: any 24-bit
 * image, and the print image into device RGB when the print device's
 * output transform ends in an RGB device. Esc stops at a strip boundary
 * and leaves the rest unconverted. */
#include "cms.h"

#include "bufstore.h"
#include "progress.h"

namespace {

enum : WORD { kIdsTransform = 5620, kIdsDeviceRgb = 5629, kIdsSending = 1106 };
const short kCancelled = -10;
/* The print job's sending meter. */
const LONG kSendingTotal = 256;

/* 1, or -10 once Esc was pressed (only while a meter shows). */
short Strips(short image, KCMXFORM xform, BOOL meter) {
  const short strips = BufGetInfo(image, 7), perStrip = BufGetInfo(image, 8), last = BufGetInfo(image, 9);
  const short width = BufGetInfo(image, 1), stride = BufGetInfo(image, 10);
  for (short s = 0; s < strips; s++) {
    LPBYTE p = BufLockStrip(image, s, BUF_READWRITE);
    if (BufLockError(p))
      return BufLockError(p);
    CmsEvaluateRgbRows(xform, p, (WORD)width, (WORD)(s == strips - 1 ? last : perStrip), stride, FALSE);
    BufUnlockStrip(image, s);
    if (meter && ProgressStep(s + 1))
      return kCancelled;
  }
  return 1;
}

/* The print device's output transform when it ends in an RGB device. */
KCMXFORM DeviceRgbXform(void) {
  if (CmsDeviceSlots.print >= CMS_DEVICES)
    return 0;
  KCMXFORM x = 0;
  if (_KCMGETCONFIGUREDXFORM(KCM_KIND_STORAGE_TO_OUTPUT, CmsDeviceSlots.print, &x) != KCM_SUCCESS)
    return 0;
  KCMATTRVALUE v{};
  v.valueType = KCM_VT_NUMBER;
  if (_KCMGETATTRIBUTE(x, KCM_ATTR_OUT_SPACE, &v) != KCM_SUCCESS || v.u.number != KCM_SPACE_RGB) {
    _KCMFREEXFORM(x);
    return 0;
  }
  return x;
}

} // namespace

short CmsTransformImage(short image, KCMXFORM xform) {
  if (BufGetInfo(image, 0) != 24 || !xform)
    return kCancelled;
  const BOOL meter = BufGetInfo(image, 7) > 1;
  if (meter)
    ProgressBegin(MAKEINTRESOURCE(kIdsTransform), BufGetInfo(image, 7), TRUE);
  short r = Strips(image, xform, meter);
  if (meter)
    ProgressEnd(TRUE);
  return r;
}

short CmsConvertForPrinter(short, short image) {
  if (BufGetInfo(image, 0) != 24)
    return image;
  KCMXFORM x = DeviceRgbXform();
  if (!x)
    return image;
  if (_KCMACTIVATEXFORM(x) != KCM_SUCCESS) {
    _KCMFREEXFORM(x);
    return image;
  }
  const BOOL sending = ProgressActive > 0;
  if (sending)
    ProgressEnd(FALSE);
  ProgressBegin(MAKEINTRESOURCE(kIdsDeviceRgb), BufGetInfo(image, 7), TRUE);
  short r = Strips(image, x, TRUE);
  ProgressEnd(!sending);
  if (sending)
    ProgressBegin(MAKEINTRESOURCE(kIdsSending), kSendingTotal, FALSE);
  _KCMDEACTIVATEXFORM(x);
  _KCMFREEXFORM(x);
  return r == 1 ? image : r;
}
