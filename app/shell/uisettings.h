/* The shell's own user-interface settings of the private INI file [UI]. */
#pragma once

#include <windows.h>

struct UiSettingsRec {
  short showTools;     /* ShowTools: tool palette shown */
  short showStatus;    /* ShowStatus: status bar shown */
  short showPanel;     /* ShowPanel: tool ribbon shown */
  short showPad;       /* ShowPP: Practice Pad shown at start-up */
  short unit;          /* Unit: measurement unit, 0 to 5 */
  short convertNew;    /* ConvertNew: Convert To makes a new image */
  BOOL undoEnabled;    /* EnableUndo */
  RECT frame;          /* PosLT, PosRT, PosLB, PosRB: the frame when not maximised */
};
extern UiSettingsRec UiSettings;

/* What the settings depend on of the screen. */
struct IniScreenFacts {
  int width;        /* screen width and height in pixels */
  int height;
  int iconHeight;   /* height of an icon */
  int displayClass; /* DisplayClass: 3 256-colour palette display, 5 hi-colour */
};
