/* Least stand-ins; see progstandins.h. */
#include "progstandins.h"

#include "appinstance.h"
#include "appstate.h"
#include "frame.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "docstandins.h"
#include "select.h"

#include <shellapi.h>

#include "undo.h"

#include <cstring>
#include <initializer_list>

namespace {

/* The names called so far and how often. */
struct CallCount {
  // Only the pointer is kept, so a name must live as long as the table; the callers here pass
  // string literals.
  LPCSTR name;
  int count;
};
CallCount gCalls[256];
int gCallCount;

} // namespace


void StandinNote(LPCSTR name) {
  // Names are compared by content, so equal literals at different addresses share one entry.
  for (int i = 0; i < gCallCount; i++)
    if (std::strcmp(gCalls[i].name, name) == 0) {
      gCalls[i].count++;
      return;
    }
  // Once all 256 entries are taken, a new name is dropped and StandinCalls answers 0 for it, while
  // names already listed go on counting.
  if (gCallCount < (int)(sizeof gCalls / sizeof gCalls[0]))
    gCalls[gCallCount++] = CallCount{name, 1};
}

int StandinCalls(LPCSTR name) {
  for (int i = 0; i < gCallCount; i++)
    if (std::strcmp(gCalls[i].name, name) == 0)
      return gCalls[i].count;
  return 0;
}


/* painting tools */


BOOL StrokeHoldsBuffers(void) {
  StandinNote("StrokeHoldsBuffers");
  return FALSE;
}

/* colour models, choosers and colour management */

short ColorCreateSwatchWindow(HWND) {
  StandinNote("ColorCreateSwatchWindow");
  return 1;
}

void ColorSwatchPaletteMessage(UINT, WPARAM, LPARAM) {
  StandinNote("ColorSwatchPaletteMessage");
}
