/* What happens to every newly acquired image: it is marked modified and
 * pending, command 4181 is posted once, and 4181 gives each pending image
 * the scanner's colour transform and the post-process commands. */
#include "scan.h"

#include "appstate.h"
#include "bufstore.h"
#include "cms.h"
#include "dlgrun.h"
#include "doc.h"
#include "docrows.h"
#include "filter.h"
#include "msgbox.h"
#include "tune.h"
#include "view.h"
#include "viewwnd.h"

#include <kcms.h>

// Newly acquired images are finished here in two stages. ScanMarkAcquired tags the image, sets
// scanPending where there is later work and posts one command; ScanPostProcessAcquired then walks
// the open views, clears each pending mark and hands the view to ScanPostProcess. That tries the
// scanner transform first and runs the chosen commands after it. The posted flag joins the stages:
// it is set when the command goes out and cleared once the walk is done.
ScanPostStateRec ScanPostState;

namespace {

enum : WORD { CMD_POSTSCAN = 4181, CMD_FOCUS = 4394 };
constexpr BYTE kNoTransform = 255;
constexpr int kMaxViews = 64;

/* An indexed palette through the transform: one line of n pixels, three
 * 8-bit components 4 bytes apart, in place. */
void TransformPalette(short doc, KCMXFORM xform) {
  DOCRECORD d{};
  if (!DocCopyRecord(doc, &d) || !d.palette)
    return;
  const UINT n = GetPaletteEntries(d.palette, 0, 0, nullptr);
  if (n == 0 || n > 256)
    return;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4 + 4L * n);
  BYTE *mem = block ? (BYTE *)GlobalLock(block) : nullptr;
  if (!mem) {
    if (block)
      GlobalFree(block);
    return;
  }
  LOGPALETTE *lp = (LOGPALETTE *)mem;
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)n;
  GetPaletteEntries(d.palette, 0, n, lp->palPalEntry);
  KCMLAYOUT layout{};
  layout.sampleType = KCM_SAMPLE_8;
  layout.channels = 3;
  layout.bitsPerSample = 8;
  // A palette entry is red, green, blue and a flags byte, so a stride of 4 steps over the flags
  // and leaves them as read. With 16 entries the single line is 64 bytes long.
  layout.pixelStride = 4;
  layout.lineStride = 4L * n;
  layout.lineCount = 1;
  layout.pixelsPerLine = n;
  for (int c = 0; c < 3; c++)
    layout.channel[c].data = mem + 4 + c;
  if (_KCMEVALUATEXFORM(xform, &layout, &layout) == KCM_SUCCESS) {
    HPALETTE transformed = CreatePalette(lp);
    if (transformed) {
      HPALETTE old = DocSetPalette(doc, transformed);
      if (old && old != transformed && (short)old > 0)
        DeleteObject(old);
    }
  }
  GlobalUnlock(block);
  GlobalFree(block);
}

void ApplyScannerTransform(HWND view, short doc, short image, short type) {
  KCMXFORM xform = 0;
  if (_KCMGETCONFIGUREDXFORM(KCM_KIND_SCANNER_TO_STORAGE, CmsDeviceSlots.scanner, &xform) != KCM_SUCCESS || !xform)
    return;
  if (_KCMACTIVATEXFORM(xform) == KCM_SUCCESS) {
    if (type == DOC_RGB)
      CmsTransformImage(image, xform);
    else if (type == DOC_INDEXED)
      TransformPalette(doc, xform);
    // Deactivation is paired with a successful activation, while the free below is due for every
    // transform obtained.
    _KCMDEACTIVATEXFORM(xform);
  }
  _KCMFREEXFORM(xform);
  if (type == DOC_BW)
    InvalidateRect(view, nullptr, FALSE);
}

/* A post-process command on the active image. */
void RunPostCommand(WORD id, short type) {
  DlgAllowDuringScan = TRUE;
  if (id == CMD_FOCUS) {
    // Indexed and black-and-white images skip this one command; the other commands run whatever
    // the type.
    if (type == DOC_RGB || type == DOC_CMYK || type == DOC_GRAY)
      FilterRunCommand(id);
  } else {
    TuneRunCommand(id);
  }
  DlgAllowDuringScan = FALSE;
}

} // namespace

void ScanMarkAcquired(HWND view) {
  const short doc = ViewGetDocId(view);
  LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
  if (d) {
    WORD modified = 1;
    BufTag(d->image, 1, &modified);
    // With neither a transform nor post-processing set, the image stays unmarked and the later
    // walk passes over it.
    if (CmsDeviceSlots.scanner != kNoTransform || ScanSettings.post)
      d->scanPending = 1;
    DocUnlock(doc);
  }
  if (!ScanPostState.posted) {
    PostMessage(AppFrameWindow, WM_COMMAND, CMD_POSTSCAN, MAKELPARAM(view, 0));
    ScanPostState.posted = TRUE;
  }
}

void ScanPostProcess(HWND view) {
  const short doc = ViewGetDocId(view);
  DOCRECORD d{};
  if (doc <= 0 || !DocCopyRecord(doc, &d))
    return;
  const short type = d.type == DOC_INDEXED16 ? (short)DOC_INDEXED : d.type;
  if (CmsDeviceSlots.scanner != kNoTransform)
    ApplyScannerTransform(view, doc, d.image, type);
  if (!ScanSettings.post)
    return;
  // Commands run in slot order and empty slots are skipped: positions 1, 0, 3, 0, 0 run 4394 and
  // then 16448.
  for (int i = 0; i < SCAN_POST_COUNT; i++)
    if (WORD id = ScanPostCommand(ScanSettings.postCmd[i]))
      RunPostCommand(id, type);
}

LRESULT ScanPostProcessAcquired(HWND, LPARAM) {
  if (TwainAcquiring())
    ScanTwainCloseSession();
  HWND views[kMaxViews];
  const int n = ViewListChildren(AppMdiClient, views, kMaxViews);
  for (int i = 0; i < n; i++) {
    const short doc = ViewGetDocId(views[i]);
    LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
    if (!d)
      continue;
    // The mark is read and cleared under one lock before any processing, so a second view of the
    // same document finds 0 and the work is not repeated.
    const short pending = d->scanPending;
    d->scanPending = 0;
    DocUnlock(doc);
    if (!pending)
      continue;
    // The post-process commands act on the active image, so this view has to be active before they
    // run.
    if (ViewActiveWindow() != views[i])
      SendMessage(AppMdiClient, WM_MDIACTIVATE, views[i], 0);
    ScanPostProcess(views[i]);
  }
  // From here on the next acquisition can post the command again.
  ScanPostState.posted = FALSE;
  return 0;
}
