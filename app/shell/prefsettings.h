/* The display preferences and the monitor gamma. The ten words of the
 * block are kept together in this order: the General Preferences dialog
 * edits a copy of them and copies it back. */
#pragma once

#include <windows.h>

#define PREFS_QUALITY_BEST 1009
#define PREFS_QUALITY_FAIR 1011
#define PREFS_GAMMA_DEFAULT 180

struct PrefsBlockRec {
  short repaint;       /* [UI] Repaint */
  short spare;
  short background;    /* [UI] Background: lower quality in inactive images */
  short systemPalette; /* [UI] SystemPalette: all images by one palette */
  short icon;          /* [UI] Icon: 1 tool icons 24 x 24, 0 32 x 32 */
  short quality;       /* [UI] Quality: 1009 best, 1010 good, 1011 fair */
  short colorPicker;   /* [UI] ColorPicker: list index of the colour picker */
  short maxWin;        /* [UI] MaxWin: frame maximised at the next start */
  short dither;        /* [UI] Dither: dithering on hi-colour displays */
  short mdiBackground; /* [UI] MDIBackgnd: 0 to 6 */
};
extern PrefsBlockRec PrefsBlock;

struct PrefsSettingsRec {
  short cmykPreview;   /* [UI] CMYKPV: 0 faster, 1 smoother */
  short screenGamma;   /* [UI] EnableScrGamma: gamma correction on */
  short refresh;       /* [UI] Refresh */
  short gamma[3];      /* [UI] GammaR, GammaG, GammaB in hundredths, 1 to 799 */
  BOOL changed;        /* General Preferences was confirmed during the run */
};
extern PrefsSettingsRec PrefsSettings;
