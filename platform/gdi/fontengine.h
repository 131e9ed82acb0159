/* The font engine: logical fonts matched to our faces, realised at device
 * sizes through FreeType from files that fontconfig finds.
 *
 * Two kinds of faces are offered, as the old platform had them: raster
 * faces (System, Fixedsys, Terminal, Helv, Tms Rmn, Courier) that come in
 * a few fixed cell heights and do not scale, and scalable faces (Arial,
 * Times New Roman, Courier New, Symbol). Both are drawn from the installed
 * outline fonts (Liberation, DejaVu) and always unsmoothed, one bit a
 * pixel, because the old platform did not smooth text. */
#pragma once

#include "dc.h"

#include <windows.h>

#include <string>
#include <vector>

namespace lv {

/* One of our faces. */
struct FaceInfo {
  const char *name;
  const char *family; /* the fontconfig family drawn from */
  bool raster;
  bool fixedPitch;
  BYTE pitchFamily; /* FF_* | pitch */
  BYTE charset;
  int weight;               /* default weight of the face */
  std::vector<int> heights; /* raster cell heights, pixels */
};

/* Every face, raster ones first. */
const std::vector<FaceInfo> &Faces();
/* The face a logical font maps to. */
const FaceInfo &MatchFace(const LOGFONT &lf);

struct Glyph {
  int left = 0, top = 0; /* bitmap origin from the pen position, y up */
  int w = 0, h = 0, pitch = 0;
  std::vector<BYTE> bits; /* one bit a pixel, most significant first */
};

/* A logical font at one device size. */
struct RealFont {
  const FaceInfo *face = nullptr;
  LOGFONT lf{};
  int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  int aveWidth = 0, maxWidth = 0, weight = FW_NORMAL;
  int advance[256] = {};
  int underlinePos = 0, underlineThick = 1; /* below the baseline */
  int Height() const { return ascent + descent; }
  /* The character set the bytes of a string are read in. */
  BYTE Charset() const;
  const Glyph &GlyphOf(BYTE c) const;

  void *ft = nullptr; /* the FreeType face, owned by the engine */
  mutable std::vector<Glyph> glyphs;
  mutable std::vector<bool> loaded;
};

/* The DC's font realised at the DC's scale; never null: without any
 * installed font a font of empty glyphs stands in. */
const RealFont &DcFont(const Dc *dc);
/* A logical font realised at a pixel height as lfHeight gives it. */
const RealFont &RealizeFont(const LOGFONT &lf, int deviceHeight, int deviceWidth);
/* The text metrics of a realised font. */
TEXTMETRIC FontMetrics(const RealFont &f);

} // namespace lv
