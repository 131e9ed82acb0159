/* The driver's own PostScript texts: header, prolog, setup, page brackets
 * and trailer. See psdsc.h. Numbers are written as integers (scales as
 * "72 R div"), so no locale can put a comma into them. */
#include "psdsc.h"

namespace lv {

void PsPaperPoints(int paper, int *w, int *h) {
  if (paper == DMPAPER_A4) {
    *w = 595;
    *h = 842;
  } else {
    *w = 612;
    *h = 792;
  }
}

std::string PsCommentText(const std::string &text, size_t prefix) {
  std::string out;
  size_t room = prefix < 254 ? 254 - prefix : 0; /* 255 with the line end */
  for (unsigned char c : text) {
    if (out.size() >= room)
      break;
    out += c < 0x20 || c == 0x7F ? ' ' : (char)c;
  }
  return out;
}

std::string PsDocumentStart(const PsJobFacts &f) {
  int pw, ph;
  PsPaperPoints(f.settings.paper, &pw, &ph);
  const PrnGeometry &g = f.geometry;
  std::string r = std::to_string(f.settings.resolution);
  std::string s;
  s += "%!PS-Adobe-3.0\n";
  s += "%%Title: " + PsCommentText(f.title, 9) + "\n";
  s += "%%Creator: PSCRIPT\n";
  s += "%%BoundingBox: 0 0 " + std::to_string(pw) + " " + std::to_string(ph) + "\n";
  s += "%%Pages: (atend)\n";
  s += "%%LanguageLevel: 1\n";
  s += "%%EndComments\n";
  s += "%%BeginProlog\n";
  s += "% LvDrvPage: device pixels at " + r + " dpi, origin at the printable area's\n";
  s += "% top-left corner, y down, clipped to the printable area\n";
  s += "/LvDrvPage {\n";
  if (f.settings.orientation == DMORIENT_LANDSCAPE)
    s += "  [0 72 " + r + " div 72 " + r + " div 0 0 0] concat\n";
  else
    s += "  0 " + std::to_string(ph) + " translate 72 " + r + " div dup neg scale\n";
  s += "  " + std::to_string(g.offX) + " " + std::to_string(g.offY) + " translate\n";
  std::string w = std::to_string(g.printW), h = std::to_string(g.printH);
  s += "  newpath 0 0 moveto " + w + " 0 lineto " + w + " " + h + " lineto 0 " + h +
       " lineto closepath clip newpath\n";
  s += "} bind def\n";
  s += "% LvDrvDict: the driver's own values (an image's row string)\n";
  s += "/LvDrvDict 4 dict def\n";
  s += "%%EndProlog\n";
  s += "%%BeginSetup\n";
  s += "/#copies " + std::to_string(f.settings.copies) + " def\n";
  s += "%%EndSetup\n";
  return s;
}

std::string PsPageStart(int page) {
  std::string n = std::to_string(page);
  /* The save object goes into a name, not onto the operand stack, where
   the program's PostScript could meet it. */
  return "%%Page: " + n + " " + n + "\n/LvDrvSave save def LvDrvPage\n";
}

std::string PsPageEnd() { return "LvDrvSave restore showpage\n"; }

std::string PsDocumentEnd(int pages) {
  return "%%Trailer\n%%Pages: " + std::to_string(pages) + "\n%%EOF\n";
}

} // namespace lv
