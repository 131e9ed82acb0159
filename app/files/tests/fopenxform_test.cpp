/* Opening with colour management: a TIFF that brings its own device
 * profile opens converted as Pillow's ImageCms converts it to sRGB; an
 * sRGB file and a file without profile open unchanged through the
 * System configuration; a damaged profile is reported and the file still
 * opens; a failed read leaves no colour read buffers behind. Files and
 * expected pixels are written by Pillow. */
#include "openfixture.h"

#include "bufstore.h"
#include "cms.h"
#include "cmstable.h"
#include "doc.h"
#include "internal/handles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

/* argv: picture, TIFF to write, profile (gamma: sRGB with 2.6 curves,
 * srgb, damaged, none), device text, expected PPM, and "P" for 16
 * indexed colours (then the expected palette, 16 x 1). The profile and
 * the text go into the TIFF's device tags. */
const char kWriter[] = R"(import io, struct, sys
from PIL import Image, ImageCms, TiffImagePlugin
src, out, kind, text, expected = sys.argv[1:6]
img = Image.open(src).convert('RGB')
if len(sys.argv) > 6:
    img = img.quantize(16)
srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB'))
data = bytearray(srgb.tobytes())
if kind == 'gamma':
    n = struct.unpack('>I', data[128:132])[0]
    for i in range(n):
        at = 132 + 12 * i
        sig, off, size = struct.unpack('>4sII', data[at:at + 12])
        if sig in (b'rTRC', b'gTRC', b'bTRC'):
            data[off:off + 14] = b'curv' + bytes(4) + struct.pack('>IH', 1, 0x0299)
            data[at + 8:at + 12] = struct.pack('>I', 14)
    data[84:100] = bytes(16)
elif kind == 'damaged':
    data = bytearray(b'\x00\x00\x01\x00' + bytes(range(256)) * 2)
ifd = TiffImagePlugin.ImageFileDirectory_v2()
if kind != 'none':
    ifd[34391] = bytes(data); ifd.tagtype[34391] = 1
if text:
    ifd[34392] = text; ifd.tagtype[34392] = 2
img.save(out, tiffinfo=ifd)
want = img
if img.mode == 'P':
    colours = img.getpalette()[:48]
    want = Image.frombytes('RGB', (16, 1), bytes(colours))
if kind == 'gamma':
    want = ImageCms.profileToProfile(want, ImageCms.ImageCmsProfile(io.BytesIO(bytes(data))), srgb)
want.save(expected)
print('ok')
)";

class OpenXformTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    files_ = home_ + "/files";
    std::filesystem::create_directories(files_);
    std::ofstream(files_ + "/writer.py") << kWriter;
    StartHost();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    CmykTable.valid = FALSE;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    ASSERT_EQ(CmsStartup(), 1);
    ASSERT_NE(CmsDeviceSlots.source, 255) << "start-up sets up a source device";
    OpenMode = OPEN_MODE_FULL;
    OpenAsCopy = FALSE;
  }
  void TearDown() override {
    CmsKitClose();
    OpenViewTest::TearDown();
  }
  std::string Path(const std::string &name) const { return files_ + "/" + name; }
  /* A colour picture of w x h as a PPM file, every channel well spread. */
  void Picture(const std::string &name, int w, int h) {
    std::ofstream f(Path(name), std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        BYTE p[3] = {(BYTE)(x * 255 / (w - 1)), (BYTE)(y * 255 / (h - 1)), (BYTE)((x * 7 + y * 13) & 255)};
        f.write((const char *)p, 3);
      }
  }
  /* The TIFF written from the picture; the pixels Pillow expects. */
  std::string Write(const std::string &tif, const std::string &profile, const std::string &text,
                    bool indexed = false) {
    std::string cmd = "/usr/bin/python3 " + Path("writer.py") + " " + Path("p.ppm") + " " + Path(tif) + " " + profile +
                      " '" + text + "' " + Path("want.ppm") + (indexed ? " P" : "") + " 2>&1";
    std::string out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
      char buf[512];
      while (fgets(buf, sizeof buf, p))
        out += buf;
      pclose(p);
    }
    EXPECT_EQ(out, "ok\n") << "Pillow is needed";
    std::string ppm = Bytes(Path("want.ppm"));
    /* The pixels behind the three header lines. */
    size_t at = 0;
    for (int lines = 0; lines < 3 && at < ppm.size(); at++)
      if (ppm[at] == '\n')
        lines++;
    return ppm.substr(at);
  }
  /* The opened document's pixels, row by row. */
  static std::string Pixels(short doc) {
    LPDOCRECORD d = DocLock(doc);
    short buffer = d ? d->image : 0;
    DocUnlock(doc);
    short w, h, bpp;
    BufGetSize(buffer, &w, &h, &bpp);
    ROWCURSOR c;
    std::string s;
    if (BufOpenRows(buffer, 0, BUF_READ, -1, &c) < 0)
      return s;
    for (short y = 0; y < h; y++)
      s.append((const char *)BufSeekRow(&c, y), (size_t)w * 3);
    BufCloseRows(&c);
    return s;
  }
  static int LargestDifference(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
      return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); i++)
      most = std::max(most, std::abs((int)(BYTE)a[i] - (int)(BYTE)b[i]));
    return most;
  }
  std::string files_;
};

TEST_F(OpenXformTest, PixelsArriveInTheSourceDevicesSpace) {
  Picture("p.ppm", 61, 47);
  const struct {
    const char *profile, *text;
    int most;          /* largest difference allowed from Pillow's */
    bool converts;     /* the pixels differ from the file's */
    bool reported;     /* K101 shown */
  } cases[] = {
      {"gamma", "Other Monitor", 1, true, false},
      {"srgb", "Other Monitor", 0, false, false},
      {"none", "", 0, false, false},
      {"damaged", "Other Monitor", 0, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.profile);
    Shown().clear();
    std::string want = Write(std::string(c.profile) + ".tif", c.profile, c.text);
    std::string name = Dos(Path(std::string(c.profile) + ".tif"));
    short doc = FileOpenByName(main_, OPEN_ROAD_DOC, name.c_str());
    ASSERT_GT(doc, 0) << LastBoxText();
    std::string got = Pixels(doc);
    DocClose(doc);
    EXPECT_LE(LargestDifference(got, want), c.most);
    std::string file = Write("plain.tif", "none", "");
    EXPECT_EQ(got != file, c.converts);
    EXPECT_EQ(!Shown().empty() && LastBoxText() == "Unable to load Precision Transform from image. [K101]",
              c.reported)
        << LastBoxText();
    EXPECT_EQ(CmsImageXformSlot, 0u) << "freed when the open ends";
  }
}

/* A source chosen for the next file overrides the file's own device and
 * serves that file only; a file of another format drops it. */
TEST_F(OpenXformTest, ASourceChosenForTheNextFileServesOnce) {
  Picture("p.ppm", 21, 13);
  std::string plain = Write("plain.tif", "none", "");
  Write("gamma.tif", "gamma", "Other Monitor");
  const struct {
    const char *file;
    std::string want;
  } cases[] = {{"gamma.tif", plain}, {"plain.bmp", plain}};
  RunPython("from PIL import Image\nImage.open('" + Path("p.ppm") + "').save('" + Path("plain.bmp") +
            "')\nprint('ok')\n");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    CmsDeviceSlots.oneShot = 0; /* device 0, its scanner side */
    std::string name = Dos(Path(c.file));
    short doc = FileOpenByName(main_, OPEN_ROAD_DOC, name.c_str());
    ASSERT_GT(doc, 0) << LastBoxText();
    EXPECT_EQ(Pixels(doc), c.want);
    DocClose(doc);
    EXPECT_EQ(CmsDeviceSlots.oneShot, CMS_NO_DEVICE);
  }
}

/* An indexed file keeps its pixels and gets its palette converted. */
TEST_F(OpenXformTest, AnIndexedFileGetsItsPaletteConverted) {
  Picture("p.ppm", 40, 30);
  std::string want = Write("p16.tif", "gamma", "Other Monitor", true);
  std::string name = Dos(Path("p16.tif"));
  short doc = FileOpenByName(main_, OPEN_ROAD_DOC, name.c_str());
  ASSERT_GT(doc, 0) << LastBoxText();
  LPDOCRECORD d = DocLock(doc);
  ASSERT_NE(d, nullptr);
  PALETTEENTRY entries[16]{};
  ASSERT_GE(GetPaletteEntries(d->palette, 0, 16, entries), 16u);
  DocUnlock(doc);
  DocClose(doc);
  std::string got;
  for (const PALETTEENTRY &e : entries)
    got += {(char)e.peRed, (char)e.peGreen, (char)e.peBlue};
  EXPECT_LE(LargestDifference(got, want), 1);
  EXPECT_NE(got, Write("plain16.tif", "none", "", true)) << "the palette changed";
}

/* A file cut short fails after its first rows went through the read
 * buffers; nothing of them stays allocated. */
TEST_F(OpenXformTest, AFailedReadFreesTheReadBuffers) {
  Picture("p.ppm", 200, 400);
  RunPython("from PIL import Image\nImage.open('" + Path("p.ppm") + "').save('" + Path("whole.bmp") +
            "')\nprint('ok')\n");
  std::string data = Bytes(Path("whole.bmp"));
  ASSERT_GT(data.size(), 200u * 400 * 3);
  std::ofstream(Path("cut.bmp"), std::ios::binary).write(data.data(), (std::streamsize)(data.size() / 2));
  std::string name = Dos(Path("cut.bmp"));
  /* A first failure without source device (no transform, no buffers)
   * loads what an open loads once. */
  BYTE source = CmsDeviceSlots.source;
  CmsDeviceSlots.source = CMS_NO_DEVICE;
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_DOC, name.c_str()), 0);
  CmsDeviceSlots.source = source;
  int before = lv::HandleCount();
  Shown().clear();
  EXPECT_EQ(FileOpenByName(main_, OPEN_ROAD_DOC, name.c_str()), 0);
  EXPECT_FALSE(Shown().empty()) << "the failure is reported";
  EXPECT_EQ(lv::HandleCount(), before);
}

}  // namespace
