/* Least stand-ins for what the program's start, main loop, frame and
 * commands call in areas that are not built yet. Each keeps the name its
 * callers use, answers as they rely on, opens no window and counts its
 * calls (StandinCalls) so that tests can see it was reached. They go as
 * their areas land, each group with the issue named in its heading below:
 *   documents, views, zoom
 *     ("Documents: records, undo, ...", "Views: view windows, ...")
 *   selection, painting tools, tone, conversion, colour (the
 *     issues of those areas)
 */
#pragma once

#include <windows.h>

#include "standins.h"

/* Calls of stand-in name since the start (0 for a name never called). */
int StandinCalls(LPCSTR name);
void StandinNote(LPCSTR name);


/* painting tools (paint; "Painting: tool slots and palette, ...") */
BOOL StrokeHoldsBuffers(void);

/* colour models, choosers and colour management (color; "Colour core and
 * the colour kit on LittleCMS") */
short ColorCreateSwatchWindow(HWND);
void ColorSwatchPaletteMessage(UINT, WPARAM, LPARAM);
