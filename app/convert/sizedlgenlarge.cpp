/* Edit > Enlarge: dialog 425 asks a border for all sides or for each
 * side, in the current unit, and its colour (white or black, only where
 * an indexed palette holds them exactly; the foreground or background
 * colour); the image is copied into a new image of the bigger size filled
 * with that colour, the selection moving with it, with undo. */
#include "convert.h"

#include "appinstance.h"
#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "edit.h"
#include "msgbox.h"
#include "undo.h"
#include "units.h"
#include "view.h"
#include "viewwnd.h"

#include <cmath>

// The command runs the dialog, which keeps its amounts as pixels in gWork and copies them to
// EnlargeSettings on OK. The command rounds them into the four border globals, and
// XformEnlargeImage builds a filled image of the new size, copies the old one into it and puts it
// into the document. The old buffer then goes to the undo record, or is freed when undo is
// disabled.
EnlargeSettingsRec EnlargeSettings = {98, 10, 10, 10, 10, 10, 100, 0};
// Whole pixels. Undo and redo read the left and top values again to move the selection, so these
// must keep the borders of the enlargement that the undo record describes.
short EnlargeLeft, EnlargeTop, EnlargeRight, EnlargeBottom;

namespace {

const WORD kCmdEnlarge = 8214;
const int kDlgEnlarge = 425;
enum { kAll = 98, kEach = 99, kWhite = 100, kBlack = 101, kFore = 102, kBack = 103, kLeftEdit = 104, kAllEdit = 108,
       kUnit = 81, kMsgInvalid = 2003, kMsgRange = 2004 };
const short kMaxSide = 32000;

// The amounts are pixels whatever the unit, and mode and colour hold the ids of the checked radio
// buttons. EnlargeSettings changes only on OK.
EnlargeSettingsRec gWork;
float gRes = 72;
short gUnit;
short gType;
bool gHasWhite, gHasBlack;

// The ids run left, right, top, bottom, which is not the order of the border globals. Any other id
// gives the amount for all sides.
float *Amount(int edit) {
  switch (edit) {
  case 104:
    return &gWork.left;
  case 105:
    return &gWork.right;
  case 106:
    return &gWork.top;
  case 107:
    return &gWork.bottom;
  default:
    return &gWork.all;
  }
}

void ShowAmounts(HWND dialog) {
  for (int e = kLeftEdit; e <= kAllEdit; e++) {
    float v;
    UnitsFromPixels(gRes, *Amount(e), &v);
    DlgSetItemUnits(dialog, e, v);
  }
}

/* The document's exact black and white palette entries, -1 none. */
short Entry(HPALETTE palette, BYTE v) { return FillFindPaletteEntry(palette, v, (WORD)(v | v << 8)); }

void Init(HWND dialog) {
  gWork = EnlargeSettings;
  HWND view = ViewActiveWindow();
  DOCRECORD d{};
  DocCopyRecord(view ? ViewGetDocId(view) : 0, &d);
  gRes = d.xRes > 0 ? d.xRes : 72;
  bool indexed = d.type == DOC_INDEXED || d.type == DOC_INDEXED16;
  // Types without a palette can hold both colours; an indexed image must have the exact entry.
  gHasWhite = !indexed || Entry(d.palette, 255) >= 0;
  gHasBlack = !indexed || Entry(d.palette, 0) >= 0;
  EnableWindow(GetDlgItem(dialog, kWhite), gHasWhite);
  EnableWindow(GetDlgItem(dialog, kBlack), gHasBlack);
  // A colour remembered from another image may be missing in this palette, and its button is
  // disabled, so the background colour is taken.
  if ((gWork.colour == kWhite && !gHasWhite) || (gWork.colour == kBlack && !gHasBlack))
    gWork.colour = kBack;
  gType = d.type;
  gUnit = UnitsCurrent();
  DlgFillUnitCombo(dialog, kUnit, gUnit);
  UnitsSetSizeLimits(dialog, gRes, gType, FALSE, 0, 0);
  ShowAmounts(dialog);
  CheckRadioButton(dialog, kAll, kEach, gWork.mode);
  CheckRadioButton(dialog, kWhite, kBack, gWork.colour);
  WndCenterPopup(dialog, 1);
}

/* An amount of the edit in pixels, within 0..max (current unit). */
BOOL Read(HWND dialog, int edit, float max, float *pixels) {
  float v = 0;
  if (!DlgGetItemFloat(dialog, edit, &v)) {
    MsgBoxById(dialog, kMsgInvalid, 0, 0);
  } else if (v < 0 || v > max + 0.001f) {
    MsgBoxById(dialog, kMsgRange, 0, (LPARAM)(long)max);
  } else {
    UnitsToPixels(gRes, v, pixels);
    return TRUE;
  }
  // Both failures above end here, with the edit selected for a new entry.
  SetFocus(GetDlgItem(dialog, edit));
  SendDlgItemMessage(dialog, edit, EM_SETSEL, 0, MAKELONG(0, -1));
  return FALSE;
}

BOOL Ok(HWND dialog) {
  HWND view = ViewActiveWindow();
  short image = view ? DocGetAttr(ViewGetDocId(view), 16) : 0;
  float maxW = 0, maxH = 0, w = 0, h = 0;
  UnitsGetMaxSize(&maxW, &maxH);
  UnitsFromPixels(gRes, (float)BufGetInfo(image, 1), &w);
  UnitsFromPixels(gRes, (float)BufGetInfo(image, 2), &h);
  // What the largest size leaves beside the image, in the current unit like the edits.
  float roomW = maxW - w, roomH = maxH - h;
  // Rounds down to hundredths, so the limit does not exceed the room: 3.279 becomes 3.27.
  auto cut = [](float v) { return std::floor(v * 100) / 100; };
  gWork.mode = IsDlgButtonChecked(dialog, kEach) ? kEach : kAll;
  for (WORD c = kWhite; c <= kBack; c++)
    if (IsDlgButtonChecked(dialog, c))
      gWork.colour = (short)c;
  // One amount is added on two opposite sides, so half of the smaller room is the limit: with room
  // for 10 by 6 it is 3.
  if (gWork.mode == kAll)
    return Read(dialog, kAllEdit, cut(std::fmin(roomH * 0.5f, roomW * 0.5f)), &gWork.all);
  float left, top;
  if (!Read(dialog, 104, cut(roomW), &gWork.left))
    return FALSE;
  // The left border uses up room for the right one, so it is read first: of 10, a left of 4 leaves
  // 6. Read stored pixels, so the amount is turned back into the unit. Top and bottom work the
  // same way.
  UnitsFromPixels(gRes, gWork.left, &left);
  if (!Read(dialog, 105, cut(roomW - left), &gWork.right) || !Read(dialog, 106, cut(roomH), &gWork.top))
    return FALSE;
  UnitsFromPixels(gRes, gWork.top, &top);
  return Read(dialog, 107, cut(roomH - top), &gWork.bottom);
}

// Moves an existing selection with the image and rebuilds the view. The document must already hold
// its new image.
void Select(HWND view, short doc, short dx, short dy) {
  if (LPDOCRECORD d = DocLock(doc)) {
    if (d->selKind) {
      d->selX = (short)(d->selX + dx);
      d->selY = (short)(d->selY + dy);
    }
    d->floatingLifted = 0;
    DocUnlock(doc);
  }
  DocUnlinkViews(doc);
  ViewResetForDoc(view);
}

} // namespace

BOOL CALLBACK XformEnlargeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    Init(dialog);
    return TRUE;
  case WM_COMMAND: {
    WORD id = LOWORD(wParam);
    if (id >= kLeftEdit && id <= kAllEdit) {
      // ShowAmounts also raises EN_CHANGE. Testing the focus lets only the edit being typed in
      // switch between one amount and four.
      if (HIWORD(lParam) == EN_CHANGE && GetFocus() == GetDlgItem(dialog, id))
        CheckRadioButton(dialog, kAll, kEach, id == kAllEdit ? kAll : kEach);
      return TRUE;
    }
    switch (id) {
    case kAll:
    case kEach:
      CheckRadioButton(dialog, kAll, kEach, id);
      return TRUE;
    case kWhite:
    case kBlack:
    case kFore:
    case kBack:
      CheckRadioButton(dialog, kWhite, kBack, id);
      return TRUE;
    case kUnit:
      if (HIWORD(lParam) == CBN_SELCHANGE) {
        // Done before UnitsSetUnit, while the texts still mean the old unit. An edit that can't be
        // read keeps its last pixel amount.
        for (int e = kLeftEdit; e <= kAllEdit; e++) {
          float v;
          if (DlgGetItemFloat(dialog, e, &v))
            UnitsToPixels(gRes, v, Amount(e));
        }
        UnitsSetUnit((short)SendDlgItemMessage(dialog, kUnit, CB_GETCURSEL, 0, 0));
        UnitsSetSizeLimits(dialog, gRes, gType, FALSE, 0, 0);
        ShowAmounts(dialog);
      }
      return TRUE;
    case IDOK:
      if (Ok(dialog)) {
        EnlargeSettings = gWork;
        EndDialog(dialog, IDOK);
      }
      return TRUE;
    case IDCANCEL:
      // The unit is not restored here; XformEnlargeCommand does it after either way out.
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
    }
  }
  default:
    return FALSE;
  }
}

// The first argument is the target: the whole image lands at left, top, and the fill colour stays
// visible around it.
short XformEnlargeInto(short fill, short image, short left, short top) {
  return BufCopyRect(fill, left, top, image, 0, 0, BufGetInfo(image, 1), BufGetInfo(image, 2));
}

// Hands the old buffer to the undo record, whose saved field is its id. From then on
// XformEnlargeUndoProc frees it.
void XformEnlargeUndoBegin(short doc, short old) {
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = old;
  UndoRec.ownerProc = XformEnlargeUndoProc;
  UndoRec.label = kCmdEnlarge;
}

short CALLBACK XformEnlargeUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (record->saved <= 0)
    return 0;
  if (message == UNDO_MSG_DISCARD) {
    BufFree(record->saved);
    record->saved = 0;
    return 1;
  }
  short doc = record->docId;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 1;
  // The two buffer ids trade places, so the next call reverses this one and a discard frees the
  // image not on show.
  short old = d->image;
  d->image = record->saved;
  record->saved = old;
  DocUnlock(doc);
  // The state already reads UNDO_REDO while an undo is carried out. With a left border of 10 the
  // selection then moves by -10, and on redo by 10.
  bool undone = record->state == UNDO_REDO;
  short dx = undone ? (short)-EnlargeLeft : EnlargeLeft, dy = undone ? (short)-EnlargeTop : EnlargeTop;
  HWND view = ViewActiveWindow();
  if (view)
    Select(view, doc, dx, dy);
  return 1;
}

short XformEnlargeImage(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  HCURSOR cursor = SetCursor(LoadCursor(0, IDC_WAIT));
  short W = BufGetInfo(d.image, 1), H = BufGetInfo(d.image, 2), bits = BufGetInfo(d.image, 0);
  short p = bits >= 8 ? (short)(bits / 8) : 1;
  // Summed as long, because 30000 plus a border of 5000 would not fit a short.
  long nw = (long)EnlargeLeft + W + EnlargeRight, nh = (long)EnlargeTop + H + EnlargeBottom;
  // The width is limited by the bytes in a row: at 24 bits, 32000 / 3 gives 10666 pixels. One-bit
  // images count as one byte per pixel.
  long limit = kMaxSide / p;
  short r = nw > limit && nh > limit ? -29 : nw > limit ? CONV_ERR_TOO_WIDE : nh > kMaxSide ? CONV_ERR_TOO_TALL : 1;
  short fill = 0;
  if (r > 0) {
    short c = EnlargeSettings.colour;
    if (c == kFore || c == kBack) {
      fill = FillMakeColorImage(c == kBack, d.image, FALSE, (short)nw, (short)nh);
    } else {
      fill = BufCreate(bits, (short)nw, (short)nh, 1, 4, 0);
      BYTE v = c == kWhite ? 255 : 0;
      BYTE px[4] = {v, v, v, v};
      bool indexed = d.type == DOC_INDEXED || d.type == DOC_INDEXED16;
      // In an indexed image the byte is a palette index, not a brightness, and in a one-bit image
      // it is 1 or 0.
      if (indexed)
        px[0] = (BYTE)Entry(d.palette, v);
      if (bits == 1)
        px[0] = v ? 1 : 0;
      if (fill > 0)
        BufFillPixel(fill, px);
    }
    r = fill;
  }
  if (r > 0)
    r = XformEnlargeInto(fill, d.image, EnlargeLeft, EnlargeTop);
  SetCursor(cursor);
  if (r < 0) {
    // fill may itself be the negative error; only a real buffer left by a failed copy is freed.
    if (fill > 0)
      BufFree(fill);
    return r == CONV_CANCELLED || r == -64 ? r : ErrShowCode(AppFrameWindow, r, 0, 0);
  }
  bool undo = UndoRec.state != UNDO_DISABLED;
  if (undo)
    XformEnlargeUndoBegin(doc, d.image);
  WORD tag = 1;
  BufTag(fill, 1, &tag);
  if (LPDOCRECORD rec = DocLock(doc)) {
    rec->image = fill;
    DocUnlock(doc);
  }
  Select(view, doc, EnlargeLeft, EnlargeTop);
  // Freed last, when the document and its view no longer use it.
  if (!undo)
    BufFree(d.image);
  return 1;
}

short XformEnlargeCommand(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  short unit = UnitsCurrent();
  int ok = DlgRunModal(AppInstance, kDlgEnlarge, AppFrameWindow, (DLGPROC)XformEnlargeDlgProc);
  short r = 0;
  if (ok == IDOK) {
    DocUndoSetState(UNDO_OP_BEGIN);
    // Rounds to the nearest pixel, so 10.5 becomes 11. If all four borders come to 0, the image is
    // left alone.
    auto px = [](float v) { return (short)(v + 0.5f); };
    const EnlargeSettingsRec &s = EnlargeSettings;
    bool all = s.mode == kAll;
    EnlargeLeft = px(all ? s.all : s.left);
    EnlargeRight = px(all ? s.all : s.right);
    EnlargeTop = px(all ? s.all : s.top);
    EnlargeBottom = px(all ? s.all : s.bottom);
    if (EnlargeLeft > 0 || EnlargeRight > 0 || EnlargeTop > 0 || EnlargeBottom > 0)
      r = XformEnlargeImage();
  }
  UnitsSetUnit(unit);
  return r;
}
