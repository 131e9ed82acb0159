/* Dialog 309 played over a real view: the centring of the first opening
 * and its keeping, the size fields with keep aspect ratio, the checks at
 * OK, the Tile controls and the orientation; dialog 844's overlap limit;
 * Setup, Options and CMS answered inside it. */
#include "dlgprintfixture.h"

#include "cms.h"
#include "printopts.h"
#include "printsettings.h"
#include "units.h"

namespace {

class PrintDlgTest : public PrintDialogTest {
protected:
  void SetUp() override {
    PrintDialogTest::SetUp();
    // The tests type and compare lengths as inches with two decimals, so the unit is fixed here
    // and does not depend on what was set before.
    UnitsSetUnit(UNIT_INCHES);
  }
};

TEST_F(PrintDlgTest, FirstOpeningCentresAndALaterOneKeepsItOff) {
  REQUIRE_PRINTER();
  OpenImage(DOC_GRAY, 300, 200, 300);
  // The fixture clears PrintDlgOpened and PrintInit leaves both centring fields at 0, so the
  // checked boxes come from the first opening itself. OK must return 1 and store the switches as
  // they were left.
  EXPECT_EQ(Run({[](HWND d) {
              EXPECT_TRUE(IsDlgButtonChecked(d, PRINT_ID_CENTREH));
              EXPECT_TRUE(IsDlgButtonChecked(d, PRINT_ID_CENTREV));
              EXPECT_FALSE(Enabled(d, PRINT_ID_X)) << "a centred position is not typed";
              Press(d, PRINT_ID_CENTREH);
              Press(d, PRINT_ID_CENTREV);
              EXPECT_TRUE(Enabled(d, PRINT_ID_X));
              EXPECT_TRUE(Enabled(d, PRINT_ID_Y));
              Press(d, IDOK);
            }}),
            1);
  EXPECT_EQ(PrintLayout.centerH, 0);
  EXPECT_EQ(PrintLayout.centerV, 0);
  // The second run follows without a new SetUp, so it is a later opening and has to show the
  // stored zeros instead of centring again.
  Run({[](HWND d) {
    EXPECT_FALSE(IsDlgButtonChecked(d, PRINT_ID_CENTREH)) << "switched off at the last use";
    EXPECT_FALSE(IsDlgButtonChecked(d, PRINT_ID_CENTREV));
    Press(d, IDCANCEL);
  }});
}

TEST_F(PrintDlgTest, WidthTypingMovesTheHeightAndOkRefusesTooWide) {
  REQUIRE_PRINTER();
  OpenImage(DOC_GRAY, 600, 300, 300);
  // Typing writes into PrintLayout while the dialog is still open, as the check for 3 * 1440 below
  // shows. The width is therefore kept from before the opening, to prove that Cancel brings it
  // back.
  LONG before = PrintLayout.width;
  // The image is 600 by 300 pixels at 300 dpi, hence 2 by 1 inches at scale 1. The first three
  // steps end with a refused OK, which leaves the dialog open for the next step, and the last one
  // cancels it.
  Run({[](HWND d) {
         EXPECT_NEAR(Number(d, PRINT_ID_WIDTH), 2.0f, 0.01f) << "the image's own printed size";
         EXPECT_NEAR(Number(d, PRINT_ID_HEIGHT), 1.0f, 0.01f);
         EXPECT_NEAR(Number(d, PRINT_ID_SCALE), 1.0f, 0.01f);
         Type(d, PRINT_ID_WIDTH, "3");
         EXPECT_EQ(Text(d, PRINT_ID_HEIGHT), "1.50") << "the height follows with keep aspect ratio";
         EXPECT_EQ(Text(d, PRINT_ID_SCALE), "1.50");
         // The text 50 stays in the field, but the height and the stored width keep the values of
         // the 3 typed before. The range is reported when OK is pressed.
         Type(d, PRINT_ID_WIDTH, "50");
         EXPECT_EQ(Text(d, PRINT_ID_HEIGHT), "1.50") << "a width beyond 45.5 inches is ignored while typing";
         EXPECT_EQ(PrintLayout.width, 3 * 1440);
         Shown().clear();
         Press(d, IDOK);
         ASSERT_EQ(Shown().size(), 1u);
         // The height is half the width for this image, so a height of 0.10 inch is reached at a
         // width of 0.20. That is where the lower limit in the message comes from.
         EXPECT_EQ(Shown()[0].text, "The value must be within range (0.20..45.50). [F013]")
             << "the height must stay above 0.1 inch";
       },
       [](HWND d) {
         Type(d, PRINT_ID_WIDTH, "abc");
         Shown().clear();
         Press(d, IDOK);
         EXPECT_EQ(LastBoxText(), "Invalid number. [I003]");
       },
       [](HWND d) {
         // A valid width goes back in first. Otherwise the "abc" left by the step before would be
         // refused again and the copies would not be the value at fault.
         Type(d, PRINT_ID_WIDTH, "2");
         Type(d, PRINT_ID_COPIES, "0");
         Shown().clear();
         Press(d, IDOK);
         EXPECT_EQ(LastBoxText(), "The value must be within range (1..32767). [M004]");
       },
       [](HWND d) { Press(d, IDCANCEL); }});
  EXPECT_EQ(PrintLayout.width, before) << "Cancel restores the layout";
}

TEST_F(PrintDlgTest, FitToPageAndBackRestoresWhatWasTyped) {
  REQUIRE_PRINTER();
  OpenImage(DOC_GRAY, 600, 300, 300);
  Run({[](HWND d) {
    // A centred position cannot be typed, so centring is switched off before X gets its value.
    if (IsDlgButtonChecked(d, PRINT_ID_CENTREH))
      Press(d, PRINT_ID_CENTREH);
    Type(d, PRINT_ID_X, "1.5");
    Type(d, PRINT_ID_WIDTH, "3");
    Press(d, PRINT_ID_FIT);
    // The printable width is read from the dialog, because it depends on the detected printer. The
    // image is twice as wide as high, so half of that width is the expected height.
    float area = Number(d, PRINT_ID_AREAW);
    EXPECT_NEAR(Number(d, PRINT_ID_WIDTH), area, 0.01f) << "fitted to the printable width";
    EXPECT_NEAR(Number(d, PRINT_ID_HEIGHT), area / 2, 0.01f) << "keeping the aspect ratio";
    for (int id : {PRINT_ID_X, PRINT_ID_Y, PRINT_ID_WIDTH, PRINT_ID_HEIGHT, PRINT_ID_SCALE, PRINT_ID_CENTREH})
      EXPECT_FALSE(Enabled(d, id)) << id;
    Press(d, PRINT_ID_FIT);
    EXPECT_EQ(Text(d, PRINT_ID_WIDTH), "3.00");
    EXPECT_EQ(Text(d, PRINT_ID_HEIGHT), "1.50");
    EXPECT_EQ(Text(d, PRINT_ID_X), "1.50") << "the typed position comes back";
    EXPECT_TRUE(Enabled(d, PRINT_ID_X));
    Press(d, PRINT_ID_KEEP);
    Type(d, PRINT_ID_HEIGHT, "2.5");
    EXPECT_EQ(Text(d, PRINT_ID_WIDTH), "3.00") << "without keep aspect ratio the sides are free";
    EXPECT_FALSE(Enabled(d, PRINT_ID_SCALE));
    // Switching the ratio back on starts from the width: 3.00 / 2 gives 1.50, and the 2.5 typed as
    // the height is dropped.
    Press(d, PRINT_ID_KEEP);
    EXPECT_EQ(Text(d, PRINT_ID_HEIGHT), "1.50") << "the height follows the width again";
    Press(d, IDCANCEL);
  }});
}

TEST_F(PrintDlgTest, TooWideTitleIsRefusedAtOk) {
  // The printer is changed before REQUIRE_PRINTER, which runs the detection, so that the facts
  // used below belong to the 75 dpi printer.
  UseTestPrinter(75);
  REQUIRE_PRINTER();
  OpenImage(DOC_GRAY, 60, 60, 300);
  Run({[](HWND d) {
         std::string wide(127, 'W');
         Type(d, PRINT_ID_TITLE, wide.c_str());
         // The text is measured on a DC of the printer, whose units are those of printableW.
         // GetTextExtent packs the width into the low word and the height into the high word.
         HDC dc = PrintCreateDC();
         ASSERT_NE(dc, 0);
         LONG width = LOWORD(GetTextExtent(dc, wide.c_str(), 127));
         DeleteDC(dc);
         if (width <= PrintGeometry.printableW) {
           Press(d, IDCANCEL);
           GTEST_SKIP() << "the printer's font fits 127 characters";
         }
         Shown().clear();
         Press(d, IDOK);
         EXPECT_EQ(LastBoxText(), "The string length exceeds the printable area.");
       },
       [](HWND d) { Press(d, IDCANCEL); }});
}

TEST_F(PrintDlgTest, TileFollowsWhetherTheImageFits) {
  REQUIRE_PRINTER();
  struct Case {
    short width, height;
    bool tile;
  };
  // At 300 dpi these are 1 by 1 inch, 20 inches wide and about 26.7 inches high. One side beyond
  // the page is enough to offer tiling.
  const Case cases[] = {{300, 300, false}, {6000, 300, true}, {300, 8000, true}};
  for (const Case &c : cases) {
    OpenImage(DOC_GRAY, c.width, c.height, 300);
    // A case that tiles stores 1 at OK, so the switch is cleared before the next dialog opens.
    PrintLayout.tile = 0;
    Run({[&](HWND d) {
      EXPECT_EQ(Enabled(d, PRINT_ID_TILE), c.tile) << c.width << " x " << c.height;
      EXPECT_FALSE(Enabled(d, PRINT_ID_TILEDLG)) << "Tile... follows the Tile switch";
      if (c.tile) {
        Press(d, PRINT_ID_TILE);
        EXPECT_TRUE(Enabled(d, PRINT_ID_TILEDLG));
        EXPECT_FALSE(Enabled(d, PRINT_ID_FIT)) << "no fitting while tiling";
      }
      // Fit to page and tiling exclude each other. Fit stays usable for the small image, where
      // Tile was not pressed.
      EXPECT_TRUE(Enabled(d, PRINT_ID_FIT) != (c.tile != 0));
      Press(d, IDOK);
    }});
    EXPECT_EQ(PrintLayout.tile, c.tile ? 1 : 0);
  }
}

TEST_F(PrintDlgTest, LandscapeSwapsThePrintableArea) {
  REQUIRE_PRINTER();
  OpenImage(DOC_GRAY, 300, 300, 300);
  Run({[](HWND d) {
    if (!Enabled(d, PRINT_ID_LANDSCAPE)) {
      Press(d, IDCANCEL);
      GTEST_SKIP() << "the driver gives no orientation";
    }
    // Portrait is made the starting point whatever the driver was set to, so the two texts read
    // below are the sides that Landscape has to exchange.
    CheckRadioButton(d, PRINT_ID_PORTRAIT, PRINT_ID_LANDSCAPE, PRINT_ID_PORTRAIT);
    Press(d, PRINT_ID_PORTRAIT);
    std::string w = Text(d, PRINT_ID_AREAW), h = Text(d, PRINT_ID_AREAH);
    Press(d, PRINT_ID_LANDSCAPE);
    EXPECT_EQ(Text(d, PRINT_ID_AREAW), h);
    EXPECT_EQ(Text(d, PRINT_ID_AREAH), w);
    Press(d, IDCANCEL);
  }});
}

/* Dialog 844 on its own: the largest overlap is the smaller tile side less
 * 0.1 inch. */
TEST_F(PrintDlgTest, TileOverlapLimit) {
  // The facts and the tile area are set by hand, so this test needs no detected printer. At 300
  // dpi the sides are 2400 / 300 = 8 and 900 / 300 = 3 inches.
  PrintFacts.resX = PrintFacts.resY = 300;
  PrintGeometry.clipW = 2400; /* 8 inches */
  PrintGeometry.clipH = 900;  /* 3 inches */
  PrintLayout.tileOverlap = 144;
  struct Case {
    const char *text, *box;
    LONG overlap;
  };
  // The smaller side is 3 inches, so the limit is 2.90. The layout keeps the overlap in 1440ths of
  // an inch: 2.9 becomes 4176, and the 144 set before is the 0.10 the field shows. Refused texts
  // must leave that 144 alone.
  const Case cases[] = {{"x1", "Invalid number. [I003]", 144},
                        {"3", "The value must be within range (0.00..2.90). [F013]", 144},
                        {"2.9", "", 4176},
                        {"0", "", 0}};
  for (const Case &c : cases) {
    PrintLayout.tileOverlap = 144;
    Shown().clear();
    // The steps are set up by hand because Run opens the Print dialog itself and demands that
    // every step is played. Here the Cancel step runs after a refused OK and stays unplayed when
    // OK is accepted.
    PrintSteps() = {[&](HWND d) {
                      EXPECT_EQ(Text(d, PRINT_ID_OVERLAP), "0.10");
                      EXPECT_EQ(Text(d, PRINT_ID_UNIT), "Inches");
                      Type(d, PRINT_ID_OVERLAP, c.text);
                      Press(d, IDOK);
                    },
                    [](HWND d) { Press(d, IDCANCEL); }};
    PrintNext() = 0;
    DialogHook = PlayPrintStep;
    int r = DlgRunModal(AppInstance, PRINT_DLG_TILE, frame_, PrintTileDlgProc);
    DialogHook = nullptr;
    // A case with a message ends through Cancel and returns 0, while an accepted value closes the
    // dialog at OK with 1 and must show no box.
    EXPECT_EQ(r, c.box[0] ? 0 : 1) << c.text;
    EXPECT_EQ(LastBoxText(), c.box) << c.text;
    EXPECT_EQ(PrintLayout.tileOverlap, c.overlap) << c.text;
  }
}

/* The dialogs that Setup, Options and CMS open are answered where they
 * open: Setup's OK with another printer shows that printer and its
 * resolution, Setup's Cancel keeps the printer of before, Options' new
 * resolution is shown, and CMS's output device becomes the target text. */
TEST_F(PrintDlgTest, SetupOptionsAndCmsAnsweredInsideTheDialog) {
  // Setup's list needs a second printer to choose, so one is added to the devices section before
  // the dialog opens.
  WriteProfileString("devices", "Mono Raster Printer", "LVMONO,FILE:");
  UseTestPrinter(150);
  REQUIRE_PRINTER();
  ASSERT_EQ(CmsStartup(), 1);
  OpenImage(DOC_RGB, 300, 200, 300);
  auto choosePrinter = [](const char *line, int button) {
    return [line, button](HWND setup) {
      // A start index of -1 searches the whole list. A missing line gives a negative result, which
      // the assertion catches before it could be used as a selection.
      LRESULT at = SendDlgItemMessage(setup, SETUP_LIST, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)line);
      ASSERT_GE(at, 0) << line;
      // LB_SETCURSEL does not notify the parent window, so the LBN_SELCHANGE a user's click would
      // cause is sent by hand afterwards.
      SendDlgItemMessage(setup, SETUP_LIST, LB_SETCURSEL, (WPARAM)at, 0);
      SendMessage(setup, WM_COMMAND, SETUP_LIST, MAKELONG(GetDlgItem(setup, SETUP_LIST), LBN_SELCHANGE));
      Press(setup, button);
    };
  };
  Run({[&](HWND d) {
    EXPECT_EQ(Text(d, PRINT_ID_PRINTER), "Test Printer on FILE:");
    EXPECT_EQ(Text(d, PRINT_ID_RES), "150  dpi");

    // The answer is stored before the button is pressed, because the nested dialog runs modally
    // and Press returns after it has closed.
    NestedAnswers["Printer Setup"] = choosePrinter("Mono Raster Printer on FILE:", IDOK);
    Press(d, PRINT_ID_SETUP);
    EXPECT_EQ(Text(d, PRINT_ID_PRINTER), "Mono Raster Printer on FILE:");
    EXPECT_EQ(Text(d, PRINT_ID_RES), "300  dpi");

    // Another printer is selected before Cancel, so there is a choice to be undone. The 300 dpi
    // checked below belong to the printer chosen earlier, not to the 150 dpi test printer.
    NestedAnswers["Printer Setup"] = choosePrinter("Test Printer on FILE:", IDCANCEL);
    Press(d, PRINT_ID_SETUP);
    EXPECT_STREQ(PrinterSettings.device, "Mono Raster Printer") << "Cancel keeps the printer of before";
    EXPECT_EQ(PrintFacts.resX, 300) << "detected again";
    EXPECT_EQ(Text(d, PRINT_ID_PRINTER), "Mono Raster Printer on FILE:");

    NestedAnswers["Options"] = [](HWND o) {
      LRESULT at = SendDlgItemMessage(o, 81, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "600");
      ASSERT_GE(at, 0);
      SendDlgItemMessage(o, 81, CB_SETCURSEL, (WPARAM)at, 0);
      Press(o, IDOK);
    };
    Press(d, PRINT_ID_OPTIONS);
    EXPECT_EQ(Text(d, PRINT_ID_RES), "600  dpi");

    NestedAnswers["Select Output Device"] = [](HWND c) { Press(c, IDOK); };
    Press(d, PRINT_ID_CMS);
    char name[300] = "";
    CmsGetOutputDeviceName(name);
    // The name must not be empty, or an empty target text would pass the comparison that follows.
    EXPECT_NE(name[0], 0);
    EXPECT_EQ(Text(d, PRINT_ID_TARGET), name);
    Press(d, IDCANCEL);
  }});
  CmsKitClose();
}

} // namespace
