/* The default output range: the output shadow and highlight with which
 * the level dialogs start every channel, kept in [UI] "OutShadow" and
 * "OutHighlight" of the private INI file and set in dialog 803, "Default
 * Output Range" (Tune command 16402). */
#include "tuneeng.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "kvui.h"
#include "msgbox.h"

short TuneOutShadow = 0;
short TuneOutHighlight = 255;

namespace {

enum { DLG_OUTRANGE = 803, ID_SHADOW = 71, ID_HIGHLIGHT = 72, ID_SHADOWSPIN = 161, ID_HIGHLIGHTSPIN = 162 };
enum : UINT { IDS_SHADOWKEY = 1255, IDS_HIGHLIGHTKEY = 1256, IDS_INVALID = 2003, IDS_RANGE = 2004,
              IDS_ORDER = 2015 };

short ReadKey(UINT keyId, short def) {
  char key[32];
  IniString(keyId, key, sizeof key);
  return (short)GetPrivateProfileInt(IniSectionUi, key, def, IniPaths.privateIni);
}

/* An edit of 0..255; -1 after the message, with the focus on it. */
short ReadLevel(HWND dialog, int item) {
  BOOL ok = FALSE;
  const UINT v = GetDlgItemInt(dialog, item, &ok, FALSE);
  if (!ok)
    MsgBoxById(dialog, IDS_INVALID, 0, 0);
  else if (v > 255)
    MsgBoxById(dialog, IDS_RANGE, 0, 255);
  else
    return (short)v;
  DlgFocusItem(dialog, item);
  return -1;
}

void Init(HWND dialog) {
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_SHADOWSPIN), 0, 255, MAKELONG(TuneOutShadow, ID_SHADOW));
  SETSPINBUTTONATTR(GetDlgItem(dialog, ID_HIGHLIGHTSPIN), 0, 255, MAKELONG(TuneOutHighlight, ID_HIGHLIGHT));
  WndCenterPopup(dialog, POPUP_CENTRE);
}

void Ok(HWND dialog) {
  const short shadow = ReadLevel(dialog, ID_SHADOW);
  if (shadow < 0)
    return;
  const short highlight = ReadLevel(dialog, ID_HIGHLIGHT);
  if (highlight < 0)
    return;
  if (highlight < shadow) {
    MsgBoxById(dialog, IDS_ORDER, 0, 0);
    DlgFocusItem(dialog, ID_SHADOW);
    return;
  }
  TuneOutShadow = shadow;
  TuneOutHighlight = highlight;
  EndDialog(dialog, 1);
}

} // namespace

/* Equal values move apart by one (the highlight up when the shadow is
 * already 0, so that the shadow stays below the highlight); crossed ones
 * give the full range; each is then held inside 0..255. */
short TuneLoadOutputRange(void) {
  short shadow = ReadKey(IDS_SHADOWKEY, 0), highlight = ReadKey(IDS_HIGHLIGHTKEY, 255);
  if (shadow == highlight) {
    if (shadow > 0)
      shadow--;
    else
      highlight++;
  }
  if (highlight < shadow) {
    shadow = 0;
    highlight = 255;
  }
  if (shadow < 0 || shadow > 255)
    shadow = 0;
  if (highlight < 0 || highlight > 255)
    highlight = 255;
  TuneOutShadow = shadow;
  TuneOutHighlight = highlight;
  return 1;
}

void TuneSaveOutputRange(void) {
  IniWriteIntById(IniSectionUi, IDS_SHADOWKEY, TuneOutShadow);
  IniWriteIntById(IniSectionUi, IDS_HIGHLIGHTKEY, TuneOutHighlight);
}

short TuneRunOutputRange(void) {
  return (short)DlgRunModal(AppInstance, DLG_OUTRANGE, AppFrameWindow, TuneOutputRangeDlgProc);
}

BOOL CALLBACK TuneOutputRangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}
