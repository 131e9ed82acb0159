/* The [UI] settings: defaults, clamping, the keys that depend on the
 * display, [Internal] Del1, WIN.INI values, and what is written at exit. */
#include "inisettings.h"

#include "shellfixture.h"

namespace {

using Settings = ShellTest;

// The screens that the reading code is given in place of the real one. The first two values are
// width and height, which limit the frame and decide the default icon, and the last is the display
// class.
const IniScreenFacts kTrueColour = {1024, 768, 32, 4};
const IniScreenFacts kPalette = {640, 480, 32, 3};
const IniScreenFacts kHiColour = {1024, 768, 32, 5};

struct ReadCase {
  const char *ui; /* [UI] lines */
  // A plain function pointer, which a lambda without captures converts to. Each one returns int,
  // so settings of different types fit into one table.
  int (*get)();
  int want;
};

TEST_F(Settings, ValuesAreClampedOrReplacedAsTheirRulesSay) {
  const ReadCase cases[] = {
      {"", [] { return (int)UiSettings.unit; }, 0},
      {"Unit=9", [] { return (int)UiSettings.unit; }, 5},
      {"Unit=5", [] { return (int)UiSettings.unit; }, 5},
      {"Unit=-1", [] { return (int)UiSettings.unit; }, 0},
      {"Unit=junk", [] { return (int)UiSettings.unit; }, 0},
      {"MDIBackgnd=-3", [] { return (int)PrefsBlock.mdiBackground; }, 0},
      {"MDIBackgnd=70000", [] { return (int)PrefsBlock.mdiBackground; }, 6},
      {"", [] { return (int)PrefsBlock.mdiBackground; }, 5},
      {"CPCModel=454", [] { return (int)ColorSettings.paletteModel; }, 451},
      {"CPCModel=453", [] { return (int)ColorSettings.paletteModel; }, 453},
      {"CPCModel=999", [] { return (int)ColorSettings.paletteModel; }, 451},
      {"CPCModel=2", [] { return (int)ColorSettings.paletteModel; }, 451},
      {"CT=5", [] { return (int)FileSettings.clipTarget; }, 1},
      {"CT=-5", [] { return (int)FileSettings.clipTarget; }, 0},
      {"Repaint=2", [] { return (int)PrefsBlock.repaint; }, 0},
      {"Repaint=1", [] { return (int)PrefsBlock.repaint; }, 1},
      {"Icon=7", [] { return (int)PrefsBlock.icon; }, 1},
      {"", [] { return (int)PrefsBlock.icon; }, 0}, /* 768 pixels high */
      {"Quality=1010", [] { return (int)PrefsBlock.quality; }, 1010},
      {"Quality=1012", [] { return (int)PrefsBlock.quality; }, 1009},
      {"ColorPicker=2000", [] { return (int)PrefsBlock.colorPicker; }, 1024},
      {"EnableUndo=5", [] { return (int)UiSettings.undoEnabled; }, 1},
      {"EnableUndo=0", [] { return (int)UiSettings.undoEnabled; }, 0},
      {"F1=300", [] { return (int)ColorSettings.fg[0]; }, 255},
      {"F3=-4", [] { return (int)ColorSettings.fg[2]; }, 0},
      {"", [] { return (int)ColorSettings.fgGray; }, 29}, /* (0, 0, 255) */
      {"B1=0", [] { return (int)ColorSettings.bgGray; }, 178},
      {"ShowTools=3", [] { return (int)UiSettings.showTools; }, 1},
      {"CPLayout=4", [] { return (int)ColorSettings.paletteLayout; }, 3},
      {"CPPOSX=-40", [] { return ColorSettings.palettePosX; }, -40},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.ui);
    UsePrivate(std::string("[UI]\r\n") + c.ui + "\r\n");
    // Puts the colours back to their initial values, so that nothing read in an earlier case can
    // influence this one.
    ColorSettings = Initial().color;
    IniReadUiSettings(&kTrueColour);
    EXPECT_EQ(c.get(), c.want);
  }
}

struct DisplayCase {
  const char *ui;
  const IniScreenFacts *screen;
  short systemPalette, background, dither, icon;
};

// SystemPalette and Background are taken from the file only on a palette display; the others get 0
// and 1. A Dither of 0 counts only in hi-colour and is 1 elsewhere. A value of 3 is out of range
// and gives the default. The icon follows the height: 1 at 480 lines, 0 at 768.
TEST_F(Settings, DisplayKeysFollowTheDisplayClass) {
  const DisplayCase cases[] = {
      {"SystemPalette=1\r\nBackground=0\r\nDither=0", &kPalette, 1, 0, 1, 1},
      {"SystemPalette=1\r\nBackground=0\r\nDither=0", &kTrueColour, 0, 1, 1, 0},
      {"SystemPalette=1\r\nBackground=0\r\nDither=0", &kHiColour, 0, 1, 0, 0},
      {"SystemPalette=3\r\nBackground=3\r\nDither=1", &kPalette, 0, 1, 1, 1},
      {"Dither=1", &kHiColour, 0, 1, 1, 0},
  };
  for (const DisplayCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.ui << " class " << c.screen->displayClass);
    UsePrivate(std::string("[UI]\r\n") + c.ui + "\r\n");
    IniReadUiSettings(c.screen);
    EXPECT_EQ(PrefsBlock.systemPalette, c.systemPalette);
    EXPECT_EQ(PrefsBlock.background, c.background);
    EXPECT_EQ(PrefsBlock.dither, c.dither);
    EXPECT_EQ(PrefsBlock.icon, c.icon);
  }
}

TEST_F(Settings, FrameRectangleIsReadOnlyWhenNotMaximised) {
  // The key names are odd: PosLT is the left edge, PosRT the top, PosLB the right and PosRB the
  // bottom. Left is cut from 2000 to 1024. Right must be at least 1024 + 120 = 1144 but no more
  // than the width, so it ends at 1024 as well.
  UsePrivate("[UI]\r\nMaxWin=0\r\nPosLT=2000\r\nPosRT=10\r\nPosLB=50\r\n");
  IniReadUiSettings(&kTrueColour);
  EXPECT_EQ(UiSettings.frame.left, 1024);
  EXPECT_EQ(UiSettings.frame.top, 10);
  EXPECT_EQ(UiSettings.frame.right, 1024); /* at least left + 120, at most the width */
  // PosRB is missing from the file, so this is the default bottom: 768 - 32 - 6 = 730.
  EXPECT_EQ(UiSettings.frame.bottom, 768 - 32 - 6);

  UsePrivate("[UI]\r\nMaxWin=1\r\nPosLT=5\r\n");
  // Cleared first, so that a left edge of 0 proves that PosLT=5 was not taken over while MaxWin is
  // 1.
  UiSettings.frame = RECT{0, 0, 0, 0};
  IniReadUiSettings(&kTrueColour);
  EXPECT_EQ(UiSettings.frame.left, 0);
}

// Gamma is in hundredths, so 1 to 799 means 0.01 to 7.99. A value outside is replaced and not
// clamped: 800 gives 180, not 799.
TEST_F(Settings, GammaOutsideOneTo799IsTheDefault) {
  const struct {
    const char *value;
    short want;
  } cases[] = {{"0", 180}, {"1", 1}, {"799", 799}, {"800", 180}, {"-5", 180},
               {"220", 220}, {"", 180}, {"x", 180}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    UsePrivate(std::string("[UI]\r\nGammaR=") + c.value + "\r\nGammaB=" + c.value + "\r\n");
    IniReadGamma();
    EXPECT_EQ(PrefsSettings.gamma[0], c.want);
    // No key for the middle channel is in the file, so it must keep the default whatever the other
    // two hold. This shows that the channels are read independently.
    EXPECT_EQ(PrefsSettings.gamma[1], 180);
    EXPECT_EQ(PrefsSettings.gamma[2], c.want);
  }
}

struct DeleteCase {
  const char *name;
  std::string dir; /* Linux directory of the file */
  const char *file;
  bool deleted;
};

// Del1 names a file to delete at the next start. It is deleted only if both its name and its
// directory fit: a work file directly in the program directory, or the cache file in the Windows
// directory. A subdirectory does not count as the program directory.
TEST_F(Settings, DelOneDeletesOnlyTheProgramsOwnFilesInItsOwnDirectories) {
  std::string elsewhere = home_ + "/elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(progDir_ + "/sub");
  const DeleteCase cases[] = {
      {"work file in the program directory", progDir_, "~KLX0001.TMP", true},
      {"cache in the Windows directory", WinDir(), "~~kFile.tmp", true},
      {"a picture in the program directory", progDir_, "CAT.TIF", false},
      {"the private INI file", progDir_, "LUMIVEX.INI", false},
      {"work file elsewhere", elsewhere, "~KLX0001.TMP", false},
      {"work file in a subdirectory", progDir_ + "/sub", "~KLX0001.TMP", false},
  };
  for (const DeleteCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::string victim = c.dir + "/" + c.file;
    UsePrivate("[Internal]\r\nDel1=" + Dos(victim) + "\r\n");
    // The private INI file already exists and holds the very Del1 line under test, so it must not
    // be overwritten with dummy data.
    if (victim != progDir_ + "/LUMIVEX.INI")
      Put(victim, "data");
    IniReadUiSettings(&kTrueColour);
    EXPECT_EQ(Exists(victim), !c.deleted);
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    char left[64] = "x";
    // The default "unset" tells a key that is gone from one that is there but empty. The key is
    // expected to be empty after a refusal too, so the order is not tried again at every start.
    GetPrivateProfileString("Internal", "Del1", "unset", left, sizeof left, IniPaths.privateIni);
    if (victim != progDir_ + "/LUMIVEX.INI") {
      EXPECT_STREQ(left, "");
    }
  }
  /* A path that climbs out of the program directory names another file. */
  std::string victim = elsewhere + "/~KLX0002.TMP";
  Put(victim, "data");
  // As text this path begins with the program directory, so comparing the beginning is not enough;
  // the ".." has to be resolved before the directory is judged.
  UsePrivate("[Internal]\r\nDel1=" + Dos(progDir_) + "\\..\\elsewhere\\~KLX0002.TMP\r\n");
  IniReadUiSettings(&kTrueColour);
  EXPECT_TRUE(Exists(victim));
}

// The device line is split at its commas, blanks around a part are removed, and a missing port
// gives an empty text. A name that is too long is cut to 31 characters plus the terminator, and
// the driver and port after it must still be found.
TEST_F(Settings, DefaultPrinterIsSplitIntoDeviceDriverAndPort) {
  const struct {
    const char *device;
    const char *name, *driver, *port;
  } cases[] = {
      {"PostScript Printer,PSCRIPT,FILE:", "PostScript Printer", "PSCRIPT", "FILE:"},
      {"HP LaserJet III, HPPCL5A , LPT1:", "HP LaserJet III", "HPPCL5A", "LPT1:"},
      {"Plain,DRV", "Plain", "DRV", ""},
      {"", "", "", ""},
      {"A Name That Is Much Too Long For The Buffer,D,P", "A Name That Is Much Too Long Fo", "D", "P"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.device);
    Put(WinDir() + "/WIN.INI", std::string("[windows]\r\ndevice=") + c.device + "\r\n");
    // WIN.INI was written directly and not through the profile functions, so the cache is flushed
    // to make the next read see the new file.
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(IniReadDefaultPrinter(), 1);
    EXPECT_STREQ(PrinterSettings.device, c.name);
    EXPECT_STREQ(PrinterSettings.driver, c.driver);
    EXPECT_STREQ(PrinterSettings.port, c.port);
  }
}

TEST_F(Settings, LocaleValuesComeFromWinIniAndTheStringTable) {
  Put(WinDir() + "/WIN.INI", "[intl]\r\niMeasure=0\r\nsDecimal=,\r\nsThousand=.\r\n");
  IniReadIntl();
  EXPECT_EQ(LocaleSettings.measure, 0);
  EXPECT_STREQ(LocaleSettings.decimal, ",");
  EXPECT_STREQ(LocaleSettings.thousand, ".");
  EXPECT_EQ(LocaleSettings.fontPoints, 8);
  EXPECT_EQ(LocaleSettings.fontCharSet, 0);
  // With an empty WIN.INI the defaults must replace the values read before: measure 1, a point for
  // decimals and a comma for thousands, the reverse of the first half.
  Put(WinDir() + "/WIN.INI", "");
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  IniReadIntl();
  EXPECT_EQ(LocaleSettings.measure, 1);
  EXPECT_STREQ(LocaleSettings.decimal, ".");
  EXPECT_STREQ(LocaleSettings.thousand, ",");
}

TEST_F(Settings, DirectoriesAreReadIntoHeapBuffers) {
  UsePrivate("[UI]\r\nOpenDir=C:\\PHOTOS\r\nGrayMapDir=C:\\MAPS\r\nPalFileDir=C:\\PAL\r\n");
  // An ASSERT, because the directory pointers compared below may be used only if reading them
  // succeeded.
  ASSERT_EQ(IniReadDirectories(), 1);
  EXPECT_STREQ(FileSettings.openDir, "C:\\PHOTOS");
  EXPECT_STREQ(AdjustSettings.grayMapDir, "C:\\MAPS");
  EXPECT_STREQ(FileSettings.clipboardDir, "");
  EXPECT_STREQ(ColorSettings.palFileDir, "C:\\PAL");
}

/* The palette and custom colour file dialogs' last directories come back
 * at the next start. */
TEST_F(Settings, ColourFileDirectoriesAreWrittenAtExit) {
  UsePrivate("[UI]\r\n");
  // Set directly, as if the two file dialogs had been left in these directories.
  lstrcpy(ColorSettings.palFileDir, "C:\\PAL");
  lstrcpy(ColorSettings.clrFileDir, "C:\\COLORS\\SETS");
  IniSaveSettings();
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  // Wipes the values from memory, so that the directories compared below can only come from the
  // file.
  ColorSettings = Initial().color;
  ASSERT_EQ(IniReadDirectories(), 1);
  EXPECT_STREQ(ColorSettings.palFileDir, "C:\\PAL");
  EXPECT_STREQ(ColorSettings.clrFileDir, "C:\\COLORS\\SETS");
}

TEST_F(Settings, AReadOnlyPrivateFileIsLeftByteIdentical) {
  // The comment and the order of the lines are part of the test: the bytes are compared, so even a
  // rewrite with the same values would show.
  const std::string ini = "[UI]\r\nUnit=3\r\n; a comment\r\nShowTools=0\r\n";
  UsePrivate(ini);
  chmod((progDir_ + "/LUMIVEX.INI").c_str(), 0444);
  IniReadUiSettings(&kTrueColour);
  UiSettings.unit = 1;
  // Without this flag the save would leave out the display preferences. With it and the changed
  // unit, every kind of write has something to do and must still leave the file alone.
  PrefsSettings.changed = TRUE;
  IniSaveSettings();
  IniWriteVersion();
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Bytes(progDir_ + "/LUMIVEX.INI"), ini);
  char name[46];
  // The message shows the path shortened, so the expected text is made with the same function and
  // the same buffer size of 46.
  AppShortenPath(name, IniPaths.privateIni, sizeof name);
  EXPECT_EQ(LastBoxText(), "File creation error. The file or directory may be write-protected or missing, "
                           "or file is open on the network. [F002] [" + std::string(name) + "]");
}

// Flushes first, so that the value comes from the file. The function returns an unsigned number,
// and the cast to short turns the default for a missing key back into -1.
int ReadBack(const char *key) {
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  return (short)GetPrivateProfileInt("UI", key, -1, IniPaths.privateIni);
}

// Unit is written at every save, but Quality and CMYKPV only while PrefsSettings.changed is set.
// The first save therefore leaves Quality at 1011 and CMYKPV missing, although the record already
// holds 1010.
TEST_F(Settings, DisplayPreferencesAreWrittenOnlyAfterConfirmation) {
  UsePrivate("[UI]\r\nQuality=1011\r\nUnit=1\r\n");
  IniReadUiSettings(&kTrueColour);
  PrefsBlock.quality = 1010;
  UiSettings.unit = 2;
  IniSaveSettings();
  EXPECT_EQ(ReadBack("Quality"), 1011);
  EXPECT_EQ(ReadBack("Unit"), 2);
  EXPECT_EQ(ReadBack("CMYKPV"), -1);
  PrefsSettings.changed = TRUE;
  IniSaveSettings();
  EXPECT_EQ(ReadBack("Quality"), 1010);
  EXPECT_EQ(ReadBack("CMYKPV"), 0);
}

TEST_F(Settings, SavedSettingsReadBackTheSame) {
  UsePrivate("");
  FileSettings.clipTarget = 0;
  ColorSettings.fg[1] = 77;
  ColorSettings.paletteOpen = TRUE;
  ColorSettings.palettePosX = -12;
  UiSettings.showStatus = 0;
  IniSaveSettings();
  IniWriteVersion();
  WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
  // All three records go back to their initial state before reading, so a setting that was not
  // written would show up with its initial value.
  FileSettings = Initial().file;
  ColorSettings = Initial().color;
  UiSettings = Initial().ui;
  IniReadUiSettings(&kTrueColour);
  EXPECT_EQ(FileSettings.clipTarget, 0);
  EXPECT_EQ(ColorSettings.fg[1], 77);
  // The state is saved from paletteOpen but comes back in paletteShown: one tells whether the
  // palette is open now, the other whether it was at the last exit.
  EXPECT_EQ(ColorSettings.paletteShown, 1);
  EXPECT_EQ(ColorSettings.palettePosX, -12);
  EXPECT_EQ(UiSettings.showStatus, 0);
  char version[8];
  GetPrivateProfileString("UI", "Version", "", version, sizeof version, IniPaths.privateIni);
  EXPECT_STREQ(version, "200");
}

// The position is written only for a frame that is given and neither maximised nor minimised. In
// the first three cases one of these conditions fails and the old left edge of 1 stays; in the
// last one 10 is written.
TEST_F(Settings, FramePositionIsKeptWhenMaximisedOrMinimised) {
  const std::string ini = "[UI]\r\nPosLT=1\r\nPosRT=2\r\nPosLB=300\r\nPosRB=400\r\n";
  const RECT frame = {10, 20, 500, 600};
  const struct {
    short maxWin;
    const RECT *frame;
    BOOL minimised;
    int left;
  } cases[] = {{1, &frame, FALSE, 1}, {0, &frame, TRUE, 1}, {0, nullptr, FALSE, 1},
               {0, &frame, FALSE, 10}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxWin << c.minimised << (c.frame != nullptr));
    // The file is written anew for each case, so a position saved by one case cannot be taken for
    // the result of another.
    UsePrivate(ini);
    PrefsBlock.maxWin = c.maxWin;
    IniSaveFramePos(c.frame, c.minimised);
    EXPECT_EQ(ReadBack("PosLT"), c.left);
    // PosRB holds the bottom edge, so it becomes 600 together with the left edge of 10 and
    // otherwise stays at 400. Both ends of the rectangle are thus either written or kept.
    EXPECT_EQ(ReadBack("PosRB"), c.left == 10 ? 600 : 400);
  }
}

} // namespace
