/* Dialog 120, Merge Control: the blend mode, the floating opacity, the
 * channels the floating image replaces and the transparency tables of the
 * active document's merge settings. While it is open the document's
 * settings are a working copy, so that Preview shows the edited values in
 * every view; OK keeps the copy, Cancel puts the former settings back.
 * The option area (value bars, spot colours, preview) opens collapsed and
 * stays so; its data still passes through opening and commit. */
#include "mergedlg.h"

#include "edit.h"
#include "fill.h"

#include "appinstance.h"
#include "color.h"
#include "docrows.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "kvui.h"
#include "msgbox.h"
#include "select.h"
#include "view.h"
#include "viewwnd.h"
#include "zoomcmd.h"

#include <cstring>
#include <initializer_list>

// Runs the Merge Control dialog over one shared record, Dlg, and MergeDialogStatics, which
// outlasts each run. Init fills Dlg and has Setup put the working block into the document record;
// control changes go to the separate edited block. Preview and OK pass through Read, which
// validates, and Apply, which rebuilds the transparency tables and copies edited over working,
// where the row compositor finds them. On OK the document keeps the working block and the former
// one is freed; on Cancel it is the other way round, with MergeControlCommand freeing the working
// block once the dialog has returned.
MergeDialogStaticsRec MergeDialogStatics = {TRUE, TRUE, TRUE, FALSE};

namespace {

// The replace boxes (201 to 203, 335 to 338), the swatches (550 to 552, 553 to 556) and the six
// spot flags (51 to 56) must keep consecutive ids, because the code reaches them as first id plus
// channel or colour index.
enum : int {
  IDD_MERGE = 120, ID_MODE = 82, ID_REPLACEGROUP = 123, ID_RGBLABEL = 128, ID_CMYKLABEL = 129, ID_R = 201,
  ID_B = 203, ID_C = 335, ID_K = 338, ID_SWATCHR = 550, ID_SWATCHC = 553, ID_SWATCHK = 556,
  ID_OPACITY = 543, ID_SPIN = 546, ID_PREVIEW = 544, ID_SPOT = 530, ID_RANGE = 531, ID_EXPAND = 557,
  ID_FULLSIZE = 127, ID_ETCH = 560, ID_FLOATBAR = 525, ID_TARGETBAR = 526, ID_PREVIEWAREA = 529,
  ID_DRAGCLEAR = 558, ID_DRAGSET = 559, ID_CHANNELS = 567, ID_SPOTFLAGS = 51,
  ID_SPOTWHITE1 = 561, ID_SPOTBLACK1 = 562, ID_SPOTWHITE2 = 564, ID_SPOTBLACK2 = 565,
};
enum : UINT { IDS_NOCHANNEL = 195, IDS_INVALID = 2003, IDS_RANGE = 2004 };

// The position in this array is the mode number: entry 3 is string 402, Hue. The list's selection
// index is stored directly as the mode, so the list must show the names in this order.
constexpr short kModeIds[8] = {390, 391, 392, 402, 393, 394, 395, 396};
// A settings block must hold at least a whole MERGESETTINGS, since Setup and Apply copy the
// structure into it. A list needs 256 bytes for its table; as a spot list it has the count in byte
// 0, the packed colours from byte 1 and the three use flags in bytes 201 to 203.
constexpr WORD kBlockBytes = 548, kListBytes = 262;
constexpr WORD kSpotTest = 0x8000;

struct MergeDialogRec {
  // The document record points to working while the dialog is open. Previous may be 0, when the
  // document had no settings, and must stay allocated until OK because Cancel puts it back.
  HGLOBAL edited, working, previous;
  HGLOBAL lists[4];      /* floating spots, target spots, floating range, target range */
  // The lists stay locked from Setup to the close, so these pointers can be used directly. A null
  // pointer marks a list that is not locked.
  LPBYTE list[4];
  // In a composite CMYK view the DWORD holds the four CMYK bytes in memory order, in an RGB
  // document a COLORREF.
  DWORD spot[6];         /* floating white, black, custom, target white, black, custom */
  BYTE spotFlag[6];
  short type, pixelSize;
  short channel;         /* -1 composite */
  BOOL channelView;
  short rangeChannel;
  short doc, image;
  short ramp;            /* the ramp document, 0 none */
  HWND bars[3];          /* floating bar, target bar, preview area */
  HWND dialog;
};
MergeDialogRec Dlg;

// Leaves the block locked: each caller has to unlock Dlg.edited on every way out.
LPMERGESETTINGS Edited(void) { return (LPMERGESETTINGS)GlobalLock(Dlg.edited); }
// Zeroing the handle makes a second release do nothing, which lets the closing paths overlap.
void Release(HGLOBAL &block) {
  if (block)
    GlobalFree(block);
  block = 0;
}

/* Entries i and 255 - i exchanged. */
void Reverse(LPBYTE table) {
  // CMYK pixels hold 255 minus the ink, so their stored range tables run opposite to the dialog's:
  // entry 10 changes places with entry 245. The exchange undoes itself, so the same call serves on
  // the way in and on the way out.
  for (int i = 0; i < 128; i++) {
    BYTE t = table[i];
    table[i] = table[255 - i];
    table[255 - i] = t;
  }
}

// Handles already passed to the document are 0 by then and are skipped.
void ReleaseLists(void) {
  for (int i = 0; i < 4; i++) {
    if (Dlg.list[i])
      GlobalUnlock(Dlg.lists[i]);
    Dlg.list[i] = nullptr;
    Release(Dlg.lists[i]);
  }
}

/* The edited and working blocks and the four lists; the working block is
 * installed as the document's merge settings. */
short Setup(HWND view) {
  MERGESETTINGS defaults;
  MergeSettingsInit(&defaults);
  short floating, mask;
  ViewGetDocImages(view, &Dlg.doc, &Dlg.image, &floating, &mask);
  Dlg.edited = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBlockBytes);
  Dlg.working = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBlockBytes);
  bool ok = Dlg.edited && Dlg.working;
  // The allocation stands before the && so that it is tried for each list, even after an earlier
  // one failed.
  for (int i = 0; i < 4; i++)
    ok = (Dlg.lists[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kListBytes)) != 0 && ok;
  // The working block is not freed here; MergeControlCommand does that when the dialog has
  // returned.
  if (!ok) {
    Release(Dlg.edited);
    ReleaseLists();
    return 0;
  }
  for (int i = 0; i < 4; i++)
    Dlg.list[i] = (LPBYTE)GlobalLock(Dlg.lists[i]);
  LPDOCRECORD d = DocLock(Dlg.doc);
  if (!d)
    return 0;
  MERGESETTINGS from = defaults;
  // Without former settings, or when their block cannot be locked, the defaults are edited
  // instead.
  Dlg.previous = d->mergeSettings;
  if (Dlg.previous) {
    const void *p = GlobalLock(Dlg.previous);
    if (p) {
      std::memcpy(&from, p, sizeof from);
      GlobalUnlock(Dlg.previous);
    }
  }
  from.madeFor[0] = -2;
  from.madeFor[1] = Dlg.image;
  // Both blocks start out equal, so the views keep their look until the first Preview.
  for (HGLOBAL block : {Dlg.edited, Dlg.working}) {
    void *p = GlobalLock(block);
    std::memcpy(p, &from, sizeof from);
    GlobalUnlock(block);
  }
  // From here on every way of closing must either put previous back or leave working to the
  // document; otherwise the record would point to a freed block.
  d->mergeSettings = Dlg.working;
  DocUnlock(Dlg.doc);
  return 1;
}

// Must come before the working block is freed, as the record still points to it.
void Restore(void) {
  LPDOCRECORD d = DocLock(Dlg.doc);
  if (!d)
    return;
  d->mergeSettings = Dlg.previous;
  DocUnlock(Dlg.doc);
}

void Invalidate(void) {
  DOCRECORD d;
  HWND view = ViewActiveWindow();
  if (!view || !DocCopyRecord(ViewGetDocId(view), &d))
    return;
  // The right and bottom edges are inclusive: a selection at 10 that is 5 wide gives 10 to 14.
  RECT r = {d.selX, d.selY, d.selX + d.selWidth - 1, d.selY + d.selHeight - 1};
  ViewInvalidateDocRect(view, TRUE, FALSE, &r, FALSE);
}

void Show(HWND dialog, int id, BOOL show) { ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }
void Enable(HWND dialog, int id, BOOL on) { EnableWindow(GetDlgItem(dialog, id), on); }

/* The replace boxes of the document's type: checked by the flags, or in a
 * single-channel view only the shown channel's, all disabled. */
void ShowReplaceBoxes(HWND dialog, const MERGESETTINGS &s) {
  int first = Dlg.type == DOC_CMYK ? ID_C : ID_R, last = Dlg.type == DOC_CMYK ? ID_K : ID_B;
  // In modes other than Always (2) the boxes show checked and disabled, whatever the flags say.
  bool forced = s.mode != 2;
  for (int id = first; id <= last; id++) {
    int k = id - first;
    if (Dlg.channelView) {
      CheckDlgButton(dialog, id, k == Dlg.channel);
      Enable(dialog, id, FALSE);
    } else {
      CheckDlgButton(dialog, id, forced ? 1 : s.replace[k]);
      Enable(dialog, id, !forced);
    }
  }
  if (!Dlg.channelView)
    Enable(dialog, Dlg.type == DOC_CMYK ? ID_CMYKLABEL : ID_RGBLABEL, !forced);
}

/* Modes other than Always write every channel. */
void ApplyMode(HWND dialog, LPMERGESETTINGS s) {
  if (Dlg.type != DOC_RGB && Dlg.type != DOC_CMYK)
    return;
  if (Dlg.channelView) {
    Enable(dialog, Dlg.type == DOC_CMYK ? ID_CMYKLABEL : ID_RGBLABEL, s->mode == 2);
    return;
  }
  // This overwrites the edited flags, so going back to Always shows all boxes checked, not the
  // earlier choice.
  if (s->mode != 2)
    for (int k = 0; k < 6; k++)
      s->replace[k] = 1;
  ShowReplaceBoxes(dialog, *s);
}

void SetupType(HWND dialog, LPMERGESETTINGS s) {
  HWND view = ViewActiveWindow();
  Dlg.type = ViewGetInfo(view, 11);
  switch (Dlg.type) {
  // A gray pixel has a single byte, so there is no channel to leave out: the limit is cleared and
  // the RGB controls stay visible but disabled.
  case DOC_GRAY:
    Dlg.pixelSize = 1;
    s->limitChannels = 0;
    s->reserved = 0;
    for (int k = 0; k < 4; k++)
      s->replace[k] = 1;
    for (int id : {(int)ID_REPLACEGROUP, (int)ID_RGBLABEL, (int)ID_R, ID_R + 1, (int)ID_B})
      Enable(dialog, id, FALSE);
    for (int id = ID_C; id <= ID_K; id++)
      Show(dialog, id, FALSE);
    Show(dialog, ID_CMYKLABEL, FALSE);
    return;
  case DOC_CMYK:
    Dlg.pixelSize = 4;
    Show(dialog, ID_RGBLABEL, FALSE);
    for (int id = ID_R; id <= ID_B; id++)
      Show(dialog, id, FALSE);
    break;
  default:
    Dlg.pixelSize = 3;
    Show(dialog, ID_CMYKLABEL, FALSE);
    for (int id = ID_C; id <= ID_K; id++)
      Show(dialog, id, FALSE);
    break;
  }
  ShowReplaceBoxes(dialog, *s);
}

/* Both kinds of transparency data from the record and the kept tables. */
void SetupTransparency(LPMERGESETTINGS s) {
  // The settings hold only one kind of table, spots or ranges; the other kind is kept in the
  // record's selBlockA (floating) and selBlockB (target). Lists 0 and 1 take the spots, 2 and 3
  // the ranges. Needs the type and channel view to be set already.
  DOCRECORD d{};
  DocCopyRecord(Dlg.doc, &d);
  bool had = Dlg.previous != 0;
  auto copyKept = [&](int floatingList, int targetList) {
    if (!d.selBlockA || !d.selBlockB)
      return;
    for (int side = 0; side < 2; side++) {
      const BYTE *p = (const BYTE *)GlobalLock(side ? d.selBlockB : d.selBlockA);
      if (p) {
        std::memcpy(Dlg.list[side ? targetList : floatingList], p, 256);
        GlobalUnlock(side ? d.selBlockB : d.selBlockA);
      }
    }
  };
  // The default settings have test 0, which would read as luminance ranges, so without former
  // settings the dialog starts with spots and empty lists.
  if (s->test != kSpotTest && had) {
    MergeDialogStatics.spotKind = FALSE;
    std::memcpy(Dlg.list[2], s->floatTable, 256);
    std::memcpy(Dlg.list[3], s->targetTable, 256);
    if (Dlg.type == DOC_CMYK) {
      Reverse(Dlg.list[2]);
      Reverse(Dlg.list[3]);
    }
    copyKept(0, 1);
  } else {
    MergeDialogStatics.spotKind = TRUE;
    s->test = kSpotTest;
    if (had) {
      std::memcpy(Dlg.list[0], s->floatTable, 256);
      std::memcpy(Dlg.list[1], s->targetTable, 256);
      // KeepOtherTables stored these ranges in the dialog's order, so unlike those in CMYK
      // settings they are not reversed.
      copyKept(2, 3);
    }
  }
  const DWORD colours[6] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255),
                            RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)};
  for (int i = 0; i < 6; i++) {
    Dlg.spot[i] = colours[i];
    if (Dlg.type == DOC_CMYK && !Dlg.channelView) {
      BYTE rgb[3] = {GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i])}, cmyk[4];
      ColorRgbToCmykBytes(cmyk, rgb);
      std::memcpy(&Dlg.spot[i], cmyk, 4);
    }
    // Colour 4, the target black, finds its flag in byte 202 of list 1.
    Dlg.spotFlag[i] = Dlg.list[i < 3 ? 0 : 1][201 + i % 3];
  }
  /* The used spot colours read back from the lists, side by side. */
  for (int side = 0; side < 2; side++) {
    const BYTE *list = Dlg.list[side];
    // Only used colours take up room. With black and custom used at three bytes each, black is
    // read from bytes 1 to 3 and custom from bytes 4 to 6.
    int size = Dlg.channelView || Dlg.type == DOC_GRAY ? 1 : Dlg.pixelSize, at = 1;
    for (int i = 0; i < 3 && at / size < list[0] + 1; i++) {
      if (!Dlg.spotFlag[side * 3 + i])
        continue;
      DWORD &c = Dlg.spot[side * 3 + i];
      if (Dlg.channelView || Dlg.type == DOC_GRAY)
        c = RGB(list[at], list[at], list[at]);
      else
        std::memcpy(&c, list + at, (size_t)size);
      at += size;
    }
  }
}

/* The ramp document of the preview area: black at the left rising to
 * nearly white at the right. */
void MakeRamp(HWND area) {
  RECT r;
  GetClientRect(area, &r);
  short w = (short)r.right, h = (short)r.bottom;
  // Also keeps the division by w below from dividing by zero.
  if (w < 1 || h < 1)
    return;
  Dlg.ramp = DocCreateWithBuffer(8, w, h, 1, 4, 0, 180.0f, 180.0f, 0, DOC_GRAY);
  if (Dlg.ramp < 0) {
    Dlg.ramp = 0;
    return;
  }
  ROWCURSOR c;
  if (BufOpenRows(DocGetAttr(Dlg.ramp, 16), 0, BUF_WRITEONLY, -1, &c) == 1) {
    // For a width of 100, x = 0 gives 0, x = 50 gives 128 and x = 99 gives 253.
    for (short y = 0; y < h; y++) {
      LPBYTE row = BufNextRow(&c);
      /* In 32 bits: (w - x) x 255 wraps 16 bits beyond 257 pixels. */
      for (long x = 0; row && x < w; x++)
        row[x] = (BYTE)(255 - (w - x) * 255L / w);
    }
    BufCloseRows(&c);
  }
  if (ViewAllocRecord(area) > 0) {
    LPVIEWRECORD v = ViewLock(area);
    if (v) {
      v->doc = Dlg.ramp;
      v->viewKind = VIEW_AUX;
      v->window = v->canvas = area;
      ViewUnlock(area);
    }
  }
}

BOOL CreateBars(HWND dialog) {
  const int over[3] = {ID_FLOATBAR, ID_TARGETBAR, ID_PREVIEWAREA};
  for (short i = 0; i < 3; i++) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, over[i]), &r);
    MapWindowPoints(0, dialog, (POINT *)&r, 2);
    InflateRect(&r, -1, -1);
    // The window gets the address of this local, so its number has to be read while CreateWindow
    // runs.
    short value = i;
    Dlg.bars[i] = CreateWindow("ZW_TEMP", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, dialog, (HMENU)(100 + i), AppInstance, &value);
    if (!Dlg.bars[i])
      return FALSE;
    if (i == 1)
      MakeRamp(Dlg.bars[2] ? Dlg.bars[2] : Dlg.bars[i]);
  }
  return TRUE;
}

// The view record goes before the document it may refer to, and ramp returns to 0 so that the
// document is not closed twice.
void FreeRamp(void) {
  if (Dlg.bars[2] && IsWindow(Dlg.bars[2]))
    ViewFreeRecord(Dlg.bars[2]);
  if (Dlg.ramp > 0)
    DocClose(Dlg.ramp);
  Dlg.ramp = 0;
}

/* Cancel and every failed opening after the blocks exist. */
void Cancel(HWND dialog) {
  // The former settings must be back in the record before the views are invalidated, or they would
  // be repainted with the working copy.
  Restore();
  Invalidate();
  Release(Dlg.edited);
  FreeRamp();
  ReleaseLists();
  EndDialog(dialog, 0);
}

void FillModes(HWND dialog, const MERGESETTINGS &s) {
  // One-byte pixels get the first three modes only; the one-byte row path takes any mode other
  // than If Darker and Always as If Lighter.
  int count = Dlg.type == DOC_GRAY || Dlg.channelView ? 3 : 8;
  for (int i = 0; i < count; i++) {
    char name[40] = "";
    LoadString(AppInstance, (UINT)kModeIds[i], name, sizeof name);
    SendDlgItemMessage(dialog, ID_MODE, CB_ADDSTRING, 0, (LPARAM)(LPSTR)name);
  }
  // A mode missing from the short list is shown as Always: mode 4 in a gray document selects entry
  // 2, and Read then stores 2.
  SendDlgItemMessage(dialog, ID_MODE, CB_SETCURSEL, s.mode < count ? s.mode : 2, 0);
}

void FillChannels(HWND dialog) {
  static const UINT rgb[3] = {350, 351, 352}, cmyk[4] = {359, 360, 361, 362};
  int n = Dlg.type == DOC_RGB ? 3 : Dlg.type == DOC_CMYK ? 4 : 0;
  for (int i = 0; i < n; i++) {
    char name[8] = "";
    LoadString(AppInstance, Dlg.type == DOC_RGB ? rgb[i] : cmyk[i], name, sizeof name);
    SendDlgItemMessage(dialog, ID_CHANNELS, CB_ADDSTRING, 0, (LPARAM)(LPSTR)name);
  }
  if (Dlg.type == DOC_GRAY)
    MergeDialogStatics.luminance = TRUE;
  // Comes after the gray case and overrides it. CommitTables writes test 0 for a channel view in
  // any case.
  if (Dlg.channelView)
    MergeDialogStatics.luminance = FALSE;
  Dlg.rangeChannel = Dlg.channelView ? Dlg.channel : 0;
  SendDlgItemMessage(dialog, ID_CHANNELS, CB_SETCURSEL, (WPARAM)Dlg.rangeChannel, 0);
}

BOOL Init(HWND dialog) {
  HWND view = ViewActiveWindow();
  // Clears the handles and pointers of the last run, so the cleanup after a failed opening meets
  // only blocks of this one.
  Dlg = MergeDialogRec{};
  Dlg.channel = ViewGetChannel(view);
  Dlg.channelView = Dlg.channel != -1;
  Dlg.dialog = dialog;
  if (!Setup(view)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  LPMERGESETTINGS s = Edited();
  // The order matters: the type decides how the tables are read and which modes are listed.
  SetupType(dialog, s);
  SetupTransparency(s);
  for (int i = 0; i < 6; i++)
    CheckDlgButton(dialog, ID_SPOTFLAGS + i, Dlg.spotFlag[i]);
  CheckDlgButton(dialog, ID_DRAGCLEAR, MergeDialogStatics.leftClears);
  CheckDlgButton(dialog, ID_DRAGSET, !MergeDialogStatics.leftClears);
  if (!CreateBars(dialog)) {
    // The block has to be unlocked before Cancel frees it.
    GlobalUnlock(Dlg.edited);
    Cancel(dialog);
    return TRUE;
  }
  SetDlgItemInt(dialog, ID_OPACITY, s->opacity, FALSE);
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SPIN), 1, 100, MAKELONG(s->opacity, ID_OPACITY));
  FillModes(dialog, *s);
  ApplyMode(dialog, s);
  FillChannels(dialog);
  GlobalUnlock(Dlg.edited);
  SAVEWINDOWSIZETOSTATICTEXT(dialog, ID_FULLSIZE);
  EXPANDDIALOGBOX(MergeDialogStatics.expanded, dialog, ID_FULLSIZE, ID_EXPAND);
  WndCenterPopup(dialog, POPUP_CENTRE);
  for (int id : {ID_SPOT, ID_RANGE, ID_EXPAND})
    Enable(dialog, id, FALSE);
  return TRUE;
}

/* The opacity, channels and mode of the controls into the edited record;
 * 0 with a message when one is not valid. */
short Read(HWND dialog) {
  BOOL ok = FALSE;
  // Read as signed, so that -5 gets the range message and not the one for invalid text.
  int opacity = (short)GetDlgItemInt(dialog, ID_OPACITY, &ok, TRUE);
  if (!ok) {
    MsgBoxById(dialog, IDS_INVALID, 0, 0);
    DlgFocusItem(dialog, ID_OPACITY);
    return 0;
  }
  if (opacity < 1 || opacity > 100) {
    MsgBoxById(dialog, IDS_RANGE, 1, 100);
    DlgFocusItem(dialog, ID_OPACITY);
    return 0;
  }
  LPMERGESETTINGS s = Edited();
  s->opacity = (WORD)opacity;
  if (Dlg.type == DOC_RGB || Dlg.type == DOC_CMYK) {
    int channels = Dlg.type == DOC_RGB ? 3 : 4, n = 0;
    for (int k = 0; k < channels; k++)
      n += s->replace[k];
    // With no channel chosen the blend would write nothing. The opacity is already in the edited
    // block by now, but the document sees none of it until Apply.
    if (n == 0) {
      GlobalUnlock(Dlg.edited);
      MsgBoxById(dialog, IDS_NOCHANNEL, 0, 0);
      return 0;
    }
    // The limit is set only when some channels are left out: flags 1, 0, 1 give n = 2, and the
    // compositor then builds the channel mask 5 from them.
    s->limitChannels = n != channels;
  }
  LRESULT mode = SendDlgItemMessage(dialog, ID_MODE, CB_GETCURSEL, 0, 0);
  // With no selection the list answers a negative value and the former mode stays.
  if (mode >= 0)
    s->mode = (WORD)mode;
  GlobalUnlock(Dlg.edited);
  return 1;
}

void CommitTables(void) {
  LPMERGESETTINGS s = Edited();
  // A channel's range test is stored as its index plus one, because 0 means luminance.
  if (MergeDialogStatics.spotKind)
    s->test = kSpotTest;
  else
    s->test = (WORD)(MergeDialogStatics.luminance || Dlg.channelView ? 0 : Dlg.rangeChannel + 1);
  // Must equal the pixel size the compositor compares with: one byte for gray and for a channel
  // view, otherwise the whole pixel.
  int size = Dlg.type == DOC_GRAY || Dlg.channelView ? 1 : Dlg.pixelSize;
  for (int side = 0; side < 2; side++) {
    LPBYTE list = Dlg.list[side];
    // Clears the count and the packed colours but not the flags from byte 201 on, which are
    // written next.
    std::memset(list, 0, 201);
    for (int i = 0; i < 3; i++)
      list[201 + i] = Dlg.spotFlag[side * 3 + i];
    for (int i = 0; i < 3; i++) {
      if (!Dlg.spotFlag[side * 3 + i])
        continue;
      DWORD c = Dlg.spot[side * 3 + i];
      // The colours follow one another without gaps: at four bytes the second starts at byte 5,
      // where MergeTransparent looks for it.
      LPBYTE entry = list + 1 + list[0] * size;
      list[0]++;
      if (size == 1) {
        BYTE rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        if (Dlg.type == DOC_CMYK)
          ColorCmykToRgbBytes((const BYTE *)&c, rgb);
        entry[0] = Dlg.type == DOC_CMYK ? (BYTE)FillLuminance(rgb[0], rgb[1], rgb[2]) : rgb[0];
      } else {
        std::memcpy(entry, &c, (size_t)size);
      }
    }
  }
  int from = MergeDialogStatics.spotKind ? 0 : 2;
  std::memcpy(s->floatTable, Dlg.list[from], 256);
  std::memcpy(s->targetTable, Dlg.list[from + 1], 256);
  // Only the copies in the settings are reversed. The lists keep the dialog's order, so Preview
  // can run again and again without turning them back.
  if (!MergeDialogStatics.spotKind && Dlg.type == DOC_CMYK) {
    Reverse(s->floatTable);
    Reverse(s->targetTable);
  }
  GlobalUnlock(Dlg.edited);
}

// The contents are copied and the handle stays the same, so the record needs no change. If either
// lock fails nothing is copied.
void Apply(void) {
  CommitTables();
  void *to = GlobalLock(Dlg.working);
  const void *from = GlobalLock(Dlg.edited);
  if (to && from)
    std::memcpy(to, from, sizeof(MERGESETTINGS));
  GlobalUnlock(Dlg.edited);
  GlobalUnlock(Dlg.working);
}

/* The tables of the kind not in use become the document's kept tables. */
void KeepOtherTables(void) {
  int keep = MergeDialogStatics.spotKind ? 2 : 0;
  LPDOCRECORD d = DocLock(Dlg.doc);
  if (!d)
    return;
  Release(d->selBlockA);
  Release(d->selBlockB);
  // Each list is unlocked before the document gets it, and its handle is then zeroed so that
  // ReleaseLists below frees only the two tables in use.
  for (int side = 0; side < 2; side++) {
    GlobalUnlock(Dlg.lists[keep + side]);
    Dlg.list[keep + side] = nullptr;
    (side ? d->selBlockB : d->selBlockA) = Dlg.lists[keep + side];
    Dlg.lists[keep + side] = 0;
  }
  DocUnlock(Dlg.doc);
  ReleaseLists();
}

void Ok(HWND dialog) {
  char text[12] = "";
  GetDlgItemText(dialog, ID_OPACITY, text, sizeof text);
  // A failed check leaves the dialog open with the document's settings as they were.
  if (!DlgCheckNumberText(dialog, ID_OPACITY, text, FALSE) || !Read(dialog))
    return;
  Apply();
  Release(Dlg.edited);
  Invalidate();
  Release(Dlg.previous);
  // The working block now belongs to the document; without this line MergeControlCommand would
  // free it.
  Dlg.working = 0;
  FreeRamp();
  EndDialog(dialog, 1);
  // Comes after Apply, which still needs all four lists. EndDialog only marks the dialog for
  // closing, so the code after it still runs.
  KeepOtherTables();
}

/* A replace box: its flag toggled, the box showing it. */
void ToggleReplace(HWND dialog, int id) {
  int k = id >= ID_C ? id - ID_C : id - ID_R;
  LPMERGESETTINGS s = Edited();
  // The flag becomes the opposite of what the box shows and the box is then set from it, so a
  // click on a swatch, which leaves the box untouched, works the same way.
  s->replace[k] = IsDlgButtonChecked(dialog, id) ? 0 : 1;
  CheckDlgButton(dialog, id, s->replace[k]);
  GlobalUnlock(Dlg.edited);
  Enable(dialog, ID_PREVIEW, TRUE);
}

void ModeChanged(HWND dialog) {
  LPMERGESETTINGS s = Edited();
  LRESULT mode = SendDlgItemMessage(dialog, ID_MODE, CB_GETCURSEL, 0, 0);
  if (mode >= 0)
    s->mode = (WORD)mode;
  // Needs the new mode in the record, as it sets the flags and boxes from it.
  ApplyMode(dialog, s);
  GlobalUnlock(Dlg.edited);
  Enable(dialog, ID_PREVIEW, TRUE);
}

BOOL Click(HWND dialog, LPARAM lParam) {
  if (Dlg.type == DOC_GRAY)
    return FALSE;
  POINT at = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  int first = Dlg.type == DOC_CMYK ? ID_SWATCHC : ID_SWATCHR, count = Dlg.type == DOC_CMYK ? 4 : 3;
  for (int i = 0; i < count; i++) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, first + i), &r);
    MapWindowPoints(0, dialog, (POINT *)&r, 2);
    int box = (Dlg.type == DOC_CMYK ? ID_C : ID_R) + i;
    // A swatch follows its box: when the mode or a channel view has disabled the box, the click
    // does nothing.
    if (PtInRect(&r, at) && IsWindowEnabled(GetDlgItem(dialog, box))) {
      ToggleReplace(dialog, box);
      return TRUE;
    }
  }
  return FALSE;
}

void Paint(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT e;
  GetWindowRect(GetDlgItem(dialog, ID_ETCH), &e);
  MapWindowPoints(0, dialog, (POINT *)&e, 2);
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(dc, black);
  MoveTo(dc, e.left, e.top);
  LineTo(dc, e.right, e.top);
  SelectObject(dc, white);
  MoveTo(dc, e.left, e.top + 1);
  LineTo(dc, e.right, e.top + 1);
  // The pens must be out of the device context before they are deleted.
  SelectObject(dc, old);
  DeleteObject(black);
  DeleteObject(white);
  if (Dlg.type == DOC_CMYK) {
    const COLORREF inks[4] = {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0)};
    for (int i = 0; i < 4; i++)
      MergeDrawColorSwatch(dc, dialog, ID_SWATCHC + i, inks[i], TRUE);
  } else {
    const COLORREF primaries[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int i = 0; i < 3; i++) {
      if (Dlg.type == DOC_GRAY)
        Enable(dialog, ID_SWATCHR + i, FALSE);
      MergeDrawColorSwatch(dc, dialog, ID_SWATCHR + i, primaries[i], TRUE);
    }
  }
  if (MergeDialogStatics.expanded && MergeDialogStatics.spotKind) {
    MergeDrawColorSwatch(dc, dialog, ID_SPOTWHITE1, RGB(255, 255, 255), TRUE);
    MergeDrawColorSwatch(dc, dialog, ID_SPOTWHITE2, RGB(255, 255, 255), TRUE);
    MergeDrawColorSwatch(dc, dialog, ID_SPOTBLACK1, RGB(0, 0, 0), TRUE);
    MergeDrawColorSwatch(dc, dialog, ID_SPOTBLACK2, RGB(0, 0, 0), TRUE);
  }
  EndPaint(dialog, &ps);
}

} // namespace

short MergeControlCommand(void) {
  if (UndoRec.state != UNDO_DISABLED)
    DocUndoSetState(UNDO_OP_BEGIN);
  short r = (short)DlgRunModal(AppInstance, IDD_MERGE, AppFrameWindow, (DLGPROC)MergeDialogProc);
  // Not 0 only after a cancel or a failed opening; the record does not point to the block any
  // more, or never did.
  Release(Dlg.working);
  return r;
}

BOOL CALLBACK MergeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_PAINT: Paint(dialog); return TRUE;
  case WM_LBUTTONDOWN: return Click(dialog, lParam);
  case WM_COMMAND:
    // The message is read in the 16-bit layout: wParam is the control id alone, and the high word
    // of lParam is the notification code.
    switch (wParam) {
    case ID_MODE:
      if (HIWORD(lParam) == CBN_SELCHANGE)
        ModeChanged(dialog);
      return TRUE;
    case ID_OPACITY:
      if (HIWORD(lParam) == EN_CHANGE)
        Enable(dialog, ID_PREVIEW, TRUE);
      return TRUE;
    case ID_R: case ID_R + 1: case ID_B: case ID_C: case ID_C + 1: case ID_C + 2: case ID_K:
      ToggleReplace(dialog, (int)wParam);
      return TRUE;
    case ID_PREVIEW:
      // Preview stays disabled until the next edit enables it again, even when Read rejects a
      // value.
      DlgDisableItem(dialog, ID_PREVIEW, IDOK);
      if (Read(dialog)) {
        Apply();
        Invalidate();
      }
      return TRUE;
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: Cancel(dialog); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
