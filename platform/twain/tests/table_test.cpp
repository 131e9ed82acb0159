/* Scripted sources: each packing of the pixel types a program converts,
 * unpacked as the protocol documents it and compared with netpbm's
 * reduction of the same picture; then what the script's keys make the
 * source answer. */
#include "xfer.h"

#include <functional>

using namespace twt;

namespace {

// The order in a test is MakePictures, then Ini, then Ready, because Ready loads the manager and
// the INI has to be in place by then. Members are public so that the check functions of Case can
// work on the fixture through a reference.
class TableTest : public Manager {
public:
  /* A picture of SANE's test backend, and its gray and black-and-white
   * forms, as netpbm files in the Windows directory. */
  void MakePictures() {
    // 21 by 5 mm at 100 dpi gives 82 by 19 pixels (21 / 25.4 * 100 = 82.7, cut down). A width that
    // is no multiple of 8 makes one-bit rows end in a partly used byte: 82 = 10 * 8 + 2.
    std::string sane = "SANE_CONFIG_DIR=" LV_SANE_CONFIG " scanimage -d test:0 --format=pnm --mode Color "
                       "--resolution 100 -l 0 -t 0 -x 21 -y 5 --test-picture 'Color pattern'";
    Shell(sane + " > " + win_ + "/pic.ppm");
    // Each form is derived from the file before it, so the colour picture must be written first
    // and the gray one before the black-and-white one.
    Shell("ppmtopgm " + win_ + "/pic.ppm > " + win_ + "/pic.pgm");
    Shell("pgmtopbm -threshold " + win_ + "/pic.pgm > " + win_ + "/pic.pbm");
    // The ramps have the picture's 82 by 19 size and serve as palette indexes. The second has a
    // maxval of 15, which ParsePnm scales by 255 / 15 = 17, the same factor Unpack applies to
    // four-bit pixels.
    Shell("pgmramp -lr 82 19 > " + win_ + "/idx8.pgm");
    Shell("pgmramp -lr 82 19 | pnmdepth 15 > " + win_ + "/idx4.pgm");
  }
  /* Opens the one table of the INI and enables it; the image is ready. */
  bool Ready(TW_IDENTITY *src, std::function<void(TW_IDENTITY *)> negotiate = nullptr) {
    Load();
    if (!OpenSource("T", src))
      return false;
    // Capabilities can be set only between opening and enabling, so the callback has to run here.
    if (negotiate)
      negotiate(src);
    return Enable(src, false) == TWRC_SUCCESS && NextEvent(src) == MSG_XFERREADY;
  }
};

/* One pixel of a row in the form the protocol gives each packing. */
void Unpack(const TW_IMAGEINFO &info, const uint8_t *row, int x, uint8_t *q, bool vanilla) {
  int bits = info.BitsPerPixel;
  // Counts half bytes from the start of the row, high half first: nibble 0 is bits 7 to 4 of byte
  // 0, nibble 1 its bits 3 to 0.
  auto nibble = [&](int i) { return (row[i / 2] >> (i % 2 ? 0 : 4)) & 15; };
  // Pixel type and depth are folded into one number so that a single switch selects on both;
  // depths stay below 100, so two pairs cannot meet.
  switch (info.PixelType * 100 + bits) {
  case TWPT_BW * 100 + 1: {
    bool set = (row[x / 8] >> (7 - x % 8)) & 1;
    // With vanilla flavor a set bit is black, otherwise a set bit is white; comparing the bit with
    // the flag covers all four combinations.
    q[0] = q[1] = q[2] = set == vanilla ? 0 : 255;
    break;
  }
  case TWPT_GRAY * 100 + 4:
    // Multiplying by 17 repeats the four bits in both halves of the byte, so 15 becomes 255 and 0
    // stays 0.
    q[0] = q[1] = q[2] = (uint8_t)(nibble(x) * 17);
    break;
  case TWPT_GRAY * 100 + 8:
  case TWPT_PALETTE * 100 + 8:
    q[0] = q[1] = q[2] = row[x];
    break;
  case TWPT_PALETTE * 100 + 4:
    // Palette nibbles run the other way from gray ones: pixel 0 is in the low half of the byte,
    // pixel 1 in the high half.
    q[0] = q[1] = q[2] = (uint8_t)(((row[x / 2] >> (x % 2 ? 4 : 0)) & 15) * 17);
    break;
  case TWPT_RGB * 100 + 3:
    // Eight pixels share three bytes, one for each colour with blue first. For x = 9, red is bit 6
    // of byte 1 * 3 + 2 = 5. A set bit becomes 128, which is what masking the reference with
    // hexadecimal 80 leaves.
    for (int c = 0; c < 3; ++c)
      q[c] = (row[x / 8 * 3 + (2 - c)] >> (7 - x % 8)) & 1 ? 128 : 0;
    break;
  case TWPT_RGB * 100 + 12:
    // Two pixels share six nibbles, so pixel 3 starts at nibble 1 * 6 + 3 = 9. Filling the low
    // half with 15 matches the reference, which is masked with f0 and then or-ed with 0f.
    for (int c = 0; c < 3; ++c)
      q[c] = (uint8_t)(nibble(x / 2 * 6 + x % 2 * 3 + c) * 16 + 15);
    break;
  case TWPT_RGB * 100 + 18:
    // Each sample has six bits in the low end of its own byte; times 4 puts them back in place, so
    // 63 becomes 252, as masking with fc does.
    for (int c = 0; c < 3; ++c)
      q[c] = (uint8_t)(row[3 * x + c] * 4);
    break;
  default:
    for (int c = 0; c < 3; ++c)
      q[c] = row[3 * x + c];
  }
}

TEST_F(TableTest, PackingsEqualNetpbmsReduction) {
  MakePictures();
  const struct {
    const char *keys;
    const char *reference; /* netpbm command of the expected picture, on the Windows directory */
    bool vanilla, planar;
  } cases[] = {
      {"Source=%s/pic.pbm\nPixelFlavor=1\n", "cat %s/pic.pbm", true, false},
      {"Source=%s/pic.pbm\nPixelFlavor=0\n", "cat %s/pic.pbm", false, false},
      {"Source=%s/pic.pgm\nBitsPerPixel=4\n", "pamfunc -shiftright 4 %s/pic.pgm | pamfunc -multiplier 17", false, false},
      {"Source=%s/pic.pgm\n", "cat %s/pic.pgm", false, false},
      {"Source=%s/pic.ppm\nBitsPerPixel=3\n", "pamfunc -and 80 %s/pic.ppm", false, false},
      {"Source=%s/pic.ppm\nBitsPerPixel=12\n", "pamfunc -and f0 %s/pic.ppm | pamfunc -or 0f", false, false},
      {"Source=%s/pic.ppm\nBitsPerPixel=18\n", "pamfunc -and fc %s/pic.ppm", false, false},
      {"Source=%s/pic.ppm\n", "cat %s/pic.ppm", false, false},
      {"Source=%s/pic.ppm\nPlanar=1\n", "cat %s/pic.ppm", false, true},
      {"Source=%s/idx8.pgm\nPixelType=palette\n", "cat %s/idx8.pgm", false, false},
      {"Source=%s/idx4.pgm\nPixelType=palette\nBitsPerPixel=4\n", "cat %s/idx4.pgm", false, false},
  };
  for (const auto &c : cases) {
    char keys[512], ref[512];
    // Both strings of a case are formats that take the Windows directory exactly once; a new case
    // must keep to that.
    snprintf(keys, sizeof keys, c.keys, win_.c_str());
    snprintf(ref, sizeof ref, c.reference, win_.c_str());
    SCOPED_TRACE(keys);
    Ini(std::string("[Table:T]\nMechanisms=memory\nPreferred=250\nMinBufSize=60\n") + keys);
    TW_IDENTITY src;
    ASSERT_TRUE(Ready(&src, [&](TW_IDENTITY *s) {
      EXPECT_EQ(SetCap(s, ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
      if (c.planar) {
        EXPECT_EQ(SetCap(s, ICAP_PLANARCHUNKY, TWPC_PLANAR), TWRC_SUCCESS);
      }
    }));
    // GetCap returns an empty list on failure, so a refused query fails this comparison too.
    EXPECT_EQ(GetCap(&src, ICAP_PIXELFLAVOR, MSG_GETCURRENT), std::vector<TW_UINT32>{c.vanilla ? 1u : 0u});
    Rgb want = PnmOf(ref);
    TW_IMAGEINFO info{};
    Rgb got;
    // Unpack knows only rows with the colours interleaved, so the planar case is read by
    // MemoryImage instead.
    if (c.planar) {
      got = MemoryImage(*this, &src, &info);
      EXPECT_TRUE(info.Planar);
    } else {
      EXPECT_EQ(Entry(&src, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
      got.w = info.ImageWidth, got.h = info.ImageLength;
      got.px.assign((size_t)got.w * got.h * 3, 0);
      std::vector<uint8_t> buf(250);
      // TWRC_XFERDONE comes with the last block, which still carries rows; the return code is
      // therefore tested for the end only after the block has been unpacked.
      for (TW_UINT16 rc = TWRC_SUCCESS; rc == TWRC_SUCCESS;) {
        TW_IMAGEMEMXFER b{};
        b.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, (TW_UINT32)buf.size(), buf.data()};
        rc = Entry(&src, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &b);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
        // This must hold before the rows are read, since Rows and BytesPerRow come from the source
        // and index into the buffer.
        ASSERT_LE(b.Rows * b.BytesPerRow, buf.size());
        // YOffset places the block in the whole image: row 0 of a block at YOffset 3 puts pixel 5
        // at byte (3 * 82 + 5) * 3 = 753.
        for (TW_UINT32 r = 0; r < b.Rows; ++r)
          for (int x = 0; x < got.w; ++x)
            Unpack(info, &buf[r * b.BytesPerRow], x, &got.px[((b.YOffset + r) * (size_t)got.w + x) * 3], c.vanilla);
      }
    }
    EXPECT_EQ(info.XResolution.Whole, 100);
    EXPECT_EQ(EndTransfer(*this, &src), 0);
    EXPECT_TRUE(got == want);
    // The next case loads again and overwrites the library handle, so this one has to be released
    // first.
    Unload();
  }
}

/* A source that reached state 6 of a script, for the checks below. */
struct Case {
  const char *name;
  // Lines added to the table's section after its Source line.
  const char *keys;
  // Gets the source enabled, with a transfer ready. It may leave the source open, because the loop
  // unloads the manager after each case.
  std::function<void(TableTest &, TW_IDENTITY *)> check;
};

TEST_F(TableTest, ScriptsAnswerAsTheirKeysSay) {
  MakePictures();
  const std::string pic = "Source=" + win_ + "/pic.ppm\n";
  const Case cases[] = {
      {"only native", "Mechanisms=native\nXResolution=300\n",
       [](TableTest &t, TW_IDENTITY *s) {
         EXPECT_EQ(t.GetCap(s, ICAP_XFERMECH, MSG_GET), std::vector<TW_UINT32>{TWSX_NATIVE});
         EXPECT_EQ(t.GetCap(s, ICAP_XFERMECH, MSG_GETCURRENT), std::vector<TW_UINT32>{TWSX_NATIVE});
         TW_UINT32 ppm = 0;
         Rgb got = NativeImage(t, s, &ppm);
         EXPECT_EQ(got.w, 82);
         // The native image states its resolution in pixels per metre: 300 / 0.0254 = 11811.
         EXPECT_EQ(ppm, 11811u);
       }},
      {"current told otherwise", "Current=file\n",
       [](TableTest &t, TW_IDENTITY *s) {
         // Nothing has set the mechanism in this case, so the answer can come only from the
         // script.
         EXPECT_EQ(t.GetCap(s, ICAP_XFERMECH, MSG_GETCURRENT), std::vector<TW_UINT32>{TWSX_FILE});
       }},
      {"no file format", "FileFormats=none\nDefaultFile=C:\\OWN.TIF\nDefaultFormat=tiff\n",
       [](TableTest &t, TW_IDENTITY *s) {
         TW_SETUPFILEXFER f{};
         strcpy(f.FileName, "C:\\X.BMP");
         f.Format = TWFF_BMP;
         EXPECT_EQ(t.Entry(s, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &f), TWRC_FAILURE);
         EXPECT_EQ(t.Condition(s), TWCC_BADVALUE);
         // The refused request left its own name and format in the structure, so the checks below
         // pass only if this call replaces both.
         EXPECT_EQ(t.Entry(s, DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &f), TWRC_SUCCESS);
         EXPECT_STREQ(f.FileName, "C:\\OWN.TIF");
         EXPECT_EQ(f.Format, TWFF_TIFF);
       }},
      {"failures", "Fail=DAT_IMAGEINFO/MSG_GET DAT_IMAGENATIVEXFER/MSG_GET=3 DAT_PALETTE8/MSG_GET=1:6\n",
       [](TableTest &t, TW_IDENTITY *s) {
         TW_IMAGEINFO info{};
         // A triplet listed without a number fails with TWCC_BUMMER. A number after the equals
         // sign is the return code, 3 being TWRC_CANCEL, and one after a colon is the condition
         // code, 6 being TWCC_BADCAP.
         EXPECT_EQ(t.Entry(s, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
         EXPECT_EQ(t.Condition(), TWCC_BUMMER);
         EXPECT_EQ(t.Condition(s), TWCC_BUMMER);
         TW_UINT32 h = 0;
         EXPECT_EQ(t.Entry(s, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h), TWRC_CANCEL);
         TW_PALETTE8 pal{};
         EXPECT_EQ(t.Entry(s, DG_IMAGE, DAT_PALETTE8, MSG_GET, &pal), TWRC_FAILURE);
         EXPECT_EQ(t.Condition(s), TWCC_BADCAP);
       }},
      {"told image information", "ImageWidth=10667\nImageLength=-1\nCompression=5\n",
       [](TableTest &t, TW_IDENTITY *s) {
         TW_IMAGEINFO info{};
         EXPECT_EQ(t.Entry(s, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
         EXPECT_EQ(info.ImageWidth, 10667);
         EXPECT_EQ(info.ImageLength, -1);
         EXPECT_EQ(info.Compression, 5);
         // No key sets the depth, so it still describes the real picture.
         EXPECT_EQ(info.BitsPerPixel, 24);
       }},
      {"hostile blocks",
       "Preferred=64\nBlock1=0 0 200 2 100 9999 0\nBlock2=80 0 10 1 30\nBlock3=0 18 82 4 20 0 0 0 6\n",
       [](TableTest &t, TW_IDENTITY *s) {
         /* A guard after the buffer: no block may write past its Length. */
         std::vector<uint8_t> buf(96, 0xEE);
         auto block = [&](TW_IMAGEMEMXFER *b) {
           std::fill(buf.begin(), buf.end(), 0xEE);
           *b = TW_IMAGEMEMXFER{};
           b->Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, 64, buf.data()};
           return t.Entry(s, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, b);
         };
         TW_IMAGEMEMXFER b;
         EXPECT_EQ(block(&b), TWRC_SUCCESS);
         EXPECT_EQ(b.Columns, 200u);
         // The scripted count is reported as it stands, although the buffer was offered as 64
         // bytes; the 32 guard bytes must keep their filling.
         EXPECT_EQ(b.BytesWritten, 9999u);
         EXPECT_EQ(std::count(buf.begin() + 64, buf.end(), 0xEE), 32);
         EXPECT_EQ(block(&b), TWRC_SUCCESS);
         EXPECT_EQ(b.XOffset, 80u);
         /* Pixels 80 and 81 are the picture's; beyond the width zeros. */
         EXPECT_EQ(std::count(buf.begin() + 6, buf.begin() + 30, 0), 24);
         EXPECT_EQ(block(&b), TWRC_XFERDONE);
         EXPECT_EQ(b.YOffset, 18u);
         // Row 18 is the picture's last, so only the first 20 bytes hold pixels. The block asks
         // for 4 * 20 = 80 bytes, but the buffer ends at 64, leaving 64 - 20 = 44 zeros.
         EXPECT_EQ(std::count(buf.begin() + 20, buf.begin() + 64, 0), 44);
         // The third block ended the transfer, so asking for another is out of sequence.
         EXPECT_EQ(block(&b), TWRC_FAILURE);
         EXPECT_EQ(t.Condition(s), TWCC_SEQERROR);
       }},
      {"native header", "NativeHeader=biSizeImage=7 biHeight=500\nNativeSize=100\n",
       [](TableTest &t, TW_IDENTITY *s) {
         TW_UINT32 h = 0;
         ASSERT_EQ(t.Entry(s, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &h), TWRC_XFERDONE);
         EXPECT_EQ(GlobalSize((HGLOBAL)h), 100u);
         BITMAPINFOHEADER bi;
         // The handle holds just 100 bytes, enough for the header but not for the pixels its
         // fields speak of, so only the header is copied.
         memcpy(&bi, GlobalLock((HGLOBAL)h), sizeof bi);
         GlobalUnlock((HGLOBAL)h);
         GlobalFree((HGLOBAL)h);
         EXPECT_EQ(bi.biSizeImage, 7u);
         EXPECT_EQ(bi.biHeight, 500);
         EXPECT_EQ(bi.biWidth, 82);
       }},
      {"two images", "Images=2\n",
       [](TableTest &t, TW_IDENTITY *s) {
         TW_PENDINGXFERS p{};
         EXPECT_EQ(t.Entry(s, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p), TWRC_SUCCESS);
         EXPECT_EQ(p.Count, 2);
         NativeImage(t, s);
         // EndTransfer gives the number of images still waiting, here one of the two.
         EXPECT_EQ(EndTransfer(t, s), 1);
         Rgb second = NativeImage(t, s);
         EXPECT_EQ(second.h, 19);
       }},
      {"palette", "Palette=1,2,3 40,50,60\nPaletteType=0\n",
       [](TableTest &t, TW_IDENTITY *s) {
         TW_PALETTE8 pal{};
         EXPECT_EQ(t.Entry(s, DG_IMAGE, DAT_PALETTE8, MSG_GET, &pal), TWRC_SUCCESS);
         EXPECT_EQ(pal.NumColors, 2);
         EXPECT_EQ(pal.PaletteType, TWPA_RGB);
         EXPECT_EQ(pal.Colors[1].Index, 1);
         // The second triple is 40,50,60, and its last number lands in the third channel.
         EXPECT_EQ(pal.Colors[1].Channel3, 60);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Ini("[Table:T]\n" + pic + c.keys);
    TW_IDENTITY src;
    ASSERT_TRUE(Ready(&src));
    c.check(*this, &src);
    Unload();
  }
}

TEST_F(TableTest, TripletsOutOfTurnAndCountsNegotiated) {
  Ini("[Table:T]\nSource=/nonexistent.ppm\n[Table:U]\nImages=3\n");
  Load();
  TW_IDENTITY t, u;
  EXPECT_FALSE(OpenSource("T", &t));
  // The source never opened, so the manager is asked for the condition.
  EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
  ASSERT_TRUE(OpenSource("U", &u));
  TW_IMAGEINFO info{};
  // An image can be described only once a transfer is ready; here the source is merely open.
  EXPECT_EQ(Entry(&u, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(Condition(&u), TWCC_SEQERROR);
  EXPECT_EQ(SetCap(&u, ICAP_TILES, TRUE), TWRC_FAILURE);
  EXPECT_EQ(SetCap(&u, ICAP_TILES, FALSE), TWRC_SUCCESS);
  EXPECT_EQ(SetCap(&u, ICAP_PLANARCHUNKY, TWPC_PLANAR), TWRC_FAILURE);
  // The script offers three images; this limit is why the pending count below is 1.
  EXPECT_EQ(SetCap(&u, CAP_XFERCOUNT, 1), TWRC_SUCCESS);
  EXPECT_EQ(SetCap(&u, 0x7777, 1), TWRC_FAILURE);
  EXPECT_EQ(Condition(&u), TWCC_BADCAP);
  ASSERT_EQ(Enable(&u, false), TWRC_SUCCESS);
  EXPECT_EQ(Enable(&u, false), TWRC_FAILURE);
  EXPECT_EQ(Condition(&u), TWCC_SEQERROR);
  /* Capabilities are set before enabling only. */
  EXPECT_EQ(SetCap(&u, ICAP_XFERMECH, TWSX_MEMORY), TWRC_FAILURE);
  ASSERT_EQ(NextEvent(&u), MSG_XFERREADY);
  TW_PENDINGXFERS p{};
  EXPECT_EQ(Entry(&u, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p), TWRC_SUCCESS);
  EXPECT_EQ(p.Count, 1);
  // A source cannot be closed while it is enabled. The steps have to be undone in order: drop the
  // pending images, disable, then close.
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &u), TWRC_FAILURE);
  EXPECT_EQ(Entry(&u, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
  EXPECT_EQ(p.Count, 0);
  TW_USERINTERFACE ui{};
  EXPECT_EQ(Entry(&u, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &u), TWRC_SUCCESS);
}

} // namespace
