/* ChooseColor: the 48 basic colours and 16 custom colours, and, opened in
 * full, the hue and saturation field, the luminance bar, the sample and
 * the Hue/Sat/Lum and Red/Green/Blue fields.
 *
 * The template's hidden statics COLOR_BOX1, COLOR_CUSTOM1, COLOR_RAINBOW,
 * COLOR_LUMSCROLL and COLOR_CURRENT only give the places the dialog paints
 * and takes clicks in. The custom colours go back to the caller at OK. */
#include "colormath.h"
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace cd {

namespace {

constexpr int kFieldIds[] = {COLOR_HUE, COLOR_SAT, COLOR_LUM, COLOR_RED, COLOR_GREEN, COLOR_BLUE};

struct ColorDlg {
  CHOOSECOLOR *cc = nullptr;
  HWND hwnd = 0;
  COLORREF cur = 0;
  Hls hls{160, 0, 0};
  COLORREF custom[16] = {};
  int basic = -1;      /* the chosen basic cell, -1 for none */
  int customAt = 0;    /* the custom cell the next Add fills */
  bool customChosen = false;
  bool full = false;
  bool updating = false;
  bool dragging = false;
  int dragTarget = 0;  /* COLOR_RAINBOW or COLOR_LUMSCROLL */
  std::vector<HWND> hidden; /* the right part while the dialog is small */
};

std::unordered_map<HWND, ColorDlg *> &Dialogs() {
  static std::unordered_map<HWND, ColorDlg *> m;
  return m;
}

bool Hooked(const ColorDlg *d) { return (d->cc->Flags & CC_ENABLEHOOK) && d->cc->lpfnHook; }

RECT Place(HWND dlg, int id) {
  RECT rc{0, 0, 0, 0};
  if (HWND c = GetDlgItem(dlg, id)) {
    GetWindowRect(c, &rc);
    MapWindowPoints(0, dlg, (POINT *)&rc, 2);
  }
  return rc;
}

/* The cell of a grid of cols x rows over rc. */
RECT Cell(RECT rc, int cols, int rows, int i) {
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int c = i % cols, r = i / cols;
  return RECT{rc.left + c * w / cols, rc.top + r * h / rows, rc.left + (c + 1) * w / cols,
              rc.top + (r + 1) * h / rows};
}

int CellAt(RECT rc, int cols, int rows, POINT p) {
  if (!PtInRect(&rc, p))
    return -1;
  int c = (p.x - rc.left) * cols / (rc.right - rc.left);
  int r = (p.y - rc.top) * rows / (rc.bottom - rc.top);
  return r * cols + c;
}

void Fill(HDC dc, RECT rc, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &rc, b);
  DeleteObject(b);
}

/* A swatch sunk into the face: gray above and left, white below and right. */
void Swatch(HDC dc, RECT cell, COLORREF c, bool chosen) {
  RECT in = cell;
  InflateRect(&in, -3, -3);
  if (chosen) {
    RECT ring = cell;
    InflateRect(&ring, -1, -1);
    FrameRect(dc, &ring, (HBRUSH)GetStockObject(BLACK_BRUSH));
    InflateRect(&ring, -1, -1);
    FrameRect(dc, &ring, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
  RECT edge = in;
  InflateRect(&edge, 1, 1);
  Fill(dc, edge, RGB(128, 128, 128));
  RECT lit{edge.left + 1, edge.top + 1, edge.right, edge.bottom};
  Fill(dc, lit, RGB(255, 255, 255));
  Fill(dc, in, c);
}

void DrawGrids(ColorDlg *d, HDC dc) {
  RECT basic = Place(d->hwnd, COLOR_BOX1), custom = Place(d->hwnd, COLOR_CUSTOM1);
  for (int i = 0; i < 48; ++i)
    Swatch(dc, Cell(basic, 8, 6, i), kBasicColors[i], i == d->basic);
  for (int i = 0; i < 16; ++i)
    Swatch(dc, Cell(custom, 8, 2, i), d->custom[i], d->customChosen && i == d->customAt);
}

/* The field shows hue across and saturation up, at the middle luminance. */
void DrawRainbow(ColorDlg *d, HDC dc) {
  RECT rc = Place(d->hwnd, COLOR_RAINBOW);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 1 || h <= 1)
    return;
  int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> bits((size_t)stride * (size_t)h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = HlsToRgb(Hls{x * (kHlsMax - 1) / (w - 1), kHlsMax / 2, kHlsMax - y * kHlsMax / (h - 1)});
      BYTE *p = &bits[(size_t)(h - 1 - y) * (size_t)stride + (size_t)x * 3];
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  SetDIBitsToDevice(dc, rc.left, rc.top, w, h, 0, 0, 0, (UINT)h, bits.data(), &bi, DIB_RGB_COLORS);
  /* The cross hair at the current hue and saturation. */
  int cx = rc.left + d->hls.h * (w - 1) / (kHlsMax - 1);
  int cy = rc.top + (kHlsMax - d->hls.s) * (h - 1) / kHlsMax;
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  RECT bars[] = {{cx - 8, cy - 1, cx - 3, cy + 1}, {cx + 3, cy - 1, cx + 8, cy + 1},
                 {cx - 1, cy - 8, cx + 1, cy - 3}, {cx - 1, cy + 3, cx + 1, cy + 8}};
  for (RECT b : bars) {
    IntersectRect(&b, &b, &rc);
    FillRect(dc, &b, black);
  }
}

void DrawLum(ColorDlg *d, HDC dc) {
  RECT rc = Place(d->hwnd, COLOR_LUMSCROLL);
  int h = rc.bottom - rc.top;
  if (h <= 1)
    return;
  for (int y = 0; y < h; ++y) {
    RECT row{rc.left, rc.top + y, rc.right, rc.top + y + 1};
    Fill(dc, row, HlsToRgb(Hls{d->hls.h, kHlsMax - y * kHlsMax / (h - 1), d->hls.s}));
  }
  /* The arrow right of the bar at the current luminance. */
  RECT face{rc.right + 1, rc.top - 6, rc.right + 14, rc.bottom + 6};
  Fill(dc, face, GetSysColor(COLOR_BTNFACE));
  int y = rc.top + (kHlsMax - d->hls.l) * (h - 1) / kHlsMax;
  for (int i = 0; i < 6; ++i) {
    RECT line{rc.right + 2 + i, y - i, rc.right + 3 + i, y + i + 1};
    FillRect(dc, &line, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
}

void DrawSample(ColorDlg *d, HDC dc) {
  RECT rc = Place(d->hwnd, COLOR_CURRENT);
  FrameRect(dc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
  InflateRect(&rc, -1, -1);
  RECT left = rc, right = rc;
  left.right = right.left = (rc.left + rc.right) / 2;
  Fill(dc, left, d->cur);
  Fill(dc, right, GetNearestColor(dc, d->cur));
}

void Paint(ColorDlg *d) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(d->hwnd, &ps);
  DrawGrids(d, dc);
  if (d->full) {
    DrawRainbow(d, dc);
    DrawLum(d, dc);
    DrawSample(d, dc);
  }
  EndPaint(d->hwnd, &ps);
}

void Redraw(ColorDlg *d) { InvalidateRect(d->hwnd, nullptr, FALSE); }

void ShowFields(ColorDlg *d, int except) {
  d->updating = true;
  int values[] = {d->hls.h, d->hls.s, d->hls.l, GetRValue(d->cur), GetGValue(d->cur), GetBValue(d->cur)};
  for (int i = 0; i < 6; ++i)
    if (kFieldIds[i] != except)
      SetDlgItemInt(d->hwnd, kFieldIds[i], (UINT)values[i], FALSE);
  d->updating = false;
}

void SetColor(ColorDlg *d, COLORREF c, int except = 0) {
  d->cur = c & 0x00FFFFFF;
  Hls hls = RgbToHls(d->cur);
  if (hls.s == 0)
    hls.h = d->hls.h; /* a gray keeps the hue it was reached from */
  d->hls = hls;
  ShowFields(d, except);
  Redraw(d);
}

void SetHls(ColorDlg *d, Hls hls, int except = 0) {
  d->hls = hls;
  d->cur = HlsToRgb(hls);
  ShowFields(d, except);
  Redraw(d);
}

void FieldChanged(ColorDlg *d, int id) {
  if (d->updating)
    return;
  BOOL ok = FALSE;
  int v = (int)GetDlgItemInt(d->hwnd, id, &ok, FALSE);
  if (!ok)
    return;
  int max = id == COLOR_HUE ? kHlsMax - 1 : id <= COLOR_LUM ? kHlsMax : 255;
  if (v > max) {
    v = max;
    d->updating = true;
    SetDlgItemInt(d->hwnd, id, (UINT)v, FALSE);
    d->updating = false;
  }
  Hls hls = d->hls;
  COLORREF c = d->cur;
  switch (id) {
  case COLOR_HUE: hls.h = v; break;
  case COLOR_SAT: hls.s = v; break;
  case COLOR_LUM: hls.l = v; break;
  case COLOR_RED: c = RGB(v, GetGValue(c), GetBValue(c)); break;
  case COLOR_GREEN: c = RGB(GetRValue(c), v, GetBValue(c)); break;
  case COLOR_BLUE: c = RGB(GetRValue(c), GetGValue(c), v); break;
  }
  d->basic = -1;
  if (id <= COLOR_LUM)
    SetHls(d, hls, id);
  else
    SetColor(d, c, id);
}

void Expand(ColorDlg *d) {
  if (d->full)
    return;
  d->full = true;
  for (HWND c : d->hidden)
    ShowWindow(c, SW_SHOW);
  d->hidden.clear();
  RECT wr;
  GetWindowRect(d->hwnd, &wr);
  RECT all = Place(d->hwnd, COLOR_ADD), lum = Place(d->hwnd, COLOR_LUMSCROLL);
  RECT cr;
  GetClientRect(d->hwnd, &cr);
  int want = std::max(all.right, lum.right + 14) + (all.right > 0 ? 8 : 0);
  int grow = want - cr.right;
  if (grow > 0)
    SetWindowPos(d->hwnd, 0, 0, 0, wr.right - wr.left + grow, wr.bottom - wr.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  if (HWND mix = GetDlgItem(d->hwnd, COLOR_MIX)) {
    if (GetFocus() == mix)
      SetFocus(GetDlgItem(d->hwnd, COLOR_HUE));
    EnableWindow(mix, FALSE);
  }
  Redraw(d);
}

/* The small dialog ends right of the Define Custom Colors button. */
void Shrink(ColorDlg *d) {
  RECT mix = Place(d->hwnd, COLOR_MIX), box = Place(d->hwnd, COLOR_BOX1);
  int cut = std::max(mix.right, box.right) + 6;
  for (HWND c = GetWindow(d->hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT rc;
    GetWindowRect(c, &rc);
    MapWindowPoints(0, d->hwnd, (POINT *)&rc, 2);
    if (rc.left >= cut && (GetWindowLong(c, GWL_STYLE) & WS_VISIBLE)) {
      ShowWindow(c, SW_HIDE);
      d->hidden.push_back(c);
    }
  }
  RECT wr, cr;
  GetWindowRect(d->hwnd, &wr);
  GetClientRect(d->hwnd, &cr);
  if (cut < cr.right)
    SetWindowPos(d->hwnd, 0, 0, 0, wr.right - wr.left - (cr.right - cut), wr.bottom - wr.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void Init(ColorDlg *d) {
  CHOOSECOLOR *cc = d->cc;
  if (cc->lpCustColors)
    std::memcpy(d->custom, cc->lpCustColors, sizeof d->custom);
  else
    std::fill(std::begin(d->custom), std::end(d->custom), RGB(255, 255, 255));
  COLORREF start = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0x00FFFFFF : 0;
  for (int i = 0; i < 48 && d->basic < 0; ++i)
    if (kBasicColors[i] == start)
      d->basic = i;
  if (d->basic < 0)
    for (int i = 0; i < 16; ++i)
      if (d->custom[i] == start) {
        d->customAt = i;
        d->customChosen = true;
        break;
      }
  for (int id : kFieldIds)
    SendDlgItemMessage(d->hwnd, id, EM_LIMITTEXT, 3, 0);
  for (int id : {COLOR_BOX1, COLOR_CUSTOM1, COLOR_RAINBOW, COLOR_LUMSCROLL, COLOR_CURRENT})
    if (HWND place = GetDlgItem(d->hwnd, id))
      ShowWindow(place, SW_HIDE);
  SetColor(d, start);
  if (!(cc->Flags & CC_SHOWHELP))
    if (HWND help = GetDlgItem(d->hwnd, pshHelp))
      ShowWindow(help, SW_HIDE);
  if (cc->Flags & CC_FULLOPEN) {
    d->full = true;
    EnableWindow(GetDlgItem(d->hwnd, COLOR_MIX), FALSE);
  } else {
    Shrink(d);
    if (cc->Flags & CC_PREVENTFULLOPEN)
      EnableWindow(GetDlgItem(d->hwnd, COLOR_MIX), FALSE);
  }
}

void PickAt(ColorDlg *d, POINT p, bool press) {
  if (press) {
    int i = CellAt(Place(d->hwnd, COLOR_BOX1), 8, 6, p);
    if (i >= 0) {
      d->basic = i;
      d->customChosen = false;
      SetColor(d, kBasicColors[i]);
      return;
    }
    i = CellAt(Place(d->hwnd, COLOR_CUSTOM1), 8, 2, p);
    if (i >= 0) {
      d->basic = -1;
      d->customAt = i;
      d->customChosen = true;
      SetColor(d, d->custom[i]);
      return;
    }
    if (!d->full)
      return;
    RECT rb = Place(d->hwnd, COLOR_RAINBOW), lum = Place(d->hwnd, COLOR_LUMSCROLL);
    lum.right += 14;
    d->dragTarget = PtInRect(&rb, p) ? COLOR_RAINBOW : PtInRect(&lum, p) ? COLOR_LUMSCROLL : 0;
    if (!d->dragTarget)
      return;
    d->dragging = true;
    SetCapture(d->hwnd);
  }
  if (!d->dragging)
    return;
  Hls hls = d->hls;
  if (d->dragTarget == COLOR_RAINBOW) {
    RECT rc = Place(d->hwnd, COLOR_RAINBOW);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    hls.h = std::clamp((int)(p.x - rc.left) * (kHlsMax - 1) / std::max(w - 1, 1), 0, kHlsMax - 1);
    hls.s = std::clamp(kHlsMax - (int)(p.y - rc.top) * kHlsMax / std::max(h - 1, 1), 0, kHlsMax);
  } else {
    RECT rc = Place(d->hwnd, COLOR_LUMSCROLL);
    int h = rc.bottom - rc.top;
    hls.l = std::clamp(kHlsMax - (int)(p.y - rc.top) * kHlsMax / std::max(h - 1, 1), 0, kHlsMax);
  }
  d->basic = -1;
  SetHls(d, hls);
}

void Ok(ColorDlg *d) {
  CHOOSECOLOR *cc = d->cc;
  COLORREF was = cc->rgbResult;
  cc->rgbResult = d->cur;
  if (Hooked(d) && cc->lpfnHook(d->hwnd, Registered(COLOROKSTRING), 0, (LPARAM)cc)) {
    cc->rgbResult = was;
    return;
  }
  if (cc->lpCustColors)
    std::memcpy(cc->lpCustColors, d->custom, sizeof d->custom);
  EndDialog(d->hwnd, 1);
}

void Command(ColorDlg *d, WPARAM id, WORD code) {
  switch (id) {
  case IDOK:
    Ok(d);
    break;
  case IDCANCEL:
    SetError(0);
    EndDialog(d->hwnd, 0);
    break;
  case pshHelp:
    Help(d->cc->hwndOwner, d->hwnd, d->cc);
    break;
  case COLOR_MIX:
    Expand(d);
    break;
  case COLOR_ADD:
    d->custom[d->customAt] = d->cur;
    d->customChosen = true;
    Redraw(d);
    d->customAt = (d->customAt + 1) % 16;
    break;
  default:
    if (code == EN_CHANGE && id >= COLOR_HUE && id <= COLOR_BLUE)
      FieldChanged(d, (int)id);
  }
}

BOOL CALLBACK ColorDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto *d = (ColorDlg *)lp;
    d->hwnd = h;
    Dialogs()[h] = d;
    Init(d);
    if (Hooked(d))
      return (BOOL)d->cc->lpfnHook(h, WM_INITDIALOG, wp, (LPARAM)d->cc);
    return TRUE;
  }
  auto it = Dialogs().find(h);
  if (it == Dialogs().end())
    return FALSE;
  ColorDlg *d = it->second;
  if (msg == WM_NCDESTROY) {
    if (Hooked(d))
      d->cc->lpfnHook(h, msg, wp, lp);
    Dialogs().erase(it);
    return FALSE;
  }
  if (Hooked(d))
    if (UINT r = d->cc->lpfnHook(h, msg, wp, lp))
      return msg == WM_CTLCOLOR ? (BOOL)r : TRUE;
  if (msg == Registered(SETRGBSTRING)) {
    d->basic = -1;
    SetColor(d, (COLORREF)lp);
    return TRUE;
  }
  switch (msg) {
  case WM_PAINT:
    Paint(d);
    return TRUE;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    PickAt(d, MAKEPOINT((DWORD)lp), true);
    return TRUE;
  case WM_MOUSEMOVE:
    if (d->dragging)
      PickAt(d, MAKEPOINT((DWORD)lp), false);
    return TRUE;
  case WM_LBUTTONUP:
    if (d->dragging) {
      d->dragging = false;
      ReleaseCapture();
    }
    return TRUE;
  case WM_COMMAND:
    Command(d, wp, HIWORD(lp));
    return TRUE;
  }
  return FALSE;
}

} // namespace

} // namespace cd

extern "C" BOOL WINAPI ChooseColor(CHOOSECOLOR FAR *cc) {
  cd::SetError(0);
  if (!cc || !cd::CheckRecord(cc->lStructSize, sizeof(CHOOSECOLOR), cc->Flags & CC_ENABLEHOOK,
                              (const void *)cc->lpfnHook))
    return FALSE;
  cd::ColorDlg d;
  d.cc = cc;
  int r = cd::RunDialog("COLORDLG", cc->Flags & CC_ENABLETEMPLATE,
                        cc->Flags & CC_ENABLETEMPLATEHANDLE, (HINSTANCE)cc->hInstance,
                        cc->lpTemplateName, cc->hwndOwner, cd::ColorDlgProc, (LPARAM)&d);
  return r == 1;
}
