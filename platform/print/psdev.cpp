/* The PostScript device: facts, escapes, pages and the job's file. See
 * psdev.h. */
#include "psdev.h"

#include "internal/gdidrv.h"
#include "psdraw.h"
#include "psdsc.h"
#include "psout.h"
#include "spooler.h"

#include <cstring>
#include <memory>

namespace lv {
namespace {

// One device context's state. A job runs from StartDoc to EndDoc or Drop; inJob_, failed_ and
// pageOpen_ decide what an escape or a drawing call may do in between.
class PsDevice : public PrnDevice {
public:
  PsDevice(const Personality &p, const char *device, const char *port, const DEVMODE *dm,
           bool info);
  ~PsDevice() override { Drop(); }
  int Control(HDC hdc, int escape, int cbIn, const void *in, void *out) override;
  Surface *Target(POINT *) override { return nullptr; }
  // An information context gets no painter, so GDI has nothing to draw through.
  PrnVector *Vector() override { return info_ ? nullptr : &painter_; }
  void Cancel() override { Drop(); }

private:
  int JobEscape(int escape, int cbIn, const void *in);
  int StartDoc(int cbIn, const void *in);
  int PassThrough(int cbIn, const void *in);
  int NewFrame();
  int EndDoc();
  /* Opens the page before its first output; false when the write failed. */
  bool PageOutput();
  /* Sends bytes into the job; a failed write drops the file at once. */
  bool Put(std::string_view s) { return Check(file_.Put(s)); }
  // Hands the result on after cleaning up a failure, so writes can be chained with && and stop at
  // the first that fails.
  bool Check(bool ok) {
    if (!ok)
      Fail();
    return ok;
  }
  void Fail();
  void Drop();

  // Must stay declared before painter_, whose initializer reads p_.numColors; members are built in
  // order of declaration.
  Personality p_;
  std::string port_;
  bool info_;
  PrnSettings s_;
  PrnGeometry g_{};
  SpoolJob job_;
  PsFile file_;
  bool inJob_ = false;
  bool failed_ = false;   /* a write failed: the job answers SP_OUTOFDISK */
  bool pageOpen_ = false;
  int pages_ = 0;         /* pages finished */
  /* GDI drawing, sent into the page while a job can take it. */
  PsPainter painter_{[this](std::string_view s) {
                       // The order matters: the job's state is tested first, then the page is
                       // opened, and only then do the drawing's bytes follow.
                       return inJob_ && !failed_ && PageOutput() && Check(file_.Put(s));
                     },
                     p_.numColors <= 2};
};

PsDevice::PsDevice(const Personality &p, const char *device, const char *port, const DEVMODE *dm,
                   bool info)
    : p_(p), port_(port ? port : ""), info_(info) {
  // The stored settings come first, the caller's device mode goes over them, and the geometry is
  // worked out last from the result.
  s_ = ReadSettings(p, device, port, nullptr);
  MergeDevMode(s_, p, dm);
  g_ = Geometry(s_);
  facts.name = p_.driver.c_str();
  facts.width = g_.printW;
  facts.height = g_.printH;
  facts.planes = p.planes;
  facts.bitsPixel = p.bitsPixel;
  facts.logPixX = facts.logPixY = s_.resolution;
  facts.technology = DT_RASPRINTER;
  facts.rasterCaps = p.rasterCaps;
  facts.numColors = p.numColors;
}

// Ends the job without publishing it and resets the state for a new one. The destructor calls it
// even when no job is open, so closing and dropping must tolerate that.
void PsDevice::Drop() {
  file_.Close();
  SpoolDrop(job_);
  inJob_ = failed_ = pageOpen_ = false;
}

// Unlike Drop, leaves inJob_ set and raises failed_, so the program keeps getting SP_OUTOFDISK
// until it ends or aborts the job.
void PsDevice::Fail() {
  file_.Close();
  SpoolDrop(job_);
  failed_ = true;
}

// Queries are answered before the info_ test, so an information context can serve them; it refuses
// the job escapes with SP_ERROR. An escape not in the personality's set answers 0.
int PsDevice::Control(HDC, int escape, int cbIn, const void *in, void *out) {
  switch (escape) {
  case QUERYESCSUPPORT: {
    short asked = 0;
    if (in && cbIn >= 2)
      memcpy(&asked, in, 2);
    return asked == QUERYESCSUPPORT || p_.escapes.count(asked) ? 1 : 0;
  }
  case GETTECHNOLOGY:
    if (out)
      strcpy(static_cast<char *>(out), p_.technology.c_str());
    return 1;
  case GETPHYSPAGESIZE:
  case GETPRINTINGOFFSET: {
    POINT pt = escape == GETPHYSPAGESIZE ? POINT{g_.paperW, g_.paperH} : POINT{g_.offX, g_.offY};
    if (out)
      memcpy(out, &pt, sizeof pt);
    return 1;
  }
  case SETABORTPROC:
    return 1;
  }
  if (!p_.escapes.count(escape))
    return 0;
  if (info_)
    return SP_ERROR;
  return JobEscape(escape, cbIn, in);
}

int PsDevice::JobEscape(int escape, int cbIn, const void *in) {
  // ENDDOC and ABORTDOC still report the failure, but they also clear it, so the next STARTDOC can
  // succeed.
  if (failed_) {
    if (escape == ENDDOC || escape == ABORTDOC)
      Drop();
    return SP_OUTOFDISK;
  }
  switch (escape) {
  case STARTDOC: return StartDoc(cbIn, in);
  case PASSTHROUGH: return PassThrough(cbIn, in);
  case NEWFRAME: return NewFrame();
  case ENDDOC: return EndDoc();
  case ABORTDOC:
    Drop();
    return 1;
  }
  return 0;
}

int PsDevice::StartDoc(int cbIn, const void *in) {
  if (inJob_)
    return SP_ERROR;
  std::string title;
  if (in) {
    const char *t = static_cast<const char *>(in);
    // With a length given, the title need not be terminated, and reading stops at the length or
    // the first null byte. Without one it must end in a null.
    title = cbIn > 0 ? std::string(t, strnlen(t, (size_t)cbIn)) : std::string(t);
  }
  if (!SpoolOpen(job_, port_.c_str(), title, "PS"))
    return SP_ERROR;
  std::string path = SpoolNewDocument(job_);
  if (path.empty() || !file_.Open(path)) {
    SpoolDrop(job_);
    return SP_ERROR;
  }
  // Set only once both spool job and file are open; the earlier exits leave the device outside a
  // job.
  inJob_ = true;
  pages_ = 0;
  pageOpen_ = false;
  return Put(PsDocumentStart(PsJobFacts{title, s_, g_})) ? 1 : SP_OUTOFDISK;
}

bool PsDevice::PageOutput() {
  if (pageOpen_)
    return true;
  // Marked open before the write, while pages_ counts finished pages only, so the first page is
  // numbered 1.
  pageOpen_ = true;
  return Put(PsPageStart(pages_ + 1));
}

/* The input is a 16-bit little-endian count, then that many bytes; a count
 * beyond the input the caller gave is refused before anything is read. */
int PsDevice::PassThrough(int cbIn, const void *in) {
  if (!inJob_ || !in || cbIn < 2)
    return SP_ERROR;
  const BYTE *b = static_cast<const BYTE *>(in);
  // Bytes 05 00 mean five bytes of data, so cbIn must be at least 7.
  int count = b[0] | b[1] << 8;
  if (count > cbIn - 2)
    return SP_ERROR;
  if (!PageOutput() || !Check(file_.Put(b + 2, (size_t)count)))
    return SP_OUTOFDISK;
  // An empty but valid request answers 1, since 0 is the answer for an unsupported escape.
  return count > 0 ? count : 1;
}

int PsDevice::NewFrame() {
  if (!inJob_)
    return SP_ERROR;
  // PageOutput comes first so that a frame with no drawing still produces a complete blank page.
  bool ok = PageOutput() && Put(PsPageEnd()) && Check(file_.Flush());
  pageOpen_ = false;
  ++pages_;
  return ok ? 1 : SP_OUTOFDISK;
}

int PsDevice::EndDoc() {
  if (!inJob_)
    return SP_ERROR;
  // Output sent after the last NEWFRAME still forms a page: it is closed and counted here, before
  // the total goes into the document's end.
  if (pageOpen_) {
    pageOpen_ = false;
    ++pages_;
    if (!Put(PsPageEnd()))
      return SP_OUTOFDISK;
  }
  // The file must be closed successfully before the job is published, so that buffered data is
  // written out and a late write error is still caught.
  if (!Put(PsDocumentEnd(pages_)) || !Check(file_.Close())) {
    Drop();
    return SP_OUTOFDISK;
  }
  inJob_ = false;
  return SpoolPublish(job_) ? 1 : SP_ERROR;
}

} // namespace

PrnDevice *OpenPsDevice(const Personality &p, const char *device, const char *port,
                        const DEVMODE *dm, bool info) {
  return new PsDevice(p, device, port, dm, info);
}

} // namespace lv
