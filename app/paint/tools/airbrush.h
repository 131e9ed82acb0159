/* The airbrush (tool 35, slot 7) and the spray can (tool 36, slot 8):
 * soft tips through the stroke engine that keep painting while the mouse
 * rests, at the Rate of Flow, and fade out over the Stroke Length. */
#pragma once

#include <windows.h>

short CALLBACK AirbrushToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
short CALLBACK SprayCanToolMouse(HWND paint, UINT message, WPARAM wParam, short x, short y, LONG image);
/* The tip of kind 0, or 5 (harder) with Shift; the dab strength. */
short AirbrushSetTip(short kind);
/* The spray can's fainter tip (kind 1); the dab strength. */
short SprayCanSetTip(void);
/* The handler the two tools share; tool is 35 or 36. */
short AirbrushSharedMouse(short tool, HWND paint, UINT message, WPARAM wParam, LONG image);

/* The resting brush's state of the running stroke. */
struct AirStrokeRec {
  short ticks, period;   /* timer ticks counted, a dab every period (0 none) */
  short fade, length;    /* dabs left to fade over, of length (0 no fade) */
  short largest, level;  /* the tip's largest byte at button-down, the current level */
  BOOL noMoveYet;        /* airbrush: no move since button-down */
};
extern AirStrokeRec AirStroke;
