/* MapDlgProc, the procedure of Gray/Color Map (446) and Printer
 * Calibration (586): the curve window over item 123, the ramp strips
 * beside it, the channel list, the map menu under the option area 126 and
 * its operations, map files, Reset, Preview and, in the Gray/Color Map
 * dialog, the adjustment framework with the Test exchange (the control
 * points travel with each Test view). The printer calibration edits the
 * printer's tables alone: no live preview, no Test views. */
#include "tunedlgs.h"
#include "tuneint.h"

#include "appinstance.h"
#include "color.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "doc.h"
#include "filecommon.h"
#include "files.h"
#include "inihelpers.h"
#include "msgbox.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

enum : WORD {
  ID_GRAPH = 123, ID_CURVE = 124, ID_INRAMP = 125, ID_OPTION = 126, ID_OLD = 127, ID_NEW = 128, ID_OUTRAMP = 129,
  ID_CHANNEL = 82, ID_CHANNELLABEL = 135, ID_RESET = 106,
  CMD_PIECEWISE = 420, CMD_LOAD = 421, CMD_SAVE = 422, CMD_SMOOTH = 423, CMD_LOG = 424, CMD_GAMMA = 425,
  CMD_POSTERIZE = 440, CMD_NEGATIVE = 441, CMD_POINTS = 442, CMD_EDITED = 587
};
enum : WORD { DLG_GAMMA = 447, DLG_POINTS = 826, DLG_POSTER = 827, MENU_POPUPS = 11, POPUP_MAP = 10 };
enum : WORD { BMP_OPTION_SMALL = 81, BMP_OPTION = 181, IDS_MAPCLASS = 152, IDS_APPLYING = 1060 };
constexpr short kErrResources = -64;
// Both are pixels: the height limit for the small option bitmap, and the drag distance that opens
// the menu before the button is released.
constexpr int kSmallOption = 25, kMenuDrag = 9;

// Init clears the whole state at each start. The bitmap and the loaded menus belong to the dialog
// and go in FreeAll; the curve window is a child and is destroyed with the dialog.
struct MapDialogState {
  HWND curve;
  HMENU menus, menu;
  HBITMAP option;
  BOOL optionDown;
  POINT optionAt;
  // Set at the end of a successful Init; until then Command ignores selection changes in the
  // channel list.
  BOOL ready;
  /* The control points of Test 1 and Test 2. */
  MAPPOINT testPoints[2][TUNE_CHANNELS][MAP_MAX_POINTS];
  RECT testRects[2][TUNE_CHANNELS][MAP_MAX_POINTS];
} Map;

/* The printer's type and channel of the last calibration. */
short CalType = -1, CalChannel;

// Either flag turns off the live preview and the final SyncWorkLut, and makes SetTypes take the
// colour type from the tables instead of the view.
BOOL Calibrating(void) { return MapCalDialog || MapCalibrating; }
BOOL Single(void) { return TuneContext.type == DOC_GRAY; }
BOOL Colour(void) { return TuneContext.type != DOC_GRAY; }

// Brings the work table up to date before the palette is animated from it. A calibration returns
// early, since its curves belong to the printer and must not show in the document.
void FollowPreview(void) {
  if (Calibrating())
    return;
  SyncWorkLut(Single());
  AnimateTunePalette();
}

/* The settings saved and compared with the Test views' snapshots, which
 * are a settings copy long. */
void NoteSettings(void) {
  SaveTuneSettings();
  // The buffer is cleared because TuneSettings may be shorter than the snapshot; the rest would
  // otherwise hold stray bytes in the comparison.
  BYTE snapshot[TUNE_SETTINGS_COPY] = {};
  std::memcpy(snapshot, &TuneSettings, sizeof TuneSettings);
  TuneDlgSettingsChanged(snapshot);
}

void SettingsChanged(void) {
  if (!MapMode)
    return;
  SyncWorkLut(Single());
  NoteSettings();
}

void RepaintCurve(void) {
  if (Map.curve)
    InvalidateRect(Map.curve, nullptr, TRUE);
}

void CheckPiecewise(void) {
  if (Map.menu)
    CheckMenuItem(Map.menu, CMD_PIECEWISE, MF_BYCOMMAND | (MapPiecewise ? MF_CHECKED : MF_UNCHECKED));
}

// Sent, not posted, so the new strip is redrawn and the settings are noted before the caller goes
// on.
void Edited(HWND dialog) { SendMessage(dialog, WM_COMMAND, CMD_EDITED, 0); }

/* What follows every curve operation. */
void AfterOperation(HWND dialog) {
  MapEditCount++;
  // The operations write the table directly and leave the control points alone, so the points no
  // longer describe the curve and piecewise mode has to end.
  MapPiecewise = 0;
  CheckPiecewise();
  RepaintCurve();
  FollowPreview();
  SettingsChanged();
  Edited(dialog);
}

/* ---- Painting ---------------------------------------------------------- */

void Strip(HWND dialog, HDC dc, WORD item, BOOL vertical, BOOL through, BOOL edge) {
  RECT r;
  TuneGetItemClientRect(dialog, item, &r);
  // A strip whose item has no area is left out.
  if (IsRectEmpty(&r))
    return;
  DrawRampStrip(dc, (short)r.right, (short)r.bottom, (short)r.left, (short)r.top, vertical, TuneContext.type,
                through);
  if (edge)
    ColorDrawSunkenEdge(dc, &r);
}

void DrawOption(HWND dialog, HDC dc) {
  RECT r;
  TuneGetItemClientRect(dialog, ID_OPTION, &r);
  if (!Map.option || IsRectEmpty(&r))
    return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, Map.option);
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before the DC goes, or FreeAll could not delete it later.
  SelectObject(memory, old);
  DeleteDC(memory);
  DrawStripFrame(dc, (short)r.right, (short)r.bottom, (short)r.left, (short)r.top);
  // A repaint while the button is held draws the area upright again, so the inversion made at the
  // press is repeated here.
  if (Map.optionDown)
    InvertRect(dc, &r);
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  // Without MapMode the message has not gone through TuneDlgProc, so the update region is
  // validated here; otherwise WM_PAINT would keep coming. The drawing itself uses GetDC and covers
  // all strips, whatever part was invalid.
  if (!MapMode) {
    BeginPaint(dialog, &ps);
    EndPaint(dialog, &ps);
  }
  HDC dc = GetDC(dialog);
  DrawOption(dialog, dc);
  Strip(dialog, dc, ID_OUTRAMP, TRUE, FALSE, FALSE);
  Strip(dialog, dc, ID_INRAMP, FALSE, FALSE, TRUE);
  Strip(dialog, dc, ID_OLD, FALSE, FALSE, TRUE);
  Strip(dialog, dc, ID_NEW, FALSE, TRUE, TRUE);
  ReleaseDC(dialog, dc);
}

// Redraws the strip that runs through the curve, without its edge; the other strips do not depend
// on the edit.
void RedrawNew(HWND dialog) {
  HDC dc = GetDC(dialog);
  Strip(dialog, dc, ID_NEW, FALSE, TRUE, FALSE);
  ReleaseDC(dialog, dc);
}

/* ---- Set-up and end ---------------------------------------------------- */

short FirstSetTables(void) {
  // The count covers both sets when a second one is kept: 10 tables then mean 5 in the first set.
  const short t = LutTableCount(MapLutSet);
  return LutKeepSecondSet ? (short)(t / 2) : t;
}

void SetTypes(void) {
  if (Calibrating()) {
    // A calibration has no view to ask, so the table count decides: 5 is CMYK, 1 is gray, anything
    // else RGB. This overwrites TuneContext.type, which MapRunDialog saves beforehand and restores
    // afterwards.
    const short tables = FirstSetTables();
    TuneContext.type = tables == 5 ? DOC_CMYK : tables == 1 ? DOC_GRAY : DOC_RGB;
    TuneViewChannel = -1;
    TuneChannel = 0;
  } else {
    TuneChannelFromView();
  }
  MapFileType = TuneContext.type == DOC_GRAY ? MAP_FILE_GRAY : TuneContext.type == DOC_CMYK ? MAP_FILE_CMYK
                                                                                            : MAP_FILE_RGB;
  // With a single channel in view, one curve is edited, so map files are gray whatever the
  // document's type.
  if (!Calibrating() && TuneViewChannel >= 0)
    MapFileType = MAP_FILE_GRAY;
  // A table of 256 bytes is 128 words, so gray needs 128, RGB 512 and CMYK 640 words.
  TuneTestLutWords = (WORD)(128 * (Single() ? 1 : TuneContext.type == DOC_CMYK ? 5 : 4));
  MapEditCount = 0;
}

BOOL MakeCurveWindow(HWND dialog) {
  RECT r;
  TuneGetItemClientRect(dialog, ID_GRAPH, &r);
  // The size is stored before CreateWindow because the window procedure already receives messages
  // during that call.
  MapGraphWidth = (short)(r.right - r.left);
  MapGraphHeight = (short)(r.bottom - r.top);
  char name[32];
  // The name comes from the same string as in RegisterMapClass, and the class must be registered
  // before the dialog starts.
  IniString(IDS_MAPCLASS, name, sizeof name);
  Map.curve = CreateWindow(name, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top, MapGraphWidth,
                           MapGraphHeight, dialog, (HMENU)(intptr_t)ID_CURVE, AppInstance, nullptr);
  RECT option;
  TuneGetItemClientRect(dialog, ID_OPTION, &option);
  // An option area 22 pixels high gives 24 and takes the small bitmap; one of 23 gives 25 and
  // takes the normal one.
  Map.option = LoadBitmap(AppInstance, MAKEINTRESOURCE(option.bottom - option.top + 2 < kSmallOption
                                                          ? BMP_OPTION_SMALL
                                                          : BMP_OPTION));
  return Map.curve && MapCoordTables;
}

void FillChannels(HWND dialog) {
  TuneFillChannelList(dialog, ID_CHANNEL, ID_CHANNELLABEL, FALSE);
  const BYTE levels = TuneContext.type == DOC_CMYK ? 4 : 8;
  for (short k = 0; k < TUNE_CHANNELS; k++)
    TuneLevels[k][0] = levels;
  MapDefaultLevels = levels;
  if (Calibrating()) {
    // The channel of the last accepted calibration returns if the type is the same. CalType starts
    // at -1, so the first run begins with channel 0.
    TuneChannel = CalType == TuneContext.type ? CalChannel : 0;
    SendDlgItemMessage(dialog, ID_CHANNEL, CB_SETCURSEL, TuneChannel, 0);
  }
}

BOOL Init(HWND dialog) {
  Map = MapDialogState{};
  // SetTypes comes first: the test blocks, changed flags and channel list below rely on the type,
  // channel and table size it sets.
  SetTypes();
  if (MapMode && !TuneAllocTestBlocks(Single())) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  for (short c = 0; c < TUNE_CHANNELS; c++) {
    // An x of -1 in the first point marks the channel's points as not yet set up; Reset uses the
    // same mark before MapInitPoints.
    MapPoints[c][0].x = -1;
    TuneChannelChanged[c] = 0;
  }
  const BOOL curve = MakeCurveWindow(dialog);
  if (Colour())
    MapUpdateChangedFlags();
  FillChannels(dialog);
  Map.menus = LoadMenu(AppInstance, MAKEINTRESOURCE(MENU_POPUPS));
  Map.menu = Map.menus ? GetSubMenu(Map.menus, POPUP_MAP) : 0;
  // TunePickMode carries the point count among the settings. It has to follow MapPointCount here
  // and in Points, because Exchange assigns it back.
  TunePickMode = MapPointCount;
  MapPiecewise = 0;
  CheckPiecewise();
  if (MapMode)
    NoteSettings();
  // No curve window reports missing resources; a missing menu or missing coordinate tables report
  // lack of memory. What was already loaded is released by FreeAll at WM_DESTROY.
  if (!Map.menu || !curve) {
    ErrShowCode(dialog, Map.curve ? TUNE_ERR_NOMEM : kErrResources, 0, 0);
    EndDialog(dialog, 0);
    return TRUE;
  }
  WndCenterPopup(dialog, POPUP_CENTRE);
  Map.ready = TRUE;
  return TRUE;
}

// Runs from End and again at WM_DESTROY, so the handles are cleared to make the second call
// harmless. Map.menu is a submenu of Map.menus and is destroyed with it.
void FreeAll(void) {
  if (Map.option)
    DeleteObject(Map.option);
  if (Map.menus)
    DestroyMenu(Map.menus);
  Map.option = 0;
  Map.menus = Map.menu = 0;
}

/* ---- Commands ---------------------------------------------------------- */

void Channel(HWND dialog) {
  const short entry = (short)SendDlgItemMessage(dialog, ID_CHANNEL, CB_GETCURSEL, 0, 0);
  // With no selection the list returns a negative entry, which is taken as the first one.
  TuneChannel = TuneChannelOfEntry(entry < 0 ? 0 : entry);
  if (Colour())
    MapUpdateChangedFlags();
  // The points are kept per channel, so piecewise mode needs those of the newly chosen channel
  // before the repaint.
  if (MapPiecewise)
    MapInitPoints(TuneChannel);
  FollowPreview();
  RepaintCurve();
  Edited(dialog);
  SettingsChanged();
}

void Reset(HWND dialog) {
  MapResetChannel(TuneChannel);
  // Unlike the other operations, Reset keeps piecewise mode and builds the points anew from the
  // straight curve.
  if (MapPiecewise) {
    MapPoints[TuneChannel][0].x = -1;
    MapInitPoints(TuneChannel);
  }
  RepaintCurve();
  FollowPreview();
  MapEditCount++;
  SettingsChanged();
  Edited(dialog);
}

void Piecewise(HWND dialog) {
  MapPiecewise = MapPiecewise ? 0 : 1;
  CheckPiecewise();
  // Switching on resets the points, which can change the curve, so the preview follows. Switching
  // off leaves the table as the points shaped it.
  if (MapPiecewise) {
    MapResetPoints();
    FollowPreview();
  }
  RepaintCurve();
  MapEditCount++;
  SettingsChanged();
  Edited(dialog);
}

void Points(HWND dialog) {
  if (DlgRunModal(AppInstance, DLG_POINTS, dialog, MapPointsDlgProc) != 1)
    return;
  // MapPointCount is one less than the number of points: 4 stands for 5.
  TunePickMode = MapPointCount;
  if (MapPiecewise) {
    MapResetPoints();
    FollowPreview();
    RepaintCurve();
  }
  SettingsChanged();
}

/* Map files through the generic file dialog, starting in MapDir. */
void MapFile(HWND dialog, BOOL save) {
  // The file dialog works in FileDialogDir, so MapDir is copied in before it and copied back after
  // a successful load or save. A cancelled dialog or failed file leaves MapDir unchanged.
  if (MapDir && MapDir[0] && FileDialogDir)
    lstrcpyn(FileDialogDir, MapDir, 128);
  const FileDialogDesc &desc = FileDialogDescs[save ? FILE_DESC_SAVEGRAYMAP : FILE_DESC_LOADGRAYMAP];
  if (DlgRunModalEx(AppInstance, DLG_FILECOMMON, dialog, nullptr, (LPARAM)&desc) != 1)
    return;
  const short r = save ? SaveMapFile(FileDialogName) : LoadMapFile(FileDialogName);
  if (r < 0) {
    ErrShowCode(AppFrameWindow, r, 0, 0);
    return;
  }
  if (MapDir && FileDialogDir)
    lstrcpyn(MapDir, FileDialogDir, 128);
  // Saving changes no curve, so the edit count, piecewise mode and preview stay as they are.
  if (save)
    return;
  SendDlgItemMessage(dialog, ID_CHANNEL, CB_SETCURSEL, TuneViewChannel >= 0 ? 0 : TuneChannel, 0);
  if (Colour())
    MapUpdateChangedFlags();
  AfterOperation(dialog);
}

void Operation(HWND dialog, WORD id) {
  switch (id) {
  case CMD_SMOOTH: MapSmooth(TuneChannel); break;
  case CMD_LOG: MapApplyLog(TuneChannel); break;
  case CMD_NEGATIVE: MapNegative(TuneChannel); break;
  case CMD_GAMMA:
    // Cancel returns before AfterOperation, so piecewise mode and the edit count survive.
    if (DlgRunModal(AppInstance, DLG_GAMMA, dialog, MapGammaDlgProc) != 1)
      return;
    // MapGamma is in hundredths: 220 gives a gamma of 2.2.
    MapApplyGamma(MapGamma * 0.01, TuneChannel);
    break;
  case CMD_POSTERIZE:
    if (DlgRunModal(AppInstance, DLG_POSTER, dialog, MapPosterDlgProc) != 1)
      return;
    MapPosterize();
    break;
  }
  AfterOperation(dialog);
}

void Preview(void) {
  SyncWorkLut(Single());
  // With Shift held the button ends the preview instead of starting it; the high bit of
  // GetKeyState means the key is down.
  if (GetKeyState(VK_SHIFT) & 0x8000)
    EndTunePreview();
  else
    BeginTunePreview();
}

void End(HWND dialog, short result) {
  // OK brings the work table up to the final curve. A calibration skips this, because its result
  // stays in the printer's tables.
  if (result == 1 && !Calibrating())
    SyncWorkLut(Single());
  HistFree();
  FreeAll();
  if (result == 1 && Calibrating()) {
    CalType = TuneContext.type;
    CalChannel = TuneChannel;
  }
  EndDialog(dialog, result);
}

/* ---- The Test exchange --------------------------------------------------- */

void Rebuild(HWND) { SyncWorkLut(Single()); }

// Given to the Test exchange in kExchange, it brings the menu check, channel list, curve and new
// strip into line with the settings now in force.
void Show(HWND dialog) {
  CheckPiecewise();
  if (MapPiecewise)
    FollowPreview();
  SendDlgItemMessage(dialog, ID_CHANNEL, CB_SETCURSEL, TuneViewChannel >= 0 ? 0 : TuneChannel, 0);
  SyncWorkLut(Single());
  RepaintCurve();
  Edited(dialog);
}

const TUNEFIELD kFields[] = {
    {offsetof(TUNESETTINGS, pickedColor), 4},    {offsetof(TUNESETTINGS, channel), 2},
    {offsetof(TUNESETTINGS, histZoom), 2},       {offsetof(TUNESETTINGS, activeBar), 2},
    {offsetof(TUNESETTINGS, pickMode), 2},       {offsetof(TUNESETTINGS, paramsA), 10},
    {offsetof(TUNESETTINGS, midtone), 10},       {offsetof(TUNESETTINGS, channelChanged), 10},
    {offsetof(TUNESETTINGS, levels), 20},        {offsetof(TUNESETTINGS, gamma), 40},
    {offsetof(TUNESETTINGS, gammaBuilt), 40},
};
// The 11 is the number of rows in kFields and has to change with them.
const TUNEEXCHANGE kExchange = {kFields, 11, IDS_APPLYING, TUNE_CMD_MAP, Rebuild, Show};

/* The points go with the settings into a Test view and come back from it. */
BOOL Exchange(HWND dialog, WORD id, LPTESTRECORD record) {
  // Button 1 and Test 1 share the first slot; the other two ids use the second.
  const int slot = id == TUNE_ID_BUTTON1 || id == TUNE_ID_TEST1 ? 0 : 1;
  if ((id == TUNE_ID_BUTTON1 || id == TUNE_ID_BUTTON2) && record->mode == 1) {
    std::memcpy(Map.testPoints[slot], MapPoints, sizeof MapPoints);
    std::memcpy(Map.testRects[slot], MapPointRects, sizeof MapPointRects);
  } else if (id == TUNE_ID_TEST1 || id == TUNE_ID_TEST2) {
    // The points are put back before TuneTestExchange runs, so they are in place if it calls Show
    // to repaint the curve.
    std::memcpy(MapPoints, Map.testPoints[slot], sizeof MapPoints);
    std::memcpy(MapPointRects, Map.testRects[slot], sizeof MapPointRects);
    MapPointCount = TunePickMode;
  }
  return TuneTestExchange(dialog, id, record, &kExchange);
}

BOOL Command(HWND dialog, WORD id, LPARAM lParam) {
  // Requests of the Test exchange are taken out first; in a calibration the same ids fall through
  // to the switch.
  if (MapMode)
    if (LPTESTRECORD record = TuneRequestRecord(id, lParam))
      return Exchange(dialog, id, record);
  switch (id) {
  case IDOK:
    // OK does nothing while TuneValidating is 1, and the dialog stays open.
    if (TuneValidating != 1)
      End(dialog, 1);
    return TRUE;
  case IDCANCEL: End(dialog, 0); return TRUE;
  case ID_CHANNEL:
    // The notification code is in the high word of lParam, so other list messages are swallowed
    // without effect.
    if (HIWORD(lParam) == CBN_SELCHANGE && Map.ready)
      Channel(dialog);
    return TRUE;
  case ID_RESET: Reset(dialog); return TRUE;
  case CMD_PIECEWISE: Piecewise(dialog); return TRUE;
  case CMD_POINTS: Points(dialog); return TRUE;
  case CMD_LOAD: MapFile(dialog, FALSE); return TRUE;
  case CMD_SAVE: MapFile(dialog, TRUE); return TRUE;
  case CMD_SMOOTH:
  case CMD_LOG:
  case CMD_NEGATIVE:
  case CMD_GAMMA:
  case CMD_POSTERIZE: Operation(dialog, id); return TRUE;
  case CMD_EDITED:
    RedrawNew(dialog);
    if (MapMode)
      NoteSettings();
    return TRUE;
  case TUNE_ID_PREVIEW:
    if (MapMode)
      Preview();
    return TRUE;
  default: return FALSE;
  }
}

/* ---- The option area ----------------------------------------------------- */

BOOL InOption(HWND dialog, LPARAM lParam) {
  RECT r;
  TuneGetItemClientRect(dialog, ID_OPTION, &r);
  // The casts to short keep coordinates negative when the captured mouse is left of or above the
  // dialog.
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  return PtInRect(&r, p);
}

void OpenMenu(HWND dialog) {
  // The flag is cleared and the capture released before the menu opens, since the menu tracks the
  // mouse itself and a later move must not open it again.
  Map.optionDown = FALSE;
  ReleaseCapture();
  RECT r;
  TuneGetItemClientRect(dialog, ID_OPTION, &r);
  HDC dc = GetDC(dialog);
  // A second inversion restores the look from before the press.
  InvertRect(dc, &r);
  ReleaseDC(dialog, dc);
  POINT at = {r.left, r.bottom};
  ClientToScreen(dialog, &at);
  // The dialog owns the menu, so the chosen item comes back as WM_COMMAND and is handled in
  // Command.
  TrackPopupMenu(Map.menu, TPM_LEFTALIGN, at.x, at.y, 0, dialog, nullptr);
}

// A press inverts the area and captures the mouse; a long enough drag or the release then opens
// the menu. Messages outside such a press return FALSE and stay unhandled.
BOOL OptionMouse(HWND dialog, UINT message, LPARAM lParam) {
  switch (message) {
  case WM_LBUTTONDOWN: {
    if (!InOption(dialog, lParam))
      return FALSE;
    Map.optionDown = TRUE;
    Map.optionAt = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    SetCapture(dialog);
    RECT r;
    TuneGetItemClientRect(dialog, ID_OPTION, &r);
    HDC dc = GetDC(dialog);
    InvertRect(dc, &r);
    ReleaseDC(dialog, dc);
    return TRUE;
  }
  case WM_MOUSEMOVE: {
    if (!Map.optionDown)
      return FALSE;
    const int dx = (short)LOWORD(lParam) - Map.optionAt.x, dy = (short)HIWORD(lParam) - Map.optionAt.y;
    // Either direction counts alone: 8 pixels do nothing, 9 open the menu.
    if (dx >= kMenuDrag || dx <= -kMenuDrag || dy >= kMenuDrag || dy <= -kMenuDrag)
      OpenMenu(dialog);
    return TRUE;
  }
  case WM_LBUTTONUP:
    if (!Map.optionDown)
      return FALSE;
    // The release opens the menu wherever the pointer is, even outside the option area.
    OpenMenu(dialog);
    return TRUE;
  }
  return FALSE;
}

} // namespace

// In MapMode the adjustment framework sees each message first, and those it handles do not arrive
// here. A calibration run by MapRunDialog has MapMode 0 and bypasses it.
BOOL CALLBACK MapDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (MapMode && TuneDlgProc(dialog, message, wParam, lParam))
    return TRUE;
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_COMMAND: return Command(dialog, LOWORD(wParam), lParam);
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP: return OptionMouse(dialog, message, lParam);
  // Catches the ends that do not go through End, such as a failed Init.
  case WM_DESTROY: FreeAll(); return FALSE;
  default: return FALSE;
  }
}
