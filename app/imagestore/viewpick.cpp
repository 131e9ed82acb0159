/* Pick Image: the part of a large image to work on, chosen on a reduced
 * preview in dialog 501. An image smaller than the largest region in both
 * directions needs no choice and comes back whole. Here are the entry,
 * the reduced preview document (of the selection image; for the
 * adjustment dialogs of the image cut to the selection rectangle with the
 * mask and floating image) and the dialog's image supply; the dialog
 * itself is in viewpickdlg.cpp. */
#include "viewctl.h"

#include "edit.h"
#include "appinstance.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "docrows.h"
#include "docstandins.h"
#include "memguard.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdlib>

PICKREGION ViewPickRegion;
RECT ViewPickStart, ViewPickChosen;
short ViewPickSource;

namespace {

constexpr WORD kHelpPick = 45066;

/* A copy of a logical palette, 0 for none. */
HPALETTE CopyPalette(HPALETTE palette) {
  if (!palette)
    return 0;
  WORD count = 0;
  GetObject(palette, sizeof count, &count);
  if (count == 0)
    return 0;
  size_t bytes = sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY);
  LOGPALETTE *lp = (LOGPALETTE *)calloc(1, bytes);
  if (!lp)
    return 0;
  lp->palVersion = 0x300;
  lp->palNumEntries = count;
  GetPaletteEntries(palette, 0, count, lp->palPalEntry);
  HPALETTE copy = CreatePalette(lp);
  free(lp);
  return copy;
}

short Ceil(short a, short b) { return (short)((a + b - 1) / b); }

/* A copy of a document's merge settings for the preview, the buffers it
 * was made for named by the preview's own; 0 for none. */
HGLOBAL CopyMergeSettings(const DOCRECORD &d, short image, short floating) {
  if (!d.mergeSettings)
    return 0;
  const MERGESETTINGS *from = (const MERGESETTINGS *)GlobalLock(d.mergeSettings);
  HGLOBAL copy = from ? GlobalAlloc(GMEM_MOVEABLE, sizeof(MERGESETTINGS)) : 0;
  LPMERGESETTINGS to = copy ? (LPMERGESETTINGS)GlobalLock(copy) : nullptr;
  if (to) {
    *to = *from;
    if (to->madeFor[0] == d.floating)
      to->madeFor[0] = floating;
    if (to->madeFor[1] == d.image)
      to->madeFor[1] = image;
    GlobalUnlock(copy);
  } else if (copy) {
    GlobalFree(copy);
    copy = 0;
  }
  if (from)
    GlobalUnlock(d.mergeSettings);
  return copy;
}

/* What a preview is made from: the image, with the mask and floating
 * image of the adjustment dialogs' form (0 when none), and the share the
 * image was cut to, freed once the preview is made. */
struct PickSources {
  short image, mask, floating, cut;
};

short TakeSources(short doc, const DOCRECORD &d, PickSources *s) {
  *s = PickSources{0, 0, 0, 0};
  if (!TuneAdjustPreview) {
    s->image = DocGetSelectionImage(0, doc, FALSE, TRUE);
    return s->image > 0 ? 1 : (s->image < 0 ? s->image : DOC_ERR_INVALID);
  }
  if (d.image <= 0)
    return DOC_ERR_INVALID;
  s->image = d.image;
  if (d.mask > 0) {
    s->mask = d.mask;
    s->floating = d.floating > 0 ? d.floating : 0;
    s->cut = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (s->cut <= 0)
      return s->cut < 0 ? s->cut : DOC_ERR_NOMEM;
    s->image = s->cut;
  }
  return 1;
}

/* A buffer reduced by the factors, or copied at 1 x 1; 0 for none. */
short Reduced(short buffer, short x, short y) {
  if (buffer <= 0)
    return 0;
  short w, h, bpp;
  BufGetSize(buffer, &w, &h, &bpp);
  short made = x == 1 && y == 1 ? BufCopy(0, buffer, 0)
                                : BufReduce(buffer, MAKELONG(y, x), MAKELONG(Ceil(h, y), Ceil(w, x)));
  return made > 0 ? made : (made < 0 ? made : DOC_ERR_NOMEM);
}

} // namespace

short ViewPickPreview(short doc, short largestW, short largestH, short FAR *fx, short FAR *fy) {
  if (largestW <= 0 || largestH <= 0)
    return DOC_ERR_INVALID;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return DOC_ERR_INVALID;
  PickSources src;
  short r = TakeSources(doc, d, &src);
  if (r != 1)
    return r;
  short w, h, bpp;
  BufGetSize(src.image, &w, &h, &bpp);
  short x = Ceil(w, largestW), y = Ceil(h, largestH);
  if (x != y) {
    short f = x > y ? x : y;
    if (w / f > 0 && h / f > 0)
      x = y = f;
  }
  short made[3] = {Reduced(src.image, x, y), Reduced(src.mask, x, y), Reduced(src.floating, x, y)};
  if (src.cut > 0)
    BufFree(src.cut);
  short failed = made[0] <= 0 ? (made[0] < 0 ? made[0] : DOC_ERR_NOMEM) : made[1] < 0 ? made[1] : made[2];
  short preview = failed < 0 ? failed : DocCreate(made[0], d.xRes, d.yRes, 0, d.type);
  if (preview <= 0) {
    for (short b : made)
      if (b > 0)
        BufFree(b);
    return preview < 0 ? preview : DOC_ERR_NOMEM;
  }
  if (LPDOCRECORD p = DocLock(preview)) {
    p->palette = CopyPalette(d.palette);
    p->mergeSettings = CopyMergeSettings(d, made[0], made[2]);
    if (made[1] > 0) {
      short mw, mh, mbpp;
      BufGetSize(made[1], &mw, &mh, &mbpp);
      p->mask = made[1];
      p->floating = made[2] > 0 ? made[2] : -1;
      p->selKind = d.selKind;
      p->selX = p->selY = 0;
      p->selWidth = mw;
      p->selHeight = mh;
    }
    DocUnlock(preview);
  }
  *fx = x;
  *fy = y;
  return preview;
}

short ViewPickSupply(HWND control, short FAR *doc, WNDPROC FAR *subclass) {
  *subclass = WNDPROCPIMAGE;
  short active = ViewActiveDoc();
  if (!ViewActiveWindow() || active <= 0) {
    *doc = DOC_ERR_ENUM;
    return 0;
  }
  RECT client;
  GetClientRect(control, &client);
  short fx = 1, fy = 1;
  short made = ViewPickPreview(active, (short)client.right, (short)client.bottom, &fx, &fy);
  if (made <= 0) {
    *doc = made;
    return 0;
  }
  ViewPickRegion.fx = fx;
  ViewPickRegion.fy = fy;
  *doc = made;
  return 1;
}

short ViewPickImageRegion(HWND owner, short doc, short largestW, short largestH, RECT FAR *rect,
                          short FAR *result) {
  *result = 0;
  if (AppCheckResources(TRUE) <= 0)
    return 0;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return DOC_ERR_INVALID;
  bool floating = d->floating > 0;
  DocUnlock(doc);
  if (floating)
    FloatCommit(doc, 0);
  short selection = DocGetSelectionImage(0, doc, FALSE, TRUE);
  if (selection <= 0)
    return selection < 0 ? selection : DOC_ERR_INVALID;
  short w, h, bpp;
  BufGetSize(selection, &w, &h, &bpp);
  if (w < largestW && h < largestH) {
    short fx, fy;
    short made = ViewPickPreview(doc, w, h, &fx, &fy);
    if (made <= 0)
      return made;
    if (rect)
      SetRect(rect, 0, 0, w, h);
    *result = made;
    return 1;
  }
  ViewImageSupply = ViewPickSupply;
  ViewPickSource = doc;
  ViewPickRegion = PICKREGION{};
  ViewPickRegion.width = largestW;
  ViewPickRegion.height = largestH;
  if (rect)
    ViewPickStart = *rect;
  else
    SetRectEmpty(&ViewPickStart);
  WORD help = HelpContext;
  HelpContext = kHelpPick;
  int r = DlgRunModal(AppInstance, PICK_DIALOG, owner, ViewPickDlgProc);
  HelpContext = help;
  if (r <= 0)
    return (short)r;
  if (rect)
    *rect = ViewPickChosen;
  *result = (short)r;
  return 1;
}
