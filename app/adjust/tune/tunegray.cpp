/* Gray Balance (command 16416, dialog 440) and, without its channel list,
 * Tonal Correction (command 16408, dialog 840): per channel an input and
 * an output range on two marker bars beside the histogram graph, a
 * midtone slider with its gamma field, Auto, Reset and an eyedropper that
 * sets the highlight, midtone or shadow from a picked colour. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "appinstance.h"
#include "color.h"
#include "colorcache.h"
#include "doc.h"
#include "edit.h"
#include "inihelpers.h"
#include "msgbox.h"
#include "pick.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"

#include "kvui.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace {

// Edits one levels curve per channel. RunLevels starts the modal dialog; LevelDlgProc offers each
// message to TuneDlgProc first, then sends the rest to Init, Paint, Mouse, Command and Destroy. An
// edit changes TuneLevels, TuneMidtone or TuneGamma at TuneChannel, rebuilds the lookup tables,
// repaints the graph and calls Changed. Writing the gamma field comes back as EN_CHANGE and runs
// GammaEdit, a path the slider and spin button rely on; Gray.ready and Gray.restoring block it
// during set-up and while a Test view's settings are shown. Both dialogs share the static Gray,
// told apart by Gray.tonal.
enum : WORD {
  DLG_GRAY = 440, DLG_TONAL = 840, ID_GAMMA = 71, ID_CHANNEL = 82, ID_CHANNELLABEL = 136, ID_ZOOMIN = 31,
  ID_ZOOMOUT = 32, ID_AUTO = 106, ID_WELL = 116, ID_HIIN = 121, ID_MIDIN = 122, ID_SHIN = 123, ID_HIOUT = 124,
  ID_SHOUT = 126, ID_INBAR = 127, ID_OUTBAR = 128, ID_OPTION = 129, ID_PERCENT = 130, ID_GRAPH = 140,
  ID_SLIDER = 151, ID_SPIN = 161, ID_FRAME = 402, ID_PLACE = 403, ID_EYEDROP = 901, ID_RESET = 427,
  // CheckPickMode loops from ID_PICKHI to ID_PICKSH, so the three must stay consecutive; they are
  // menu commands and the values of TunePickMode alike.
  ID_PICKHI = 431, ID_PICKMID = 432, ID_PICKSH = 433
};
enum : UINT { IDS_RESET = 187, IDS_PICKHI = 5760, IDS_GRAPHCLASS = 529, IDS_GRAYBAL = 1061, IDS_TONAL = 1258 };
enum : WORD { BMP_OPTION_SMALL = 81, BMP_OPTION = 181, BMP_MARKER1 = 198, BMP_MARKER0 = 199 };

struct GrayDialogState {
  BOOL tonal;       /* Tonal Correction: the view's channel alone */
  // Raised as the last step of Init; until then the EN_CHANGE from filling the gamma field is
  // ignored.
  BOOL ready;
  BOOL restoring;   /* a Test view's settings are being shown */
  HWND graph;
  HMENU menu;
  HBITMAP option;
  BOOL optionDown;
} Gray;

BOOL Single(void) { return TuneContext.type == DOC_GRAY; }
BOOL Cmyk(void) { return TuneContext.type == DOC_CMYK; }

void Changed(void) {
  AnimateTunePalette();
  SaveTuneSettings();
  TuneDlgLiveSettingsChanged();
}

// InvalidateRect with a null window would repaint every window on the screen, hence the test.
void RepaintGraph(BOOL erase) {
  if (Gray.graph)
    InvalidateRect(Gray.graph, nullptr, erase);
}

/* The active bar's pair into the value texts (ink per cent for CMYK). */
void ShowValues(HWND dialog) {
  // All four texts are written. A channel's levels are input low, input high, output shadow,
  // output highlight, the order that items follows.
  const BYTE *l = TuneLevels[TuneChannel];
  const WORD items[4] = {ID_SHIN, ID_HIIN, ID_SHOUT, ID_HIOUT};
  for (int i = 0; i < 4; i++)
    SetDlgItemInt(dialog, items[i], (UINT)(Cmyk() ? TuneInkPercent(l[i]) : l[i]), FALSE);
  TuneShowMidtoneInOut(dialog);
}

/* Markers set from the levels (set-up: no erasing). */
void SetMarkers(HWND dialog) {
  const BYTE *l = TuneLevels[TuneChannel];
  TuneBarSetMarkerPair(dialog, 0, 0, l[0], ID_SHIN, l[1], ID_HIIN);
  TuneBarSetMarkerPair(dialog, 1, 0, l[2], ID_SHOUT, l[3], ID_HIOUT);
}

void MoveMarkers(HWND dialog) {
  const BYTE *l = TuneLevels[TuneChannel];
  for (short m = 0; m < 2; m++) {
    TuneBarMoveMarker(dialog, 0, m, l[m]);
    TuneBarMoveMarker(dialog, 1, m, l[2 + m]);
  }
}

// Setting the text raises EN_CHANGE, which may run GammaEdit before the next line and round gamma
// and midtone to the two decimals shown; the slider is then set from the result.
void ShowGamma(HWND dialog) {
  TuneShowGammaText(dialog, ID_GAMMA, TuneGamma[TuneChannel]);
  SETSLIDERPOS(GetDlgItem(dialog, ID_SLIDER), 0, TuneMidtone[TuneChannel], 0);
}

void EnableZoom(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, ID_ZOOMIN), TuneHistZoom < 16);
  EnableWindow(GetDlgItem(dialog, ID_ZOOMOUT), TuneHistZoom > 1);
}

// HistogramRange packs the low end in the high byte and the high end in the low byte. 255 is
// 0x00FF, a range of 0 to 255 that Auto could not narrow, so the button is greyed.
void EnableAuto(HWND dialog) { EnableWindow(GetDlgItem(dialog, ID_AUTO), HistogramRange(TuneChannel) != 255); }

void CheckPickMode(void) {
  for (WORD id = ID_PICKHI; id <= ID_PICKSH; id++)
    CheckMenuItem(Gray.menu, id, MF_BYCOMMAND | (id == TunePickMode ? MF_CHECKED : MF_UNCHECKED));
}

void ShowWell(HWND dialog) { ColorWellSet(GetDlgItem(dialog, ID_WELL), 0, TunePickedColor); }

void ResetChannel(short k) {
  BYTE *l = TuneLevels[k];
  l[0] = 0, l[1] = 255, l[2] = (BYTE)TuneOutShadow, l[3] = (BYTE)TuneOutHighlight;
  TuneMidtone[k] = 128;
  TuneGamma[k] = 1.0;
  TuneGammaBuilt[k] = -1.0;
}

void Rebuild(HWND) { SyncWorkLut(Single()); }

void Show(HWND dialog) {
  // Blocks GammaEdit, which ShowGamma would otherwise start and which would report the shown
  // settings as a new edit.
  Gray.restoring = TRUE;
  // With a one-channel view the list holds that channel alone, so its index is 0 whatever
  // TuneChannel is.
  if (!Gray.tonal)
    SendDlgItemMessage(dialog, ID_CHANNEL, CB_SETCURSEL, TuneViewChannel >= 0 ? 0 : TuneChannel, 0);
  CheckPickMode();
  ShowWell(dialog);
  MoveMarkers(dialog);
  ShowValues(dialog);
  EnableZoom(dialog);
  ShowGamma(dialog);
  // The gamma table goes before the level table, the order also kept by GammaEdit, Reset and
  // Picked.
  RebuildGammaLut(Single());
  RebuildLevelLut(Single());
  RepaintGraph(TRUE);
  Gray.restoring = FALSE;
}

const TUNEFIELD kFields[] = {
    {offsetof(TUNESETTINGS, pickedColor), 12}, {offsetof(TUNESETTINGS, midtone), 20},
    {offsetof(TUNESETTINGS, levels), 100},
};
const TUNEEXCHANGE kGrayExchange = {kFields, 3, IDS_GRAYBAL, TUNE_CMD_GRAYBAL, Rebuild, Show};
const TUNEEXCHANGE kTonalExchange = {kFields, 3, IDS_TONAL, TUNE_CMD_TONALCORR, Rebuild, Show};

// The caller owns the menu: Init keeps it in Gray.menu and Destroy frees it. Item ids are the ids
// Command handles.
HMENU OptionMenu(void) {
  HMENU m = CreatePopupMenu();
  if (!m)
    return 0;
  const WORD ids[4] = {ID_RESET, ID_PICKHI, ID_PICKMID, ID_PICKSH};
  const UINT texts[4] = {IDS_RESET, IDS_PICKHI, IDS_PICKHI + 1, IDS_PICKHI + 2};
  char text[64];
  for (int i = 0; i < 4; i++)
    AppendMenu(m, MF_STRING, ids[i], IniString(texts[i], text, sizeof text));
  return m;
}

// Ends the dialog with 0, which applies nothing, when a class, table, menu or window can't be
// made. TRUE is returned either way, leaving the focus to Windows.
BOOL Init(HWND dialog) {
  Gray.ready = FALSE;
  Gray.graph = 0;
  Gray.optionDown = FALSE;
  if (!RegisterLinearMapClass() || !TuneAllocTestBlocks(Single())) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  DWORD fg = 0;
  ColorAccessFgBg(COLOR_GET_FG, &fg);
  TunePickedColor = fg & 0x00FFFFFFUL;
  ShowWell(dialog);
  TuneHistZoom = 1;
  // Must come before the list, bars and gamma field are filled, as they all depend on the channel
  // it sets.
  TuneChannelFromView();
  if (!Single())
    MapUpdateChangedFlags();
  if (!Gray.tonal)
    TuneFillChannelList(dialog, ID_CHANNEL, ID_CHANNELLABEL, FALSE);
  RECT r;
  TuneGetItemClientRect(dialog, ID_OPTION, &r);
  Gray.option = LoadBitmap(AppInstance, MAKEINTRESOURCE(r.bottom - r.top < 25 ? BMP_OPTION_SMALL : BMP_OPTION));
  MarkerBar.bitmap[0] = LoadBitmap(AppInstance, MAKEINTRESOURCE(BMP_MARKER0));
  MarkerBar.bitmap[1] = LoadBitmap(AppInstance, MAKEINTRESOURCE(BMP_MARKER1));
  TuneBarInit(dialog, ID_INBAR, 0, &r, TUNE_BAR_HORZ, 0, 255, 2, FALSE, FALSE);
  TuneBarInit(dialog, ID_OUTBAR, 1, &r, TUNE_BAR_VERT, 0, 255, 2, FALSE, FALSE);
  for (short k = 0; k < TUNE_CHANNELS; k++)
    ResetChannel(k);
  SetMarkers(dialog);
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN), 0, 8, MAKELONG(1, 0));
  SETSLIDERRANGE(GetDlgItem(dialog, ID_SLIDER), 1, 254);
  ShowGamma(dialog);
  for (WORD id = ID_PERCENT; id < ID_PERCENT + 6; id++)
    SetDlgItemText(dialog, id, Cmyk() ? "%" : "");
  TuneLog05 = std::log(0.5);
  Gray.menu = OptionMenu();
  TunePickMode = ID_PICKHI;
  CheckPickMode();
  EnableZoom(dialog);
  EnableAuto(dialog);
  TuneActiveBar = 1;
  TuneGetItemClientRect(dialog, ID_PLACE, &r);
  MapGraphWidth = (short)(r.right - r.left);
  MapGraphHeight = (short)(r.bottom - r.top);
  char cls[32];
  Gray.graph = CreateWindow(IniString(IDS_GRAPHCLASS, cls, sizeof cls), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                            r.left, r.top, MapGraphWidth, MapGraphHeight, dialog, (HMENU)ID_GRAPH, AppInstance, 0);
  RebuildLevelLut(Single());
  Changed();
  if (!Gray.graph || !MapCoordTables || !Gray.menu) {
    ErrShowCode(dialog, Gray.graph ? TUNE_ERR_NOMEM : -64, 0, 0);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SetWindowPos(Gray.graph, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Gray.ready = TRUE;
  return TRUE;
}

/* The framework validates the dialog in its own WM_PAINT first, so the
 * pictures are drawn through the window's device context. */
void Paint(HWND dialog) {
  HDC dc = GetDC(dialog);
  RECT r;
  TuneGetItemClientRect(dialog, ID_FRAME, &r);
  FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  InflateRect(&r, 1, 1);
  ColorDrawSunkenFrame(&r, dc);
  TuneDrawBarRamp(dialog, dc, ID_INBAR, 0, TUNE_BAR_HORZ, 2, &r);
  TuneDrawBarRamp(dialog, dc, ID_OUTBAR, 1, TUNE_BAR_VERT, 2, &r);
  ReleaseDC(dialog, dc);
  // TuneDrawBarRamp has just run TuneBarInit on both bars again, so the markers are put back from
  // the levels before TuneBarDrawAll draws them.
  SetMarkers(dialog);
  HDC bars = GetDC(dialog);
  TuneBarDrawAll(bars);
  TuneGetItemClientRect(dialog, ID_OPTION, &r);
  if (Gray.option) {
    HDC mem = CreateCompatibleDC(bars);
    HGDIOBJ old = SelectObject(mem, Gray.option);
    BitBlt(bars, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, Gray.optionDown ? NOTSRCCOPY : SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  ReleaseDC(dialog, bars);
  ShowValues(dialog);
}

/* The four markers read back into the channel's levels. */
void MarkersToLevels(void) {
  BYTE *l = TuneLevels[TuneChannel];
  l[0] = (BYTE)TuneBarGetMarker(0, 0);
  l[1] = (BYTE)TuneBarGetMarker(0, 1);
  l[2] = (BYTE)TuneBarGetMarker(1, 0);
  l[3] = (BYTE)TuneBarGetMarker(1, 1);
}

void OptionMenuOpen(HWND dialog) {
  RECT r;
  TuneGetItemClientRect(dialog, ID_OPTION, &r);
  POINT p{r.left, r.bottom};
  ClientToScreen(dialog, &p);
  // TrackPopupMenu returns once the menu has closed, so the button goes back to its normal look
  // only then; the choice itself arrives as WM_COMMAND.
  TrackPopupMenu(Gray.menu, 0, p.x, p.y, 0, dialog, nullptr);
  Gray.optionDown = FALSE;
  InvalidateRect(dialog, &r, FALSE);
}

BOOL Mouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before the bar code sees the message, so that WM_LBUTTONUP can still tell that a drag was
  // under way.
  const short was = MarkerBar.drag;
  const BOOL used = TuneBarHandleMouse(dialog, message, wParam, lParam);
  if (message == WM_LBUTTONDOWN && MarkerBar.drag) {
    const short bar = MarkerBar.drag;
    if (bar != TuneActiveBar)
      TuneActiveBar = bar;
    return TRUE;
  }
  // While dragging, the tables, graph and palette follow, but Changed waits for the button's
  // release, so settings are saved and reported once per drag.
  if (message == WM_MOUSEMOVE && MarkerBar.drag) {
    MarkersToLevels();
    RebuildLevelLut(Single());
    TuneShowMidtoneInOut(dialog);
    RepaintGraph(TRUE);
    AnimateTunePalette();
    return TRUE;
  }
  if (message == WM_LBUTTONUP && was) {
    MarkersToLevels();
    RebuildLevelLut(Single());
    ShowValues(dialog);
    RepaintGraph(TRUE);
    Changed();
    return TRUE;
  }
  if (message == WM_LBUTTONDBLCLK && used) {
    RebuildLevelLut(Single());
    EndTunePreview();
    return TRUE;
  }
  if (message == WM_LBUTTONDOWN) {
    RECT r;
    TuneGetItemClientRect(dialog, ID_OPTION, &r);
    POINT p{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    if (PtInRect(&r, p)) {
      Gray.optionDown = TRUE;
      InvalidateRect(dialog, &r, FALSE);
      OptionMenuOpen(dialog);
      return TRUE;
    }
  }
  return used;
}

void AfterLevelChange(HWND dialog) {
  MoveMarkers(dialog);
  RebuildLevelLut(Single());
  ShowValues(dialog);
  RepaintGraph(TRUE);
  Changed();
}

// Input ends come from the histogram, output ends from TuneOutShadow and TuneOutHighlight; gamma
// stays. A range of 0x0AF0 gives l[0] = 10 and l[1] = 240.
void Auto(HWND dialog) {
  const WORD range = HistogramRange(TuneChannel);
  BYTE *l = TuneLevels[TuneChannel];
  l[0] = HIBYTE(range), l[1] = LOBYTE(range), l[2] = (BYTE)TuneOutShadow, l[3] = (BYTE)TuneOutHighlight;
  AfterLevelChange(dialog);
}

void Reset(HWND dialog) {
  ResetChannel(TuneChannel);
  ShowGamma(dialog);
  RebuildGammaLut(Single());
  AfterLevelChange(dialog);
}

// Runs when the field changes, whether typed or written by ShowGamma. A negative result means a
// number still being typed, such as "0.", and leaves all as it was; 0 means unusable text and
// passes null on instead of settings.
void GammaEdit(HWND dialog) {
  double v = 0.0;
  const short r = TuneReadGammaText(dialog, ID_GAMMA, &v);
  if (r < 0)
    return;
  if (r == 0) {
    TuneDlgSettingsChanged(nullptr);
    return;
  }
  // The field shows the reciprocal of the exponent: 2.00 typed stores 0.5. v is at least 0.01
  // here, so it can't be a zero divisor.
  TuneGamma[TuneChannel] = 1.0 / v;
  TuneMidtone[TuneChannel] = GammaToMidtone(TuneGamma[TuneChannel]);
  // The field itself is not rewritten, as that would raise EN_CHANGE again while the user types.
  SETSLIDERPOS(GetDlgItem(dialog, ID_SLIDER), 0, TuneMidtone[TuneChannel], 0);
  RebuildGammaLut(Single());
  RebuildLevelLut(Single());
  TuneShowMidtoneInOut(dialog);
  RepaintGraph(FALSE);
  Changed();
}

// No table is rebuilt here: ShowGamma's text write runs GammaEdit, which does that and reports the
// change. The exponent also takes on the field's precision, so 0.7 shows as 1.43 and is stored as
// about 0.6993.
void Slider(HWND dialog, short position) {
  TuneMidtone[TuneChannel] = position;
  MidtoneToGamma(position, &TuneGamma[TuneChannel]);
  ShowGamma(dialog);
}

void Spin(HWND dialog, short delta) {
  // A copy is stepped; the new exponent reaches TuneGamma through the field and GammaEdit. Only
  // unreadable text is reported, a step past the limits is dropped.
  double e = TuneGamma[TuneChannel];
  if (TuneSpinGamma(dialog, ID_GAMMA, delta, &e) == 0)
    TuneDlgSettingsChanged(nullptr);
}

void Channel(HWND dialog) {
  const short entry = (short)SendDlgItemMessage(dialog, ID_CHANNEL, CB_GETCURSEL, 0, 0);
  TuneChannel = TuneChannelOfEntry(entry < 0 ? 0 : entry);
  MoveMarkers(dialog);
  ShowGamma(dialog);
  EnableAuto(dialog);
  ShowValues(dialog);
  RepaintGraph(TRUE);
  if (!Gray.restoring)
    Changed();
}

void Zoom(HWND dialog, short delta) {
  const short z = (short)(TuneHistZoom + delta);
  TuneHistZoom = z < 1 ? (short)1 : z > 16 ? (short)16 : z;
  EnableZoom(dialog);
  RepaintGraph(TRUE);
}

/* One channel from a picked value u by the pick mode. */
void PickInto(short k, short u) {
  BYTE *l = TuneLevels[k];
  if (TunePickMode == ID_PICKHI) {
    // The ends must not cross: with input 60 to 200, a highlight of 40 makes both ends 40. The
    // shadow branch does the same upwards.
    l[1] = (BYTE)u;
    if (u < l[0])
      l[0] = (BYTE)u;
  } else if (TunePickMode == ID_PICKSH) {
    l[0] = (BYTE)u;
    if (u > l[1])
      l[1] = (BYTE)u;
  } else {
    // The midtone runs opposite to the value: 200 gives 55, while 255 gives 0 and is raised to 1,
    // the slider's lowest position.
    const short m = (short)(255 - u);
    TuneMidtone[k] = m < 1 ? (short)1 : m > 254 ? (short)254 : m;
    MidtoneToGamma(TuneMidtone[k], &TuneGamma[k]);
  }
}

/* Gray Balance: every colour channel from its own component (the gray
 * of a gray image or of a one-channel view); Tonal Correction: the
 * current channel from the colour's integer luminance. */
void Picked(HWND dialog, DWORD color) {
  TunePickedColor = color & 0x00FFFFFFUL;
  ShowWell(dialog);
  const BYTE r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const short luma = (short)(TUNE_LUMA_SUM(r, g, b) / 1000);
  // TuneChannel serves as the loop variable below because the Rebuild functions take no channel,
  // so its value is saved here and put back before the display is updated.
  const short channel = TuneChannel;
  if (Gray.tonal || Single() || TuneViewChannel >= 0) {
    PickInto(TuneChannel, luma);
    RebuildGammaLut(Single());
    RebuildLevelLut(Single());
  } else {
    BYTE v[4] = {r, g, b, 0};
    if (Cmyk()) {
      BYTE cmyk[4];
      EyedropRgbToCmykCached(FALSE, color, cmyk);
      // Ink is turned round so that light colours give high values: ink 40 becomes 215.
      for (int i = 0; i < 4; i++)
        v[i] = (BYTE)(255 - cmyk[i]);
    }
    const short channels = Cmyk() ? 4 : 3;
    for (TuneChannel = 1; TuneChannel <= channels; TuneChannel++) {
      PickInto(TuneChannel, v[TuneChannel - 1]);
      RebuildGammaLut(FALSE);
      RebuildLevelLut(FALSE);
    }
    TuneChannel = channel;
  }
  MoveMarkers(dialog);
  ShowGamma(dialog);
  ShowValues(dialog);
  RepaintGraph(TRUE);
  Changed();
}

void Eyedrop(HWND dialog) {
  DWORD color = 0;
  const BOOL previewing = TunePreviewActive;
  if (previewing)
    EndTunePreview();
  const short picked = PickColorFromSource(ViewGetDocId(ViewActiveWindow()), &color);
  if (previewing)
    BeginTunePreview();
  SendDlgItemMessage(dialog, ID_EYEDROP, WM_USER + 3, 0, 0);
  if (picked == 1)
    Picked(dialog, color);
}

void Preview(HWND dialog) {
  if (!TuneCheckGammaItem(dialog, ID_GAMMA))
    return;
  SyncWorkLut(Single());
  if (GetKeyState(VK_SHIFT) & 0x8000)
    EndTunePreview();
  else
    BeginTunePreview();
}

void Ok(HWND dialog) {
  // In a validation pass the dialog stays open, and a bad gamma field is reported by setting
  // TuneValidating to -1.
  if (TuneValidating == 1) {
    if (!TuneCheckGammaItem(dialog, ID_GAMMA))
      TuneValidating = -1;
    return;
  }
  SyncWorkLut(Single());
  // A result above 0 makes TuneRunTableDialog apply the tables, which is why they are synchronised
  // first.
  EndDialog(dialog, 1);
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  const WORD note = HIWORD(lParam);
  // Tested first, since for such a request lParam is a pointer to a record and its high word no
  // notification.
  if (LPTESTRECORD record = TuneRequestRecord(id, lParam))
    return TuneTestExchange(dialog, id, record, Gray.tonal ? &kTonalExchange : &kGrayExchange);
  switch (id) {
  case IDOK: Ok(dialog); return TRUE;
  case IDCANCEL: EndDialog(dialog, 0); return TRUE;
  case TUNE_ID_PREVIEW: Preview(dialog); return TRUE;
  case ID_AUTO: Auto(dialog); return TRUE;
  case ID_RESET: Reset(dialog); return TRUE;
  case ID_PICKHI:
  case ID_PICKMID:
  case ID_PICKSH:
    TunePickMode = (short)id;
    CheckPickMode();
    return TRUE;
  case ID_ZOOMIN: Zoom(dialog, 1); return TRUE;
  case ID_ZOOMOUT: Zoom(dialog, -1); return TRUE;
  case ID_EYEDROP: Eyedrop(dialog); return TRUE;
  case ID_GAMMA:
    if (note == EN_CHANGE && Gray.ready && !Gray.restoring)
      GammaEdit(dialog);
    return TRUE;
  case ID_SPIN:
    if (note)
      Spin(dialog, (short)note);
    return TRUE;
  case ID_CHANNEL:
    if (note == CBN_SELCHANGE && !Gray.tonal)
      Channel(dialog);
    return TRUE;
  default: return FALSE;
  }
}

void Destroy(void) {
  // A popup menu not attached to a window is not freed with the dialog. The graph needs no call of
  // its own, being a child window.
  if (Gray.menu)
    DestroyMenu(Gray.menu);
  for (HBITMAP *b : {&Gray.option, &MarkerBar.bitmap[0], &MarkerBar.bitmap[1]})
    if (*b) {
      DeleteObject(*b);
      *b = 0;
    }
  Gray.menu = 0;
  Gray.graph = 0;
}

BOOL LevelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_DESTROY: Destroy(); return FALSE;
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK: return Mouse(dialog, message, wParam, lParam);
  case WM_HSCROLL:
    if ((HWND)HIWORD(lParam) == GetDlgItem(dialog, ID_SLIDER))
      Slider(dialog, (short)LOWORD(lParam));
    return TRUE;
  case TUNE_MSG_SLIDERPAINT: TuneSliderPaint(dialog, (WORD)wParam, (const PAINTSTRUCT *)lParam); return TRUE;
  default: return FALSE;
  }
}

// The flags surround the modal run and are cleared after it. The dialog's result is dropped;
// callers get 0 whatever happened.
short RunLevels(BOOL tonal) {
  Gray.tonal = tonal;
  TuneBarInTuneDlg = TRUE;
  TUNETABLERUN run{(WORD)(tonal ? DLG_TONAL : DLG_GRAY), tonal ? TuneTonalDlgProc : GrayBalanceDlgProc,
                   (WORD)(tonal ? IDS_TONAL : IDS_GRAYBAL), (WORD)(tonal ? TUNE_CMD_TONALCORR : TUNE_CMD_GRAYBAL), TRUE,
                   TRUE, FALSE};
  TuneRunTableDialog(&run);
  TuneBarInTuneDlg = FALSE;
  TuneStoreOnly = FALSE;
  return 0;
}

} // namespace

short TuneGrayBalance(void) { return RunLevels(FALSE); }
short TuneTonalCorrection(void) { return RunLevels(TRUE); }

BOOL CALLBACK GrayBalanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Gray.tonal = FALSE;
  return LevelDlgProc(dialog, message, wParam, lParam);
}

BOOL CALLBACK TuneTonalDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Gray.tonal = TRUE;
  return LevelDlgProc(dialog, message, wParam, lParam);
}
