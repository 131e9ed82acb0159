/* OK of the clipboard Save dialog: a ".CLP" save warns of the desktop
 * clipboard's formats it leaves out, the typed name gets its extension
 * and directory, an existing file open in a window is never written, any
 * other is replaced only after the question, and a drive that may be too
 * small is asked about. Every refusal keeps the dialog open with the
 * focus on the name. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "dlgutil.h"
#include "fsave.h"
#include "fsaveas.h"
#include "kmisc.h"
#include "msgbox.h"
#include "filecommon.h"

#include <commdlg.h>

#include <cstring>

namespace {

constexpr int kNameField = edt1, kTypeList = cmb1;
constexpr UINT IDS_OTHERFORMATS = 492, IDS_REPLACE = 129, IDS_OPENELSEWHERE = 6058, IDS_LOWSPACE = 3996;
/* What a save needs beyond the image: 8,192 + 4 x 65,536 bytes. */
constexpr long long kSpaceMargin = 270336;

BOOL Refuse(HWND dialog) {
  DlgFocusItem(dialog, kNameField);
  return FALSE;
}

BOOL LastPartHasDot(LPCSTR name) {
  LPCSTR last = strrchr(name, '\\');
  last = last ? last + 1 : name;
  return strchr(last, '.') != nullptr;
}

/* The name behind the current directory unless it names its drive; FALSE
 * when it does not fit. */
BOOL FullPath(LPCSTR name, LPSTR full, int size) {
  char dir[260] = "";
  KXMISCDOSGETCURPATH(dir);
  return FileJoinToDirectory(dir, name, full, size);
}

BOOL Exists(LPCSTR path) {
  OFSTRUCT of;
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

} // namespace

BOOL ClipSaveOnOk(HWND dialog, BOOL ticked, short width, short height, short bits, LPSTR path, int size) {
  if (ticked && !ClipOwnInUse()) {
    BOOL other = ClipWindowsHasOtherFormats(dialog);
    if (other && MsgBoxById(dialog, IDS_OTHERFORMATS, 0, 0) != IDYES)
      return Refuse(dialog);
  }
  char name[256];
  GetDlgItemText(dialog, kNameField, name, sizeof name);
  if (!name[0] || strchr(name, '*') || strchr(name, '?'))
    return Refuse(dialog);
  if (!LastPartHasDot(name)) {
    LRESULT item = SendDlgItemMessage(dialog, kTypeList, CB_GETCURSEL, 0, 0);
    LPCSTR ext = ticked ? (ClipOwnInUse() ? ".CLI" : ".CLP") : FileSaveFilterExt(item < 0 ? 0 : (short)(item + 1));
    if (ext && lstrlen(name) + lstrlen(ext) < (int)sizeof name)
      lstrcat(name, ext);
  }
  if (!FullPath(name, path, size))
    return Refuse(dialog);
  if (Exists(path)) {
    if (FileIsOpenElsewhere(path, 0, 0, TRUE)) {
      MsgBoxById(dialog, IDS_OPENELSEWHERE, (LPARAM)(LPCSTR)path, 0);
      return Refuse(dialog);
    }
    if (MsgBoxById(dialog, IDS_REPLACE, (LPARAM)(LPCSTR)path, 0) != IDYES)
      return Refuse(dialog);
  }
  short drive = (short)((path[0] | 0x20) - 'a' + 1);
  LONG free = path[1] == ':' ? VmGetDiskFree(drive) : -1;
  long long needed = (long long)width * height * bits / 8 + kSpaceMargin;
  if ((free < 0 || (long long)free < needed) && MsgBoxById(dialog, IDS_LOWSPACE, 0, 0) != IDYES)
    return Refuse(dialog);
  return TRUE;
}
