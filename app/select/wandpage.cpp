/* The magic wand's ribbon page (template 326): the tool's comparison,
 * tolerance and area options shown beside the canvas. */
#include "seltools.h"

BOOL CALLBACK WandPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)page;
  (void)message;
  (void)wParam;
  (void)lParam;
  return FALSE;
}
