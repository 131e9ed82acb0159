/* Formatted text: DrawText's lines, word breaks, alignment, tabs and
 * mnemonic underlines, and GrayString. */
#include "fontengine.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace lv {
namespace {

/* One line to draw: its characters and the index of the character under
 * a mnemonic underline (or -1). */
struct Line {
  std::string text;
  int mnemonic = -1;
};

/* Width of a line in device units, tabs expanded to stops every eight
 * average character widths. */
int LineWidth(const Dc *dc, const std::string &s, bool tabs, int tabWidth) {
  int w = 0;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && !(tabs && s[i] == '\t'))
      continue;
    w += TextWidthDev(dc, s.data() + start, (int)(i - start));
    if (i < s.size())
      w = (w / tabWidth + 1) * tabWidth;
    start = i + 1;
  }
  return w;
}

/* Removes the ampersands: "&&" is one, "&x" underlines x. */
Line StripPrefix(const std::string &s, bool prefix) {
  Line l;
  for (size_t i = 0; i < s.size(); ++i) {
    if (prefix && s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&')
        l.mnemonic = (int)l.text.size();
    }
    l.text += s[i];
  }
  return l;
}

std::vector<Line> Layout(const Dc *dc, const std::string &all, UINT fmt, int maxWidth,
                         int tabWidth) {
  bool prefix = !(fmt & DT_NOPREFIX), tabs = fmt & DT_EXPANDTABS;
  std::vector<std::string> paras;
  if (fmt & DT_SINGLELINE) {
    std::string one;
    for (char c : all)
      if (c != '\r' && c != '\n')
        one += c;
    paras.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\r' || all[i] == '\n') {
        paras.push_back(cur);
        cur.clear();
        if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
          ++i;
        continue;
      }
      cur += all[i];
    }
    paras.push_back(cur);
  }
  std::vector<Line> lines;
  for (const std::string &p : paras) {
    if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
      lines.push_back(StripPrefix(p, prefix));
      continue;
    }
    /* Break at spaces; a word longer than the line stays whole. */
    size_t pos = 0;
    do {
      size_t end = pos, lastFit = std::string::npos;
      while (end <= p.size()) {
        size_t next = p.find(' ', end);
        if (next == std::string::npos)
          next = p.size();
        Line trial = StripPrefix(p.substr(pos, next - pos), prefix);
        if (LineWidth(dc, trial.text, tabs, tabWidth) > maxWidth && lastFit != std::string::npos)
          break;
        lastFit = next;
        end = next + 1;
        if (next == p.size())
          break;
      }
      lines.push_back(StripPrefix(p.substr(pos, lastFit - pos), prefix));
      pos = lastFit;
      while (pos < p.size() && p[pos] == ' ')
        ++pos;
    } while (pos < p.size());
  }
  return lines;
}

} // namespace
} // namespace lv

using namespace lv;

extern "C" {

int DrawText(HDC hdc, LPCSTR str, int count, RECT *rc, UINT fmt) {
  Dc *dc = DcGet(hdc);
  if (!dc || !str || !rc)
    return 0;
  if (count < 0)
    count = (int)strlen(str);
  const RealFont &f = DcFont(dc);
  RECT d = DevRect(dc, rc->left, rc->top, rc->right, rc->bottom);
  int tabWidth = std::max(1, 8 * f.aveWidth);
  std::vector<Line> lines = Layout(dc, std::string(str, (size_t)count), fmt, d.right - d.left,
                                   tabWidth);
  int lineH = f.Height() + ((fmt & DT_EXTERNALLEADING) ? f.externalLeading : 0);
  int total = lineH * (int)lines.size();
  bool tabs = fmt & DT_EXPANDTABS;
  if (fmt & DT_CALCRECT) {
    int widest = 0;
    for (const Line &l : lines)
      widest = std::max(widest, LineWidth(dc, l.text, tabs, tabWidth));
    if (!(fmt & DT_WORDBREAK) || widest > d.right - d.left)
      d.right = d.left + widest;
    d.bottom = d.top + total;
    POINT b = ToLogical(dc, d.right, d.bottom);
    rc->right = b.x;
    rc->bottom = b.y;
    return (int)((long long)total * std::abs(dc->st.wExt.y) / std::abs(dc->st.vExt.y));
  }
  int y = d.top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER)
      y = d.top + (d.bottom - d.top - lineH) / 2;
    else if (fmt & DT_BOTTOM)
      y = d.bottom - lineH;
  }
  Region clip = EffectiveClip(dc);
  if (!(fmt & DT_NOCLIP))
    clip = Combine(clip,
                   Region::Rect(d.left + dc->origin.x, d.top + dc->origin.y,
                                d.right + dc->origin.x, d.bottom + dc->origin.y),
                   RGN_AND);
  /* A metafile gets each run as text output at its logical point, drawn
   * from the top left. */
  UINT oldAlign = dc->st.textAlign;
  if (dc->meta)
    SetTextAlign(hdc, TA_LEFT | TA_TOP);
  auto run = [&](int px, int py, const char *s, int n) {
    if (dc->meta) {
      POINT lp = ToLogical(dc, px, py);
      DrawTextRun(dc, lp.x, lp.y, 0, nullptr, s, n, nullptr);
    } else {
      DrawTextRunAt(dc, POINT{px, py}, s, n, clip);
    }
  };
  for (const Line &l : lines) {
    int w = LineWidth(dc, l.text, tabs, tabWidth);
    int x = d.left;
    if (fmt & DT_CENTER)
      x = d.left + (d.right - d.left - w) / 2;
    else if (fmt & DT_RIGHT)
      x = d.right - w;
    int pen = x;
    size_t start = 0;
    for (size_t i = 0; i <= l.text.size(); ++i) {
      if (i < l.text.size() && !(tabs && l.text[i] == '\t'))
        continue;
      run(pen, y, l.text.data() + start, (int)(i - start));
      pen += TextWidthDev(dc, l.text.data() + start, (int)(i - start));
      if (i < l.text.size())
        pen = x + ((pen - x) / tabWidth + 1) * tabWidth;
      start = i + 1;
    }
    if (l.mnemonic >= 0) {
      int ux = x + LineWidth(dc, l.text.substr(0, (size_t)l.mnemonic), tabs, tabWidth);
      int uw = f.advance[(BYTE)l.text[(size_t)l.mnemonic]];
      int uy = y + f.ascent + f.underlinePos;
      FillDevRect(dc, RECT{ux, uy, ux + uw, uy + f.underlineThick}, dc->st.text, &clip);
    }
    y += lineH;
  }
  if (dc->meta)
    SetTextAlign(hdc, oldAlign);
  return (int)((long long)(y - d.top) * std::abs(dc->st.wExt.y) / std::abs(dc->st.vExt.y));
}

BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                int w, int h) {
  Dc *dc = DcGet(hdc);
  if (!dc || (!proc && !data))
    return FALSE;
  const char *s = (const char *)data;
  if (!proc && count == 0)
    count = (int)strlen(s);
  if (!w || !h) {
    if (proc)
      return FALSE;
    SIZE sz;
    GetTextExtentPoint(hdc, s, count, &sz);
    w = w ? w : sz.cx;
    h = h ? h : sz.cy;
  }
  /* The text goes black on white into a monochrome bitmap, which is then
   * laid on the DC through a 50% gray: every other pixel of the text. */
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bm = CreateBitmap(std::max(w, 1), std::max(h, 1), 1, 1, nullptr);
  if (!mem || !bm) {
    DeleteDC(mem);
    DeleteObject(bm);
    return FALSE;
  }
  HGDIOBJ oldBm = SelectObject(mem, bm);
  SelectObject(mem, dc->st.font);
  PatBlt(mem, 0, 0, w, h, WHITENESS);
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, TRANSPARENT);
  BOOL ok = proc ? proc(mem, data, count) : TextOut(mem, 0, 0, s, count);
  if (ok) {
    Dc *md = DcGet(mem);
    /* A gray brush has no gray to show on a monochrome device: there the
     * text colour's every other pixel is the gray. */
    bool mono = dc->surf && dc->surf->fmt == PixFmt::Mono;
    lv::Paint ink = (brush && !mono) ? BrushPaint(dc, brush, true) : SolidPaint(dc, dc->st.text);
    POINT p = ToDevice(dc, x, y);
    std::vector<std::vector<int>> rows((size_t)h);
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx)
        if (GetPx(*md->surf, xx, yy) == 0 && ((xx + yy) & 1) == 0)
          rows[(size_t)yy].insert(rows[(size_t)yy].end(), {p.x + xx, p.x + xx + 1});
    Region r = RegionFromRows(p.y, rows);
    r.Offset(dc->origin.x, dc->origin.y);
    if (dc->surf)
      FillRegion(*dc->surf, Combine(r, EffectiveClip(dc), RGN_AND), ink, R2_COPYPEN);
  }
  SelectObject(mem, GetStockObject(SYSTEM_FONT));
  SelectObject(mem, oldBm);
  DeleteDC(mem);
  DeleteObject(bm);
  return ok;
}

} // extern "C"
