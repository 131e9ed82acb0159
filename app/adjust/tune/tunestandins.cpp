/* Least versions of what the tune core calls in areas built later, each
 * under the issue that replaces it. */
#include "tune.h"
#include "tuneint.h"

#include "color.h"

/* "Tone: the tune core, ..." (the automatic tonal adjustment's own file):
 * nothing is adjusted. */
short TuneAutoTonal(void) { return 0; }

/* "The tool ribbon and the brush tools: ...": the colour pair cache's
 * conversions computed each time, uncached. */
void EyedropCmykToRgbCached(const BYTE FAR *cmyk, LPBYTE rgb, BOOL invert) {
  BYTE c[4];
  for (int k = 0; k < 4; k++)
    c[k] = invert ? (BYTE)(255 - cmyk[k]) : cmyk[k];
  ColorCmykToRgbBytes(c, rgb);
}

void EyedropRgbToCmykCached(const BYTE FAR *rgb, LPBYTE cmyk, BOOL invert) {
  ColorRgbToCmykBytes(cmyk, rgb);
  if (invert)
    for (int k = 0; k < 4; k++)
      cmyk[k] = (BYTE)(255 - cmyk[k]);
}
