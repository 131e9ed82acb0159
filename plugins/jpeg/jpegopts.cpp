/* The JPEG Save Options dialog: a compression level from 1 to 100, set by
 * a scroll bar and an edit that follow each other, and a subsampling
 * scheme from a drop-down list of the schemes the codec can compress the
 * image with. OK writes the choice into the record's tail, where
 * FILEWRITE and the next opening of the dialog find it. */
#include "jpeg.h"

#include "kmisc.h"
#include "kvui.h"
#include "plugdlg.h"

#include <cstring>

namespace {

const int kDialog = 103;
const int kLevelBar = 100, kLevelEdit = 101, kSampling = 103;
const int kMsgCaption = 102, kMsgLevelRange = 698;
const WORD kLevelMin = 1, kLevelMax = 100;

/* The combo box's texts of the options 0 to 5 (grayscale has none). */
const UINT kOptionText[JPEG_OPT_COUNT] = {124, 125, 126, 0, 134, 124};

char gCaption[32];

/* Of the RGB options 0 to 2, the one listed at position s. */
WORD RgbOptionAt(int s) {
  for (WORD o = JPEG_OPT_NONE; o <= JPEG_OPT_YUV411; o++) {
    if (gJpegOptionSupported[o] && s-- == 0)
      return o;
  }
  return gJpegOption;
}

bool IsGray(void) { return gJpegOptionSupported[JPEG_OPT_GRAY] != 0; }
bool IsCmyk(void) { return gJpegOptionSupported[JPEG_OPT_CMYK4114] || gJpegOptionSupported[JPEG_OPT_CMYKNONE]; }

void AddOption(HWND combo, WORD option) {
  char text[32];
  if (LoadString(PlugInstance(), kOptionText[option], text, sizeof text) <= 0)
    text[0] = 0;
  SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
}

void FillSampling(HWND dialog) {
  HWND combo = GetDlgItem(dialog, kSampling);
  int selected = 0;
  if (IsGray()) {
    AddOption(combo, JPEG_OPT_NONE);
    EnableWindow(combo, FALSE);
  } else if (IsCmyk()) {
    /* Both schemes are listed whatever the codec answered: FILEWRITE
     * falls back to one it supports. */
    AddOption(combo, JPEG_OPT_CMYKNONE);
    AddOption(combo, JPEG_OPT_CMYK4114);
    selected = gJpegOption == JPEG_OPT_CMYK4114;
  } else {
    int n = 0;
    for (WORD o = JPEG_OPT_NONE; o <= JPEG_OPT_YUV411; o++) {
      if (!gJpegOptionSupported[o])
        continue;
      AddOption(combo, o);
      if (o == gJpegOption)
        selected = n;
      n++;
    }
  }
  SendMessage(combo, CB_SETCURSEL, (WPARAM)selected, 0);
}

/* Shows the level on the scroll bar and in the edit. */
void ShowLevel(HWND dialog) {
  SetScrollPos(GetDlgItem(dialog, kLevelBar), SB_CTL, (int)gJpegLevel, TRUE);
  SetDlgItemInt(dialog, kLevelEdit, gJpegLevel, FALSE);
}

void Scroll(HWND dialog, WPARAM code, int thumb) {
  int level = (int)gJpegLevel;
  switch (code) {
  case SB_LINELEFT: level--; break;
  case SB_LINERIGHT: level++; break;
  case SB_PAGELEFT: level = (level - 1) / 10 * 10; break;
  case SB_PAGERIGHT: level = level / 10 * 10 + 10; break;
  case SB_THUMBPOSITION:
  case SB_THUMBTRACK: level = thumb; break;
  case SB_TOP: level = kLevelMin; break;
  case SB_BOTTOM: level = kLevelMax; break;
  default: break;
  }
  gJpegLevel = (WORD)(level < kLevelMin ? kLevelMin : level > kLevelMax ? kLevelMax : level);
  ShowLevel(dialog);
}

/* The user types a level: the scroll bar follows (it keeps its own range). */
void LevelTyped(HWND dialog) {
  WORD typed = (WORD)GetDlgItemInt(dialog, kLevelEdit, nullptr, FALSE);
  if (typed == gJpegLevel)
    return;
  gJpegLevel = typed;
  SetScrollPos(GetDlgItem(dialog, kLevelBar), SB_CTL, (int)typed, TRUE);
}

/* OK: a level outside 1..100 is refused with a message and the dialog
 * stays open. */
void Accept(HWND dialog) {
  BOOL number;
  UINT typed = GetDlgItemInt(dialog, kLevelEdit, &number, FALSE);
  if (!number || typed < kLevelMin || typed > kLevelMax) {
    char text[256];
    if (LoadString(PlugInstance(), kMsgLevelRange, text, sizeof text) <= 0)
      text[0] = 0;
    JpegShowMessage(GetActiveWindow(), text, gCaption, MB_ICONEXCLAMATION | MB_OK);
    HWND edit = GetDlgItem(dialog, kLevelEdit);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, -1));
    return;
  }
  gJpegLevel = (WORD)typed;
  int s = (int)SendDlgItemMessage(dialog, kSampling, CB_GETCURSEL, 0, 0);
  if (!IsGray())
    gJpegOption = IsCmyk() ? (WORD)(s == 1 ? JPEG_OPT_CMYK4114 : JPEG_OPT_CMYKNONE) : RgbOptionAt(s);
  EndDialog(dialog, 1);
}

/* The choice goes into the tail, which the record gains when it lacks it. */
short StoreChoice(HGLOBAL fileData) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  bool hasTail = fd && PlugTail(fileData, fd, JPEG_TAIL_SIZE);
  if (fd)
    GlobalUnlock(fileData);
  if (!hasTail && !PlugResizeFileData(fileData, JPEG_TAIL_SIZE))
    return PlugReportError(JPEG_MOD_WRITE, 1, 4, PLUG_MSG_NOGLOBALMEM);
  fd = (LPFILEDATA)GlobalLock(fileData);
  JpegParams *tail = (JpegParams *)((LPBYTE)fd + FILEDATA_SIZE);
  tail->quality = JpegLevelFactor(gJpegLevel);
  JpegSetOption(*tail, fd->Image.Type == FIO_GRAY ? (WORD)JPEG_OPT_GRAY : gJpegOption);
  GlobalUnlock(fileData);
  return 1;
}

} // namespace

short JpegShowMessage(HWND owner, LPCSTR text, LPCSTR caption, WORD style) {
  KVMSGBLOCK block;
  memset(&block, 0, sizeof block);
  block.Icon = style & 0xF0;
  block.Buttons = style & 0x0F;
  lstrcpyn(block.Title, caption, sizeof block.Title);
  lstrcpyn(block.Text, text, sizeof block.Text);
  block.DetailId = KV_NODETAIL;
  return KV_SHOWMESSAGE(PlugInstance(), owner, &block);
}

void JpegCloseComboList(void) {
  HWND focus = GetFocus();
  if (!focus || !IsWindow(focus))
    return;
  char name[33];
  int n = GetClassName(focus, name, sizeof name);
  LPCSTR bare = n > 3 && (name[0] == 'K' || name[0] == 'k') ? name + 3 : name;
  if (lstrcmpi(bare, "ComboBox") == 0)
    SendMessage(focus, CB_SHOWDROPDOWN, FALSE, 0);
}

extern "C" BOOL CALLBACK DLGPROCJPEGSAVEOPTION(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ((LPDLGPARAMBLOCK)lParam)->dialog = dialog;
    FillSampling(dialog);
    SetScrollRange(GetDlgItem(dialog, kLevelBar), SB_CTL, kLevelMin, kLevelMax, FALSE);
    ShowLevel(dialog);
    KXMISCOMOVEDLG(dialog, 1);
    return TRUE;
  }
  if (!PlugDlgParamFind((WORD)dialog, 0))
    return FALSE;
  switch (message) {
  case WM_HSCROLL: Scroll(dialog, wParam, (short)LOWORD(lParam)); return TRUE;
  case WM_COMMAND:
    if (HIWORD(lParam) == CBN_CLOSEUP) {
      UpdateWindow(dialog);
      InvalidateRect((HWND)LOWORD(lParam), nullptr, FALSE);
    }
    switch (wParam) {
    case kLevelEdit:
      if (GetFocus() == (HWND)LOWORD(lParam))
        LevelTyped(dialog);
      return TRUE;
    case IDOK: Accept(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    }
    return FALSE;
  case WM_CTLCOLOR: return PlugDlgCtlColor(wParam, lParam);
  case WM_MOVE:
  case WM_NCLBUTTONDOWN:
  case WM_LBUTTONDOWN: JpegCloseComboList(); return FALSE;
  }
  return FALSE;
}

short KFJPEGSHOWDLGSAVEOPTION(WORD callerWord, HWND parent, HGLOBAL fileData, LPCSTR, WORD) {
  short r = JpegPrepareCompress(fileData);
  if (r)
    return JpegReport(JPEG_MOD_WRITE, 1, 1, r);
  LPDLGPARAMBLOCK block = (LPDLGPARAMBLOCK)PlugDlgParamAlloc(sizeof(DLGPARAMBLOCK));
  if (!block)
    return 0;
  JpegLoadSaveChoice(fileData);
  if (LoadString(PlugInstance(), kMsgCaption, gCaption, sizeof gCaption) <= 0)
    gCaption[0] = 0;
  block->callerWord = callerWord;
  block->fileData = fileData;
  const PLUGDLGREPORT report = {JPEG_MOD_WRITE, 1, 2, 3};
  int result = PlugDialogBox(kDialog, parent, DLGPROCJPEGSAVEOPTION, block, &report);
  PlugDlgParamFree(block);
  if (result != 1)
    return 0;
  return StoreChoice(fileData);
}
