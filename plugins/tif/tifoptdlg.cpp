/* The "TIFF Save Options" dialog: byte order, compression, strips or
 * tiles and their size, horizontal differencing and the preview. The
 * dialog edits the remembered options in place, opening with the record's
 * own (a TIFF file being saved again shows its settings) and putting the
 * earlier ones back on Cancel; OK prepares the record's tail from them. */
#include "tif.h"

#include "kmisc.h"
#include "plugdlg.h"

#include <cstring>

namespace {

const int kDialog = 102;

enum {
  kIbm = 511,
  kMac = 512,
  k4K = 513,
  k8K = 514,
  k16K = 515,
  kCompression = 516,
  kTileList = 517,
  kLzwGroup = 522,
  kDifferencing = 526,
  kPreview = 527,
  kStrips = 566,
  kTiles = 567,
  kHintFirst = 502,
  kHintLast = 507,
};

/* Texts of the compression list. */
const UINT kCompressionText[3] = {7030, 7031, 7037};

/* Rows wider than these cannot go in strips of 4 or 8 KB, need tiles,
 * or cannot be compressed. */
const DWORD k4KRow = 4096, k8KRow = 8192, kTileRow = 16384, kPackRow = 32768;

/* The dialog's block: the skeleton's, then what the dialog works from. */
struct TifSaveDlg {
  DLGPARAMBLOCK base;
  TIFSAVEOPTIONS saved; /* put back by Cancel */
  FioType type;
  DWORD rowBytes;
  WORD listItems;       /* entries of the compression list */
};

/* The options a record's tail was read or prepared with; the defaults
 * without a TIFF tail. */
TIFSAVEOPTIONS OptionsOfRecord(HGLOBAL fileData, LPFILEDATA fd, DWORD rowBytes) {
  TIFSAVEOPTIONS o = {0, TIF_COMP_NONE, 8, 0, 1, 0, 0};
  LPTIFFTAIL tail = (LPTIFFTAIL)PlugTail(fileData, fd, sizeof(TIFFTAIL));
  if (!tail)
    return o;
  const TIFFIMAGE &m = tail->slot[0];
  o.bigEndian = m.bigEndian ? 1 : 0;
  o.compression = m.compression;
  o.stripKB = m.stripKB;
  if (!o.stripKB) {
    DWORD strip = (DWORD)m.rowsPerStrip * rowBytes;
    o.stripKB = strip <= 4096 ? 4 : strip <= 8192 ? 8 : 16;
  }
  o.differencing = m.predictor == 2;
  o.tiles = m.tiled ? 1 : 0;
  for (WORD i = 0; i < 4; i++)
    if (TifTileSizes[i][0] == m.tileWidth && TifTileSizes[i][1] == m.tileLength)
      o.tileIndex = i;
  o.preview = m.previewFlag ? 1 : 0;
  return o;
}

/* Fills the compression list with what the image's type and row allow
 * and makes the remembered compression one of them. */
void FillCompressionList(HWND dialog, TifSaveDlg *d) {
  TIFSAVEOPTIONS *o = TifSaveOptions();
  d->listItems = 1;
  if (d->rowBytes <= kPackRow) {
    if (d->type == FIO_BW)
      d->listItems = 3;
    else if ((d->type >= FIO_INDEX16 && d->type <= FIO_TRUECOLOR) || d->type == FIO_CMYK)
      d->listItems = 2;
  }
  if (o->compression != TIF_COMP_NONE)
    o->compression = d->listItems == 1 ? TIF_COMP_NONE : d->listItems == 2 ? TIF_COMP_LZW
                     : o->compression == TIF_COMP_LZW ? TIF_COMP_LZW : TIF_COMP_PACKBITS;
  HWND list = GetDlgItem(dialog, kCompression);
  for (WORD i = 0; i < d->listItems; i++) {
    char text[40];
    if (LoadString(PlugInstance(), kCompressionText[i], text, sizeof text) <= 0)
      text[0] = '\0';
    SendMessage(list, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  int item = o->compression == TIF_COMP_LZW ? 1 : o->compression == TIF_COMP_PACKBITS ? 2 : 0;
  SendMessage(list, CB_SETCURSEL, (WPARAM)item, 0);
  EnableWindow(list, d->rowBytes <= kPackRow);
}

/* Strip radios for strips, the tile list for tiles; sizes that cannot
 * hold a row stay disabled. */
void EnableLayout(HWND dialog, const TifSaveDlg *d) {
  BOOL strips = !TifSaveOptions()->tiles;
  EnableWindow(GetDlgItem(dialog, k4K), strips && d->rowBytes <= k4KRow);
  EnableWindow(GetDlgItem(dialog, k8K), strips && d->rowBytes <= k8KRow);
  EnableWindow(GetDlgItem(dialog, k16K), strips);
  EnableWindow(GetDlgItem(dialog, kTileList), !strips);
}

/* Run at opening and whenever the compression changes. */
void ApplyStripRules(HWND dialog, const TifSaveDlg *d) {
  TIFSAVEOPTIONS *o = TifSaveOptions();
  if (d->rowBytes > k8KRow) {
    if (o->stripKB <= 8)
      o->stripKB = 16;
  } else if (d->rowBytes > k4KRow && o->stripKB < 8) {
    o->stripKB = 8;
  }
  if (d->rowBytes > kTileRow)
    o->tiles = 1;
  CheckRadioButton(dialog, kStrips, kTiles, o->tiles ? kTiles : kStrips);
  CheckRadioButton(dialog, k4K, k16K, o->stripKB == 4 ? k4K : o->stripKB == 8 ? k8K : k16K);
  EnableLayout(dialog, d);
  /* Differencing helps LZW only on continuous-tone samples. */
  BOOL lzw = o->compression == TIF_COMP_LZW && d->rowBytes <= kPackRow && d->type != FIO_BW &&
             d->type != FIO_INDEX16 && d->type != FIO_INDEX256;
  EnableWindow(GetDlgItem(dialog, kLzwGroup), lzw);
  EnableWindow(GetDlgItem(dialog, kDifferencing), lzw);
  for (int id = kHintFirst; id <= kHintLast; id++)
    EnableWindow(GetDlgItem(dialog, id), lzw);
  CheckDlgButton(dialog, kDifferencing, lzw && o->differencing);
}

void InitDialog(HWND dialog, TifSaveDlg *d) {
  d->base.dialog = dialog;
  TIFSAVEOPTIONS *o = TifSaveOptions();
  d->saved = *o;
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(d->base.fileData);
  d->type = fd->Image.Type;
  d->rowBytes = ((DWORD)fd->Image.Width * fd->Image.Bits + 7) / 8;
  *o = OptionsOfRecord(d->base.fileData, fd, d->rowBytes);
  GlobalUnlock(d->base.fileData);

  CheckRadioButton(dialog, kIbm, kMac, o->bigEndian ? kMac : kIbm);
  CheckDlgButton(dialog, kPreview, o->preview);
  HWND tiles = GetDlgItem(dialog, kTileList);
  for (const WORD *size : TifTileSizes) {
    char text[16];
    wsprintf(text, "%dx%d", size[0], size[1]);
    SendMessage(tiles, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  SendMessage(tiles, CB_SETCURSEL, o->tileIndex, 0);
  FillCompressionList(dialog, d);
  ApplyStripRules(dialog, d);
  KXMISCOMOVEDLG(dialog, 1);
}

/* A drop-down list left open while the user clicks elsewhere in the
 * dialog or moves it is closed first. */
void CloseOpenList(HWND dialog) {
  HWND focus = GetFocus();
  if (!focus || !IsChild(dialog, focus))
    return;
  char name[32];
  GetClassName(focus, name, sizeof name);
  char prefix[4];
  lstrcpyn(prefix, name, sizeof prefix);
  LPCSTR bare = lstrcmpi(prefix, "KV_") == 0 ? name + 3 : name;
  if (lstrcmpi(bare, "ComboBox") == 0 && SendMessage(focus, CB_GETDROPPEDSTATE, 0, 0))
    SendMessage(focus, CB_SHOWDROPDOWN, FALSE, 0);
}

BOOL OnCommand(HWND dialog, TifSaveDlg *d, WPARAM id, WORD code) {
  TIFSAVEOPTIONS *o = TifSaveOptions();
  switch (id) {
  case IDOK:
    TifPrepareSave(d->base.fileData, TRUE);
    EndDialog(dialog, 1);
    return TRUE;
  case IDCANCEL:
    *o = d->saved;
    EndDialog(dialog, 0);
    return TRUE;
  case kIbm:
  case kMac:
    o->bigEndian = id == kMac;
    CheckRadioButton(dialog, kIbm, kMac, (int)id);
    return TRUE;
  case k4K:
  case k8K:
  case k16K:
    o->stripKB = id == k4K ? 4 : id == k8K ? 8 : 16;
    CheckRadioButton(dialog, k4K, k16K, (int)id);
    return TRUE;
  case kStrips:
  case kTiles:
    o->tiles = id == kTiles;
    CheckRadioButton(dialog, kStrips, kTiles, (int)id);
    EnableLayout(dialog, d);
    return TRUE;
  case kDifferencing:
    o->differencing = !o->differencing;
    CheckDlgButton(dialog, kDifferencing, o->differencing);
    return TRUE;
  case kPreview:
    o->preview = !o->preview;
    CheckDlgButton(dialog, kPreview, o->preview);
    return TRUE;
  case kCompression:
  case kTileList: {
    HWND list = GetDlgItem(dialog, (int)id);
    if (code == CBN_CLOSEUP) {
      UpdateWindow(dialog);
      InvalidateRect(list, nullptr, TRUE);
      return TRUE;
    }
    if (code != CBN_SELCHANGE)
      return FALSE;
    int item = (int)SendMessage(list, CB_GETCURSEL, 0, 0);
    if (item < 0)
      return TRUE;
    if (id == kTileList) {
      o->tileIndex = (WORD)item;
    } else {
      o->compression = item == 2 ? TIF_COMP_PACKBITS : item == 1 ? TIF_COMP_LZW : TIF_COMP_NONE;
      ApplyStripRules(dialog, d);
    }
    return TRUE;
  }
  }
  return FALSE;
}

} // namespace

extern "C" BOOL CALLBACK DLGPROCTIFSAVEOPTION(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitDialog(dialog, (TifSaveDlg *)lParam);
    return TRUE;
  }
  switch (message) {
  case WM_CTLCOLOR: return PlugDlgCtlColor(wParam, lParam);
  case WM_LBUTTONDOWN:
  case WM_NCLBUTTONDOWN:
  case WM_MOVE:
    CloseOpenList(dialog);
    return FALSE;
  case WM_COMMAND: {
    /* Only the commands need the block; messages that come before
     * WM_INITDIALOG would not find it. */
    TifSaveDlg *d = (TifSaveDlg *)PlugDlgParamFind((WORD)dialog, 0);
    return d ? OnCommand(dialog, d, wParam, HIWORD(lParam)) : FALSE;
  }
  }
  return FALSE;
}

/* 1 after OK, -1 after Cancel or when the dialog cannot be run, 0 when no
 * parameter block is free. The INI path is not used: the options live in
 * the library and in the record. */
extern "C" short KFTIFSHOWDLGSAVEOPTION(WORD callerWord, HWND parent, HGLOBAL fileData, LPCSTR, WORD) {
  LPFILEDATA fd = PlugLockFileData(fileData);
  if (!fd) {
    PlugReportError(TIF_MOD_SAVE, 2, 2, PLUG_MSG_BADPARAM);
    return -1;
  }
  GlobalUnlock(fileData);
  TifSaveDlg *d = (TifSaveDlg *)PlugDlgParamAlloc(sizeof(TifSaveDlg));
  if (!d)
    return 0;
  d->base.callerWord = callerWord;
  d->base.fileData = fileData;
  const PLUGDLGREPORT unreported = {0, 0, 0, 0};
  int result = PlugDialogBox(kDialog, parent, DLGPROCTIFSAVEOPTION, d, &unreported);
  PlugDlgParamFree(d);
  return result == 1 ? 1 : -1;
}
