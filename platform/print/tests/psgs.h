/* What the PostScript printer's tests share: PSCRIPT jobs made through
 * the escapes, and Ghostscript (gs -dSAFER -dNOPAUSE -dBATCH) rendering
 * their files to raw PPM pages that the test reads back, optionally under
 * a trap that turns every Level 2 operator into an undefined name. */
#pragma once

#include "printtest.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ps {

/* A page rendered by Ghostscript: 0xRRGGBB per pixel. */
struct Render {
  int w = 0, h = 0;
  std::vector<BYTE> rgb;
  uint32_t At(int x, int y) const {
    const BYTE *p = &rgb[((size_t)y * w + x) * 3];
    return (uint32_t)(p[0] << 16 | p[1] << 8 | p[2]);
  }
  BYTE Gray(int x, int y) const { return rgb[((size_t)y * w + x) * 3]; }
};

inline std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/* Splits a file of concatenated P6 pages. */
inline std::vector<Render> ReadPpms(const std::string &data) {
  std::vector<Render> pages;
  size_t pos = 0;
  while (pos + 2 < data.size() && data.compare(pos, 2, "P6") == 0) {
    pos += 2;
    int vals[3], k = 0;
    while (k < 3 && pos < data.size()) {
      while (pos < data.size() && isspace((unsigned char)data[pos]))
        ++pos;
      if (pos < data.size() && data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n')
          ++pos;
        continue;
      }
      vals[k++] = atoi(data.c_str() + pos);
      while (pos < data.size() && isdigit((unsigned char)data[pos]))
        ++pos;
    }
    ++pos; /* the one white-space byte after the maximum */
    Render r;
    r.w = vals[0];
    r.h = vals[1];
    size_t n = (size_t)r.w * r.h * 3;
    if (k < 3 || pos + n > data.size())
      break;
    r.rgb.assign(data.begin() + (long)pos, data.begin() + (long)(pos + n));
    pos += n;
    pages.push_back(std::move(r));
  }
  return pages;
}

/* The trap that redefines the Level 2 operators as calls of undefined
 * names, so that a Level 1 stream must never use them. */
inline const char *Level1Trap() {
  return "(<<) cvn { lvtrap-dict-open } def (>>) cvn { lvtrap-dict-close } def\n"
         "/setpagedevice { lvtrap-setpagedevice } def /sethalftone { lvtrap-sethalftone } def\n"
         "/filter { lvtrap-filter } def /rectfill { lvtrap-rectfill } def\n"
         "/rectstroke { lvtrap-rectstroke } def /rectclip { lvtrap-rectclip } def\n"
         "/selectfont { lvtrap-selectfont } def /setcolorspace { lvtrap-setcolorspace } def\n"
         "/setcolor { lvtrap-setcolor } def /findresource { lvtrap-findresource } def\n"
         "/currentpagedevice { lvtrap-currentpagedevice } def /setglobal { lvtrap-setglobal } def\n"
         "/xshow { lvtrap-xshow } def /glyphshow { lvtrap-glyphshow } def\n";
}

struct GsRun {
  int status = -1;
  std::string log;
  std::vector<Render> pages;
  bool Clean() const { return status == 0 && log.find("Error") == std::string::npos; }
};

/* Renders a PostScript file at a resolution on the paper named (letter,
 * a4), optionally with the Level 1 trap first. */
inline GsRun Gs(const std::string &file, int dpi, const char *paper = "letter", bool trap = false) {
  GsRun run;
  if (!HaveTool("gs")) {
    ADD_FAILURE() << "Ghostscript (gs) is needed: scripts/deps.sh installs it";
    return run;
  }
  std::string dir = prt::Home();
  std::string out = dir + "/gs-out.ppm", log = dir + "/gs.log", trapFile = dir + "/level1trap.ps";
  if (trap) {
    std::ofstream t(trapFile);
    t << Level1Trap();
  }
  std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                    " -sPAPERSIZE=" + paper + " -dFIXEDMEDIA -sOutputFile='" + out + "' " +
                    (trap ? "'" + trapFile + "' " : "") + "'" + file + "' >'" + log + "' 2>&1";
  unlink(out.c_str());
  int st = system(cmd.c_str());
  run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  run.log = ReadAll(log);
  run.pages = ReadPpms(ReadAll(out));
  return run;
}

/* A counted pass-through buffer for text. */
inline std::vector<char> Counted(const std::string &text) {
  std::vector<char> b(text.size() + 2);
  b[0] = (char)(text.size() & 0xFF);
  b[1] = (char)(text.size() >> 8);
  memcpy(b.data() + 2, text.data(), text.size());
  return b;
}

inline int Pass(HDC dc, const std::string &text) {
  std::vector<char> b = Counted(text);
  return Escape(dc, PASSTHROUGH, (int)b.size(), b.data(), nullptr);
}

/* A PostScript printer DC at a resolution (and paper, copies, device,
 * port, orientation). */
inline HDC PsDc(int dpi, int paper = DMPAPER_LETTER, int copies = 1,
                const char *device = "PostScript Printer", const char *port = "FILE:",
                int orientation = DMORIENT_PORTRAIT) {
  DEVMODE dm{};
  dm.dmFields = DM_PRINTQUALITY | DM_PAPERSIZE | DM_COPIES | DM_ORIENTATION;
  dm.dmOrientation = (short)orientation;
  dm.dmPrintQuality = (short)dpi;
  dm.dmPaperSize = (short)paper;
  dm.dmCopies = (short)copies;
  return CreateDC("PSCRIPT", device, port, &dm);
}

/* The one published job file of the printed directory, or empty. */
inline std::string TheJob() {
  std::vector<std::string> f = prt::Files(prt::Printed());
  return f.size() == 1 ? prt::Printed() + "/" + f[0] : std::string();
}

} // namespace ps
