/* The page set-up sent before every PostScript image: black generation
 * and under-colour removal when the printer separates, transfer functions
 * when the printer calibrates with the program's curves, and halftone
 * screens unless the printer keeps its own.
 *
 * Each group stops at the first failed send and returns it unchanged, so
 * that a cancel ends the page after the text in progress. Screen
 * frequencies and angles are kept in tenths and written with their sign
 * once ("-45.5"): the whole part and the tenths digit written apart would
 * give "-45.-5" for a negative angle, which no printer reads. */
#include "post.h"

#include "print.h"
#include "printjob.h"

short PostBlackStart, PostBlackGamma, PostUcrFactor;

namespace {

/* Sends fragment index as it is stored. */
short Fragment(HDC dc, short index) { return PostSendText(dc, PostGetFragment(index)); }

/* Black generation and under-colour removal from the three percentages. */
short SendBlackGeneration(HDC dc) {
  const short s = PostBlackStart, g = PostBlackGamma, u = PostUcrFactor;
  short r = 0;
  if (s < 100 && g > 0) {
    r = PostSendf(dc, "xx/startdens %d 100 div def\r\n", s);
    if (r == 0 && g < 100)
      r = PostSendf(dc, "xx/igamma 100 %d div def\r\n", g);
  }
  if (r == 0)
    r = PostSendf(dc, "xx/ucrfactor %d 100 div def\r\n", u);
  if (r != 0)
    return r;
  if (g <= 0) {
    r = Fragment(dc, 16);
  } else if (s >= 100) {
    r = Fragment(dc, 17);
  } else {
    r = Fragment(dc, 18);
    if (r == 0 && g < 100)
      r = Fragment(dc, 19);
    if (r == 0)
      r = Fragment(dc, 20);
  }
  if (r == 0)
    r = Fragment(dc, 21);
  if (r == 0)
    r = Fragment(dc, 22);
  return r;
}

/* One transfer slot: the procedure that looks the value up in a defined
 * curve, or the empty one. */
short SendProcedure(HDC dc, bool defined, const char *name) {
  if (!defined)
    return Fragment(dc, 14);
  short r = Fragment(dc, 12);
  if (r == 0)
    r = PostSendf(dc, "xx%s", name);
  if (r == 0)
    r = Fragment(dc, 13);
  return r;
}

/* Defines curve under name ("/name <", the hexadecimal lines, "> def")
 * unless it is the identity; defined tells which. */
short DefineCurve(HDC dc, const BYTE *curve, const char *name, bool *defined) {
  *defined = PrintCurveIsIdentity(curve) != 0;
  if (!*defined)
    return 0;
  short r = PostSendf(dc, "xx/%s <\r\n", name);
  if (r == 0)
    r = PostSendCurve(dc, curve);
  if (r == 0)
    r = Fragment(dc, 15);
  return r;
}

/* Transfer functions from the plate curves. */
short SendTransfer(HDC dc, BOOL colour) {
  const short count = PrintFacts.curveCount;
  static const char *const rgb[3] = {"redcurve", "greencurve", "bluecurve"};
  static const char *const cmy[3] = {"cyancurve", "magentacurve", "yellowcurve"};
  const char *const *names = count == 4 ? rgb : cmy;
  /* The gray slot is filled on gray pages and in the fourth slot of a
   * colour page that has no black curve. */
  const bool graySlot = !colour || count != 5;
  BYTE curve[256];
  bool gray = false, channel[3] = {false, false, false}, black = false;
  short r = 0;
  if (PrintLayout.cmykFourPages) {
    const short plate = PrintJob.plate >= PRINT_PLATE_C && PrintJob.plate <= PRINT_PLATE_K ? PrintJob.plate : PRINT_PLATE_K;
    PrintGetCurve((short)(plate + 1), curve);
    r = DefineCurve(dc, curve, "graycurve", &gray);
  } else {
    if (!colour || count == 4) {
      PrintGetCurve(0, curve);
      r = DefineCurve(dc, curve, "graycurve", &gray);
    }
    for (int k = 0; colour && r == 0 && k < 3; k++) {
      PrintGetCurve((short)(k + 1), curve);
      r = DefineCurve(dc, curve, names[k], &channel[k]);
    }
    if (colour && r == 0 && count == 5) {
      PrintGetCurve(4, curve);
      r = DefineCurve(dc, curve, "blackcurve", &black);
    }
  }
  if (colour) {
    for (int k = 0; r == 0 && k < 3; k++)
      r = SendProcedure(dc, channel[k], names[k]);
    if (r == 0 && (black || count == 5))
      r = SendProcedure(dc, black, "blackcurve");
  }
  if (r == 0 && (gray || graySlot))
    r = SendProcedure(dc, gray, "graycurve");
  if (r == 0)
    r = PostSendf(dc, colour ? "xxsetcolortransfer\r\n" : "xxsettransfer\r\n");
  return r;
}

/* The spot function's fragment for a screen shape. */
short SpotFragment(short shape) {
  switch (shape) {
  case PRINT_SHAPE_ELLIPTICAL: return 6;
  case PRINT_SHAPE_DIAMOND: return 7;
  case PRINT_SHAPE_LINE: return 8;
  case PRINT_SHAPE_SQUARE: return 9;
  case PRINT_SHAPE_CROSS: return 10;
  default: return 5; /* Round, and the shapes that have no spot function */
  }
}

/* "frequency angle" of plate p, then the spot function. */
short SendScreen(HDC dc, short p, short spot) {
  char freq[16], angle[16];
  PostTenths(PrintSettings.screens.freq[p], freq);
  PostTenths(PrintSettings.screens.angle[p], angle);
  short r = PostSendf(dc, "xx%s %s\r\n", freq, angle);
  if (r == 0)
    r = Fragment(dc, spot);
  return r;
}

/* The halftone dictionary of an accurate screen for plate p. */
short SendAccurateScreen(HDC dc, short p, short spot) {
  char freq[16], angle[16];
  PostTenths(PrintSettings.screens.freq[p], freq);
  PostTenths(PrintSettings.screens.angle[p], angle);
  short r = PostSendf(dc, "xx<<\r\n");
  if (r == 0)
    r = PostSendf(dc, "xx/HalftoneType 1\r\n");
  if (r == 0)
    r = PostSendf(dc, "xx/Frequency %s\r\n", freq);
  if (r == 0)
    r = PostSendf(dc, "xx/Angle %s\r\n", angle);
  if (r == 0)
    r = PostSendf(dc, "xx/SpotFunction\r\n");
  if (r == 0)
    r = Fragment(dc, spot);
  if (r == 0)
    r = PostSendf(dc, "xx/AccurateScreens true\r\n");
  if (r == 0)
    r = PostSendf(dc, "xx>>\r\n");
  if (r == 0)
    r = PostSendf(dc, "xxsethalftone\r\n");
  return r;
}

/* The screens of the page's plates. */
short SendScreens(HDC dc, BOOL colour) {
  const short spot = SpotFragment(PrintSettings.screens.shape);
  short r = 0;
  for (short p = PRINT_PLATE_C; colour && r == 0 && p <= PRINT_PLATE_Y; p++)
    r = SendScreen(dc, p, spot);
  if (r != 0)
    return r;
  short last = PRINT_PLATE_K;
  if (PrintLayout.cmykFourPages && PrintJob.plate >= PRINT_PLATE_C && PrintJob.plate <= PRINT_PLATE_K)
    last = PrintJob.plate;
  if (PrintSettings.psLevel == 1 && PrintSettings.psAccurateScreen != 0 && !colour)
    return SendAccurateScreen(dc, last, spot);
  r = SendScreen(dc, last, spot);
  if (r == 0)
    r = PostSendf(dc, colour ? "xxsetcolorscreen\r\n" : "xxsetscreen\r\n");
  return r;
}

} // namespace

short PostSendCurve(HDC dc, const BYTE FAR *curve) {
  if (!curve)
    return PRINT_ERR_FAILED;
  char line[2 + 64 + 2 + 1];
  for (int k = 0; k < 8; k++) {
    line[0] = line[1] = 'x';
    for (int i = 0; i < 32; i++)
      PrintByteToHexDigits(curve[32 * k + i], line + 2 + 2 * i);
    line[66] = '\r';
    line[67] = '\n';
    line[68] = '\0';
    short r = PostSendText(dc, line);
    if (r != 0)
      return r;
  }
  return 0;
}

short PostSendPageSetup(HDC dc, BOOL colour) {
  short r = 0;
  if (colour && PrintSettings.psSeparation == 0)
    r = SendBlackGeneration(dc);
  if (r == 0 && PrintSettings.psCalibration == 0)
    r = SendTransfer(dc, colour);
  if (r == 0 && PrintSettings.psScreen != 2)
    r = SendScreens(dc, colour);
  return r;
}
