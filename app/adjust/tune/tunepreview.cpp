/* The live previews: palette animation of the display's animation
 * palette on 256-colour screens, and the redraw preview through
 * PreviewLut. */
#include "tune.h"

HPALETTE TunePreviewPalette;

void BeginTunePreview(void) {}

void EndTunePreview(void) {}

void AnimateTunePalette(void) {}

void TuneResetAnimation(void) {}
