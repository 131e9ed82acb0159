/* Brightness & Contrast (command 16448): per channel a brightness and a
 * contrast of -100..100 per cent turned into the channel's four level
 * bytes, so that the correction is an ordinary level-and-gamma table set
 * applied by the master table. */
#include "tunedlgs.h"
#include "tuneeng.h"

#include "doc.h"

namespace {

enum : WORD { DLG_BC = 441, IDS_APPLYING = 1063 };

short Clamp255(short v) { return v < 0 ? (short)0 : v > 255 ? (short)255 : v; }

} // namespace

/* Signed 16-bit arithmetic truncating toward zero. At contrast 100 the
 * input highlight can reach -1 (and the shadow pass the highlight): the
 * four levels are held inside 0..255 before they are stored, so that
 * brightness and contrast 100 give an image white above 0, and contrast
 * 100 alone a threshold at 128. */
void BcToLevels(void) {
  const short k = TuneChannel;
  short b = (short)(TuneParamsA[k] * 128 / 100), c = (short)(TuneParamsB[k] * 128 / 100);
  if (b == -128)
    b = -127;
  if (c == -128)
    c = -127;
  short s = 0, h = 255, o = 0, p = 255;
  if (c >= 0) {
    const short d = (short)(255 - 2 * c);
    s = (short)(c - b);
    h = (short)(255 - c - b);
    if (s < 0) {
      o = (short)((d / 2 - s * 255) / d);
      s = 0;
    }
    if (h > 255) {
      p = (short)(255 + ((255 - h) * 255 - d / 2) / d);
      h = 255;
    }
  } else {
    const short e = (short)(255 - 2 * c);
    o = (short)(b - c);
    p = (short)(255 + c + b);
    if (o < 0) {
      s = (short)((e / 2 - o * 255) / e);
      o = 0;
    }
    if (p > 255) {
      h = (short)(255 + ((255 - p) * 255 - e / 2) / e);
      p = 255;
    }
  }
  BYTE *l = TuneLevels[k];
  l[0] = (BYTE)Clamp255(s);
  l[1] = (BYTE)Clamp255(h);
  l[2] = (BYTE)Clamp255(o);
  l[3] = (BYTE)Clamp255(p);
  const BOOL single = TuneContext.type == DOC_GRAY;
  RebuildGammaLut(single);
  RebuildLevelLut(single);
}

short TuneBrightnessContrast(void) {
  TUNETABLERUN run{DLG_BC, TuneBcDlgProc, IDS_APPLYING, TUNE_CMD_BRIGHTNESS, TRUE, FALSE, FALSE};
  TuneRunTableDialog(&run);
  return 0;
}
