/* Realised fonts: fontconfig finds the file for a face and style,
 * FreeType sizes it and renders one-bit glyphs. Realised fonts are kept
 * for the life of the process, keyed by face, style and pixel size. */
#include "fontengine.h"
#include "font.h"
#include "internal/codepage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace lv {
namespace {

/* The OEM (437) set's characters 0x80..0xFF. */
const uint16_t kOem[128] = {
    0xC7,   0xFC,   0xE9,   0xE2,   0xE4,   0xE0,   0xE5,   0xE7,   0xEA,   0xEB,   0xE8,
    0xEF,   0xEE,   0xEC,   0xC4,   0xC5,   0xC9,   0xE6,   0xC6,   0xF4,   0xF6,   0xF2,
    0xFB,   0xF9,   0xFF,   0xD6,   0xDC,   0xA2,   0xA3,   0xA5,   0x20A7, 0x192,  0xE1,
    0xED,   0xF3,   0xFA,   0xF1,   0xD1,   0xAA,   0xBA,   0xBF,   0x2310, 0xAC,   0xBD,
    0xBC,   0xA1,   0xAB,   0xBB,   0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x3B1,  0xDF,   0x393,
    0x3C0,  0x3A3,  0x3C3,  0xB5,   0x3C4,  0x3A6,  0x398,  0x3A9,  0x3B4,  0x221E, 0x3C6,
    0x3B5,  0x2229, 0x2261, 0xB1,   0x2265, 0x2264, 0x2320, 0x2321, 0xF7,   0x2248, 0xB0,
    0x2219, 0xB7,   0x221A, 0x207F, 0xB2,   0x25A0, 0xA0};
/* The Symbol set from 0x20: Greek letters, mathematical signs, arrows and
 * the pieces of large brackets; 0 where the set has no character. */
const uint16_t kSymbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217,
    0x002B, 0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035,
    0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245,
    0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2,
    0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1,
    0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB,
    0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0x20AC, 0x03D2, 0x2032, 0x2264,
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192,
    0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260,
    0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297,
    0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228,
    0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211,
    0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0,
    0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6,
    0x23AB, 0x23AC, 0x23AD, 0};

uint32_t ToUnicode(BYTE c, BYTE charset) {
  if (charset == OEM_CHARSET)
    return c < 0x80 ? c : kOem[c - 0x80];
  if (charset == SYMBOL_CHARSET)
    return c < 0x20 ? c : kSymbol[c - 0x20];
  return AnsiToUnicode(c);
}

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l))
      l = nullptr;
    return l;
  }();
  return lib;
}

/* The file fontconfig picks for a family and style; empty when none. */
std::pair<std::string, int> FindFile(const char *family, bool bold, bool italic) {
  static std::map<std::string, std::pair<std::string, int>> cache;
  std::string key = std::string(family) + (bold ? "/b" : "/r") + (italic ? "i" : "");
  if (auto it = cache.find(key); it != cache.end())
    return it->second;
  std::pair<std::string, int> out{"", 0};
  static const bool ready = [] {
    if (!FcInit())
      return false;
    /* fontconfig's own caches go at exit, not leaked. */
    atexit(FcFini);
    return true;
  }();
  if (ready) {
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8 *)family);
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern *m = FcFontMatch(nullptr, pat, &res)) {
      FcChar8 *file = nullptr;
      int index = 0;
      if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        out = {(const char *)file, index};
      }
      FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
  }
  cache[key] = out;
  return out;
}

int Ceil26(FT_Pos v) { return (int)((v + 63) >> 6); }

void SizeFace(FT_Face face, int xppem, int ppem, RealFont &f) {
  FT_Set_Pixel_Sizes(face, (FT_UInt)xppem, (FT_UInt)ppem);
  f.ascent = Ceil26(face->size->metrics.ascender);
  f.descent = Ceil26(-face->size->metrics.descender);
}

/* The em size whose cell (ascent + descent) is the largest not above c. */
int PpemForCell(FT_Face face, int c, RealFont &f) {
  int ppem = std::max(c, 1);
  for (; ppem > 1; --ppem) {
    SizeFace(face, 0, ppem, f);
    if (f.Height() <= c)
      break;
  }
  return ppem;
}

std::map<std::string, std::unique_ptr<RealFont>> &Cache() {
  static auto *c = new std::map<std::string, std::unique_ptr<RealFont>>;
  return *c;
}

/* A raster face comes in its listed heights: the largest not above the
 * request, else the smallest. */
int RasterCell(const FaceInfo &face, int height) {
  int want = height > 0 ? height : height < 0 ? (-height * 115 + 99) / 100 : face.heights[0];
  int best = face.heights[0];
  for (int h : face.heights)
    if (h <= want)
      best = h;
  return best;
}

} // namespace

const Glyph &RealFont::GlyphOf(BYTE c) const {
  if (loaded.empty()) {
    glyphs.resize(256);
    loaded.assign(256, false);
  }
  Glyph &g = glyphs[c];
  if (loaded[c] || !ft)
    return g;
  loaded[c] = true;
  FT_Face face = (FT_Face)ft;
  if (FT_Load_Char(face, ToUnicode(c, Charset()), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
    return g;
  const FT_Bitmap &bm = face->glyph->bitmap;
  g.left = face->glyph->bitmap_left;
  g.top = face->glyph->bitmap_top;
  g.w = (int)bm.width;
  g.h = (int)bm.rows;
  g.pitch = (g.w + 7) / 8;
  g.bits.assign((size_t)g.pitch * g.h, 0);
  for (int y = 0; y < g.h; ++y) {
    const BYTE *row = bm.buffer + (ptrdiff_t)y * bm.pitch;
    for (int x = 0; x < g.w; ++x) {
      bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                    : row[x] >= 128;
      if (on)
        g.bits[(size_t)y * g.pitch + (x >> 3)] |= (BYTE)(0x80 >> (x & 7));
    }
  }
  return g;
}

BYTE RealFont::Charset() const {
  return (lf.lfCharSet == OEM_CHARSET || lf.lfCharSet == SYMBOL_CHARSET) ? lf.lfCharSet : face->charset;
}

const RealFont &RealizeFont(const LOGFONT &lfIn, int height, int width) {
  const FaceInfo &face = MatchFace(lfIn);
  int weight = lfIn.lfWeight ? lfIn.lfWeight : face.weight;
  bool bold = weight >= 600, italic = lfIn.lfItalic != 0;
  int cell = face.raster ? RasterCell(face, height) : height;
  std::string key = std::string(face.name) + "/" + std::to_string(cell) + "/" +
                    std::to_string(face.raster ? 0 : width) + (bold ? "b" : "") +
                    (italic ? "i" : "") + "/" + std::to_string(lfIn.lfCharSet);
  std::unique_ptr<RealFont> &slot = Cache()[key];
  if (!slot) {
    auto f = std::make_unique<RealFont>();
    f->face = &face;
    f->lf = lfIn;
    f->weight = bold ? FW_BOLD : FW_NORMAL;
    auto [file, index] = FindFile(face.family, bold, italic);
    FT_Face ftf = nullptr;
    if (Library() && !file.empty() && !FT_New_Face(Library(), file.c_str(), index, &ftf)) {
      f->ft = ftf;
      int ppem = cell > 0 ? PpemForCell(ftf, cell, *f) : cell < 0 ? -cell : PpemForCell(ftf, 16, *f);
      SizeFace(ftf, 0, ppem, *f);
      if (width > 0 && !face.raster) {
        FT_Load_Char(ftf, 'x', FT_LOAD_TARGET_MONO);
        int natural = std::max(1, (int)(ftf->glyph->advance.x >> 6));
        SizeFace(ftf, std::max(1, ppem * width / natural), ppem, *f);
      }
      f->internalLeading = f->Height() - ppem;
      for (int c = 0; c < 256; ++c) {
        int adv = 0;
        if (c >= 32 && !FT_Load_Char(ftf, ToUnicode((BYTE)c, f->Charset()), FT_LOAD_TARGET_MONO))
          adv = (int)((ftf->glyph->advance.x + 32) >> 6);
        f->advance[c] = adv;
        f->maxWidth = std::max(f->maxWidth, adv);
      }
      f->aveWidth = f->advance[(BYTE)'x'];
      int upem = std::max<int>(ftf->units_per_EM, 1);
      f->underlinePos = std::max(1, -ftf->underline_position * ppem / upem);
      f->underlineThick = std::max(1, ftf->underline_thickness * ppem / upem);
    } else {
      f->ascent = 13;
      f->descent = 3;
      for (int c = 32; c < 256; ++c)
        f->advance[c] = 8;
      f->aveWidth = f->maxWidth = 8;
      f->underlinePos = 1;
    }
    slot = std::move(f);
  }
  return *slot;
}

const RealFont &DcFont(const Dc *dc) {
  const FontObj *fo = ObjAs<FontObj>(dc->st.font, ObjType::Font);
  if (!fo)
    fo = ObjAs<FontObj>(GetStockObject(SYSTEM_FONT), ObjType::Font);
  const LOGFONT &lf = fo->lf;
  int h = DevLenY(dc, lf.lfHeight) * (lf.lfHeight < 0 ? -1 : 1);
  int w = DevLenX(dc, lf.lfWidth);
  return RealizeFont(lf, h, w);
}

TEXTMETRIC FontMetrics(const RealFont &f) {
  TEXTMETRIC tm{};
  tm.tmHeight = f.Height();
  tm.tmAscent = f.ascent;
  tm.tmDescent = f.descent;
  tm.tmInternalLeading = f.internalLeading;
  tm.tmExternalLeading = f.externalLeading;
  tm.tmAveCharWidth = f.aveWidth;
  tm.tmMaxCharWidth = f.maxWidth;
  tm.tmWeight = f.weight;
  tm.tmItalic = f.lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = f.lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = f.lf.lfStrikeOut ? 1 : 0;
  tm.tmFirstChar = 32;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 128;
  tm.tmBreakChar = 32;
  tm.tmPitchAndFamily = (BYTE)((f.face->pitchFamily & 0xF0) | (f.face->fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                               (f.face->raster ? 0 : TMPF_VECTOR | TMPF_TRUETYPE));
  tm.tmCharSet = f.Charset();
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  return tm;
}

} // namespace lv
