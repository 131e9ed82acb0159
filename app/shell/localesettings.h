/* Locale values from WIN.INI [intl] and the dialog font of the string
 * table, read for the measurement units and the status bar. */
#pragma once

#include <windows.h>

struct LocaleSettingsRec {
  short measure;     /* [intl] iMeasure: 0 metric, 1 U.S. */
  char decimal[4];   /* [intl] sDecimal */
  char thousand[4];  /* [intl] sThousand */
  short fontPoints;  /* dialog font size in points, at least 6 */
  short fontCharSet; /* dialog font character set */
};
extern LocaleSettingsRec LocaleSettings;
