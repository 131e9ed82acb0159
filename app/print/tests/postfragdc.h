/* What the PostScript output's tests share: a printer information
 * context of the tests' own that keeps every
 * PASSTHROUGH it receives: the counted buffer's text, the count word and
 * the escape's byte count. It can refuse the n-th pass-through or press
 * Cancel (set the job's abort flag) while the n-th is sent, so that the
 * senders' stops can be seen line by line; and plate curves. */
#pragma once

#include "print.h"

#include "dc.h"

#include <memory>
#include <string>
#include <vector>

struct CapturedSend {
  std::string text; /* the bytes after the count word */
  int count;        /* the count word */
  int cbInput;      /* the escape's input size */
};

struct CaptureDevice : lv::PrnDevice {
  std::vector<CapturedSend> sends;
  int failAt = 0;   /* the n-th pass-through answers 0 (from 1; 0 never) */
  int cancelAt = 0; /* Cancel is pressed while the n-th is sent */
  int Control(HDC, int escape, int cbIn, const void *in, void *) override {
    if (escape != PASSTHROUGH || !in || cbIn < 2)
      return 0;
    const BYTE *p = static_cast<const BYTE *>(in);
    int count = p[0] | (p[1] << 8);
    sends.push_back(CapturedSend{std::string((const char *)p + 2, (size_t)count), count, cbIn});
    int n = (int)sends.size();
    if (n == cancelAt)
      PrintJob.abort = TRUE;
    return n == failAt ? 0 : count;
  }
  lv::Surface *Target(POINT *) override { return nullptr; }
  void Cancel() override {}
  /* Everything sent, one text after another. */
  std::string All() const {
    std::string s;
    for (const auto &c : sends)
      s += c.text;
    return s;
  }
};

/* count plate curves in PrintSettings, each the identity except curve
 * index (when 0 or more), whose entry i is f(i). */
inline void SetPlateCurves(short count, short index = -1, BYTE (*f)(int) = nullptr) {
  if (PrintSettings.curves)
    GlobalFree(PrintSettings.curves);
  PrintFacts.curveCount = count;
  PrintSettings.curves = GlobalAlloc(GHND, 256 * count);
  BYTE *c = (BYTE *)GlobalLock(PrintSettings.curves);
  for (int k = 0; k < count; k++)
    for (int i = 0; i < 256; i++)
      c[256 * k + i] = k == index && f ? f(i) : (BYTE)i;
  GlobalUnlock(PrintSettings.curves);
}

/* An information context on a CaptureDevice; DeleteDC deletes both. */
inline HDC CaptureDC(CaptureDevice **device) {
  auto dc = std::make_unique<lv::Dc>();
  auto *dev = new CaptureDevice;
  dev->facts.name = "CAPTURE";
  dev->facts.planes = dev->facts.bitsPixel = 1;
  dev->facts.logPixX = dev->facts.logPixY = 300;
  dc->prn.reset(dev);
  dc->driver = &dev->facts;
  dc->kind = lv::DcKind::Info;
  *device = dev;
  return lv::DcNew(std::move(dc));
}
