/* Edit > Fill: the command, which fills the remembered settings with the
 * document's facts and runs the Fill Color dialog (125, or 127 for black
 * and white images), and the two dialogs. Dialog 125 edits a working copy
 * that becomes the remembered settings on OK; its Preview is a real fill
 * with its own undo data, undone or kept when the dialog closes. */
#include "edit.h"
#include "editint.h"
#include "fill.h"
#include "mergedlg.h"

#include "appinstance.h"
#include "clip.h"
#include "color.h"
#include "docrows.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "kvui.h"
#include "memguard.h"
#include "msgbox.h"
#include "pick.h"
#include "select.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"
#include "zoomcmd.h"

#include <cstring>
#include <initializer_list>

namespace {

enum : int {
  IDD_FILL = 125, IDD_FILLBW = 127,
  ID_FG = 101, ID_BG = 102, ID_BLACK = 103, ID_WHITE = 104, ID_PATTERN = 105, ID_PATTERNSEL = 106,
  ID_RGB = 107, ID_CMYK = 108, ID_GRAY = 109, ID_INDEX = 110,
  ID_R = 123, ID_G = 124, ID_B = 125, ID_GRAYEDIT = 132, ID_INDEXRANGE = 141, ID_INDEXEDIT = 142,
  ID_C = 164, ID_K = 167, ID_PICKER = 172, ID_CUSTOM = 170, ID_CURRENT = 171,
  ID_MODE = 150, ID_MODELABEL = 151, ID_OPACITYLABEL = 152, ID_OPACITY = 543, ID_SPIN = 546, ID_PREVIEW = 544,
  ID_SWATCHBLACK = 561, ID_SWATCHWHITE = 562,
};
enum : UINT { IDS_PALETTEDIFFERS = 559 };

constexpr short kModeIds[8] = {390, 391, 392, 402, 393, 394, 395, 396};

/* The dialog sets its own controls: edit notifications are not input. */
BOOL Setting;
FILLSETTINGS Work;

short EditOf(short choice) {
  switch (choice) {
  case ID_RGB: return ID_R;
  case ID_CMYK: return ID_C;
  case ID_GRAY: return ID_GRAYEDIT;
  case ID_INDEX: return ID_INDEXEDIT;
  default: return 0;
  }
}

/* The group an edit belongs to. */
short ChoiceOfEdit(int id) {
  if (id >= ID_R && id <= ID_B)
    return ID_RGB;
  if (id >= ID_C && id <= ID_K)
    return ID_CMYK;
  if (id == ID_GRAYEDIT)
    return ID_GRAY;
  if (id == ID_INDEXEDIT)
    return ID_INDEX;
  return 0;
}

HPALETTE DocPalette(void) {
  HWND view = ViewActiveWindow();
  return view ? (HPALETTE)ViewGetInfo(view, 17) : 0;
}

BOOL PatternUsable(short type) {
  if (ClipPattern.image <= 0)
    return FALSE;
  return type == DOC_RGB || type == DOC_GRAY || ClipPattern.type == type ||
         (ClipPattern.type == DOC_INDEXED16 && type == DOC_INDEXED);
}

void ShowGroup(HWND dialog, int first, int last, BOOL show) {
  for (int id = first; id <= last; id++) {
    HWND item = GetDlgItem(dialog, id);
    if (item) {
      ShowWindow(item, show ? SW_SHOW : SW_HIDE);
      EnableWindow(item, show);
    }
  }
}

/* The colour put into the current-colour box and the edits of the
 * document's form. */
void ShowColor(HWND dialog, DWORD color, BOOL edits) {
  Work.color = color;
  HWND box = GetDlgItem(dialog, ID_CURRENT);
  if (box)
    ColorWellSet(box, 0, color);
  if (!edits)
    return;
  BYTE rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  Setting = TRUE;
  switch (Work.type) {
  case DOC_RGB:
    for (int k = 0; k < 3; k++)
      SetDlgItemInt(dialog, ID_R + k, rgb[k], FALSE);
    break;
  case DOC_CMYK: {
    BYTE cmyk[4];
    ColorRgbToCmykBytes(cmyk, rgb);
    for (int k = 0; k < 4; k++) {
      Work.cmyk[k] = (BYTE)FillByteToPercent(cmyk[k]);
      SetDlgItemInt(dialog, ID_C + k, Work.cmyk[k], FALSE);
    }
    break;
  }
  case DOC_GRAY:
    Work.gray = (BYTE)FillLuminance(rgb[0], rgb[1], rgb[2]);
    SetDlgItemInt(dialog, ID_GRAYEDIT, Work.gray, FALSE);
    break;
  case DOC_INDEXED: {
    HPALETTE palette = DocPalette();
    Work.paletteIndex = palette ? (short)GetNearestPaletteIndex(palette, color) : 0;
    SetDlgItemInt(dialog, ID_INDEXEDIT, (UINT)Work.paletteIndex, FALSE);
    break;
  }
  default:
    break;
  }
  Setting = FALSE;
}

void Check(HWND dialog, short choice) {
  Work.choice = choice;
  CheckRadioButton(dialog, ID_FG, ID_INDEX, choice);
}

/* A colour from outside the edits (picker, current box): shown in the
 * document's form, its group chosen, the focus on OK. */
void TakeColor(HWND dialog, DWORD color) {
  ShowColor(dialog, color, TRUE);
  short group = Work.type == DOC_CMYK ? ID_CMYK : Work.type == DOC_GRAY ? ID_GRAY
                : Work.type == DOC_INDEXED ? ID_INDEX : ID_RGB;
  Check(dialog, group);
  EnableWindow(GetDlgItem(dialog, ID_PREVIEW), TRUE);
  SetFocus(GetDlgItem(dialog, IDOK));
}

short ReadField(HWND dialog, int id, short minimum, short maximum, short *value) {
  return ZoomReadIntField(dialog, (short)id, minimum, maximum, value, TRUE);
}

void InitModes(HWND dialog) {
  HWND combo = GetDlgItem(dialog, ID_MODE);
  bool colour = Work.type == DOC_RGB || Work.type == DOC_CMYK;
  int count = colour ? 8 : 3;
  for (int i = 0; i < count; i++) {
    char name[40] = "";
    LoadString(AppInstance, (UINT)kModeIds[i], name, sizeof name);
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)name);
  }
  bool enabled = colour || Work.type == DOC_GRAY;
  if (!enabled || Work.mode >= count)
    Work.mode = 2;
  SendMessage(combo, CB_SETCURSEL, (WPARAM)Work.mode, 0);
  for (int id : {ID_MODE, ID_MODELABEL, ID_OPACITYLABEL, ID_OPACITY, ID_SPIN})
    EnableWindow(GetDlgItem(dialog, id), enabled);
  SetDlgItemInt(dialog, ID_OPACITY, (UINT)Work.opacity, FALSE);
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN), 1, 100, MAKELONG(Work.opacity, ID_OPACITY));
}

/* A preview undone and its data discarded; FALSE when undoing failed. */
BOOL UndoPreview(void) {
  if (FillState.preview.choice == -1)
    return TRUE;
  short r = FillUndoProc(UNDO_MSG_SWAP, &UndoRec, 0, 0);
  FillUndoProc(UNDO_MSG_DISCARD, &UndoRec, 0, 0);
  UndoRec.kind = UNDO_KIND_NONE;
  if (UndoRec.state != UNDO_DISABLED)
    UndoRec.state = UNDO_EMPTY;
  FillState.preview.choice = -1;
  return r != 0;
}

void Preview(HWND dialog) {
  if (AppCheckMemory(TRUE) <= 0)
    return;
  DlgDisableItem(dialog, ID_PREVIEW, IDOK);
  if (!FillDialogRead(dialog))
    return;
  /* The preview is undoable even with undo off. */
  short state = UndoRec.state;
  if (state == UNDO_DISABLED)
    UndoRec.state = UNDO_EMPTY;
  bool go = true;
  if (FillState.preview.choice != -1) {
    if (std::memcmp(&FillState.preview, &Work, sizeof Work) == 0)
      go = false;
    else
      go = UndoPreview() != FALSE;
  }
  if (go && FillApply(&Work, FillState.madeByCommand))
    FillState.preview = Work;
  if (state == UNDO_DISABLED)
    UndoRec.state = UNDO_DISABLED;
}

BOOL Init(HWND dialog) {
  Work = FillState.remembered;
  ColorWellSetList(GetDlgItem(dialog, ID_CUSTOM), COLOR_CUSTOM_COUNT, 0, ColorState.custom);
  Setting = TRUE;
  InitModes(dialog);
  FillDialogShowType(dialog);
  Setting = FALSE;
  WndCenterPopup(dialog, POPUP_CENTRE);
  short edit = EditOf(Work.choice);
  SetFocus(GetDlgItem(dialog, edit ? edit : IDOK));
  return FALSE;
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  bool black = IsWindowEnabled(GetDlgItem(dialog, ID_BLACK)), white = IsWindowEnabled(GetDlgItem(dialog, ID_WHITE));
  MergeDrawColorSwatch(dc, dialog, ID_SWATCHBLACK, black ? RGB(0, 0, 0) : RGB(127, 127, 127), TRUE);
  MergeDrawColorSwatch(dc, dialog, ID_SWATCHWHITE, white ? RGB(255, 255, 255) : RGB(127, 127, 127), TRUE);
  EndPaint(dialog, &ps);
}

/* A click on a swatch acts on its radio. */
BOOL SwatchClick(HWND dialog, LPARAM lParam, BOOL bw) {
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  for (int id : {ID_SWATCHBLACK, ID_SWATCHWHITE}) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(0, dialog, (POINT *)&r, 2);
    if (!PtInRect(&r, at))
      continue;
    int radio = id == ID_SWATCHBLACK ? ID_BLACK : ID_WHITE;
    if (!IsWindowEnabled(GetDlgItem(dialog, radio)))
      MessageBeep(0);
    else if (bw)
      CheckRadioButton(dialog, ID_BLACK, ID_PATTERNSEL, radio), Work.choice = (short)radio;
    else
      SendMessage(dialog, WM_COMMAND, (WPARAM)radio, 0);
    return TRUE;
  }
  return FALSE;
}

void Radio(HWND dialog, short choice) {
  if (choice != ID_PATTERN && choice != ID_PATTERNSEL) {
    DWORD color;
    if (FillDialogColorOf(choice, dialog, &color))
      ShowColor(dialog, color, FALSE);
  }
  Check(dialog, choice);
  short edit = EditOf(choice);
  if (edit)
    SetFocus(GetDlgItem(dialog, edit));
  EnableWindow(GetDlgItem(dialog, ID_PREVIEW), TRUE);
}

void Typed(HWND dialog, int id) {
  if (Setting)
    return;
  EnableWindow(GetDlgItem(dialog, ID_PREVIEW), TRUE);
  short choice = ChoiceOfEdit(id);
  Work.choice = choice;
  CheckRadioButton(dialog, ID_FG, ID_INDEX, choice);
  DWORD color;
  if (FillDialogColorOf(choice, dialog, &color))
    ShowColor(dialog, color, FALSE);
}

void Picker(HWND dialog) {
  PickRunChooser(dialog, Work.type, DocPalette(), Work.color, Work.color, 1, 1);
  if (PickState.result)
    TakeColor(dialog, PickState.chosenFg);
}

void Ok(HWND dialog) {
  if (AppCheckMemory(TRUE) <= 0 || !FillDialogRead(dialog))
    return;
  FillState.remembered = Work;
  EndDialog(dialog, 1);
}

} // namespace

void FillStateInit(void) {
  FillState = FillStateRec{};
  FillState.remembered.choice = ID_FG;
  FillState.remembered.mode = 2;
  FillState.remembered.opacity = 100;
  FillState.preview.choice = -1;
}

void FillDialogShowType(HWND dialog) {
  if (Work.choice >= ID_FG && Work.choice <= ID_INDEX) {
    DWORD color;
    if (FillDialogColorOf(Work.choice, dialog, &color))
      ShowColor(dialog, color, TRUE);
  }
  ShowGroup(dialog, 120, 125, FALSE);
  ShowGroup(dialog, 160, 167, FALSE);
  ShowGroup(dialog, ID_GRAYEDIT, ID_GRAYEDIT, FALSE);
  ShowGroup(dialog, ID_INDEXRANGE, ID_INDEXEDIT, FALSE);
  ShowGroup(dialog, ID_RGB, ID_INDEX, FALSE);
  char format[32] = "", text[48];
  GetDlgItemText(dialog, ID_INDEXRANGE, format, sizeof format);
  if (strchr(format, '%')) {
    wsprintf(text, format, (int)Work.highestIndex);
    SetDlgItemText(dialog, ID_INDEXRANGE, text);
  }
  if (!Work.hasSelection) {
    EnableWindow(GetDlgItem(dialog, ID_PATTERNSEL), FALSE);
    if (Work.choice == ID_PATTERNSEL)
      Work.choice = ID_PATTERN;
  }
  bool colourChoice = Work.choice >= ID_RGB && Work.choice <= ID_INDEX;
  switch (Work.type) {
  case DOC_RGB:
    ShowGroup(dialog, 120, 125, TRUE);
    ShowGroup(dialog, ID_RGB, ID_RGB, TRUE);
    if (colourChoice)
      Work.choice = ID_RGB;
    break;
  case DOC_CMYK:
    ShowGroup(dialog, 160, 167, TRUE);
    ShowGroup(dialog, ID_CMYK, ID_CMYK, TRUE);
    if (colourChoice)
      Work.choice = ID_CMYK;
    break;
  case DOC_GRAY:
    ShowGroup(dialog, ID_GRAYEDIT, ID_GRAYEDIT, TRUE);
    ShowGroup(dialog, ID_GRAY, ID_GRAY, TRUE);
    if (colourChoice)
      Work.choice = ID_GRAY;
    break;
  default: {
    ShowGroup(dialog, ID_INDEXRANGE, ID_INDEXEDIT, TRUE);
    ShowGroup(dialog, ID_INDEX, ID_INDEX, TRUE);
    BOOL black = Work.blackIndex >= 0, white = Work.whiteIndex >= 0;
    EnableWindow(GetDlgItem(dialog, ID_BLACK), black);
    EnableWindow(GetDlgItem(dialog, ID_SWATCHBLACK), black);
    EnableWindow(GetDlgItem(dialog, ID_WHITE), white);
    EnableWindow(GetDlgItem(dialog, ID_SWATCHWHITE), white);
    if ((Work.choice == ID_BLACK && !black) || (Work.choice == ID_WHITE && !white) || colourChoice)
      Work.choice = ID_INDEX;
    break;
  }
  }
  Setting = TRUE;
  if (Work.type == DOC_RGB)
    for (int k = 0; k < 3; k++)
      SetDlgItemInt(dialog, ID_R + k, k == 0 ? GetRValue(Work.color) : k == 1 ? GetGValue(Work.color) : GetBValue(Work.color), FALSE);
  else if (Work.type == DOC_CMYK)
    for (int k = 0; k < 4; k++)
      SetDlgItemInt(dialog, ID_C + k, Work.cmyk[k], FALSE);
  else if (Work.type == DOC_GRAY)
    SetDlgItemInt(dialog, ID_GRAYEDIT, Work.gray, FALSE);
  else
    SetDlgItemInt(dialog, ID_INDEXEDIT, (UINT)Work.paletteIndex, FALSE);
  Setting = FALSE;
  if (!PatternUsable(Work.type)) {
    EnableWindow(GetDlgItem(dialog, ID_PATTERN), FALSE);
    EnableWindow(GetDlgItem(dialog, ID_PATTERNSEL), FALSE);
    if (Work.choice == ID_PATTERN || Work.choice == ID_PATTERNSEL)
      Work.choice = ID_FG;
  }
  CheckRadioButton(dialog, ID_FG, ID_INDEX, Work.choice);
}

short FillDialogColorOf(short choice, HWND dialog, DWORD FAR *color) {
  short v[4];
  switch (choice) {
  case ID_FG: *color = ColorState.fg; return 1;
  case ID_BG: *color = ColorState.bg; return 1;
  case ID_BLACK: *color = RGB(0, 0, 0); return 1;
  case ID_WHITE: *color = RGB(255, 255, 255); return 1;
  case ID_RGB:
    for (int k = 0; k < 3; k++)
      if (!ZoomReadIntField(dialog, (short)(ID_R + k), 0, 255, &v[k], FALSE))
        return 0;
    *color = RGB(v[0], v[1], v[2]);
    return 1;
  case ID_CMYK: {
    BYTE cmyk[4], rgb[3];
    for (int k = 0; k < 4; k++) {
      if (!ZoomReadIntField(dialog, (short)(ID_C + k), 0, 100, &v[k], FALSE))
        return 0;
      cmyk[k] = FillPercentToByte(v[k]);
    }
    ColorCmykToRgbBytes(cmyk, rgb);
    *color = RGB(rgb[0], rgb[1], rgb[2]);
    return 1;
  }
  case ID_GRAY:
    if (!ZoomReadIntField(dialog, ID_GRAYEDIT, 0, 255, &v[0], FALSE))
      return 0;
    *color = RGB(v[0], v[0], v[0]);
    return 1;
  case ID_INDEX: {
    HPALETTE palette = DocPalette();
    PALETTEENTRY e;
    if (!palette || !ZoomReadIntField(dialog, ID_INDEXEDIT, 0, Work.highestIndex, &v[0], FALSE) ||
        !GetPaletteEntries(palette, (UINT)v[0], 1, &e))
      return 0;
    *color = RGB(e.peRed, e.peGreen, e.peBlue);
    return 1;
  }
  default:
    return 0;
  }
}

short FillDialogRead(HWND dialog) {
  if ((Work.choice == ID_PATTERN || Work.choice == ID_PATTERNSEL) && Work.type == DOC_INDEXED &&
      (ClipPattern.type == DOC_INDEXED || ClipPattern.type == DOC_INDEXED16)) {
    HPALETTE mine = DocPalette(), theirs = ClipPattern.palette;
    WORD a = 0, b = 0;
    bool differ = !mine || !theirs || !GetObject(mine, sizeof a, &a) || !GetObject(theirs, sizeof b, &b) || a != b;
    for (WORD i = 0; !differ && i < a; i++) {
      PALETTEENTRY x, y;
      GetPaletteEntries(mine, i, 1, &x);
      GetPaletteEntries(theirs, i, 1, &y);
      differ = x.peRed != y.peRed || x.peGreen != y.peGreen || x.peBlue != y.peBlue;
    }
    if (differ && !MsgAskYes(dialog, IDS_PALETTEDIFFERS, 0, 0))
      return 0;
  }
  short v[4];
  if (IsWindowEnabled(GetDlgItem(dialog, ID_OPACITY))) {
    if (!ReadField(dialog, ID_OPACITY, 1, 100, &v[0]))
      return 0;
    Work.opacity = v[0];
  }
  LRESULT mode = SendDlgItemMessage(dialog, ID_MODE, CB_GETCURSEL, 0, 0);
  Work.mode = IsWindowEnabled(GetDlgItem(dialog, ID_MODE)) && mode >= 0 ? (short)mode : 2;
  switch (Work.choice) {
  case ID_RGB:
    for (int k = 0; k < 3; k++)
      if (!ReadField(dialog, ID_R + k, 0, 255, &v[k]))
        return 0;
    Work.color = RGB(v[0], v[1], v[2]);
    return 1;
  case ID_CMYK:
    for (int k = 0; k < 4; k++) {
      if (!ReadField(dialog, ID_C + k, 0, 100, &v[k]))
        return 0;
      Work.cmyk[k] = (BYTE)v[k];
    }
    return 1;
  case ID_GRAY:
    if (!ReadField(dialog, ID_GRAYEDIT, 0, 255, &v[0]))
      return 0;
    Work.gray = (BYTE)v[0];
    return 1;
  case ID_INDEX:
    if (!ReadField(dialog, ID_INDEXEDIT, 0, Work.highestIndex, &v[0]))
      return 0;
    Work.paletteIndex = v[0];
    return 1;
  default:
    return 1;
  }
}

BOOL CALLBACK FillDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_LBUTTONDOWN: return SwatchClick(dialog, lParam, FALSE);
  case WM_COMMAND:
    switch (wParam) {
    case ID_FG: case ID_BG: case ID_BLACK: case ID_WHITE: case ID_PATTERN: case ID_PATTERNSEL:
    case ID_RGB: case ID_CMYK: case ID_GRAY: case ID_INDEX:
      Radio(dialog, (short)wParam);
      return TRUE;
    case ID_R: case ID_G: case ID_B: case ID_GRAYEDIT: case ID_INDEXEDIT: case ID_C: case ID_C + 1: case ID_C + 2:
    case ID_K:
      if (HIWORD(lParam) == EN_CHANGE)
        Typed(dialog, (int)wParam);
      return TRUE;
    case ID_MODE:
      if (HIWORD(lParam) == CBN_SELCHANGE)
        EnableWindow(GetDlgItem(dialog, ID_PREVIEW), TRUE);
      return TRUE;
    case ID_OPACITY:
      if (HIWORD(lParam) == EN_CHANGE && !Setting)
        EnableWindow(GetDlgItem(dialog, ID_PREVIEW), TRUE);
      return TRUE;
    case ID_CURRENT: {
      WORD style;
      DWORD color;
      if (ColorWellGet(GetDlgItem(dialog, (int)wParam), &style, &color) > 0 && color != Work.color)
        TakeColor(dialog, color);
      return TRUE;
    }
    case ID_PICKER: Picker(dialog); return TRUE;
    case ID_PREVIEW: Preview(dialog); return TRUE;
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

BOOL CALLBACK FillDialogBW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    Work = FillState.remembered;
    if (ClipPattern.image <= 0 || ClipPattern.type != DOC_BW) {
      EnableWindow(GetDlgItem(dialog, ID_PATTERN), FALSE);
      EnableWindow(GetDlgItem(dialog, ID_PATTERNSEL), FALSE);
      if (Work.choice == ID_PATTERN || Work.choice == ID_PATTERNSEL)
        Work.choice = ID_BLACK;
    }
    if (!Work.hasSelection) {
      EnableWindow(GetDlgItem(dialog, ID_PATTERNSEL), FALSE);
      if (Work.choice == ID_PATTERNSEL)
        Work.choice = ID_PATTERN;
    }
    if (Work.choice < ID_BLACK || Work.choice > ID_PATTERNSEL)
      Work.choice = ID_BLACK;
    CheckRadioButton(dialog, ID_BLACK, ID_PATTERNSEL, Work.choice);
    WndCenterPopup(dialog, POPUP_CENTRE);
    return TRUE;
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_LBUTTONDOWN: return SwatchClick(dialog, lParam, TRUE);
  case WM_COMMAND:
    switch (wParam) {
    case ID_BLACK: case ID_WHITE: case ID_PATTERN: case ID_PATTERNSEL:
      Work.choice = (short)wParam;
      CheckRadioButton(dialog, ID_BLACK, ID_PATTERNSEL, (int)wParam);
      return TRUE;
    case IDOK: EndDialog(dialog, Work.choice); return TRUE;
    case IDCANCEL: EndDialog(dialog, -1); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

short FillCommand(BOOL madeByCommand) {
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  FILLSETTINGS &s = FillState.remembered;
  if (s.choice == 0)
    FillStateInit();
  s.type = d.type == DOC_INDEXED16 ? DOC_INDEXED : d.type;
  s.rawType = d.type;
  FillState.channelView = ViewGetChannel(view) >= 0;
  if (s.type == DOC_INDEXED) {
    WORD count = 0;
    if (d.palette)
      GetObject(d.palette, sizeof count, &count);
    s.highestIndex = (short)(count > 0 ? count - 1 : 0);
    s.blackIndex = FillFindPaletteEntry(d.palette, 0, 0);
    s.whiteIndex = FillFindPaletteEntry(d.palette, 255, 0xFFFF);
  } else if (s.type == DOC_BW) {
    s.highestIndex = 0;
    s.blackIndex = s.whiteIndex = -1;
  }
  s.hasSelection = d.selKind != 0;
  FillState.preview.choice = -1;
  FillState.tempSelection = FALSE;
  FillState.dialogOpen = TRUE;
  FillState.madeByCommand = madeByCommand;
  short result = 0;
  BOOL ok;
  if (s.type == DOC_BW) {
    int choice = DlgRunModal(AppInstance, IDD_FILLBW, AppFrameWindow, (DLGPROC)FillDialogBW);
    ok = choice >= ID_BLACK && choice <= ID_PATTERNSEL;
    if (ok)
      s.choice = (short)choice;
  } else {
    ok = DlgRunModal(AppInstance, IDD_FILL, AppFrameWindow, (DLGPROC)FillDialog) == 1;
  }
  FillState.dialogOpen = FALSE;
  if (ok) {
    if (FillState.preview.choice == -1) {
      result = FillApply(&s, madeByCommand);
    } else if (std::memcmp(&FillState.preview, &s, sizeof s) == 0 && UndoRec.state == UNDO_DISABLED) {
      FillUndoProc(UNDO_MSG_DISCARD, &UndoRec, 0, 0);
      result = 1;
    } else if (UndoPreview()) {
      result = FillApply(&s, madeByCommand);
    }
  } else {
    UndoPreview();
  }
  if (FillState.tempSelection) {
    ShowMarquee = TRUE;
    LPDOCRECORD p = DocLock(doc);
    if (p) {
      SelForgetWords(p, TRUE);
      DocUnlock(doc);
    }
    FillState.tempSelection = FALSE;
  }
  return result;
}
