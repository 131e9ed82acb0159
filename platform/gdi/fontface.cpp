/* Our faces, how logical fonts map onto them, and font enumeration. */
#include "fontengine.h"

#include <strings.h>

#include <cstring>

namespace lv {

// Keeps the table of faces, picks a face for a logical font and reports faces to enumeration
// callbacks. MatchFace looks the name up through ByName and, when that fails, decides by character
// set, family and pitch. Enumerate walks the same table, and EnumFace realises each size it
// reports, so a callback sees measured metrics. The table is built on the first call and lives
// until the program ends, so references and pointers into it stay valid.
const std::vector<FaceInfo> &Faces() {
  static const std::vector<FaceInfo> faces = {
      {"System", "Liberation Sans", true, false, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, FW_BOLD,
       {16}},
      {"Fixedsys", "Liberation Mono", true, true, FIXED_PITCH | FF_MODERN, ANSI_CHARSET,
       FW_NORMAL, {15}},
      {"Terminal", "DejaVu Sans Mono", true, true, FIXED_PITCH | FF_MODERN, OEM_CHARSET,
       FW_NORMAL, {8, 12}},
      {"Helv", "Liberation Sans", true, false, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, FW_NORMAL,
       {13, 16, 20, 24, 29, 37}},
      {"Tms Rmn", "Liberation Serif", true, false, VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET,
       FW_NORMAL, {13, 16, 20, 24, 29, 37}},
      {"Courier", "Liberation Mono", true, true, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, FW_NORMAL,
       {13, 16, 20}},
      {"Arial", "Liberation Sans", false, false, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET,
       FW_NORMAL, {}},
      {"Times New Roman", "Liberation Serif", false, false, VARIABLE_PITCH | FF_ROMAN,
       ANSI_CHARSET, FW_NORMAL, {}},
      {"Courier New", "Liberation Mono", false, true, FIXED_PITCH | FF_MODERN, ANSI_CHARSET,
       FW_NORMAL, {}},
      {"Symbol", "DejaVu Sans", false, false, VARIABLE_PITCH | FF_DECORATIVE, SYMBOL_CHARSET,
       FW_NORMAL, {}},
  };
  return faces;
}

namespace {

const FaceInfo *ByName(const char *name) {
  /* Later names of the same faces. */
  static const struct {
    const char *alias, *face;
  } aliases[] = {{"MS Sans Serif", "Helv"}, {"MS Serif", "Tms Rmn"}, {"Helvetica", "Arial"},
                 {"Times", "Times New Roman"}, {"Roman", "Tms Rmn"}};
  // The scan runs on after a hit, which is harmless because no replacement name is itself an
  // alias.
  for (const auto &a : aliases)
    if (!strcasecmp(name, a.alias))
      name = a.face;
  for (const FaceInfo &f : Faces())
    if (!strcasecmp(name, f.name))
      return &f;
  return nullptr;
}

} // namespace

const FaceInfo &MatchFace(const LOGFONT &lf) {
  char name[LF_FACESIZE];
  memcpy(name, lf.lfFaceName, LF_FACESIZE);
  // A name that fills the whole field has no terminator, and the string compares need one.
  name[LF_FACESIZE - 1] = 0;
  if (const FaceInfo *f = ByName(name))
    return *f;
  // Reached only when the name matched no face, so a known name wins over the character set. The
  // literal names from here on must stay in the table, since the ByName result is dereferenced
  // unchecked.
  if (lf.lfCharSet == SYMBOL_CHARSET)
    return *ByName("Symbol");
  if (lf.lfCharSet == OEM_CHARSET)
    return *ByName("Terminal");
  int family = lf.lfPitchAndFamily & 0xF0, pitch = lf.lfPitchAndFamily & 3;
  // An unknown name gets a scalable face and an empty one a raster face: with FF_ROMAN, "Garamond"
  // gives Times New Roman and "" gives Tms Rmn.
  bool named = name[0] != 0;
  if (family == FF_ROMAN)
    return *ByName(named ? "Times New Roman" : "Tms Rmn");
  if (family == FF_MODERN || pitch == FIXED_PITCH)
    return *ByName(named ? "Courier New" : "Courier");
  if (family == FF_SWISS || named)
    return *ByName(named ? "Arial" : "Helv");
  return *ByName("System");
}

} // namespace lv

using namespace lv;

namespace {

/* Calls proc for one face: every size of a raster face (all of them when
 * sizes is set), one entry for a scalable face. */
int EnumFace(const FaceInfo &f, bool sizes, FONTENUMPROC proc, LPARAM data) {
  // Scalable faces have an empty height list, so 16 stands in as their one sample size.
  std::vector<int> heights = f.raster ? f.heights : std::vector<int>{16};
  if (!sizes)
    heights.resize(1);
  for (int h : heights) {
    LOGFONT lf{};
    lf.lfHeight = (short)h;
    lf.lfWeight = (short)f.weight;
    lf.lfCharSet = f.charset;
    lf.lfPitchAndFamily = f.pitchFamily;
    lf.lfQuality = f.raster ? PROOF_QUALITY : DEFAULT_QUALITY;
    strncpy(lf.lfFaceName, f.name, LF_FACESIZE - 1);
    const RealFont &rf = RealizeFont(lf, h, 0);
    TEXTMETRIC tm = FontMetrics(rf);
    // The font is realised with width 0, and the average width measured from it is reported back.
    lf.lfWidth = (short)tm.tmAveCharWidth;
    int r = proc(&lf, &tm, f.raster ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE, data);
    if (!r)
      return 0;
  }
  return 1;
}

int Enumerate(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  if (!DcGet(hdc) || !proc)
    return 0;
  // Stays 1 when the name fits no face, and proc is then not called. Aliases are not resolved
  // here.
  int last = 1;
  for (const FaceInfo &f : Faces()) {
    if (face && strcasecmp(face, f.name))
      continue;
    last = EnumFace(f, face != nullptr, proc, data);
    if (!last)
      return 0;
  }
  return last;
}

} // namespace

extern "C" {

int EnumFonts(HDC hdc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  return Enumerate(hdc, face, proc, data);
}

int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
  return Enumerate(hdc, family, proc, data);
}

} // extern "C"
