/* Dialog placement (placement.h). */
#include "placement.h"

/* Halves round toward zero, as the old integer division did. */
BOOL KmPlaceDialog(const RECT *ref, int w, int h, short mode, int screenW, int screenH, POINT *at) {
  int x, y;
  switch (mode) {
  case KM_PLACE_CENTRE:
    // The two halves are cut separately: a reference from 0 to 640 and a width of 201 give 320 -
    // 100 = 220.
    x = (ref->left + ref->right) / 2 - w / 2;
    y = (ref->top + ref->bottom) / 2 - h / 2;
    break;
  case KM_PLACE_TOPLEFT: x = ref->left, y = ref->top; break;
  case KM_PLACE_BOTTOMLEFT: x = ref->left, y = ref->bottom - h; break;
  case KM_PLACE_TOPRIGHT: x = ref->right - w, y = ref->top; break;
  case KM_PLACE_BOTTOMRIGHT: x = ref->right - w, y = ref->bottom - h; break;
  default: return FALSE;
  }
  // The upper limit comes last and wins: a 700-wide window on a 640-wide screen ends at x = -60,
  // its right edge on the screen's.
  if (x < 0)
    x = 0;
  if (x > screenW - w)
    x = screenW - w;
  if (y < 0)
    y = 0;
  if (y > screenH - h)
    y = screenH - h;
  at->x = x;
  at->y = y;
  return TRUE;
}
