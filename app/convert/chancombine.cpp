/* Image > Combine By: an RGB or CMYK image from three or four grayscale
 * images of the active image's size, chosen in dialog 450 (RGB, retitled
 * for HSB and HLS) or 451 (CMYK). A split group's documents start in
 * their places. CMYK combined to RGB takes its RGB through the colour
 * kit, as Convert To RGB does. */
#include "convint.h"

#include "appinstance.h"
#include "appstate.h"
#include "color.h"
#include "doc.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "msgbox.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>
#include <vector>

namespace {

const int kDlgRgb = 450, kDlgCmyk = 451;
const WORD kTextCombine = 1091;

struct ChanSourceEntry {
  HWND view;
  short doc;
  char name[128];
  short group, kind, channel;
};

// Filled by Collect before the dialog runs, then read by Init to fill the lists and by Ok to turn
// a chosen name back into a document. The order of its entries is also the index used for the
// start selections.
std::vector<ChanSourceEntry> gCandidates;
WORD gCommand;
// Written by Ok in channel order and passed to ChanCombine; the fourth entry is set only for
// command 5139.
short gChosen[4];
// Keeps its value between runs, so the CMYK dialog opens with the target chosen last time.
BOOL gCmykTarget;

// Reads one of the words that a split leaves in its documents: 0 the group, 1 the split kind,
// anything else the channel number. A record that cannot be copied gives 0, which Init takes as
// belonging to no group.
short Word(short doc, int which) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  return which == 0 ? d.userWord4 : which == 1 ? d.userWord5 : d.userWord6;
}

// The active image sets the size that candidates must have. Only gray documents in direct children
// of the MDI client qualify, and a document with several views is listed once, under the first
// view enumerated.
void Collect(HWND active) {
  gCandidates.clear();
  short image = DocGetAttr(ViewGetDocId(active), 16);
  short w = BufGetInfo(image, 1), h = BufGetInfo(image, 2);
  std::vector<short> seen;
  HWND view = 0;
  for (short slot = ViewEnumNext(0, &view, VIEW_IMAGE); slot > 0; slot = ViewEnumNext(slot, &view, VIEW_IMAGE)) {
    short doc = ViewGetDocId(view);
    if (!view || ViewGetDocType(view) != DOC_GRAY || GetParent(view) != AppMdiClient)
      continue;
    short img = DocGetAttr(doc, 16);
    if (BufGetInfo(img, 1) != w || BufGetInfo(img, 2) != h)
      continue;
    bool dup = false;
    for (short s : seen)
      dup = dup || s == doc;
    if (dup)
      continue;
    seen.push_back(doc);
    ChanSourceEntry e{};
    e.view = view;
    e.doc = doc;
    GetWindowText(view, e.name, sizeof e.name);
    // The title is cut at its first parenthesis together with one blank before it, so "Sky (1:2)"
    // is listed as "Sky". The test against e.name keeps cut[-1] inside the buffer when the
    // parenthesis comes first.
    if (char *cut = std::strchr(e.name, '(')) {
      if (cut > e.name && cut[-1] == ' ')
        cut--;
      *cut = 0;
    }
    e.group = Word(doc, 0);
    e.kind = Word(doc, 1);
    e.channel = Word(doc, 2);
    gCandidates.push_back(e);
  }
}

int Combos() { return gCommand == 5139 ? 4 : 3; }

void Init(HWND dialog) {
  WndCenterPopup(dialog, 1);
  // Rows are indexed by command: 5137 takes the first title and labels, 5138 the second. Command
  // 5136 keeps the texts of the dialog template.
  static const UINT titles[2] = {39, 40};
  static const UINT labels[2][3] = {{41, 42, 43}, {41, 44, 42}};
  if (gCommand == 5137 || gCommand == 5138) {
    int k = gCommand - 5137;
    char text[64];
    LoadString(AppInstance, titles[k], text, sizeof text);
    SetWindowText(dialog, text);
    for (int i = 0; i < 3; i++) {
      LoadString(AppInstance, labels[k][i], text, sizeof text);
      SetDlgItemText(dialog, 121 + i, text);
    }
  }
  HWND active = ViewActiveWindow();
  short doc = active ? ViewGetDocId(active) : 0;
  // Every place starts on the active document if it is a candidate, otherwise on the first entry;
  // members of its split group then override their own places.
  int start[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < gCandidates.size(); i++)
    if (gCandidates[i].doc == doc)
      start[0] = start[1] = start[2] = start[3] = (int)i;
  short group = Word(doc, 0), kind = Word(doc, 1);
  if (group)
    for (size_t i = 0; i < gCandidates.size(); i++) {
      const ChanSourceEntry &e = gCandidates[i];
      if (e.group != group)
        continue;
      // Channel numbers run RGB 1-3, HSB 4-6, HLS 7-9 and CMYK 10-13. Channel 8 gives (8 - 1) % 3
      // = 1, the second list; channel 12 gives 2, the third. The range test below drops a CMYK
      // group's fourth channel when the dialog has only three lists.
      int place = kind == CHAN_SPLIT_CMYK ? e.channel - 10 : (e.channel - 1) % 3;
      if (place >= 0 && place < Combos())
        start[place] = (int)i;
    }
  for (int c = 0; c < Combos(); c++) {
    for (const ChanSourceEntry &e : gCandidates)
      SendDlgItemMessage(dialog, 81 + c, CB_ADDSTRING, 0, (LPARAM)(LPSTR)e.name);
    SendDlgItemMessage(dialog, 81 + c, CB_SETCURSEL, (WPARAM)start[c], 0);
  }
  if (gCommand == 5139)
    CheckRadioButton(dialog, 31, 32, gCmykTarget ? 32 : 31);
}

// Each list's text is looked up among the candidates. If one matches none, FALSE is returned, the
// dialog stays open and the previous gCmykTarget is kept.
BOOL Ok(HWND dialog) {
  for (int c = 0; c < Combos(); c++) {
    char name[128] = "";
    GetDlgItemText(dialog, 81 + c, name, sizeof name);
    gChosen[c] = 0;
    for (const ChanSourceEntry &e : gCandidates)
      if (!gChosen[c] && lstrcmp(e.name, name) == 0)
        gChosen[c] = e.doc;
    if (!gChosen[c])
      return FALSE;
  }
  if (gCommand == 5139)
    gCmykTarget = IsDlgButtonChecked(dialog, 32) ? TRUE : FALSE;
  return TRUE;
}

} // namespace

BOOL CALLBACK ChanCombineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    Init(dialog);
    return TRUE;
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case 31:
    case 32:
      CheckRadioButton(dialog, 31, 32, LOWORD(wParam));
      return TRUE;
    case IDOK:
      if (Ok(dialog))
        EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
    }
  default:
    return FALSE;
  }
}

LRESULT ChanCombineCommand(WORD id) {
  HWND active = ViewActiveWindow();
  if (!active)
    return 0;
  // Must be set before the dialog runs, because Init, Ok and Combos all branch on it.
  gCommand = id;
  Collect(active);
  if (gCandidates.empty())
    return ErrShowCode(AppFrameWindow, CONV_ERR_NOMEM, 0, 0);
  if (DlgRunModal(AppInstance, id == 5139 ? kDlgCmyk : kDlgRgb, AppFrameWindow, (DLGPROC)ChanCombineDlgProc) != IDOK)
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  short r = ChanCombine(id, gChosen, id == 5139 && gCmykTarget);
  if (r < 0)
    return r == CONV_CANCELLED ? 0 : ErrShowCode(AppFrameWindow, r, 0, 0);
  // The result is made current before ConvFinish, whose arguments name only the first source and a
  // flag.
  DocCurrent = r;
  return ConvFinish(gChosen[0], FALSE);
}

// Returns the new document's id or a negative CONV_ error. docs needs four entries for 5139 and
// three otherwise, in channel order. The sources are only read, through work copies, and a result
// begun before a failure is closed here.
short ChanCombine(WORD id, const short *docs, BOOL cmykTarget) {
  bool cmyk = id == 5139;
  short count = cmyk ? 4 : 3;
  WORKCOPY work[4] = {};
  short src[4] = {};
  ROWCURSOR in[4];
  short opened = 0, r = 1;
  // opened counts the sources that have both a work copy and a row cursor, so the cleanup loop can
  // release exactly those. When only the cursor fails, the work copy is ended on the spot.
  for (; opened < count; opened++) {
    if ((r = DocWorkBegin(&work[opened], docs[opened], -1, &src[opened])) < 0)
      break;
    if ((r = BufOpenRows(src[opened], 0, BUF_READ, -1, &in[opened])) < 0) {
      DocWorkEnd(&work[opened]);
      break;
    }
  }
  short w = BufGetInfo(src[0], 1), h = BufGetInfo(src[0], 2);
  float xRes = 72, yRes = 72;
  if (LPDOCRECORD d = DocLock(docs[0])) {
    xRes = d->xRes, yRes = d->yRes;
    DocUnlock(docs[0]);
  }
  short result = 0, image = 0;
  if (r > 0) {
    result = DocCreateWithBuffer(cmyk ? 32 : 24, w, h, 1, 4, 0, xRes, yRes, 0, cmyk ? DOC_CMYK : DOC_RGB);
    r = result;
  }
  ROWCURSOR out;
  bool outOpen = false;
  if (r > 0) {
    image = DocGetAttr(result, 16);
    r = BufOpenRows(image, 0, BUF_WRITEONLY, -1, &out);
    outOpen = r > 0;
  }
  short byteToHue[256];
  BYTE hueToByte[361];
  ChanHueTables(byteToHue, hueToByte);
  // Remembers that the meter was started, since r may have turned negative by the time ProgressEnd
  // is due.
  bool meter = r > 0;
  if (meter)
    ProgressBegin(MAKEINTRESOURCE(kTextCombine + (id - 5136)), h, TRUE);
  std::vector<HSBPIXEL> hsb((size_t)w);
  for (short y = 0; r > 0 && y < h; y++) {
    LPBYTE s[4] = {}, d = BufNextRow(&out);
    for (short k = 0; k < count; k++)
      s[k] = BufNextRow(&in[k]);
    if (!d || !s[0] || !s[1] || !s[2] || (cmyk && !s[3])) {
      r = CONV_ERR_READ;
      break;
    }
    for (short x = 0; x < w; x++) {
      if (id == 5137) {
        bool gray = s[0][x] == s[1][x] && s[1][x] == s[2][x];
        hsb[x] = HSBPIXEL{gray ? (short)HSB_GRAY_HUE : byteToHue[s[0][x]], s[1][x], s[2][x]};
      } else if (id == 5138) {
        // The fields are in the order hue, lightness, saturation, the same order in which
        // SplitRows writes its HLS documents.
        HLSPIXEL p{byteToHue[s[0][x]], s[1][x], s[2][x]};
        ColorHlsToRgb(&p, d + 3 * x);
      } else {
        // count is also the number of bytes per pixel: in CMYK, channel 2 of pixel 10 lands at
        // byte 4 * 10 + 2 = 42.
        for (short k = 0; k < count; k++)
          d[count * x + k] = s[k][x];
      }
    }
    // HSB pixels are gathered for the whole row and converted in one call, while HLS was converted
    // pixel by pixel above.
    if (id == 5137)
      RowHsbToRgb(d, hsb.data(), (WORD)w);
    if (ProgressStep(y))
      r = CONV_CANCELLED;
  }
  if (outOpen)
    BufCloseRows(&out);
  if (meter)
    ProgressEnd(TRUE);
  for (short k = 0; k < opened; k++) {
    BufCloseRows(&in[k]);
    DocWorkEnd(&work[k]);
  }
  if (r < 0) {
    if (result > 0)
      DocClose(result);
    return r;
  }
  WORD tag = 1;
  BufTag(image, 1, &tag);
  // For an RGB target the CMYK document is only an intermediate. It is closed whether or not the
  // conversion worked, and a negative code from the conversion is passed on.
  if (cmyk && !cmykTarget) {
    short rgb = ConvCmykToRgbImage(result);
    DocClose(result);
    return rgb;
  }
  return result;
}
