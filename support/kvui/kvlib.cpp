/* KVUI's library entry and exit, its client count, and the GDI objects
 * that every control of every module shares: the ten bitmaps, the grey
 * pen, the bold dialog font and the checker brush. */
#include "kvint.h"

#include <cstdlib>
#include <initializer_list>

KvShared Kv;

namespace {

const char *const kBitmapNames[KVBM_COUNT] = {
    "RADIOD", "RADIOU", "RADIOUS", "CHECKD", "CHECKU", "CHECKU_G", "SPIND", "SPINU", "SPINL", "SPINR",
};

/* The bold font from strings 500 (face), 501 (points, at least 6) and 502
 * (character set). */
HFONT MakeBoldFont(void) {
  char face[LF_FACESIZE] = "", points[8] = "", charset[8] = "";
  LoadString(Kv.instance, 500, face, sizeof face);
  LoadString(Kv.instance, 501, points, sizeof points);
  LoadString(Kv.instance, 502, charset, sizeof charset);
  int pt = atoi(points);
  if (pt < 6)
    pt = 6;
  int height = -(pt * Kv.logPixelsY / 72);
  return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, (BYTE)atoi(charset), OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

/* An 8 x 8 pattern brush whose pixels alternate light grey and white. */
HBRUSH MakeChecker(void) {
  HDC screen = GetDC(0);
  HBITMAP bm = CreateCompatibleBitmap(screen, 8, 8);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  HBRUSH brush = 0;
  if (bm && mem) {
    HBITMAP old = (HBITMAP)SelectObject(mem, bm);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        SetPixel(mem, x, y, (x + y) & 1 ? KV_WHITE : KV_LTGRAY);
    SelectObject(mem, old);
    brush = CreatePatternBrush(bm);
  }
  if (mem)
    DeleteDC(mem);
  if (bm)
    DeleteObject(bm);
  return brush;
}

/* The library's own classes: global, the arrow cursor, no icon, no
 * background brush, no menu. */
struct OwnClass {
  LPCSTR name;
  WNDPROC proc;
  UINT style;
  int clsExtra, wndExtra;
};
const OwnClass kOwnClasses[] = {
    {KV_STATIC_CLASS, STATIC3DWNDPROC, 0, 0, 2},
    {KV_GROUP_CLASS, GROUP3DWNDPROC, 0, 0, 2},
    {KV_RADIO_CLASS, BUTTON3DWNDPROC, 0, 2, 12},
    {KV_CHECK_CLASS, BUTTON3DWNDPROC, 0, 2, 12},
    {KV_ICONBUTTON_CLASS, ICONBUTTONWNDPROC, 0, 2, 16},
    {KV_SLIDER_CLASS, SLIDERWNDPROC, CS_DBLCLKS, 2, 26},
    {KV_SPINBUTTON_CLASS, SPINBUTTONWNDPROC, 0, 2, 12},
};

BOOL RegisterOwnClasses(HINSTANCE inst) {
  for (const OwnClass &c : kOwnClasses) {
    WNDCLASS wc{};
    wc.style = c.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    wc.cbClsExtra = c.clsExtra;
    wc.cbWndExtra = c.wndExtra;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = c.name;
    if (!RegisterClass(&wc))
      return FALSE;
  }
  return TRUE;
}

void ReadMetrics(void) {
  if (HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
    Kv.screenW = GetDeviceCaps(ic, HORZRES);
    Kv.screenH = GetDeviceCaps(ic, VERTRES);
    Kv.logPixelsY = GetDeviceCaps(ic, LOGPIXELSY);
    DeleteDC(ic);
  }
  if (Kv.logPixelsY <= 0)
    Kv.logPixelsY = 96;
  Kv.captionH = GetSystemMetrics(SM_CYCAPTION);
}

} // namespace

BOOL KvCreateObjects(void) {
  BOOL ok = TRUE;
  for (int i = 0; i < KVBM_COUNT; i++)
    ok = (Kv.bitmaps[i] = LoadBitmap(Kv.instance, kBitmapNames[i])) != 0 && ok;
  ok = (Kv.greyPen = CreatePen(PS_SOLID, 1, KV_DKGRAY)) != 0 && ok;
  ok = (Kv.boldFont = MakeBoldFont()) != 0 && ok;
  ok = (Kv.checker = MakeChecker()) != 0 && ok;
  if (!ok) {
    KvDeleteObjects();
    return FALSE;
  }
  Kv.objectsExist = TRUE;
  return TRUE;
}

void KvDeleteObjects(void) {
  for (HBITMAP &bm : Kv.bitmaps) {
    if (bm)
      DeleteObject(bm);
    bm = 0;
  }
  HGDIOBJ others[] = {Kv.greyPen, Kv.boldFont, Kv.checker};
  for (HGDIOBJ o : others)
    if (o)
      DeleteObject(o);
  Kv.greyPen = 0;
  Kv.boldFont = 0;
  Kv.checker = 0;
  Kv.objectsExist = FALSE;
}

extern "C" {

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  Kv.instance = hInstance;
  ReadMetrics();
  if (!Kv3dRegister(hInstance) || !RegisterOwnClasses(hInstance))
    return 0;
  if (!KvCreateObjects())
    return 0;
  KvMsgBoxReset();
  for (int i = 0; i < KV_BUTTON_TEXTS; i++)
    if (!LoadString(hInstance, 7001 + i, Kv.buttonText[i], KV_BUTTON_TEXT_SIZE))
      return 0;
  return 1;
}

short UIREGISTER(HINSTANCE) {
  if (!Kv.objectsExist && !KvCreateObjects())
    return 0;
  Kv.clients++;
  return 1;
}

short UIUNREGISTER(HINSTANCE) {
  if (Kv.clients <= 0)
    return 1;
  if (--Kv.clients == 0)
    KvDeleteObjects();
  return 1;
}

int WEP(int exitType) {
  if (exitType == WEP_FREE_DLL || exitType == WEP_SYSTEM_EXIT) {
    for (LPCSTR name : {KV_LISTBOX_CLASS, KV_COMBOBOX_CLASS, KV_EDIT_CLASS})
      UnregisterClass(name, Kv.instance);
    for (const OwnClass &c : kOwnClasses)
      UnregisterClass(c.name, Kv.instance);
  }
  return 1;
}

} // extern "C"
