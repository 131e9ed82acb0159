/* KF2JPEG's Information and format-info dialogs run modally as the host
 * runs them: the JPEG lines read from the JpegParams tail (data type,
 * container, colour model, compression ratio, subsampling), the common
 * lines with the rounding and 8.3 shortener rules, the buttons, and the
 * report of a dialog that cannot be made. */
#include "dlgscript.h"
#include "jepapi.h"

#include <gtest/gtest.h>

namespace {

using namespace dlgscript;

struct Tail {
  WORD layout, container, model;
  WORD h[4], v[4];
};

HGLOBAL JpegRecord(Record r, const Tail *t) {
  r.tailSize = t ? sizeof(JpegParams) : 0;
  HGLOBAL h = MakeRecord(r);
  if (t) {
    JpegParams *p = (JpegParams *)TailOf(h);
    p->pixelLayout = t->layout;
    p->container = t->container;
    p->colourModel = t->model;
    memcpy(p->hSampling, t->h, sizeof t->h);
    memcpy(p->vSampling, t->v, sizeof t->v);
  }
  GlobalUnlock(h);
  return h;
}

TEST(JpegDialogs, InformationLines) {
  Plugin p("KF2JPEG.FIO");
  ASSERT_TRUE(p.Ok());
  ASSERT_EQ(GetProcAddress(p.lib, "DLGPROCJPEGFILEINFO"), GetProcAddress(p.lib, (LPCSTR)6));
  ASSERT_EQ(GetProcAddress(p.lib, "DLGPROCJPEGFORMATINFO"), GetProcAddress(p.lib, (LPCSTR)5));
  const Tail yuv422 = {0, 1, 0, {2, 1, 1, 0}, {1, 1, 1, 0}}, rgbNone = {0, 1, 0, {1, 1, 1, 0}, {1, 1, 1, 0}},
             gray = {1, 1, 1, {1, 0, 0, 0}, {1, 0, 0, 0}}, cmyk4114 = {2, 1, 3, {2, 1, 1, 2}, {2, 1, 1, 2}},
             cmykNone = {2, 1, 3, {1, 1, 1, 1}, {1, 1, 1, 1}}, raw = {0, 0, 2, {2, 1, 1, 0}, {2, 1, 1, 0}},
             tiff = {0, 2, 0, {2, 1, 1, 0}, {2, 1, 1, 0}};
  struct Case {
    const char *name;
    Record r;
    const Tail *tail;
    bool metric;
    std::vector<std::string> lines; /* fields 121 to 133 */
  } cases[] = {
      {"640 x 480 RGB of 46,080 bytes: 20 : 1",
       {"C:\\IMAGES\\SCANS\\1994\\MARCH\\PORTRAIT.JPG", FIO_TRUECOLOR, 24, 640, 480, 719000, 5, 1, 46080}, &yuv422, false,
       {"RGB True Color (24-bit)", "640 Pixels", "480 Pixels", "72 Pixels/Inch", "900 KB",
        "c:\\...\\1994\\march\\portrait.jpg", "JPEG File Format", "YUV Color Model", "20 : 1", "2 : 1 : 1", "None",
        "46,080 bytes", "Yes"}},
      {"RGB without subsampling, metric", {"C:\\A.JPG", FIO_TRUECOLOR, 24, 100, 100, 720000, 5, 1, 3000}, &rgbNone,
       true,
       {"RGB True Color (24-bit)", "100 Pixels", "100 Pixels", "28 Pixels/Cm", "30,000 bytes", "c:\\a.jpg",
        "JPEG File Format", "YUV Color Model", "10 : 1", "None", "None", "3,000 bytes", "Yes"}},
      {"grayscale, unreadable", {"C:\\B.JPG", FIO_GRAY, 8, 1000, 10, 720000, 5, 0, 3}, &gray, false,
       {"Grayscale (8-bit)", "1000 Pixels", "10 Pixels", "72 Pixels/Inch", "10,000 bytes", "c:\\b.jpg",
        "JPEG File Format", "Y Only", "3333 : 1", "None", "None", "3 bytes", "No"}},
      {"CMYK 4114", {"C:\\C.JPG", FIO_CMYK, 32, 100, 100, 0, 5, 1, 40000}, &cmyk4114, false,
       {"CMYK True Color (32-bit)", "100 Pixels", "100 Pixels", "0 Pixels/Inch", "40,000 bytes", "c:\\c.jpg",
        "JPEG File Format", "CMYK Color Model", "1 : 1", "4 : 1 : 1 : 4", "None", "40,000 bytes", "Yes"}},
      {"CMYK without subsampling; an empty file has ratio 0", {"C:\\D.JPG", FIO_CMYK, 32, 10, 10, 0, 5, 1, 0}, &cmykNone,
       false,
       {"CMYK True Color (32-bit)", "10 Pixels", "10 Pixels", "0 Pixels/Inch", "400 bytes", "c:\\d.jpg",
        "JPEG File Format", "CMYK Color Model", "0 : 1", "None", "None", "0 bytes", "Yes"}},
      {"raw data with plain components", {"C:\\E.JPG", FIO_TRUECOLOR, 24, 10, 10, 0, 5, 1, 100}, &raw, false,
       {"RGB True Color (24-bit)", "10 Pixels", "10 Pixels", "0 Pixels/Inch", "300 bytes", "c:\\e.jpg",
        "JPEG Raw Data", "RGB Color Model", "3 : 1", "None", "None", "100 bytes", "Yes"}},
      {"TIFF container, 2 x 2", {"C:\\F.JPG", FIO_TRUECOLOR, 24, 10, 10, 0, 5, 1, 100}, &tiff, false,
       {"RGB True Color (24-bit)", "10 Pixels", "10 Pixels", "0 Pixels/Inch", "300 bytes", "c:\\f.jpg",
        "TIFF with JPEG extension", "YUV Color Model", "3 : 1", "4 : 1 : 1", "None", "100 bytes", "Yes"}},
      {"a record without the tail: no JPEG lines", {"C:\\G.JPG", FIO_TRUECOLOR, 24, 10, 10, 0, 5, 1, 100}, nullptr,
       false,
       {"", "10 Pixels", "10 Pixels", "0 Pixels/Inch", "300 bytes", "c:\\g.jpg", "", "", "", "", "None", "100 bytes",
        "Yes"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInfoLines(p, JpegRecord(c.r, c.tail), c.metric, 201, 202, c.lines);
  }
  InfoShot(p, JpegRecord(cases[0].r, &yuv422), 1, 1, "jpeg_information");
}

TEST(JpegDialogs, ButtonsAndFormatInfo) {
  Plugin p("KF2JPEG.FIO");
  ASSERT_TRUE(p.Ok());
  CheckCommonBehaviour(p, "JPG Format Info", 201, 202, 133, "jpeg");
}

TEST(JpegDialogs, ADialogThatCannotBeMadeIsReported) {
  Plugin p("KF2JPEG.FIO");
  ASSERT_TRUE(p.Ok());
  CheckNoDialog(p, 381, 9, 382);
}

} // namespace
