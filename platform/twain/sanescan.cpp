/* SANE devices as sources: their options from TWAIN.INI, and the scan.
 * A scan reads every frame of one image: one grey or RGB frame, or the
 * three frames of a three-pass device. Lineart (1 bit, SANE's 1 is black)
 * stays as it is, which is the vanilla flavour; 16-bit samples keep their
 * high byte. The image is kept chunky, or as planes once the application
 * asked for planar data. */
#include "sanescan.h"

#include "internal/background.h"
#include "internal/task.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tw {
namespace {

// One pass of the scanner: the parameters reported for it and its raw rows, each bytes_per_line
// long.
struct Frame {
  SANE_Parameters p{};
  std::vector<uint8_t> bytes;
};

// Reads until the device reports the end of the frame and appends each block to f->bytes, so the
// size need not be known beforehand. Any other status than good or EOF fails the frame, and so
// does a frame shorter than one row.
bool ReadFrame(SANE_Handle h, ScanWork *work, Frame *f) {
  if (sane_get_parameters(h, &f->p) != SANE_STATUS_GOOD || f->p.bytes_per_line <= 0)
    return false;
  // SANE gives -1 lines when the height is unknown; expect is then 0 and the progress stays as it
  // was. With 100 lines of 300 bytes expect is 30000, so 15000 bytes read give 50 per cent. Each
  // frame counts from its own start, so a three-pass scan runs through the range three times.
  long long expect = f->p.lines > 0 ? (long long)f->p.lines * f->p.bytes_per_line : 0;
  std::vector<uint8_t> buf(65536);
  for (;;) {
    SANE_Int got = 0;
    SANE_Status st = sane_read(h, buf.data(), (SANE_Int)buf.size(), &got);
    if (got > 0)
      f->bytes.insert(f->bytes.end(), buf.data(), buf.data() + got);
    if (expect)
      work->progress = (int)std::min<long long>(100, (long long)f->bytes.size() * 100 / expect);
    if (st == SANE_STATUS_EOF)
      break;
    if (st != SANE_STATUS_GOOD)
      return false;
  }
  return f->bytes.size() >= (size_t)f->p.bytes_per_line;
}

/* The sample at index i of a frame row, cut to 8 bits. */
uint8_t Sample(const Frame &f, const uint8_t *row, int i) {
  if (f.p.depth == 16) {
    // SANE delivers 16-bit samples in the machine's own byte order, so a copy into a uint16_t and
    // a shift find the high byte: 0x12FF becomes 0x12.
    uint16_t v;
    memcpy(&v, row + 2 * i, 2);
    return (uint8_t)(v >> 8);
  }
  return row[i];
}

/* Puts the frames together: chunky, with one plane per frame of a
 * three-pass device taken apart again only when asked for planes. */
bool BuildImage(const std::vector<Frame> &frames, ScanImage *im) {
  const Frame &f0 = frames[0];
  int w = f0.p.pixels_per_line;
  // The height comes from the bytes that arrived, not from the announced lines, which may be
  // unknown. A partial last row is dropped: 1000 bytes at 300 per line make 3 rows.
  int h = (int)(f0.bytes.size() / (size_t)f0.p.bytes_per_line);
  if (w <= 0 || h <= 0)
    return false;
  im->width = w;
  im->height = h;
  if (f0.p.format == SANE_FRAME_GRAY && f0.p.depth == 1) {
    im->pixelType = TWPT_BW;
    im->samples = 1, im->bitsPerSample = 1, im->bitsPerPixel = 1;
    im->rowBytes = PackedRowBytes(w, 1);
    im->data.resize(im->rowBytes * (size_t)h);
    for (int y = 0; y < h; ++y)
      memcpy(&im->data[(size_t)y * im->rowBytes], &f0.bytes[(size_t)y * f0.p.bytes_per_line], im->rowBytes);
    // Clears the bits past the image's width in the last byte of each row. For w % 8 == 3, 0xFF00
    // >> 3 is 0x1FE0, cut to 0xE0, which keeps the three leftmost pixels.
    if (w % 8)
      for (int y = 0; y < h; ++y)
        im->data[(size_t)y * im->rowBytes + im->rowBytes - 1] &= (uint8_t)(0xFF00 >> (w % 8));
    return true;
  }
  if (f0.p.format == SANE_FRAME_GRAY) {
    im->pixelType = TWPT_GRAY;
    im->samples = 1, im->bitsPerSample = 8, im->bitsPerPixel = 8;
    im->rowBytes = (size_t)w;
    im->data.resize(im->rowBytes * (size_t)h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        im->data[(size_t)y * w + x] = Sample(f0, &f0.bytes[(size_t)y * f0.p.bytes_per_line], x);
    return true;
  }
  if (f0.p.depth == 1)
    return false;
  im->pixelType = TWPT_RGB;
  im->samples = 3, im->bitsPerSample = 8, im->bitsPerPixel = 24;
  im->rowBytes = (size_t)w * 3;
  // Starts from zeros, so rows or columns that a later, smaller frame lacks stay 0 in that
  // channel.
  im->data.assign(im->rowBytes * (size_t)h, 0);
  for (const Frame &f : frames) {
    // -1 marks a frame that carries all three channels. A single-colour frame fills only its own
    // byte of each pixel: sample 2 of a green frame goes to out[7].
    int channel = f.p.format == SANE_FRAME_RED ? 0 : f.p.format == SANE_FRAME_GREEN ? 1 : f.p.format == SANE_FRAME_BLUE ? 2 : -1;
    int rows = std::min(h, (int)(f.bytes.size() / (size_t)f.p.bytes_per_line));
    for (int y = 0; y < rows; ++y) {
      const uint8_t *row = &f.bytes[(size_t)y * f.p.bytes_per_line];
      uint8_t *out = &im->data[(size_t)y * im->rowBytes];
      for (int x = 0; x < w && x < f.p.pixels_per_line; ++x)
        for (int c = 0; c < 3; ++c)
          if (channel < 0 || channel == c)
            out[3 * x + c] = Sample(f, row, channel < 0 ? 3 * x + c : x);
    }
  }
  return true;
}

/* The image in three planes. */
void MakePlanar(ScanImage *im) {
  std::vector<uint8_t> planes(im->data.size());
  size_t plane = (size_t)im->width * (size_t)im->height;
  for (size_t i = 0; i < plane; ++i)
    for (int c = 0; c < 3; ++c)
      planes[(size_t)c * plane + i] = im->data[3 * i + (size_t)c];
  im->data.swap(planes);
  im->rowBytes = (size_t)im->width;
  im->planar = true;
}

// The worker thread's body. It calls sane_start anew for each frame until the device marks the
// last one, with three as the limit, and builds the image before it takes the desktop lock.
void Work(SANE_Handle h, ScanWork *work, HWND events) {
  std::vector<Frame> frames;
  bool ok = true;
  do {
    frames.emplace_back();
    ok = sane_start(h) == SANE_STATUS_GOOD && ReadFrame(h, work, &frames.back());
  } while (ok && !frames.back().p.last_frame && frames.size() < 3);
  // SANE wants sane_cancel after a completed scan as well as after a failed one, before the handle
  // can start another.
  sane_cancel(h);
  work->ok = ok && BuildImage(frames, &work->image);
  /* The lock is kept to the end: the thread's task ends with it held, as
   * a task must, and passes it on. */
  lv::DesktopEnter();
  // Set only after ok and image are written: a thread that sees it true may read both.
  work->finished = true;
  PostMessage(events, kMsgScanDone, 0, 0);
  lv::BackgroundEnd();
}

// Matches the name without regard to case and writes *index only when it finds the option.
const SANE_Option_Descriptor *FindOption(SANE_Handle h, const char *name, SANE_Int *index) {
  SANE_Int count = 0;
  if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
    return nullptr;
  // Option 0 holds the number of options, itself included, so the search starts at 1.
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
    if (d && d->name && !strcasecmp(d->name, name)) {
      *index = i;
      return d;
    }
  }
  return nullptr;
}

} // namespace

// Converts the text to the option's own type; returns false for an option that is unknown,
// inactive or not settable by software, or when the device refuses the value.
bool SaneSetOption(SANE_Handle h, const char *name, const std::string &value) {
  SANE_Int i;
  const SANE_Option_Descriptor *d = FindOption(h, name, &i);
  if (!d || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
    return false;
  SANE_Int info = 0;
  switch (d->type) {
  case SANE_TYPE_BOOL: {
    SANE_Bool b = !strcasecmp(value.c_str(), "yes") || !strcasecmp(value.c_str(), "true") || value == "1";
    return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &b, &info) == SANE_STATUS_GOOD;
  }
  case SANE_TYPE_INT:
  case SANE_TYPE_FIXED: {
    // Takes single values only; an option that holds an array of words is refused.
    if (d->size != (SANE_Int)sizeof(SANE_Word))
      return false;
    char *end = nullptr;
    double v = strtod(value.c_str(), &end);
    if (end == value.c_str())
      return false;
    // An integer option drops the fraction, so "1.9" sets 1. SANE_FIX scales by 65536, so "1.5"
    // becomes 98304.
    SANE_Word w = d->type == SANE_TYPE_INT ? (SANE_Word)v : SANE_FIX(v);
    return sane_control_option(h, i, SANE_ACTION_SET_VALUE, &w, &info) == SANE_STATUS_GOOD;
  }
  case SANE_TYPE_STRING: {
    // At least the option's full size, as the backend may read that much, and zero-filled so that
    // the string is terminated.
    std::vector<char> s((size_t)std::max<SANE_Int>(d->size, (SANE_Int)value.size() + 1), 0);
    memcpy(s.data(), value.data(), value.size());
    return sane_control_option(h, i, SANE_ACTION_SET_VALUE, s.data(), &info) == SANE_STATUS_GOOD;
  }
  case SANE_TYPE_BUTTON:
    return sane_control_option(h, i, SANE_ACTION_SET_VALUE, nullptr, &info) == SANE_STATUS_GOOD;
  default:
    return false;
  }
}

bool SaneGetOption(SANE_Handle h, const char *name, std::string *value) {
  SANE_Int i;
  const SANE_Option_Descriptor *d = FindOption(h, name, &i);
  if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0)
    return false;
  std::vector<char> buf((size_t)d->size + 1, 0);
  if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
    return false;
  char text[64];
  SANE_Word w;
  memcpy(&w, buf.data(), sizeof w);
  switch (d->type) {
  case SANE_TYPE_STRING:
    *value = buf.data();
    return true;
  case SANE_TYPE_INT:
  case SANE_TYPE_BOOL:
    snprintf(text, sizeof text, "%d", (int)w);
    break;
  case SANE_TYPE_FIXED:
    snprintf(text, sizeof text, "%g", SANE_UNFIX(w));
    break;
  default:
    return false;
  }
  *value = text;
  return true;
}

bool SaneHasChoice(SANE_Handle h, const char *name, const char *choice) {
  SANE_Int i;
  const SANE_Option_Descriptor *d = FindOption(h, name, &i);
  if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
    return false;
  for (const SANE_String_Const *s = d->constraint.string_list; *s; ++s)
    if (!strcasecmp(*s, choice))
      return true;
  return false;
}

void SaneApplyIni(OpenSource *src) {
  // Sources without a SANE device have no options to set. Results are ignored below, so one bad
  // key does not hold back the others.
  if (!src->device)
    return;
  for (const auto &[key, value] : IniSection(src->entry.name))
    SaneSetOption(src->device, key.c_str(), value);
}

bool SaneStartScan(OpenSource *src) {
  // A finished scan counts as running until SaneFinishScan or SaneStopScan has released its work.
  if (!src->device || src->work)
    return false;
  src->work = std::make_unique<ScanWork>();
  // Paired with the BackgroundEnd that the worker calls as it ends.
  lv::BackgroundBegin();
  src->work->thread = std::thread(Work, src->device, src->work.get(), src->events);
  return true;
}

bool SaneFinishScan(OpenSource *src) {
  if (!src->work || !src->work->finished)
    return false;
  // The join comes first: a std::thread must not be destroyed while joinable, and the device
  // handle is the worker's until it ends.
  src->work->thread.join();
  bool ok = src->work->ok;
  if (ok) {
    src->image = std::move(src->work->image);
    std::string dpi;
    if (SaneGetOption(src->device, "resolution", &dpi))
      src->image.xres = src->image.yres = (TW_UINT16)std::lround(std::max(0.0, atof(dpi.c_str())));
    if (src->planarChunky == TWPC_PLANAR && src->image.pixelType == TWPT_RGB)
      MakePlanar(&src->image);
  }
  src->work.reset();
  return ok;
}

// Discards the image, even a complete one. If the worker's kMsgScanDone arrives later,
// SaneFinishScan finds no finished work and returns false.
void SaneStopScan(OpenSource *src) {
  if (!src->work)
    return;
  // Makes the worker's pending or next sane_read return a status other than good, which ends its
  // loop.
  sane_cancel(src->device);
  /* The worker needs the desktop lock for its last post: give it way. */
  while (!src->work->finished) {
    lv::TaskYield();
    if (!src->work->finished)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  src->work->thread.join();
  src->work.reset();
}

int SaneProgress(const OpenSource *src) { return src->work ? src->work->progress.load() : -1; }

} // namespace tw
