/* Hue & Saturation (command 16464, dialog 443): every hue turned by a
 * shift of -180..180 degrees and the saturation changed by -100..100 per
 * cent, computed by the colour engine into a new image or palette. Two
 * hue bars show the original hues and where they go, with a marker at the
 * original hue the user clicks or picks. A preview made with the settings
 * of OK is installed as it is, without computing it again. */
#include "tunedlgs.h"
#include "tuneeng.h"
#include "tuneint.h"

#include "appinstance.h"
#include "bufstore.h"
#include "color.h"
#include "disp.h"
#include "dlgrun.h"
#include "doc.h"
#include "edit.h"
#include "msgbox.h"
#include "pick.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include "kvui.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Lets the user choose a hue shift and a saturation change, previews them and applies them to the
// document. The working values are TuneHueShift and TuneSatChange; SaveSettings mirrors them into
// TuneParamsA so that they travel with the settings records, and entry 1 there holds the marked
// original hue. Indexed images get a new palette, others a new image, and Hs remembers which
// settings the preview was made with. TuneHueSaturation runs the dialog and then either installs
// the preview, computes the result anew, or puts the original back.
enum : WORD {
  DLG_HUESAT = 443, ID_SAT = 71, ID_HUE = 72, ID_WELL = 116, ID_ORIGINAL = 123, ID_REMAPPED = 124, ID_SLIDER = 151,
  ID_SATSPIN = 161, ID_HUESPIN = 162, ID_EYEDROP = 901
};
enum : UINT { IDS_INVALID = 2003, IDS_RANGE = 2004 };

struct HueSatDialogState {
  BOOL ready;
  BOOL syncing;
  short bar;              /* the bar a drag started in, 0 none */
  short previewImage;     /* in the document's place, 0 none */
  // The settings the preview was computed with; they decide whether it can be kept or must be made
  // again.
  short previewShift, previewChange;
  BOOL sampleChanged;
} Hs;

bool Indexed(void) { return TuneContext.type == DOC_INDEXED || TuneContext.type == DOC_INDEXED16; }

// Brings a sum of hues back into one turn: 200 becomes -160 and -200 becomes 160, while 180 and
// -180 both stay.
short Wrap(long v) {
  while (v > 180)
    v -= 360;
  while (v < -180)
    v += 360;
  return (short)v;
}

/* Entry index of the ramp from 0 to top over entries 0..last, in 16 bits:
 * bars 256 pixels wide or more pass a byte. */
short RampAt(short top, short last, short index) {
  // An integer line walk whose error starts at half of d. With top 540 and last 360 the step is 1
  // and the rest 180, so every second entry gains one more, and index 180 gives 270, the middle.
  const short d = last, step = d ? (short)(top / d) : 0, rest = d ? (short)(top % d) : 0;
  short v = 0, err = (short)(d / 2);
  for (short i = 0; i < index; i++) {
    v = (short)(v + step);
    err = (short)(err + rest);
    if (err > d) {
      v++;
      err = (short)(err - d);
    }
  }
  return v;
}

RECT BarRect(HWND dialog, int item) {
  RECT r;
  TuneGetItemClientRect(dialog, item, &r);
  return r;
}

void SaveSettings(HWND) {
  // The mirror has to be filled first, because HueSatSaveSettings copies the TuneParamsA array as
  // a whole.
  TuneParamsA[2] = TuneHueShift;
  TuneParamsA[3] = TuneSatChange;
  HueSatSaveSettings();
  TuneDlgLiveSettingsChanged();
}

// The marker inverts the pixels under it, so a second call with the same hue removes it. Code that
// changes the hue or repaints a bar has to take it off first and draw it again afterwards.
void DrawMarker(HWND dialog) {
  const RECT a = BarRect(dialog, ID_ORIGINAL), b = BarRect(dialog, ID_REMAPPED);
  HDC dc = GetDC(dialog);
  HueMarkerDraw(dialog, dc, &a, &b, TuneParamsA[1]);
  ReleaseDC(dialog, dc);
}

void DrawRemapped(HWND dialog) {
  const RECT b = BarRect(dialog, ID_REMAPPED);
  HDC dc = GetDC(dialog);
  TuneDrawHueBar(dc, (short)b.right, (short)b.bottom, (short)b.left, (short)b.top, (short)(180 + TuneHueShift));
  ReleaseDC(dialog, dc);
}

/* The original hue of a colour: its HSB hue, undefined as 0, above 180
 * less 360. */
short HueOf(DWORD color) {
  const BYTE rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  HSBPIXEL hsb;
  ColorRgbToHsb(&hsb, rgb);
  short hue = (short)hsb.hue;
  if (hue < 0 || hue >= 360)
    hue = 0;
  // Hue 300 becomes -60, while 180 stays 180.
  return hue > 180 ? (short)(hue - 360) : hue;
}

void SetOriginal(HWND dialog, short hue) {
  // Takes the marker off at the old hue; the call after the assignment draws it at the new one.
  DrawMarker(dialog);
  TuneParamsA[1] = hue;
  DrawMarker(dialog);
  SaveSettings(dialog);
}

// The marker comes off before the lower bar is repainted and goes back last. Otherwise the bar
// would cover part of it and the next inversion would leave a trace. writeEdit is FALSE when the
// shift comes from the edit itself, which is then not rewritten while the user types.
void SetShift(HWND dialog, short shift, BOOL writeEdit) {
  DrawMarker(dialog);
  TuneHueShift = Wrap(shift);
  DrawRemapped(dialog);
  DrawMarker(dialog);
  if (writeEdit) {
    Hs.syncing = TRUE;
    SetDlgItemInt(dialog, ID_HUE, (UINT)TuneHueShift, TRUE);
    Hs.syncing = FALSE;
  }
  SaveSettings(dialog);
}

void FreePreview(void) {
  if (Hs.previewImage) {
    // The original goes back into the document before the preview is freed, so that the document
    // does not refer to a freed image. The palette below is handled in the same order.
    TuneSetPreviewImage(TuneContext.image);
    BufFree(Hs.previewImage);
    Hs.previewImage = 0;
  }
  if (TunePreviewPalette) {
    TuneSetDocPalette(TuneContext.palette);
    DeleteObject(TunePreviewPalette);
    TunePreviewPalette = 0;
  }
}

BOOL Init(HWND dialog) {
  Hs = HueSatDialogState{};
  DWORD fg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  // Keeps the three colour bytes and drops the top one.
  TunePickedColor = fg & 0x00FFFFFFUL;
  ColorWellSet(GetDlgItem(dialog, ID_WELL), 0, TunePickedColor);
  TuneParamsA[1] = HueOf(TunePickedColor);
  TuneHueShift = TuneSatChange = 0;
  // Setting up the sliders and spins may write the edits; the flag keeps that from being taken for
  // typing.
  Hs.syncing = TRUE;
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SATSPIN), -100, 100, MAKELONG(0, ID_SAT));
  SETSLIDERRANGE(GetDlgItem(dialog, ID_SLIDER), -100, 100);
  SETSLIDERPOS(GetDlgItem(dialog, ID_SLIDER), 0, 0, ID_SAT);
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_HUESPIN), -180, 180, MAKELONG(0, ID_HUE));
  Hs.syncing = FALSE;
  SaveSettings(dialog);
  // From here on changes in the edits count as the user's.
  Hs.ready = TRUE;
  return TRUE;
}

/* The framework validates the dialog in its own WM_PAINT first, so the
 * pictures are drawn through the window's device context. */
void Paint(HWND dialog) {
  HDC dc = GetDC(dialog);
  const RECT a = BarRect(dialog, ID_ORIGINAL), b = BarRect(dialog, ID_REMAPPED);
  TuneDrawHueBar(dc, (short)a.right, (short)a.bottom, (short)a.left, (short)a.top, 180);
  // The lower bar starts at an offset moved by the shift: 30 degrees give 210 in place of 180.
  TuneDrawHueBar(dc, (short)b.right, (short)b.bottom, (short)b.left, (short)b.top, (short)(180 + TuneHueShift));
  for (RECT f : {a, b}) {
    InflateRect(&f, 1, 1);
    ColorDrawSunkenFrame(&f, dc);
  }
  HueMarkerDraw(dialog, dc, &a, &b, TuneParamsA[1]);
  ReleaseDC(dialog, dc);
}

/* A field's signed integer in range: 1; a lone "-" being typed: -1. */
short ReadField(HWND dialog, int item, short low, short high, short *value) {
  char text[8];
  GetDlgItemText(dialog, item, text, sizeof text);
  // A minus sign alone is the start of a negative number, so the callers wait for more and report
  // nothing.
  if (text[0] == '-' && !text[1])
    return -1;
  BOOL ok = FALSE;
  // value is written just when the result is 1, so the callers may leave it unset before the call.
  const short v = (short)GetDlgItemInt(dialog, item, &ok, TRUE);
  if (!ok || v < low || v > high)
    return 0;
  *value = v;
  return 1;
}

void SatEdit(HWND dialog) {
  short v;
  const short r = ReadField(dialog, ID_SAT, -100, 100, &v);
  if (r < 0)
    return;
  if (r == 0) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  TuneSatChange = v;
  // Moves the slider with 0 in place of the edit's id, since the number comes from that edit.
  SETSLIDERPOS(GetDlgItem(dialog, ID_SLIDER), 0, v, 0);
  SaveSettings(dialog);
}

void HueEdit(HWND dialog) {
  short v;
  const short r = ReadField(dialog, ID_HUE, -180, 180, &v);
  if (r < 0)
    return;
  if (r == 0) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  SetShift(dialog, v, FALSE);
}

BOOL Mouse(HWND dialog, UINT message, LPARAM lParam) {
  // The casts to short keep the sign, as the coordinates can be negative while the mouse is
  // captured.
  const POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  const RECT a = BarRect(dialog, ID_ORIGINAL), b = BarRect(dialog, ID_REMAPPED);
  if (message == WM_LBUTTONDOWN) {
    // The bar is fixed at the press, and later moves belong to it even when the pointer crosses
    // the other one.
    Hs.bar = PtInRect(&a, p) ? ID_ORIGINAL : PtInRect(&b, p) ? ID_REMAPPED : 0;
    if (Hs.bar)
      SetCapture(dialog);
    return Hs.bar != 0;
  }
  if (!Hs.bar)
    return FALSE;
  // The original hue follows the pointer during the drag, the shift below is taken at the release.
  // Points outside the bar change nothing.
  if (Hs.bar == ID_ORIGINAL && PtInRect(&a, p))
    SetOriginal(dialog, HueBarValueAt((short)(a.right - a.left), (short)(p.x - a.left), 1));
  if (message == WM_LBUTTONUP) {
    if (Hs.bar == ID_REMAPPED && PtInRect(&b, p)) {
      const short v = HueBarValueAt((short)(b.right - b.left), (short)(p.x - b.left), 1);
      // Makes the marked hue land on the clicked colour. With shift 30, original hue 20 and a
      // click at 50, the point shows 50 + 30 = 80; the new shift is 30 + 50 - 20 = 60, and 20 + 60
      // is 80 as well.
      SetShift(dialog, (short)(TuneHueShift + v - TuneParamsA[1]), TRUE);
    }
    // The drag ends and the capture is released wherever the button comes up.
    Hs.bar = 0;
    ReleaseCapture();
  }
  return TRUE;
}

void Eyedrop(HWND dialog) {
  DWORD color = 0;
  short image = 0;
  // The colour is to come from the original, so a preview is taken out of the document during the
  // pick.
  if (Hs.previewImage)
    image = TuneSetPreviewImage(TuneContext.image);
  if (TunePreviewPalette)
    TuneSetDocPalette(TuneContext.palette);
  const short picked = PickColorFromSource(ViewGetDocId(ViewActiveWindow()), &color);
  // The preview goes back before the result is looked at, so a cancelled pick keeps it too.
  if (image)
    TuneSetPreviewImage(image);
  if (TunePreviewPalette)
    TuneSetDocPalette(TunePreviewPalette);
  SendDlgItemMessage(dialog, ID_EYEDROP, WM_USER + 3, 0, 0);
  if (picked != 1)
    return;
  TunePickedColor = color & 0x00FFFFFFUL;
  ColorWellSet(GetDlgItem(dialog, ID_WELL), 0, TunePickedColor);
  InvalidateRect(dialog, nullptr, FALSE);
  SetOriginal(dialog, HueOf(TunePickedColor));
}

BOOL FieldsValid(HWND dialog) { return TuneCheckPercentItem(dialog, ID_SAT) && TuneCheckHueItem(dialog, ID_HUE); }

void ShowAll(HWND dialog) {
  // The flag keeps these writes from coming back through SatEdit and HueEdit.
  Hs.syncing = TRUE;
  SETSLIDERPOS(GetDlgItem(dialog, ID_SLIDER), 0, TuneSatChange, ID_SAT);
  SetDlgItemInt(dialog, ID_HUE, (UINT)TuneHueShift, TRUE);
  Hs.syncing = FALSE;
  ColorWellSet(GetDlgItem(dialog, ID_WELL), 0, TunePickedColor);
  InvalidateRect(dialog, nullptr, FALSE);
}

void LoadRecord(const TESTRECORD FAR *record) {
  TUNESETTINGS s;
  std::memcpy(&s, record->settings, sizeof s);
  TunePickedColor = s.pickedColor;
  std::memcpy(TuneParamsA, (const BYTE *)&s + offsetof(TUNESETTINGS, paramsA), sizeof TuneParamsA);
  // The counterpart of SaveSettings: entries 2 and 3 feed the two working values.
  TuneHueShift = TuneParamsA[2];
  TuneSatChange = TuneParamsA[3];
}

// Computes a sample with the live variables, so these are put aside first. Mode 1 writes the
// current settings into the record; otherwise the record's settings are loaded, and mode 0 puts
// the kept ones back afterwards.
void Test(LPTESTRECORD record) {
  HGLOBAL save = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, TUNE_SETTINGS_COPY);
  if (!save) {
    ErrShowCode(0, TUNE_ERR_NOMEM, 0, 0);
    return;
  }
  TUNESETTINGS *kept = (TUNESETTINGS *)GlobalLock(save);
  TuneSettingsFromLive(kept);
  TuneTestActive = 1;
  if (record->mode == 1)
    std::memcpy(record->settings, kept, sizeof *kept);
  else
    LoadRecord(record);
  HueSatApplyToSample(record);
  if (record->mode == 0) {
    TuneSettingsToLive(kept);
    // The working values are taken again from their mirror, or they would still hold the record's.
    TuneHueShift = TuneParamsA[2];
    TuneSatChange = TuneParamsA[3];
  }
  TuneTestActive = 0;
  GlobalUnlock(save);
  GlobalFree(save);
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  const WORD note = HIWORD(lParam);
  if (LPTESTRECORD record = TuneRequestRecord(id, lParam)) {
    // The two buttons compute a sample; the other record requests make the record's settings the
    // dialog's own.
    if (id == TUNE_ID_BUTTON1 || id == TUNE_ID_BUTTON2) {
      Test(record);
    } else {
      std::memcpy(&TuneSettings, record->settings, sizeof TuneSettings);
      LoadRecord(record);
      ShowAll(dialog);
      TuneDlgLiveSettingsChanged();
    }
    return TRUE;
  }
  switch (id) {
  case IDOK:
    // A check without closing: a bad field turns the 1 into -1, which tells the caller that it
    // failed.
    if (TuneValidating == 1) {
      if (!FieldsValid(dialog))
        TuneValidating = -1;
      return TRUE;
    }
    EndDialog(dialog, 1);
    return TRUE;
  case IDCANCEL: EndDialog(dialog, 0); return TRUE;
  case TUNE_ID_PREVIEW:
    if (FieldsValid(dialog)) {
      if (GetKeyState(VK_SHIFT) & 0x8000)
        HueSatEndPreview();
      else
        HueSatBeginPreview(ViewActiveWindow(), &TuneContext);
    }
    return TRUE;
  case ID_EYEDROP: Eyedrop(dialog); return TRUE;
  case ID_SAT:
    if (note == EN_CHANGE && Hs.ready && !Hs.syncing)
      SatEdit(dialog);
    return TRUE;
  case ID_HUE:
    if (note == EN_CHANGE && Hs.ready && !Hs.syncing)
      HueEdit(dialog);
    return TRUE;
  default: return FALSE;
  }
}

} // namespace

void HueSatSaveSettings(void) {
  TuneSettings.pickedColor = TunePickedColor;
  std::memcpy((BYTE *)&TuneSettings + offsetof(TUNESETTINGS, paramsA), TuneParamsA, sizeof TuneParamsA);
}

void HueMarkerDraw(HWND, HDC dc, const RECT FAR *original, const RECT FAR *remapped, short hue) {
  const short width = (short)(original->right - original->left);
  // Hues -180..180 become entries 0..360, so -180 lies on the left edge and 0 in the middle.
  const short x = (short)(original->left + RampAt(width, 360, (short)(hue + 180)));
  // Inverting makes the line visible on the bar's colours and lets a second drawing remove it.
  const int old = SetROP2(dc, R2_NOT);
  MoveTo(dc, x, original->top);
  LineTo(dc, x, remapped->bottom);
  SetROP2(dc, old);
}

short HueBarValueAt(short width, short x, short kind) {
  if (width < 1)
    return 0;
  // The index below may equal width, so the buffer must hold more than width entries.
  std::vector<BYTE> ramp((size_t)width + 16);
  const short top = kind == 2 ? 200 : 180;
  LutBuildRamp(0, top, 0, width, ramp.data());
  const short i = x < 0 ? 0 : x > width ? width : x;
  // The ramp holds bytes, so hues are kept halved and read in steps of 2 degrees: 0 gives -180, 90
  // gives 0 and 180 gives 180. Kind 2 gives -100..100 in steps of 1.
  return kind == 2 ? (short)(ramp[i] - 100) : (short)((ramp[i] - 90) * 2);
}

// Returns 1 for a whole number in -180..180. Otherwise it shows which of the two conditions
// failed, moves the focus to the field and returns 0.
short TuneCheckHueItem(HWND dialog, int item) {
  BOOL ok = FALSE;
  const short v = (short)GetDlgItemInt(dialog, item, &ok, TRUE);
  if (ok && v >= -180 && v <= 180)
    return 1;
  if (!ok)
    MsgBoxById(dialog, IDS_INVALID, 0, 0);
  else
    MsgBoxById(dialog, IDS_RANGE, (WORD)-180, 180);
  SetFocus(GetDlgItem(dialog, item));
  TuneDlgSettingsChanged(nullptr);
  return 0;
}

void HueSatBeginPreview(HWND view, LPTUNECONTEXT context) {
  // Asking again with unchanged settings keeps the existing preview and saves the computation.
  const BOOL same = Hs.previewShift == TuneHueShift && Hs.previewChange == TuneSatChange;
  if (TunePreviewActive && same && (Hs.previewImage || TunePreviewPalette))
    return;
  if (!TunePreviewActive) {
    TunePreviewActive = TRUE;
    TuneResetAnimation();
  }
  BOOL made = FALSE;
  if (Indexed()) {
    if (HPALETTE p = TuneHueSatPalette(context, TuneHueShift, TuneSatChange)) {
      if (TunePreviewPalette)
        DeleteObject(TunePreviewPalette);
      TunePreviewPalette = p;
      TuneSetDocPalette(p);
      made = TRUE;
    }
  } else {
    const short image = TuneHueSatImage(view, context, TuneHueShift, TuneSatChange);
    if (image > 0) {
      if (Hs.previewImage) {
        // The original takes the document's place before the old preview is freed.
        TuneSetPreviewImage(context->image);
        BufFree(Hs.previewImage);
      }
      Hs.previewImage = image;
      TuneSetPreviewImage(image);
      made = TRUE;
    }
  }
  if (!made) {
    HueSatEndPreview();
    return;
  }
  // Noted after success alone, because a match later lets OK install the preview uncomputed.
  Hs.previewShift = TuneHueShift;
  Hs.previewChange = TuneSatChange;
}

void HueSatEndPreview(void) {
  if (!TunePreviewActive || DisplayClass != DISP_PALETTE)
    return;
  TunePreviewActive = FALSE;
  FreePreview();
  TuneAnimateHueSat();
}

void HueSatApplyToSample(LPTESTRECORD record) {
  const short d = record->doc;
  TuneTestDoc = d;
  // Works on a copy of the context, so that the sample's image does not replace the user's in
  // TuneContext.
  TUNECONTEXT copy = TuneContext;
  copy.image = DocGetAttr(d, 16);
  HPALETTE palette = 0;
  // Set around the computation alone and cleared before the sample is updated.
  TuneStoreOnly = TRUE;
  if (Indexed())
    palette = TuneHueSatPalette(&copy, TuneHueShift, TuneSatChange);
  else
    TuneHueSatImage(AppFrameWindow, &copy, TuneHueShift, TuneSatChange);
  TuneStoreOnly = FALSE;
  record->result = 0;
  if (LPDOCRECORD doc = DocLock(d)) {
    if (palette) {
      if (doc->palette)
        DeleteObject(doc->palette);
      doc->palette = palette;
    } else if (!Indexed() && copy.image > 0 && copy.image != doc->image) {
      // The sample gives up its old image and owns the new one; the comparison above keeps it from
      // freeing the image it still uses.
      BufFree(doc->image);
      doc->image = copy.image;
    }
    DocUnlock(d);
  }
  Hs.sampleChanged = TRUE;
}

/* A preview made with the settings in force is installed as it is. */
void HueSatApplyImage(LPTUNECONTEXT context) {
  short image = 0;
  if (Hs.previewImage) {
    TuneSetPreviewImage(context->image);
    // A preview with matching settings passes on to EditReplaceImage below, any other is freed.
    // The field is cleared in both cases, so the image is not freed a second time.
    if (Hs.previewShift == TuneHueShift && Hs.previewChange == TuneSatChange)
      image = Hs.previewImage;
    else
      BufFree(Hs.previewImage);
    Hs.previewImage = 0;
  }
  DocUndoSetState(1);
  // Reached without a preview or with an outdated one; a failed computation leaves the document's
  // image in place.
  if (!image)
    image = TuneHueSatImage(AppFrameWindow, context, TuneHueShift, TuneSatChange);
  if (image <= 0)
    return;
  WORD modified = 1;
  BufTag(image, 1, &modified);
  EditReplaceImage(image, TUNE_CMD_HUESAT);
}

void HueSatApplyPalette(LPTUNECONTEXT context) {
  HPALETTE palette = 0;
  if (TunePreviewPalette) {
    TuneSetDocPalette(context->palette);
    // The same choice as for images: a matching palette is handed on, an outdated one deleted.
    if (Hs.previewShift == TuneHueShift && Hs.previewChange == TuneSatChange)
      palette = TunePreviewPalette;
    else
      DeleteObject(TunePreviewPalette);
    TunePreviewPalette = 0;
  }
  DocUndoSetState(1);
  if (!palette)
    palette = TuneHueSatPalette(context, TuneHueShift, TuneSatChange);
  if (!palette)
    return;
  WORD modified = 1;
  // The tag goes to the existing image, because an indexed document keeps its pixels and changes
  // its palette.
  BufTag(context->image, 1, &modified);
  TuneReplacePalette(palette, TUNE_CMD_HUESAT);
}

void HueSatSliderPaint(HWND dialog, WORD slider, const PAINTSTRUCT FAR *paint) {
  TuneSliderTrackColors(dialog, slider, paint, RGB(255, 255, 255), RGB(255, 0, 0));
}

BOOL CALLBACK HueSatDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The framework comes first; its handling of WM_PAINT is why Paint takes its own device context.
  if (TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP: return Mouse(dialog, message, lParam);
  case TUNE_MSG_SLIDERPAINT: HueSatSliderPaint(dialog, (WORD)wParam, (const PAINTSTRUCT *)lParam); return TRUE;
  default: return FALSE;
  }
}

// Returns the cursor that was in force on entry, on the early exit as well.
HCURSOR TuneHueSaturation(short, HWND view) {
  HCURSOR cursor = GetCursor();
  if (GetTuneContext(view, &TuneContext) < 0 || !TuneDlgBegin(TUNE_SETTINGS_COPY))
    return cursor;
  TuneDlg.command = TUNE_CMD_HUESAT;
  // The result is passed to TuneSystemPaletteOff after the dialog, so the switch is undone
  // according to what was done here.
  const BOOL switched = TuneSystemPaletteOn(view, TuneContext.type);
  const int result = DlgRunModal(AppInstance, DLG_HUESAT, AppFrameWindow, HueSatDlgProc);
  TuneDlgEnd();
  TuneSystemPaletteOff(view, switched);
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  // OK ends with 1 and hands the preview to the apply functions. Cancel ends with 0, and
  // FreePreview then restores the original image or palette.
  if (result > 0) {
    if (Indexed())
      HueSatApplyPalette(&TuneContext);
    else
      HueSatApplyImage(&TuneContext);
  } else {
    FreePreview();
  }
  TunePreviewActive = FALSE;
  SetCursor(old);
  return cursor;
}
