/* The raster device behind a printer DC: its facts, the escapes, bands and
 * pages, and the page files it hands to the spooler.
 *
 * A banding device draws one band at a time (NEXTBAND gives its rectangle;
 * the surface holds only that band and clips drawing to it) and streams
 * each finished band into the page file. A device without banding draws
 * the whole printable area and writes it at NEWFRAME. The page file holds
 * the whole paper, the printable area at its offset. A one-bit device that
 * dithers draws in colour and halftones each band with an 8 x 8 ordered
 * dither, so that one-bit bitmaps (black or white) land bit for bit and
 * DIBs and gray brushes are screened. */
#include "prndrv.h"

#include "internal/gdidrv.h"
#include "journal.h"
#include "pagefile.h"
#include "spooler.h"
#include "surface.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace lv {
namespace {

/* The 8 x 8 ordered-dither matrix; a gray value is white above
 * 4 x entry + 2, so 0 is always black and 255 always white. */
const BYTE kBayer[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                         12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                         3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                         15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

// Null for a number without a name here; Control then journals it as ESCAPE and the number.
const char *EscapeName(int e) {
  switch (e) {
  case NEWFRAME: return "NEWFRAME";
  case ABORTDOC: return "ABORTDOC";
  case NEXTBAND: return "NEXTBAND";
  case QUERYESCSUPPORT: return "QUERYESCSUPPORT";
  case SETABORTPROC: return "SETABORTPROC";
  case STARTDOC: return "STARTDOC";
  case ENDDOC: return "ENDDOC";
  case GETPHYSPAGESIZE: return "GETPHYSPAGESIZE";
  case GETPRINTINGOFFSET: return "GETPRINTINGOFFSET";
  case GETTECHNOLOGY: return "GETTECHNOLOGY";
  case PASSTHROUGH: return "PASSTHROUGH";
  }
  return nullptr;
}

// A job runs from STARTDOC to ENDDOC (inJob_), and inside it a page runs from BeginPage to EndPage
// (pageOpen_, with file_ and writer_). A failing step goes through Failed, which drops the whole
// job, so later job escapes find inJob_ false and answer SP_ERROR until the next STARTDOC.
class RasterDevice : public PrnDevice {
public:
  RasterDevice(const Personality &p, const char *device, const char *port, const DEVMODE *dm,
               bool info);
  ~RasterDevice() override;
  bool Ready() const { return ready_; }
  int Control(HDC hdc, int escape, int cbIn, const void *in, void *out) override;
  Surface *Target(POINT *origin) override;
  void Cancel() override;
  void Note(const char *call, const int *args, size_t n, const char *text, int len) override;

private:
  int Escape(HDC hdc, int escape, int cbIn, const void *in, void *out, std::string *note);
  int StartDoc(const void *in, int cbIn, std::string *note);
  int NextBand(HDC hdc, RECT *rc);
  int NewFrame();
  bool BeginPage();
  bool EmitRows(int rows);
  bool EndPage();
  void ClearSurface();
  void Drop();
  /* Drops the job and answers the escape's failure. */
  int Failed(int code) {
    Drop();
    return code;
  }
  void Journal(const std::string &line) {
    if (p_.journal)
      JournalLine(line);
  }

  Personality p_;
  std::string port_;
  bool info_;
  bool ready_ = false;
  PrnSettings s_;
  PrnGeometry g_{};
  bool banding_;
  Surface surf_;
  int bandTop_ = 0;      /* page row of the band's first row */
  bool pageOpen_ = false; /* a page file is being written */
  bool inJob_ = false;
  SpoolJob job_;
  FILE *file_ = nullptr;
  std::unique_ptr<PageWriter> writer_;
  int rowsDone_ = 0;     /* printable rows written to the page */
  int bands_ = 0, frames_ = 0;
  std::vector<uint8_t> row_;
  std::vector<uint32_t> values_;
};

RasterDevice::RasterDevice(const Personality &p, const char *device, const char *port,
                           const DEVMODE *dm, bool info)
    : p_(p), port_(port ? port : ""), info_(info), banding_(p.bandHeight > 0) {
  Journal(std::string(info ? "CreateIC " : "CreateDC ") + (device ? device : "") + "," + port_);
  // Leaving early keeps ready_ false: OpenRasterDevice then returns null, and the destructor
  // journals no DeleteDC.
  if (p.failIC)
    return;
  s_ = ReadSettings(p, device, port, nullptr);
  // The caller's DEVMODE is merged over the stored settings before Geometry runs, because the page
  // size and offsets are derived from the merged result.
  MergeDevMode(s_, p, dm);
  g_ = Geometry(s_);
  // The name comes from the member copy p_, which lives as long as the device, not from the
  // caller's object.
  facts.name = p_.driver.c_str();
  facts.width = g_.printW;
  facts.height = g_.printH;
  facts.planes = p.planes;
  facts.bitsPixel = p.bitsPixel;
  facts.logPixX = facts.logPixY = s_.resolution;
  facts.technology = DT_RASPRINTER;
  facts.rasterCaps = p.rasterCaps | (banding_ ? RC_BANDING : 0);
  facts.numColors = p.numColors;
  // An information context gets no surface; Target returns null for it, and Escape refuses the job
  // escapes.
  if (!info) {
    PixFmt f;
    if (p.dither)
      f = PixFmt::Rgb24;
    else if (!FormatFor(p.planes, p.bitsPixel, &f))
      return;
    // A band taller than the printable area is cut to it, so such a device has a single band per
    // page.
    int h = banding_ ? std::min(p.bandHeight, g_.printH) : g_.printH;
    if (!SurfaceInit(surf_, g_.printW, h, f))
      return;
    /* Bitmaps made compatible with the DC take the device's format. */
    surf_.planes = p.planes;
    // The surface may really be 24-bit when the device dithers; these two fields still show the
    // device's own format.
    surf_.bitsPixel = p.bitsPixel;
    ClearSurface();
  }
  ready_ = true;
}

RasterDevice::~RasterDevice() {
  // A DC deleted in the middle of a job takes its unpublished pages with it.
  if (inJob_)
    Drop();
  if (ready_)
    Journal("DeleteDC");
}

// The origin shifts page coordinates into the band: with bandTop_ at 300, page row 350 lands on
// surface row 50. Without banding the shift is zero.
Surface *RasterDevice::Target(POINT *origin) {
  if (info_)
    return nullptr;
  *origin = POINT{0, banding_ ? -bandTop_ : 0};
  return &surf_;
}

void RasterDevice::ClearSurface() {
  uint32_t white = RgbToValue(surf_.fmt, RGB(255, 255, 255));
  for (int y = 0; y < surf_.h; ++y)
    FillRow(surf_, 0, y, surf_.w, white);
}

// Run only while a job is open, which also means that the surface exists. It removes the temporary
// pages and leaves the device ready for a new STARTDOC.
void RasterDevice::Drop() {
  if (file_)
    fclose(file_);
  file_ = nullptr;
  writer_.reset();
  SpoolDrop(job_);
  inJob_ = pageOpen_ = false;
  bandTop_ = 0;
  ClearSurface();
}

void RasterDevice::Cancel() {
  Journal("CANCELLED");
  if (inJob_)
    Drop();
}

void RasterDevice::Note(const char *call, const int *args, size_t n, const char *text, int len) {
  if (!p_.journal)
    return;
  std::string line = call;
  for (size_t i = 0; i < n; ++i)
    line += " " + std::to_string(args[i]);
  if (text && len > 0)
    line += " " + std::string(text, strnlen(text, (size_t)len));
  JournalLine(line);
}

// Runs the escape first and journals it afterwards as name, result and note, so a NEXTBAND line
// reads like "NEXTBAND 1 0 300 2400 600". Lines written during the escape, such as CALLBACK, come
// before it.
int RasterDevice::Control(HDC hdc, int escape, int cbIn, const void *in, void *out) {
  std::string note;
  int r = Escape(hdc, escape, cbIn, in, out, &note);
  if (p_.journal) {
    const char *name = EscapeName(escape);
    std::string line = name ? std::string(name) : "ESCAPE " + std::to_string(escape);
    Journal(line + " " + std::to_string(r) + note);
  }
  return r;
}

int RasterDevice::Escape(HDC hdc, int escape, int cbIn, const void *in, void *out,
                         std::string *note) {
  // An escape that the personality does not list answers 0 before anything else is looked at; the
  // query itself is exempt, so a program can always ask.
  if (escape != QUERYESCSUPPORT && !p_.escapes.count(escape))
    return 0;
  switch (escape) {
  case QUERYESCSUPPORT: {
    WORD asked = 0;
    if (in && cbIn >= 2)
      memcpy(&asked, in, 2);
    *note = " " + std::to_string((short)asked);
    // The number is read as a signed 16-bit value, the form in which the set is searched. Input
    // shorter than two bytes asks about escape 0.
    return asked == QUERYESCSUPPORT || p_.escapes.count((short)asked) ? 1 : 0;
  }
  case GETTECHNOLOGY:
    if (out)
      strcpy(static_cast<char *>(out), p_.technology.c_str());
    *note = " " + p_.technology;
    return 1;
  case GETPHYSPAGESIZE:
  case GETPRINTINGOFFSET: {
    POINT pt = escape == GETPHYSPAGESIZE ? POINT{g_.paperW, g_.paperH} : POINT{g_.offX, g_.offY};
    if (out)
      memcpy(out, &pt, sizeof pt);
    *note = " " + std::to_string(pt.x) + " " + std::to_string(pt.y);
    return 1;
  }
  case SETABORTPROC:
    return 1;
  }
  // The escapes above only report facts and work on an information context too; those below need a
  // job and a surface.
  if (info_)
    return SP_ERROR;
  switch (escape) {
  case STARTDOC: return StartDoc(in, cbIn, note);
  case NEXTBAND: {
    RECT rc{0, 0, 0, 0};
    int r = NextBand(hdc, &rc);
    if (r > 0 && out)
      memcpy(out, &rc, sizeof rc);
    if (r > 0)
      *note = " " + std::to_string(rc.left) + " " + std::to_string(rc.top) + " " +
              std::to_string(rc.right) + " " + std::to_string(rc.bottom);
    return r;
  }
  case NEWFRAME: return NewFrame();
  case ENDDOC: {
    if (!inJob_)
      return SP_ERROR;
    // A page still open here has a band that was drawn but not yet written. It goes into the page,
    // and EndPage fills the rest with white, so ending early still gives a page of full height.
    if (pageOpen_ && !(EmitRows(std::min(surf_.h, g_.printH - bandTop_)) && EndPage()))
      return Failed(SP_OUTOFDISK);
    // Cleared before publishing because SpoolPublish removes the temporary files itself, whether
    // it succeeds or not; the destructor then has nothing to drop.
    inJob_ = false;
    return SpoolPublish(job_) ? 1 : SP_ERROR;
  }
  case ABORTDOC:
    if (inJob_)
      Drop();
    return 1;
  }
  return 0;
}

int RasterDevice::StartDoc(const void *in, int cbIn, std::string *note) {
  std::string title;
  if (in) {
    const char *t = static_cast<const char *>(in);
    // A positive length bounds the title, which also ends at a NUL inside it; with any other
    // length the text must end in a NUL.
    title = cbIn > 0 ? std::string(t, strnlen(t, (size_t)cbIn)) : std::string(t);
  }
  *note = " " + title;
  // A second STARTDOC is refused without touching the running job.
  if (inJob_)
    return SP_ERROR;
  if (p_.failStartDoc)
    return p_.failStartDoc;
  // A dithering device draws in colour but its pages are one-bit, so it writes PBM as a true
  // one-bit device does.
  bool mono = p_.dither || (p_.planes == 1 && p_.bitsPixel == 1);
  if (!SpoolOpen(job_, port_.c_str(), title, mono ? "PBM" : "PNG"))
    return SP_ERROR;
  inJob_ = true;
  bands_ = frames_ = 0;
  bandTop_ = 0;
  pageOpen_ = false;
  ClearSurface();
  return 1;
}

// Each call finishes the band handed out before and gives the next. With 1000 printable rows and
// bands of 300, the calls give rows 0-300, 300-600, 600-900 and 900-1000; the fifth writes the
// last 100 rows, ends the page and returns an empty rectangle. The call after that opens a new
// page.
int RasterDevice::NextBand(HDC hdc, RECT *rc) {
  if (!inJob_)
    return SP_ERROR;
  // Counts calls over the whole job, including those that end a page; failBand and callbackBand
  // are compared with this count, and 0 switches them off.
  ++bands_;
  if (p_.failBand && bands_ == p_.failBand)
    return Failed(p_.failCode);
  if (p_.callbackBand && bands_ == p_.callbackBand) {
    Journal("CALLBACK " + std::to_string(bands_));
    if (p_.callback)
      p_.callback(hdc, bands_);
    else if (HWND w = GetActiveWindow())
      PostMessage(w, WM_COMMAND, IDCANCEL, 0);
  }
  if (!pageOpen_) {
    if (!BeginPage())
      return Failed(SP_OUTOFDISK);
    bandTop_ = 0;
  } else {
    /* The band just drawn goes into the page; past the last, the page ends. */
    bool ok = EmitRows(std::min(surf_.h, g_.printH - bandTop_));
    bandTop_ += surf_.h;
    // The rows must be written before this clearing; the next band then starts on white paper.
    ClearSurface();
    bool last = bandTop_ >= g_.printH;
    if (ok && last)
      ok = EndPage();
    if (!ok)
      return Failed(SP_OUTOFDISK);
    if (last) {
      bandTop_ = 0;
      *rc = RECT{0, 0, 0, 0};
      return 1;
    }
  }
  *rc = RECT{0, bandTop_, g_.printW, std::min(bandTop_ + surf_.h, g_.printH)};
  return 1;
}

int RasterDevice::NewFrame() {
  if (!inJob_)
    return SP_ERROR;
  ++frames_;
  if (p_.failFrame && frames_ == p_.failFrame)
    return Failed(p_.failCode);
  // Without banding, the page is opened, written and closed here in one go. With a page already
  // open, the current band is written and EndPage fills what lies below it.
  bool ok = (pageOpen_ || BeginPage()) && EmitRows(std::min(surf_.h, g_.printH - bandTop_)) &&
            EndPage();
  bandTop_ = 0;
  ClearSurface();
  return ok ? 1 : Failed(SP_OUTOFDISK);
}

bool RasterDevice::BeginPage() {
  file_ = SpoolNewPage(job_);
  if (!file_)
    return false;
  bool pbm = job_.ext == "PBM";
  writer_ = pbm ? PbmWriter(file_, g_.paperW, g_.paperH)
                : PngWriter(file_, g_.paperW, g_.paperH, s_.resolution);
  // White is 0 in PBM, where a set bit is black, and 0xFF in each RGB byte of a PNG. A PBM row is
  // rounded up to whole bytes: 2550 pixels take 319.
  row_.assign(pbm ? ((size_t)g_.paperW + 7) / 8 : (size_t)g_.paperW * 3, pbm ? 0 : 0xFF);
  values_.resize((size_t)surf_.w);
  pageOpen_ = true;
  rowsDone_ = 0;
  // The blank rows above the printable area come first, since the writer takes rows strictly from
  // top to bottom.
  for (int y = 0; y < g_.offY; ++y)
    if (!writer_->Row(row_.data()))
      return false;
  return true;
}

/* Writes the band's first rows into the page, after the rows before. */
bool RasterDevice::EmitRows(int rows) {
  bool pbm = job_.ext == "PBM";
  // rowsDone_ runs on across the page's bands, and stopping at printH keeps the page from growing
  // past its height.
  for (int r = 0; r < rows && rowsDone_ < g_.printH; ++r, ++rowsDone_) {
    int pageRow = rowsDone_;
    ReadRow(surf_, 0, r, surf_.w, values_.data());
    if (pbm) {
      // The loop below only sets bits, so those of the row before must go first. The PNG branch
      // overwrites its whole printable span and leaves the margins white.
      std::fill(row_.begin(), row_.end(), 0);
      // The matrix row follows the page row, not the row within the band, so the pattern runs on
      // without a seam: a band starting at page row 300 begins with matrix row 4.
      const BYTE *cell = kBayer + (pageRow & 7) * 8;
      for (int x = 0; x < surf_.w; ++x) {
        bool black;
        if (surf_.fmt == PixFmt::Mono) {
          black = values_[x] == 0;
        } else {
          COLORREF c = ValueToRgb(surf_.fmt, values_[x]);
          // The weights add up to 1000, so pure white stays exactly 255.
          int gray = (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
          // A gray of 128 is black where the entry is 32 or more, which is half of the 64 cells.
          black = gray <= 4 * cell[x & 7] + 2;
        }
        if (black) {
          int px = g_.offX + x;
          // The leftmost pixel is the high bit: pixel 10 sets 0x20 in byte 1.
          row_[(size_t)px >> 3] |= (uint8_t)(0x80 >> (px & 7));
        }
      }
    } else {
      uint8_t *o = row_.data() + (size_t)g_.offX * 3;
      for (int x = 0; x < surf_.w; ++x, o += 3) {
        COLORREF c = ValueToRgb(surf_.fmt, values_[x]);
        o[0] = GetRValue(c);
        o[1] = GetGValue(c);
        o[2] = GetBValue(c);
      }
    }
    if (!writer_->Row(row_.data()))
      return false;
  }
  return true;
}

/* Ends the page with white rows below what was drawn, then the copies the
 * driver makes. */
bool RasterDevice::EndPage() {
  std::fill(row_.begin(), row_.end(), job_.ext == "PBM" ? 0 : 0xFF);
  bool ok = true;
  // These rows and the bottom margin below bring the total to paperH, the height given to the
  // writer in BeginPage.
  for (; ok && rowsDone_ < g_.printH; ++rowsDone_)
    ok = writer_->Row(row_.data());
  for (int y = g_.offY + g_.printH; ok && y < g_.paperH; ++y)
    ok = writer_->Row(row_.data());
  ok = ok && writer_->Finish();
  writer_.reset();
  // Closing writes out what stdio still holds, so a full disk may show only here. The file is
  // closed even after an earlier failure, and Drop then finds file_ null.
  if (fclose(file_) != 0)
    ok = false;
  file_ = nullptr;
  pageOpen_ = false;
  // The copies are made after the close, when the file is complete. Three copies mean two more
  // files right behind the first, so pages come out as 1, 1, 1, 2, 2, 2.
  for (int c = 1; ok && c < s_.copies; ++c)
    ok = SpoolCopyLastPage(job_);
  return ok;
}

} // namespace

// QUERYESCSUPPORT is left out because Escape answers it without consulting the set.
std::set<int> StandardEscapes(bool banding, bool technology) {
  std::set<int> e{NEWFRAME, ABORTDOC, SETABORTPROC, STARTDOC, ENDDOC, GETPHYSPAGESIZE, GETPRINTINGOFFSET};
  if (banding)
    e.insert(NEXTBAND);
  if (technology)
    e.insert(GETTECHNOLOGY);
  return e;
}

PrnDevice *OpenRasterDevice(const Personality &p, const char *device, const char *port,
                            const DEVMODE *dm, bool info) {
  auto dev = std::make_unique<RasterDevice>(p, device, port, dm, info);
  // The caller owns the device returned. One that did not become ready is destroyed here and null
  // is returned.
  return dev->Ready() ? dev.release() : nullptr;
}

} // namespace lv
