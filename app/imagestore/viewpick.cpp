/* Pick Image: the part of a large image to work on, chosen on a reduced
 * preview in dialog 501. An image smaller than the largest region in both
 * directions needs no choice and comes back whole. Here are the entry,
 * the reduced preview document and the dialog's image supply; the dialog
 * itself is in viewpickdlg.cpp. */
#include "viewctl.h"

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

} // namespace

short ViewPickPreview(short doc, short largestW, short largestH, short FAR *fx, short FAR *fy) {
  if (largestW <= 0 || largestH <= 0)
    return DOC_ERR_INVALID;
  DOCRECORD d;
  if (LPDOCRECORD p = DocLock(doc)) {
    d = *p;
    DocUnlock(doc);
  } else {
    return DOC_ERR_INVALID;
  }
  short source = DocGetSelectionImage(0, doc, FALSE, TRUE);
  if (source <= 0)
    return source < 0 ? source : DOC_ERR_INVALID;
  short w, h, bpp;
  BufGetSize(source, &w, &h, &bpp);
  short x = Ceil(w, largestW), y = Ceil(h, largestH);
  if (x != y) {
    short f = x > y ? x : y;
    if (w / f > 0 && h / f > 0)
      x = y = f;
  }
  short image;
  if (x == 1 && y == 1)
    image = BufDuplicate(source, 0);
  else
    image = BufReduce(source, MAKELONG(y, x), MAKELONG(Ceil(h, y), Ceil(w, x)));
  if (image <= 0)
    return image < 0 ? image : DOC_ERR_NOMEM;
  short made = DocCreate(image, d.xRes, d.yRes, 0, d.type);
  if (made <= 0) {
    BufFree(image);
    return made;
  }
  if (LPDOCRECORD p = DocLock(made)) {
    p->palette = CopyPalette(d.palette);
    DocUnlock(made);
  }
  *fx = x;
  *fy = y;
  return made;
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
