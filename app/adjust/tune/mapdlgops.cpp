/* The map editor's curve operations on the current channel's table of
 * MapLutSet's first set: reset, negative, smooth, logarithm, gamma and
 * posterize (each acting on the present curve), the changed flags of the
 * channels, and the gamma text read as hundredths. */
#include "tunedlgs.h"

#include "doc.h"
#include "localesettings.h"
#include "tuneint.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSmoothPasses = 11, kSmoothRadius = 5;

/* The channel's table with the wait cursor up while it changes. */
template <typename Op> void OnTable(short channel, Op op) {
  // A channel outside the range, no MapLutSet or a failed lock ends the call before op runs.
  if (channel < 0 || channel >= TUNE_CHANNELS)
    return;
  LPBYTE map = MapLutSet ? (LPBYTE)GlobalLock(MapLutSet) : nullptr;
  if (!map)
    return;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  op(map + 256 * channel);
  SetCursor(old);
  GlobalUnlock(MapLutSet);
}

// Puts g on top of the present curve: where t[10] is 40 and g[40] is 90, t[10] becomes 90.
void ThroughCurve(LPBYTE t, const BYTE *g) {
  for (int i = 0; i < 256; i++)
    t[i] = g[t[i]];
}

} // namespace

void MapUpdateChangedFlags(void) {
  const BYTE *map = MapLutSet ? (const BYTE *)GlobalLock(MapLutSet) : nullptr;
  if (!map)
    return;
  const short tables = TuneContext.type == DOC_CMYK ? 5 : 4;
  // Both limits are needed: the set may hold fewer tables than the type asks for, and flags beyond
  // them stay as they were.
  for (short k = 0; k < tables && k < LutTableCount(MapLutSet); k++) {
    TuneChannelChanged[k] = 0;
    for (int i = 0; i < 256; i++)
      if (map[256 * k + i] != i) {
        TuneChannelChanged[k] = 1;
        break;
      }
  }
  GlobalUnlock(MapLutSet);
}

void MapResetChannel(short channel) {
  OnTable(channel, [](LPBYTE t) {
    for (int i = 0; i < 256; i++)
      t[i] = (BYTE)i;
  });
}

void MapNegative(short channel) {
  OnTable(channel, [](LPBYTE t) {
    for (int i = 0; i < 256; i++)
      t[i] = (BYTE)(255 - t[i]);
  });
}

void MapSmooth(short channel) {
  OnTable(channel, [](LPBYTE t) {
    BYTE copy[256];
    for (int pass = 0; pass < kSmoothPasses; pass++) {
      // The sum drops entries that t has already overwritten, so it must read a copy.
      std::memcpy(copy, t, 256);
      int s = 0;
      for (int j = 0; j < kSmoothRadius; j++)
        s += copy[j];
      for (int j = 0; j < 256; j++) {
        // Places left of the table count as 0 and places right of it as 255, which holds the ends
        // near black and white. On a straight curve the first pass gives t[0] = (15 + 5) / 11 = 1.
        s += j + kSmoothRadius < 256 ? copy[j + kSmoothRadius] : 255;
        if (j >= kSmoothRadius + 1)
          s -= copy[j - kSmoothRadius - 1];
        t[j] = (BYTE)((s + kSmoothRadius) / (2 * kSmoothRadius + 1));
      }
    }
  });
}

void MapApplyLog(short channel) {
  BYTE g[256];
  for (int i = 0; i < 256; i++)
    g[i] = (BYTE)(std::log((double)i + 1.0) / std::log(256.0) * 255.0);
  OnTable(channel, [&](LPBYTE t) { ThroughCurve(t, g); });
}

void MapApplyGamma(double gamma, short channel) {
  if (gamma == 1.0 || gamma <= 0.0)
    return;
  BYTE g[256];
  // Values are cut, not rounded: gamma 2 takes 64 to 127.75, stored as 127.
  for (int i = 0; i < 256; i++)
    g[i] = (BYTE)(std::pow(i * (1.0 / 255.0), 1.0 / gamma) * 255.0);
  OnTable(channel, [&](LPBYTE t) { ThroughCurve(t, g); });
}

void LutBuildPosterize(LPBYTE table, short levels) {
  // One level would divide by zero below. With 4 levels the inputs from 0, 64, 128 and 192 give 0,
  // 85, 170 and 255.
  if (levels < 2)
    levels = 2;
  const WORD n = (WORD)levels;
  for (WORD i = 0; i < 256; i++)
    table[i] = (BYTE)(((n - 1) / 2 + ((n * i) / 256) * 255) / (n - 1));
}

void MapPosterize(void) {
  const short levels = TuneLevels[TuneChannel][0];
  OnTable(TuneChannel, [&](LPBYTE t) { LutBuildPosterize(t, levels); });
}

// "2.2" gives 220, ".5" gives 50 and "1.239" gives 123. Empty or malformed text, trailing blanks
// included, gives 0, the same as a zero value.
short MapParseGamma(LPCSTR text) {
  const char decimal = LocaleSettings.decimal[0] ? LocaleSettings.decimal[0] : '.';
  while (*text == ' ' || *text == '0')
    text++;
  long whole = 0;
  // Digits stop counting once whole passes SHRT_MAX, so a long number cannot overflow before the
  // final clamp.
  for (; *text >= '0' && *text <= '9'; text++)
    whole = whole > SHRT_MAX ? whole : whole * 10 + (*text - '0');
  long fraction = 0;
  if (*text == decimal || *text == '.') {
    int kept = 0;
    for (text++; *text; text++) {
      if (*text < '0' || *text > '9')
        return 0;
      if (kept < 2) {
        fraction = fraction * 10 + (*text - '0');
        kept++;
      }
    }
    for (; kept < 2; kept++)
      fraction *= 10;
  } else if (*text) {
    return 0;
  }
  const long value = whole * 100 + fraction;
  return (short)(value > SHRT_MAX ? SHRT_MAX : value);
}
