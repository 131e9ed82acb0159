/* What the Sample views show: a region the user picks or the whole image
 * reduced, handed on to the Test documents (which first let go of the old
 * Source sample's buffers, so that no freed id is left in them), and the
 * Test views recomputed with the settings each holds. */
#include "resample.h"
#include "tune.h"
#include "tuneint.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "memguard.h"
#include "msgbox.h"
#include "docstandins.h"
#include "standins.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"

#include <initializer_list>

namespace {

enum : short { SEL_KIND_SHAPED = 2 };

void Repaint(WORD id) { TuneSampleRepaint(id); }

short Fill255(short buffer, short type) {
  // The fill value is 255 in each byte, but 16-colour indexed pixels only have indexes 0 to 15, so
  // the first byte drops to 15 for them.
  BYTE value[4] = {255, 255, 255, 255};
  if (type == DOC_INDEXED16)
    value[0] = 15;
  return BufFill(buffer, value);
}

/* The Source sample's buffers replaced: image (the selection content or
 * the cut), and with a selection the surroundings and the mask. */
void SetSource(short image, short surroundings, short mask) {
  short doc = TuneSample.docs[0];
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  // The old ids are kept here and freed only after the record names the new buffers and is
  // unlocked, so the record never holds a freed id.
  short oldImage = d->image, oldFloating = d->floating, oldMask = d->mask;
  d->image = image;
  // Callers pass 0 for a missing part, while the record stores -1 for it.
  d->floating = surroundings > 0 ? surroundings : -1;
  d->mask = mask > 0 ? mask : -1;
  short mw = 0, mh = 0;
  if (mask > 0)
    BufGetSize(mask, &mw, &mh, nullptr);
  // The mask buffer covers just the selection, so the box starts at the origin and takes the
  // mask's size, or 0 by 0 without one.
  d->selX = d->selY = 0;
  d->selWidth = mw;
  d->selHeight = mh;
  d->selKind = mask > 0 ? SEL_KIND_SHAPED : 0;
  DocUnlock(doc);
  for (short id : {oldImage, oldFloating, oldMask})
    if (id > 0 && id != image && id != surroundings && id != mask)
      BufFree(id);
  TuneSample.source = image;
}

// Reads TuneSample.source, so it has to run after that is set to the new image.
void CentreCross(void) {
  short w = 0, h = 0;
  BufGetSize(TuneSample.source, &w, &h, nullptr);
  TuneSample.cross = POINT{w / 2, h / 2};
}

} // namespace

// Shrinks the box in place to the source's proportions, keeping the side that limits it. Cross
// products in long avoid both fractions and short overflow. A 200 x 100 source in a 120 x 90 box
// compares 18000 with 12000, so the width stays and the height becomes (12000 + 199) / 200 = 60.
// Rounding up never passes the given box, and a side is at least 1.
void TuneFitBox(short sourceW, short sourceH, short FAR *boxW, short FAR *boxH) {
  long w = *boxW, h = *boxH, W = sourceW > 0 ? sourceW : 1, H = sourceH > 0 ? sourceH : 1;
  if (h * W <= w * H)
    w = (h * W + H - 1) / H;
  else
    h = (w * H + W - 1) / W;
  *boxW = (short)(w < 1 ? 1 : w);
  *boxH = (short)(h < 1 ? 1 : h);
}

// Returns a new buffer that the caller must free, or a negative code. The model gives the format
// and the largest size; the source gives the proportions.
short TuneReduceImage(short model, short source, short type) {
  short mw, mh, sw, sh;
  if (BufGetSize(model, &mw, &mh, nullptr) != 1 || BufGetSize(source, &sw, &sh, nullptr) != 1)
    return TUNE_ERR_INVALID;
  TuneFitBox(sw, sh, &mw, &mh);
  short out = BufCreate(BufGetInfo(model, 0), mw, mh, 1, BufGetInfo(model, 4), 0);
  if (out < 0)
    return out;
  short r = ResampleImage(source, out, type);
  if (r < 0) {
    BufFree(out);
    return r;
  }
  return out;
}

// The Test records receive the Source's own mask and floating ids, not copies, which is why they
// must be detached before those buffers are freed. Each Test document keeps an image of its own.
void TunePropagateSample(void) {
  DOCRECORD s;
  if (!DocCopyRecord(TuneSample.docs[0], &s))
    return;
  short sw = 0, sh = 0;
  BufGetSize(TuneSample.source, &sw, &sh, nullptr);
  for (short i = 0; i < 2; i++) {
    short doc = TuneSample.docs[1 + i];
    LPDOCRECORD d = doc > 0 ? DocLock(doc) : nullptr;
    if (!d)
      continue;
    d->mask = s.mask;
    d->floating = s.floating;
    d->selX = s.selX, d->selY = s.selY, d->selWidth = s.selWidth, d->selHeight = s.selHeight;
    d->selKind = s.selKind;
    short image = d->image, w = 0, h = 0;
    DocUnlock(doc);
    BufGetSize(image, &w, &h, nullptr);
    BOOL computed = TuneDlg.test[i] != 0;
    if (w != sw || h != sh) {
      // A Test view with stored settings starts from the Source pixels; one without gets a blank
      // buffer, filled further down.
      short fresh = computed ? BufCopy(0, TuneSample.source, 0)
                             : BufCreate(BufGetInfo(TuneSample.source, 0), sw, sh, 1, 4, 0);
      if (fresh <= 0)
        continue;
      if ((d = DocLock(doc)) != nullptr) {
        d->image = fresh;
        DocUnlock(doc);
      }
      BufFree(image);
      image = fresh;
      Repaint((WORD)(TUNE_ID_TEST1 + i));
    } else if (computed) {
      BufCopy(image, TuneSample.source, 0);
    }
    if (!computed)
      Fill255(image, s.type);
  }
}

void TuneRecomputeTests(HWND dialog) {
  for (short i = 0; i < 2; i++) {
    HGLOBAL record = TuneDlg.test[i];
    if (!record)
      continue;
    LPTESTRECORD r = (LPTESTRECORD)GlobalLock(record);
    // Mode 0 makes the Test computation use the settings stored in the record; mode 1, put back
    // below, makes the next press store the live ones.
    r->mode = 0;
    TuneSampleFreshCopy(TuneSample.docs[1 + i]);
    // The former value is restored instead of FALSE, so a call made during another send leaves the
    // flag as it was.
    BOOL was = TuneDlg.sending;
    TuneDlg.sending = TRUE;
    // SendMessage returns only after the handler has run, so the locked record stays valid for it
    // and the result can be read next.
    SendMessage(dialog, WM_COMMAND, (WPARAM)(TUNE_ID_BUTTON1 + i), (LPARAM)r);
    TuneDlg.sending = was;
    if (r->result < 0) {
      ErrShowCode(dialog, r->result, 0, 0);
      r->result = 0;
    }
    r->mode = 1;
    GlobalUnlock(record);
    Repaint((WORD)(TUNE_ID_TEST1 + i));
  }
}

// Returns 1 only when the Source was replaced, and 0 also when it already shows the whole image.
short TuneUseWholeImage(HWND dialog) {
  if (TuneDlgValidate(dialog) || TuneSample.whole || AppCheckResources(TRUE) < 0)
    return 0;
  HWND active = ViewActiveWindow();
  DOCRECORD d;
  if (!DocCopyRecord(ViewGetDocId(active), &d) || TuneSample.docs[0] <= 0)
    return 0;
  bool selection = d.mask > 0 && d.floating > 0;
  short source = selection ? BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight) : d.image;
  short floating = selection ? d.floating : 0, mask = selection ? d.mask : 0;
  // Tells whether source is a buffer made here; without a selection or channel view it is the
  // active document's own image and must not be freed.
  bool ownSource = selection;
  if (TuneSample.channelView) {
    short c = TuneExtractChannel(source);
    if (ownSource)
      BufFree(source);
    source = c;
    ownSource = true;
    if (floating > 0)
      floating = TuneExtractChannel(floating);
  }
  if (source <= 0)
    return 0;
  /* The Test documents let go of the old Source buffers first. */
  TuneDetachTestDocs();
  WORD quick = ResampleQuietMode;
  ResampleQuietMode = 1;
  short type = TuneSample.channelView ? DOC_GRAY : ViewGetDocType(active);
  short image = TuneReduceImage(TuneSample.source, source, type);
  short newFloating = 0, newMask = 0;
  DOCRECORD sample;
  if (image > 0 && selection && DocCopyRecord(TuneSample.docs[0], &sample)) {
    newFloating = TuneReduceImage(TuneSample.source, floating, type);
    // The mask is reduced as gray whatever the image type, modelled on the present mask if there
    // is one.
    newMask = TuneReduceImage(sample.mask > 0 ? sample.mask : TuneSample.source, mask, DOC_GRAY);
  }
  ResampleQuietMode = quick;
  if (ownSource)
    BufFree(source);
  if (TuneSample.channelView && floating > 0)
    BufFree(floating);
  // Zero means a part was not needed, negative that it failed. The Source is still untouched here,
  // so propagating it gives the detached Test documents their ids back.
  if (image <= 0 || newFloating < 0 || newMask < 0) {
    for (short id : {image, newFloating, newMask})
      if (id > 0)
        BufFree(id);
    TunePropagateSample();
    return 0;
  }
  // With a selection the roles swap: the reduced floating content becomes the Source image, and
  // the reduced cut from the document becomes its surroundings.
  if (selection)
    SetSource(newFloating, image, newMask);
  else
    SetSource(image, 0, 0);
  CentreCross();
  Repaint(TUNE_ID_SOURCE);
  TunePropagateSample();
  TuneSample.whole = TRUE;
  TuneRecomputeTests(dialog);
  return 1;
}

short TunePickRegion(HWND dialog) {
  if (TuneDlgValidate(dialog))
    return 0;
  // Cleared before the pick, so the whole image can be chosen again even after a cancelled one.
  TuneSample.whole = FALSE;
  HWND active = ViewActiveWindow();
  RECT rect = TuneSample.picked ? TuneSample.region : RECT{0, 0, 0, 0};
  short result = 0;
  TuneAdjustPreview = TRUE;
  TuneSwapPreviewImage();
  short doc = ViewPickImageRegion(dialog, ViewGetDocId(active), TuneSample.viewW, TuneSample.viewH, &rect, &result);
  TuneSwapPreviewImage();
  TuneAdjustPreview = FALSE;
  if (doc <= 0)
    return 0;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  if (TuneSample.channelView) {
    short image = TuneExtractChannel(d.image);
    short floating = d.floating > 0 ? TuneExtractChannel(d.floating) : 0;
    if (image < 0 || floating < 0) {
      ErrShowCode(dialog, image < 0 ? image : floating, 0, 0);
      if (image > 0)
        BufFree(image);
      // Closing the picked document leaves the former Source in use.
      DocClose(doc);
      return 0;
    }
    LPDOCRECORD p = DocLock(doc);
    BufFree(p->image);
    p->image = image;
    if (floating > 0) {
      BufFree(p->floating);
      p->floating = floating;
    }
    p->type = DOC_GRAY;
    DocUnlock(doc);
  }
  if (LPDOCRECORD p = DocLock(doc)) {
    if (p->mask > 0) {
      short mw = 0, mh = 0;
      BufGetSize(p->mask, &mw, &mh, nullptr);
      p->selX = p->selY = 0;
      p->selWidth = mw;
      p->selHeight = mh;
    }
    DocUnlock(doc);
  }
  TuneSample.picked = TRUE;
  TuneSample.region = rect;
  /* The Test documents let go of the old Source buffers before it closes. */
  TuneDetachTestDocs();
  HWND source = GetDlgItem(dialog, TUNE_ID_SOURCE);
  short old = TuneSample.docs[0];
  // The view gets the new document before the old one is closed, so it is never attached to a
  // closed document.
  ViewAttachDoc(source, GetDlgItem(source, VIEWCTL_PAINT_ID), doc);
  if (old > 0)
    DocClose(old);
  TuneSample.docs[0] = doc;
  TuneSwapFloating(doc);
  // Read after TuneSwapFloating, so that it is the image the document holds from then on; the
  // cross and the Test views below depend on it.
  TuneSample.source = DocGetAttr(doc, 16);
  CentreCross();
  Repaint(TUNE_ID_SOURCE);
  TunePropagateSample();
  TuneRecomputeTests(dialog);
  return 1;
}
