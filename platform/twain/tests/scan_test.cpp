/* Scanning SANE's test backend through the source window and every
 * transfer, compared pixel for pixel with scanimage at the same options;
 * TWAIN.INI's section of the device sets options before the window shows. */
#include "xfer.h"

#include <set>

using namespace twt;

namespace {

class ScanTest : public Manager {};

enum Mech { kMemory, kNative, kFile };

/* The source window's Scan button, clicked. */
void ClickScan(HWND dlg) {
  RECT rc;
  GetWindowRect(GetDlgItem(dlg, IDOK), &rc);
  lvt::Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

TEST_F(ScanTest, ScansEqualScanimageThroughEveryTransfer) {
  const struct {
    const char *mode;           /* the window's Mode */
    const char *ini;            /* more of the device's section */
    Mech mech;
    bool planar;
    const char *scanimage;      /* the same options for scanimage */
  } cases[] = {
      {"Color", "depth=8\nthree-pass=no\n", kMemory, false, "--mode Color"},
      {"Gray", "depth=8\nthree-pass=no\n", kMemory, false, "--mode Gray"},
      {"Lineart", "three-pass=no\n", kMemory, false, "--mode Gray --depth 1"},
      {"Color", "depth=8\nthree-pass=yes\n", kMemory, true, "--mode Color --three-pass=yes"},
      {"Color", "depth=8\nthree-pass=yes\n", kMemory, false, "--mode Color --three-pass=yes"},
      {"Color", "depth=8\nthree-pass=no\n", kMemory, true, "--mode Color"},
      {"Gray", "three-pass=no\ndepth=16\n", kMemory, false, "--mode Gray --depth 16"},
      {"Color", "depth=8\nthree-pass=no\n", kNative, false, "--mode Color"},
      {"Gray", "depth=8\nthree-pass=no\n", kNative, false, "--mode Gray"},
      {"Lineart", "three-pass=no\n", kNative, false, "--mode Gray --depth 1"},
      {"Color", "depth=8\nthree-pass=yes\n", kFile, false, "--mode Color --three-pass=yes"},
      {"Lineart", "three-pass=no\n", kFile, false, "--mode Gray --depth 1"},
  };
  const std::string area = " --resolution 100 -l 0 -t 0 -x 60 -y 45 --test-picture 'Color pattern'";
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.scanimage) + " " + c.ini + (c.mech == kNative ? " native" : c.mech == kFile ? " file" : " memory") +
                 (c.planar ? " planar" : ""));
    /* The INI's mode is what the window starts in; ours is chosen there.
     * A device keeps its options from one opening to the next, so each
     * case sets all it depends on. */
    Ini(std::string("[test:0]\ntest-picture=Color pattern\nmode=Color\n") + c.ini);
    Load();
    TW_IDENTITY src;
    ASSERT_TRUE(OpenSource("test:0", &src));
    const TW_UINT16 mech[] = {TWSX_MEMORY, TWSX_NATIVE, TWSX_FILE};
    ASSERT_EQ(SetCap(&src, ICAP_XFERMECH, mech[c.mech]), TWRC_SUCCESS);
    if (c.planar) {
      ASSERT_EQ(SetCap(&src, ICAP_PLANARCHUNKY, TWPC_PLANAR), TWRC_SUCCESS);
    }
    ASSERT_EQ(Enable(&src, true), TWRC_SUCCESS);
    HWND dlg = GetActiveWindow();
    char caption[40];
    GetWindowText(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, "test:0");
    int mode = (int)SendDlgItemMessage(dlg, 101, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)c.mode);
    SendDlgItemMessage(dlg, 101, CB_SETCURSEL, (WPARAM)mode, 0);
    const struct {
      int id;
      const char *text;
    } fields[] = {{102, "100"}, {103, "0"}, {104, "0"}, {105, "60"}, {106, "45"}};
    for (const auto &f : fields)
      SetDlgItemText(dlg, f.id, f.text);
    ClickScan(dlg);
    ASSERT_EQ(NextEvent(&src), MSG_XFERREADY);
    /* No second scan while an image waits. */
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
    TW_IMAGEINFO info{};
    Rgb got = c.mech == kMemory ? MemoryImage(*this, &src, &info) : c.mech == kNative ? NativeImage(*this, &src) : FileImage(*this, &src);
    EXPECT_EQ(EndTransfer(*this, &src), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
    if (c.mech == kMemory) {
      EXPECT_EQ(info.XResolution.Whole, 100);
      EXPECT_EQ(info.Planar, c.planar);
    }
    Rgb want = PnmOf("SANE_CONFIG_DIR=" LV_SANE_CONFIG " scanimage -d test:0 --format=pnm " + std::string(c.scanimage) + area);
    EXPECT_EQ(got.w, 236);
    EXPECT_EQ(got.h, 177);
    std::set<std::vector<uint8_t>> colours;
    for (size_t i = 0; i + 2 < want.px.size(); i += 3)
      colours.insert({want.px[i], want.px[i + 1], want.px[i + 2]});
    EXPECT_GE(colours.size(), !strcmp(c.mode, "Color") ? 8u : 2u) << "the test picture is not the pattern";
    EXPECT_TRUE(got == want) << got.w << "x" << got.h << " against " << want.w << "x" << want.h;
    /* Close asks the program to close the source. */
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(NextEvent(&src), MSG_CLOSEDSREQ);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Entry(&src, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    Unload();
  }
}

TEST_F(ScanTest, WindowStartsFromTheIniAndRefusesBadFields) {
  Ini("[test:1]\nmode=Gray\ndepth=1\nresolution=75\ntl-x=5\ntl-y=10\nbr-x=25\nbr-y=40\n");
  Load();
  TW_IDENTITY src;
  ASSERT_TRUE(OpenSource("test:1", &src));
  ASSERT_EQ(Enable(&src, true), TWRC_SUCCESS);
  HWND dlg = GetActiveWindow();
  char text[32];
  GetDlgItemText(dlg, 101, text, sizeof text);
  EXPECT_STREQ(text, "Lineart");
  const struct {
    int id;
    const char *text;
  } want[] = {{102, "75"}, {103, "5"}, {104, "10"}, {105, "20"}, {106, "30"}};
  for (const auto &w : want) {
    GetDlgItemText(dlg, w.id, text, sizeof text);
    EXPECT_STREQ(text, w.text) << w.id;
  }
  for (const char *bad : {"0", "-3", "abc", ""}) {
    SetDlgItemText(dlg, 105, bad);
    lvt::TakeBeeps();
    ClickScan(dlg);
    EXPECT_EQ(lvt::TakeBeeps().size(), 1u) << bad;
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 105));
    EXPECT_EQ(NextEvent(&src), MSG_NULL);
  }
  /* Disabling while the window is up closes it. */
  TW_USERINTERFACE ui{};
  EXPECT_EQ(Entry(&src, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
}

/* Without its window a source scans at once with TWAIN.INI's options. */
TEST_F(ScanTest, ScansWithoutTheWindowFromTheIni) {
  /* A hand scanner tells no length before it has read (-1): the image is
   * as long as what was read. */
  const struct {
    const char *ini, *scanimage;
  } cases[] = {
      {"hand-scanner=no\n", ""},
      {"hand-scanner=yes\n", " --hand-scanner=yes"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ini);
    Ini(std::string("[test:1]\nmode=Gray\ndepth=8\n") + c.ini +
        "resolution=50\ntl-x=10\ntl-y=5\nbr-x=50\nbr-y=35\ntest-picture=Grid\n");
    Load();
    TW_IDENTITY src;
    ASSERT_TRUE(OpenSource("test:1", &src));
    ASSERT_EQ(SetCap(&src, ICAP_XFERMECH, TWSX_MEMORY), TWRC_SUCCESS);
    ASSERT_EQ(Enable(&src, false), TWRC_SUCCESS);
    ASSERT_EQ(NextEvent(&src), MSG_XFERREADY);
    TW_IMAGEINFO info{};
    Rgb got = MemoryImage(*this, &src, &info);
    EXPECT_EQ(info.XResolution.Whole, 50);
    EXPECT_GT(info.ImageLength, 0);
    EXPECT_EQ(EndTransfer(*this, &src), 0);
    Rgb want = PnmOf("SANE_CONFIG_DIR=" LV_SANE_CONFIG " scanimage -d test:1 --format=pnm --mode Gray --depth 8"
                     " --resolution 50 -l 10 -t 5 -x 40 -y 30 --test-picture Grid" + std::string(c.scanimage));
    EXPECT_TRUE(got == want) << got.w << "x" << got.h << " against " << want.w << "x" << want.h;
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Entry(&src, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    Unload();
  }
}

/* Disabling a source while it reads stops the read; the source scans
 * again afterwards. */
TEST_F(ScanTest, DisablingStopsARunningScan) {
  Ini("[test:0]\nmode=Gray\ndepth=8\nresolution=100\ntl-x=0\ntl-y=0\nbr-x=60\nbr-y=45\nread-limit=yes\n"
      "read-limit-size=64\nread-delay=yes\nread-delay-duration=20000\n");
  Load();
  TW_IDENTITY src;
  ASSERT_TRUE(OpenSource("test:0", &src));
  TW_USERINTERFACE ui{};
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Enable(&src, false), TWRC_SUCCESS);
    EXPECT_EQ(Entry(&src, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(NextEvent(&src), MSG_NULL);
  }
  EXPECT_EQ(Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
}

} // namespace
