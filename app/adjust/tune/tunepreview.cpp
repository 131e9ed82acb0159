/* The live previews of a tone correction. On 256-colour palette screens
 * every change recolours the screen by animating the display's reserved
 * palette entries (the halftone palette, or the gray ramp for a gray
 * context) and no pixel is touched; the redraw preview repaints the
 * context's rectangle with every row passed through PreviewLut (the
 * compositor does that while TunePreviewActive is set), or gives an
 * indexed image a temporary palette. */
#include "tune.h"
#include "tuneint.h"

#include "disp.h"
#include "doc.h"
#include "prefs.h"
#include "prefsettings.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

HPALETTE TunePreviewPalette;

namespace {

bool Indexed(short type) { return type == DOC_INDEXED || type == DOC_INDEXED16; }

bool AnimationReady(void) { return DisplayClass == DISP_PALETTE && DispAnim[DISP_ANIM_CUBE].palette; }

DISPANIMREC *ContextAnimation(void) {
  return &DispAnim[TuneContext.type == DOC_GRAY ? DISP_ANIM_GRAY : DISP_ANIM_CUBE];
}

/* The gray a gray-ramp entry shows before the screen gamma. */
BYTE RampLevel(const DISPANIMREC *a, int i) { return (BYTE)(a->count > 1 ? i * 255 / (a->count - 1) : 0); }

void DeletePreviewPalette(void) {
  if (TunePreviewPalette)
    DeleteObject(TunePreviewPalette);
  TunePreviewPalette = 0;
}

} // namespace

void AnimateTunePalette(void) {
  if (TunePreviewActive || !WorkLut || !AnimationReady())
    return;
  DISPANIMREC *a = ContextAnimation();
  const BYTE *t = (const BYTE *)GlobalLock(WorkLut);
  short tables = LutTableCount(WorkLut);
  const BYTE *red = t, *green = tables > 1 ? t + 256 : t, *blue = tables > 2 ? t + 512 : t;
  const BYTE(*g)[256] = ScreenGammaTables;
  bool gray = TuneContext.type == DOC_GRAY;
  bool gammaToo = !gray && Indexed(ViewGetDocType(ViewActiveWindow())) && !PrefsBlock.systemPalette;
  for (int i = 0; i < a->count; i++) {
    const PALETTEENTRY &s = a->source[i];
    PALETTEENTRY &w = a->work[i];
    if (gray) {
      BYTE v = t[RampLevel(a, i)];
      w = PALETTEENTRY{g[0][v], g[1][v], g[2][v], PC_RESERVED};
    } else if (gammaToo) {
      w = PALETTEENTRY{g[0][red[s.peRed]], g[1][green[s.peGreen]], g[2][blue[s.peBlue]], PC_RESERVED};
    } else {
      w = PALETTEENTRY{red[s.peRed], green[s.peGreen], blue[s.peBlue], PC_RESERVED};
    }
  }
  GlobalUnlock(WorkLut);
  DispAnimShow(a);
}

void TuneResetAnimation(void) {
  if (!AnimationReady())
    return;
  DISPANIMREC *a = ContextAnimation();
  memcpy(a->work, a->source, sizeof a->work);
  DispAnimShow(a);
}

void BeginTunePreview(void) {
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  if (!TunePreviewActive) {
    TunePreviewActive = TRUE;
    TuneResetAnimation();
  }
  if (WorkLut && PreviewLut) {
    short channels = LutTableCount(PreviewLut);
    const BYTE *w = (const BYTE *)GlobalLock(WorkLut);
    memcpy(GlobalLock(PreviewLut), w, 256UL * channels);
    GlobalUnlock(PreviewLut);
    GlobalUnlock(WorkLut);
  }
  if (Indexed(TuneContext.type)) {
    DeletePreviewPalette();
    TunePreviewPalette = TuneMapPalette(TuneContext.palette);
    if (!TunePreviewPalette) {
      SetCursor(cursor);
      EndTunePreview();
      return;
    }
    TuneSetDocPalette(TunePreviewPalette);
  }
  TuneInvalidateContext(FALSE);
  SetCursor(cursor);
}

void EndTunePreview(void) {
  if (!TunePreviewActive || DisplayClass != DISP_PALETTE)
    return;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  TunePreviewActive = FALSE;
  if (Indexed(TuneContext.type)) {
    TuneSetDocPalette(TuneContext.palette);
    DeletePreviewPalette();
  }
  TuneInvalidateContext(FALSE);
  AnimateTunePalette();
  SetCursor(cursor);
}

void TuneEndPreviewPalette(void) {
  if (!TunePreviewPalette)
    return;
  TuneSetDocPalette(TuneContext.palette);
  DeletePreviewPalette();
}
