/* The Color Palette following the active image: the palette document or
 * swatch document its view shows for the image's type, the current colour
 * in its wells and sliders, the source radios, repainting, and freeing
 * what belongs to the other types. */
#include "palwin.h"

#include "bufstore.h"
#include "color.h"
#include "colorsettings.h"
#include "doc.h"
#include "docrows.h"
#include "render.h"
#include "standins.h"
#include "toolopts.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"

namespace {

const WORD kWellStyle = 0xFF01, kStripRecent = 0xFF03, kStripCustom = 0xFF05;

HWND Item(WORD id) { return PalState.window ? GetDlgItem(PalState.window, id) : (HWND)0; }

HWND Canvas(void) { return ColorPaletteView ? GetDlgItem(ColorPaletteView, VIEWCTL_PAINT_ID) : (HWND)0; }

// The -1 matches neither slot, so for the other classes PalSetImageType closes both swatch
// documents.
short SwatchSlot(short palClass) { return palClass == PAL_CLASS_INDEXED ? 0 : palClass == PAL_CLASS_INDEXED16 ? 1 : -1; }

/* A swatch document borrows its palettes: they are cleared before it is
 * closed. */
void CloseSwatch(short slot) {
  // A reference, so that setting doc to 0 at the end empties the slot in PalState.
  short &doc = PalState.swatchDocs[slot];
  if (doc <= 0)
    return;
  if (LPDOCRECORD d = DocLock(doc)) {
    d->palette = 0;
    d->lutPalette = 0;
    d->lutSource = 0;
    DocUnlock(doc);
  }
  // The view lets go of the document before it is closed, so it is not left showing one that is
  // gone.
  if (ColorPaletteView && ViewGetDocId(ColorPaletteView) == doc) {
    ViewFreeRecord(ColorPaletteView);
    SetWindowWord(ColorPaletteView, 0, 0);
  }
  DocClose(doc);
  doc = 0;
}

// Passing -1 as keep frees every mini image, since no index equals it.
void FreeMiniImages(short keep) {
  for (short i = 0; i < PAL_MINI_IMAGES; i++)
    if (i != keep && PalState.miniImages[i] > 0) {
      BufFree(PalState.miniImages[i]);
      PalState.miniImages[i] = 0;
    }
}

short MiniSlot(short palClass) {
  switch (palClass) {
  case PAL_CLASS_RGB: return 0;
  case PAL_CLASS_GRAY: return 1;
  case PAL_CLASS_INDEXED: return 2;
  case PAL_CLASS_INDEXED16: return 3;
  case PAL_CLASS_CMYK: return 4;
  default: return -1;
  }
}

void Hide(void) {
  PalState.palClass = PAL_CLASS_NONE;
  PalState.sliderRows = 0;
  ShowWindow(PalState.window, SW_HIDE);
}

/* Classes 1, 2 and 11: the palette document bound to the view. */
BOOL BindPaletteDoc(void) {
  // Having no view is not a failure: PalSetImageType goes on and shows the window without one.
  if (!ColorPaletteView)
    return TRUE;
  short doc = 0;
  // PalMakePaletteImage picks the class from the active window's type, not from PalState.palClass.
  if (PalMakePaletteImage(ColorPaletteView, &doc) < 1 || doc <= 0)
    return FALSE;
  // The palette document is normally the same one as before, so the view is attached again only
  // when it differs.
  if (ViewGetDocId(ColorPaletteView) != doc)
    ViewAttachDoc(ColorPaletteView, Canvas(), doc);
  return TRUE;
}

/* Classes 3 and 5: a swatch grid of the view's size over the active
 * document's palette. */
BOOL BindSwatchDoc(short palClass) {
  if (!ColorPaletteView)
    return TRUE;
  const short slot = SwatchSlot(palClass);
  const short active = ViewActiveDoc();
  DOCRECORD a;
  // The active record is copied before the old swatch is closed, so a failure here leaves that
  // swatch in place.
  if (!DocCopyRecord(active, &a))
    return FALSE;
  // The swatch is rebuilt on each call, because the view's size and the active document's palette
  // may have changed since the last one.
  CloseSwatch(slot);
  RECT client;
  GetClientRect(ColorPaletteView, &client);
  short image = PalMakeSquareSwatch((short)client.right, (short)client.bottom, palClass == PAL_CLASS_INDEXED ? 256 : 16);
  short doc = image > 0 ? DocCreateDefaultRes(image, palClass) : (short)0;
  if (doc <= 0) {
    // The image is freed here only when no document could be made to hold it.
    if (image > 0)
      BufFree(image);
    return FALSE;
  }
  // The palette handles are shared with the active document, not duplicated, which is why
  // CloseSwatch must zero them.
  if (LPDOCRECORD d = DocLock(doc)) {
    d->palette = a.palette;
    d->lutPalette = a.lutPalette;
    d->lutSource = a.lutSource;
    DocUnlock(doc);
  }
  PalState.swatchDocs[slot] = doc;
  ViewAttachDoc(ColorPaletteView, Canvas(), doc);
  return TRUE;
}

} // namespace

short PalMiniImage(short palClass) {
  const short slot = MiniSlot(palClass);
  if (slot < 0 || !PalState.miniBar)
    return 0;
  // A mini image is made once and reused until FreeMiniImages drops it, so a later change of the
  // bar's size does not alter it.
  if (PalState.miniImages[slot] > 0)
    return PalState.miniImages[slot];
  RECT r;
  GetClientRect(PalState.miniBar, &r);
  const short w = (short)(r.right > 2 ? r.right : 2), h = (short)(r.bottom > 4 ? r.bottom : 4);
  short image = 0;
  switch (palClass) {
  // The grids hold exactly the class's colours: 32 by 8 is 256, and 8 by 2 is 16.
  case PAL_CLASS_INDEXED: image = PalMakeSwatchImage(w, h, 256, 32, 8); break;
  case PAL_CLASS_INDEXED16: image = PalMakeSwatchImage(w, h, 16, 8, 2); break;
  default:
    image = BufCreate(palClass == PAL_CLASS_GRAY ? 8 : palClass == PAL_CLASS_CMYK ? 32 : 24, w, h, 1, 4, 0);
    if (image > 0 && PalGenerateImage(palClass, image) < 0) {
      BufFree(image);
      image = 0;
    }
    break;
  }
  // A failure is stored as 0, so the next call tries again.
  PalState.miniImages[slot] = image > 0 ? image : (short)0;
  return PalState.miniImages[slot];
}

// Returns 0 only when there is no palette window. A type that cannot be shown hides the window and
// still returns 1.
short PalSetImageType(short type, WORD) {
  if (type == 0)
    type = DOC_RGB;
  if (!PalState.window)
    return 0;
  BOOL ok = FALSE;
  switch (type) {
  case DOC_RGB:
  case DOC_GRAY:
  case DOC_CMYK:
    PalState.palClass = type;
    // Layout 3 binds no document to the view and counts as success.
    ok = ColorSettings.paletteLayout == 3 || BindPaletteDoc();
    break;
  case DOC_INDEXED:
  case DOC_INDEXED16:
    PalState.palClass = type;
    ok = ColorSettings.paletteLayout == 3 || BindSwatchDoc(type);
    break;
  default: break;
  }
  if (!ok) {
    Hide();
    return 1;
  }
  // This runs after palClass is set and the new document is bound, so what the current class needs
  // is kept and the rest freed.
  for (short slot = 0; slot < 2; slot++)
    if (slot != SwatchSlot(PalState.palClass))
      CloseSwatch(slot);
  FreeMiniImages(MiniSlot(PalState.palClass));
  // Called for its effect: the image stays in PalState.miniImages.
  PalMiniImage(PalState.palClass);
  PalUpdateTitle();
  PalSetupSliders();
  PalShowCurrentColor(PalState.window, nullptr);
  PalSyncSourceButtons();
  PalRefreshWindow();
  // SW_SHOWNA shows the window without activating it, so the user's active window stays active.
  ShowWindow(PalState.window, SW_SHOWNA);
  return 1;
}

void PalShowCurrentColor(HWND window, DWORD FAR *out) {
  DWORD color = 0;
  switch (RibbonEyedropOptions.target) {
  case PAL_TARGET_BG: ColorAccessFgBg(COLOR_GET_BG, &color); break;
  case PAL_TARGET_CUSTOM: color = PalCustomCurrentColor(); break;
  default: ColorAccessFgBg(COLOR_GET_FG, &color); break;
  }
  // The colour is handed out before the window is tested, so a caller that wants just the value
  // can pass a null window.
  if (out)
    *out = color;
  if (!window || window != PalState.window)
    return;
  if (ColorSettings.paletteLayout != 3)
    ColorWellSet(Item(PAL_ID_WELL), kWellStyle, color);
  // While a slider is being applied the strip is left alone; the well and the sliders are still
  // updated.
  if (HWND strip = Item(PAL_ID_STRIP); strip && !PalState.applyingSlider) {
    if (RibbonEyedropOptions.target == PAL_TARGET_CUSTOM)
      ColorWellSetList(strip, CustomColorSet.count, kStripCustom, CustomColorSet.colors);
    else
      ColorWellSetList(strip, COLOR_CUSTOM_COUNT, kStripRecent, ColorState.custom);
  }
  PalShowSliders(color);
}

void PalSyncSourceButtons(void) {
  if (!PalState.window)
    return;
  HWND active = ViewActiveWindow();
  const short type = active ? ViewGetDocType(active) : (short)DOC_RGB;
  // Editing needs a usable tool, an RGB, gray or CMYK image, and a layout other than 3.
  const BOOL editable = ViewPadToolUsable(0) &&
                        (type == DOC_RGB || type == DOC_GRAY || type == DOC_CMYK) && ColorSettings.paletteLayout != 3;
  if (HWND edit = Item(PAL_ID_EDIT))
    EnableWindow(edit, editable);
  // userMode is read but not changed, so the user's choice comes back once editing is possible
  // again.
  PalState.sourceMode = editable ? PalState.userMode : (short)PAL_MODE_PICK;
  PalOwnMode = PalState.sourceMode == PAL_MODE_PICK;
  CheckRadioButton(PalState.window, PAL_ID_PICK, PAL_ID_EDIT, PalOwnMode ? PAL_ID_PICK : PAL_ID_EDIT);
}

void PalRefreshWindow(void) {
  if (!PalState.window)
    return;
  const WORD ids[] = {PAL_ID_VIEW, PAL_ID_WELL, PAL_ID_STRIP};
  for (WORD id : ids)
    if (HWND h = Item(id))
      InvalidateRect(h, nullptr, FALSE);
  if (HWND canvas = Canvas())
    InvalidateRect(canvas, nullptr, FALSE);
  if (PalState.miniBar)
    InvalidateRect(PalState.miniBar, nullptr, FALSE);
  if (ColorSettings.paletteLayout <= 1)
    for (WORD i = 0; i < PAL_SLIDERS; i++)
      if (HWND h = Item((WORD)(PAL_ID_SLIDER + i)))
        InvalidateRect(h, nullptr, FALSE);
}

// With FALSE the palette documents survive, along with the changes made to their images; only
// swatches and mini images go. TRUE closes those documents too.
void PalFreeResources(BOOL all) {
  CloseSwatch(0);
  CloseSwatch(1);
  FreeMiniImages(-1);
  if (!all)
    return;
  // By reference, so the slot is emptied and PalMakePaletteImage makes a new document next time.
  for (short &doc : PalState.docs) {
    if (doc > 0)
      DocClose(doc);
    doc = 0;
  }
}
