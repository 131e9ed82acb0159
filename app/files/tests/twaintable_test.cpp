/* Every row of the conversion table through TWAIN.DLL's scripted sources:
 * a netpbm image packed at the pixel type and depth, acquired, and the
 * document compared with netpbm's pixels at that depth. */
#include "scanfixture.h"

#include "toolrun.h"

#include "internal/background.h"

namespace {

// Takes small netpbm images through a whole acquisition and checks that the document which comes
// out shows the same colours. Each case writes a source description to TWAIN.INI, starts the scan
// command and pumps messages until a view appears, then turns both the document and the netpbm
// file into RGB triples and compares them. SetUp selects the source section named Rows before
// opening the TWAIN identity, and TearDown closes the session before the base fixture goes.
class TwainTable : public ScanTest {
protected:
  void SetUp() override {
    ScanTest::SetUp();
    UsePrivate("[SCAN]\nActiveDS=Rows\n");
    ASSERT_EQ(ScanInitTwainIdentity(), 1);
  }
  void TearDown() override {
    ScanTwainCloseSession();
    ScanTest::TearDown();
  }
  /* The acquisition's messages through the filter until the session is
   * closed by 4181, which the test frame leaves to the test. */
  HWND Acquire(void) {
    ScanAcquireCommand(frame_);
    HWND made[64];
    auto none = [&] { return ViewListChildren(AppMdiClient, made, 64) <= 0; };
    // The bound turns an acquisition that never makes a view into a null result instead of an
    // endless loop.
    for (int round = 0; round < 1000 && none(); round++) {
      MSG m;
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
        if (!ScanTwainFilterMessage(frame_, &m)) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        }
      // The filter runs only on a retrieved message, so an empty one is posted to give the next
      // round something to feed it.
      if (!lv::BackgroundWait() && none())
        PostMessage(frame_, WM_NULL, 0, 0);
    }
    ScanPostProcessAcquired(frame_, 0);
    // none() fills the list again, so the handle returned is the one current after
    // post-processing.
    return none() ? 0 : made[0];
  }
  /* A netpbm image made by a netpbm pipeline (through bash). */
  std::string Netpbm(const std::string &name, const std::string &pipeline) {
    if (!NeedTool("pgmramp"))
      return {};
    const std::string path = ScratchDir("table-" + name) + "/" + name;
    RunResult r = RunTool({"bash", "-c", "{ " + pipeline + "; } > " + path});
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
  }
};

/* The RGB of every pixel of a document, through its palette if it has one. */
std::vector<BYTE> Rgb(const DOCRECORD &d, const std::vector<BYTE> &px) {
  if (d.type == DOC_RGB)
    return px;
  // Entries start at zero, so an index past the end of a shorter palette reads as black.
  std::vector<PALETTEENTRY> e(256);
  if (d.palette)
    GetPaletteEntries(d.palette, 0, 256, e.data());
  std::vector<BYTE> out(px.size() * 3);
  for (size_t i = 0; i < px.size(); i++) {
    const BYTE v = px[i];
    const bool indexed = d.type == DOC_INDEXED || d.type == DOC_INDEXED16;
    const BYTE gray = d.type == DOC_BW ? (BYTE)(v ? 255 : 0) : v;
    out[3 * i] = indexed ? e[v].peRed : gray;
    out[3 * i + 1] = indexed ? e[v].peGreen : gray;
    out[3 * i + 2] = indexed ? e[v].peBlue : gray;
  }
  return out;
}

TEST_F(TwainTable, EveryRowOfTheConversionTableEqualsNetpbm) {
  const std::string rgb = Netpbm("rgb.ppm", "/usr/bin/convert rose: -resize '12x4!' -depth 8 ppm:-");
  const std::string gray = Netpbm("gray.pgm", "pgmramp -diag 12 4");
  const std::string bw = Netpbm("bw.pbm", "pgmramp -lr 12 4 | pgmtopbm -threshold");
  // A maximum of 15 makes each sample directly a 4-bit palette index.
  const std::string index16 = Netpbm("i16.pgm", "pgmramp -lr 12 4 | pnmdepth 15");
  const std::string index256 = Netpbm("i256.pgm", "pgmramp -diag 12 4");
  std::string palette;
  // Index 100 becomes "100,155,44 ", since 300 & 255 is 44; the expected pixels below repeat this
  // formula and must change with it.
  for (int i = 0; i < 256; i++)
    palette += std::to_string(i) + "," + std::to_string(255 - i) + "," + std::to_string((i * 3) & 255) + " ";
  /* What each depth keeps of netpbm's 8-bit samples. */
  using Sample = BYTE (*)(BYTE);
  const Sample same = [](BYTE v) { return v; };
  // Sample 171 (0xAB) keeps its high four bits, 10: this gives 170, twelve gives 175, and
  // eighteen, keeping six bits, gives 168.
  const Sample four = [](BYTE v) { return (BYTE)((v >> 4) * 17); };
  const Sample one = [](BYTE v) { return (BYTE)(v >= 128 ? 255 : 0); };
  const Sample twelve = [](BYTE v) { return (BYTE)((v >> 4) * 16 + 15); };
  const Sample eighteen = [](BYTE v) { return (BYTE)((v >> 2) * 4); };
  const struct {
    const char *name, *type;
    int bits;
    const std::string *source;
    const char *more;
    short docType;
    Sample sample; /* netpbm's sample at the depth */
  } cases[] = {
      {"1-bit chocolate", "bw", 1, &bw, "PixelFlavor=0\n", DOC_BW, same},
      {"1-bit vanilla", "bw", 1, &bw, "PixelFlavor=1\n", DOC_BW, same},
      {"4-bit gray", "gray", 4, &gray, "", DOC_GRAY, four},
      {"8-bit gray", "gray", 8, &gray, "", DOC_GRAY, same},
      {"3-bit RGB", "rgb", 3, &rgb, "", DOC_INDEXED16, one},
      {"12-bit RGB", "rgb", 12, &rgb, "", DOC_RGB, twelve},
      {"18-bit RGB", "rgb", 18, &rgb, "", DOC_RGB, eighteen},
      {"24-bit RGB", "rgb", 24, &rgb, "", DOC_RGB, same},
      {"24-bit RGB in planes", "rgb", 24, &rgb, "Planar=1\n", DOC_RGB, same},
      {"4-bit palette", "palette", 4, &index16, "", DOC_INDEXED16, same},
      {"8-bit palette", "palette", 8, &index256, "", DOC_INDEXED, same},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Shown().clear();
    // The file is rewritten whole for each case, so no key of an earlier row, such as Planar or
    // Palette, carries over.
    Put(WinDir() + "/TWAIN.INI", std::string("[Table:Rows]\nMechanisms=memory\nPixelType=") + c.type +
                                     "\nBitsPerPixel=" + std::to_string(c.bits) + "\nSource=" + Dos(*c.source) +
                                     "\n" + (strcmp(c.type, "palette") ? std::string() : "Palette=" + palette + "\n") + c.more);
    HWND view = Acquire();
    ASSERT_TRUE(view) << LastBoxText();
    const DOCRECORD d = Rec(view);
    EXPECT_EQ(d.type, c.docType);
    const Pnm want = ReadPnm(*c.source);
    std::vector<BYTE> expected((size_t)want.w * want.h * 3);
    for (size_t i = 0; i < (size_t)want.w * want.h; i++)
      for (int s = 0; s < 3; s++) {
        // A one-channel image supplies the same sample for red, green and blue.
        const BYTE v = want.px[want.ch == 3 ? 3 * i + s : i];
        const BYTE palette3[3] = {v, (BYTE)(255 - v), (BYTE)((v * 3) & 255)};
        expected[3 * i + s] = !strcmp(c.type, "palette") ? palette3[s]
                              : want.bits                ? (BYTE)(v ? 0 : 255) /* netpbm's 1 is black */
                                                         : c.sample(v);
      }
    EXPECT_EQ(Rgb(d, d.type == DOC_BW ? Bits(Image(view)) : Image(view)), expected);
    EXPECT_TRUE(Shown().empty()) << LastBoxText();
    // Acquire stops as soon as any view exists, so a view left open here would be taken for the
    // next case's result.
    CloseViews();
  }
}

} // namespace
