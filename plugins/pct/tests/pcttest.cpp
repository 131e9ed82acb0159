#include "pcttest.h"

std::string Be16(int v) { return std::string{(char)((v >> 8) & 0xFF), (char)(v & 0xFF)}; }

std::string Be32(uint32_t v) { return Be16((int)(v >> 16)) + Be16((int)(v & 0xFFFF)); }

std::string QdRect(int top, int left, int bottom, int right) {
  return Be16(top) + Be16(left) + Be16(bottom) + Be16(right);
}

std::string QdRgb(int r, int g, int b) { return Be16(r * 257) + Be16(g * 257) + Be16(b * 257); }

std::string PackRow(const std::string &row, int unit) {
  std::string out;
  size_t n = row.size() / unit, i = 0;
  auto same = [&](size_t a, size_t b) { return row.compare(a * unit, unit, row, b * unit, unit) == 0; };
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && same(i, i + run))
      run++;
    if (run >= 3) {
      out += (char)(1 - (int)run);
      out += row.substr(i * unit, unit);
      i += run;
      continue;
    }
    size_t lit = 0;
    while (i + lit < n && lit < 128 && !(i + lit + 2 < n && same(i + lit, i + lit + 1) && same(i + lit, i + lit + 2)))
      lit++;
    out += (char)(lit - 1);
    out += row.substr(i * unit, lit * unit);
    i += lit;
  }
  return out;
}

void PictBuilder::Op(int op, const std::string &data) {
  if (version == 2) {
    if (ops.size() % 2)
      ops += '\0';
    ops += Be16(op);
  } else {
    ops += (char)op;
  }
  ops += data;
}

std::string PictBuilder::Build() const {
  std::string frame = QdRect(top, left, bottom, right);
  std::string s(512, '\0');
  s += Be16(0) + frame;
  if (version == 2)
    s += Be16(0x0011) + Be16(0x02FF) + Be16(0x0C00) + Be16(-2) + Be16(0) + Be32(72u << 16) + Be32(72u << 16) + frame +
         Be32(0);
  else
    s += std::string{0x11, 0x01};
  s += ops;
  if (end) {
    if (version == 2)
      s += std::string(ops.size() % 2, '\0') + Be16(0x00FF);
    else
      s += '\xFF';
  }
  return s;
}

namespace {

std::string Record(const PixmapSpec &s, int rowBytesWord, int pixelType, int cmpSize) {
  return Be16(rowBytesWord) + QdRect(s.top, s.left, s.top + s.height, s.left + s.width) + Be16(0) +
         Be16(s.packType) + Be32(0) + Be32((uint32_t)s.hres << 16) + Be32((uint32_t)s.vres << 16) +
         Be16(pixelType) + Be16(s.pixelSize) + Be16(s.cmpCount) + Be16(cmpSize) + Be32(0) + Be32(0) + Be32(0);
}

std::string Rows(const PixmapSpec &s, int countBytes, int unit) {
  std::string out;
  for (const std::string &row : s.rows) {
    if (!s.pack) {
      out += row;
      continue;
    }
    std::string p = PackRow(row, unit);
    out += countBytes == 2 ? Be16((int)p.size()) : std::string(1, (char)p.size());
    out += p;
  }
  return out;
}

std::string Rects(const PixmapSpec &s) {
  std::string bounds = QdRect(s.top, s.left, s.top + s.height, s.left + s.width);
  return (s.src.empty() ? bounds : s.src) + (s.dst.empty() ? bounds : s.dst) + Be16(0);
}

} // namespace

std::string IndexedPixmap(const PixmapSpec &s) {
  int n = (int)s.table.size() / 3;
  std::string table = Be32(0) + Be16(0) + Be16(n - 1);
  for (int i = 0; i < n; i++)
    table += Be16(i) + QdRgb((unsigned char)s.table[3 * i], (unsigned char)s.table[3 * i + 1],
                             (unsigned char)s.table[3 * i + 2]);
  return Record(s, 0x8000 | s.rowBytes, 0, s.pixelSize) + table + Rects(s) + Rows(s, s.rowBytes > 250 ? 2 : 1, 1);
}

std::string DirectPixmap(const PixmapSpec &s) {
  int unpacked = s.pixelSize == 16 ? 2 * s.width : s.width * s.cmpCount;
  return Be32(0xFF) + Record(s, 0x8000 | s.rowBytes, 16, s.pixelSize == 16 ? 5 : 8) + Rects(s) +
         Rows(s, unpacked > 250 ? 2 : 1, s.pixelSize == 16 ? 2 : 1);
}

/* Lines, rectangles, rounded rectangles, ovals, arcs, a polygon, regions
 * and text, in colours, on a 120 x 80 frame. */
std::string PictDrawing() {
  PictBuilder b;
  b.bottom = 80, b.right = 120;
  b.Op(0x1E);
  b.Op(0x1A, QdRgb(200, 0, 0));
  b.Op(0x07, Be16(2) + Be16(2));
  b.Op(0x20, Be16(4) + Be16(4) + Be16(20) + Be16(60));
  b.Op(0x22, Be16(24) + Be16(4) + std::string{40, (char)0xF8});
  b.Op(0x1A, QdRgb(0, 0, 200));
  b.Op(0x07, Be16(1) + Be16(1));
  b.Op(0x31, QdRect(30, 4, 50, 30));
  b.Op(0x30, QdRect(28, 2, 52, 32));
  b.Op(0x1A, QdRgb(0, 150, 0));
  b.Op(0x0B, Be16(10) + Be16(10));
  b.Op(0x41, QdRect(30, 40, 50, 70));
  b.Op(0x1A, QdRgb(0, 0, 0));
  b.Op(0x48);
  b.Op(0x1A, QdRgb(200, 120, 0));
  b.Op(0x51, QdRect(56, 4, 76, 34));
  b.Op(0x1A, QdRgb(0, 0, 0));
  b.Op(0x58);
  b.Op(0x1A, QdRgb(150, 0, 150));
  b.Op(0x61, QdRect(54, 40, 78, 64) + Be16(0) + Be16(90));
  b.Op(0x60, QdRect(54, 40, 78, 64) + Be16(90) + Be16(180));
  std::string pts = Be16(4) + Be16(80) + Be16(20) + Be16(116) + Be16(36) + Be16(84);
  std::string poly = Be16(10 + (int)pts.size()) + QdRect(4, 80, 36, 116) + pts;
  b.Op(0x1A, QdRgb(0, 120, 200));
  b.Op(0x71, poly);
  b.Op(0x1A, QdRgb(0, 0, 0));
  b.Op(0x70, poly);
  b.Op(0x1A, QdRgb(120, 120, 0));
  b.Op(0x81, Be16(10) + QdRect(40, 80, 48, 100));
  std::string scans = Be16(52) + Be16(80) + Be16(110) + Be16(0x7FFF) + Be16(56) + Be16(84) + Be16(106) +
                      Be16(0x7FFF) + Be16(0x7FFF);
  b.Op(0x1A, QdRgb(0, 0, 0));
  b.Op(0x81, Be16(10 + (int)scans.size()) + QdRect(52, 80, 62, 110) + scans);
  b.Op(0x03, Be16(22));
  b.Op(0x0D, Be16(10));
  b.Op(0x04, std::string(1, '\x01'));
  b.Op(0x28, Be16(76) + Be16(70) + std::string(1, '\x04') + "Pict");
  return b.Build();
}

std::string TwoRects(int width, int height, const std::string &left, const std::string &right) {
  PictBuilder b;
  b.bottom = height, b.right = width;
  b.Op(0x1A, left);
  b.Op(0x31, QdRect(0, 0, height, width / 2));
  b.Op(0x1A, right);
  b.Op(0x31, QdRect(0, width / 2, height, width));
  return b.Build();
}

RunResult FioAt(int bits, const std::vector<std::string> &args) {
  std::vector<std::string> argv{"env", "LUMIVEX_SCREEN=1024x768x" + std::to_string(bits), FioPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunTool(argv);
}

std::string InfoValue(const std::string &info, const std::string &key) {
  size_t at = info.find(key + ": ");
  if (at == std::string::npos)
    return "";
  at += key.size() + 2;
  return info.substr(at, info.find('\n', at) - at);
}

std::string PixelAt(const std::string &rgb, int width, int x, int y) {
  size_t at = 3 * ((size_t)y * width + x);
  if (at + 3 > rgb.size())
    return "none";
  return std::to_string((unsigned char)rgb[at]) + "," + std::to_string((unsigned char)rgb[at + 1]) + "," +
         std::to_string((unsigned char)rgb[at + 2]);
}
