/* Cursor images, for the screen backends and screenshots. */
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace lv {

/* A cursor (or an icon before it becomes GDI's) as pixels: 0xAARRGGBB with alpha 0 (transparent),
 * 0xFF (opaque) or 0x01 (inverts the screen). */
struct CursorImage {
  int w = 0, h = 0;
  POINT hot{0, 0};
  std::vector<uint32_t> px;
};

/* The image of a cursor handle; false for a bad handle. */
bool CursorImageOf(HANDLE h, CursorImage *out);
/* The cursor on the screen now, and whether ShowCursor shows it. */
HCURSOR CursorCurrent();
bool CursorVisible();
/* Sounds asked for by MessageBeep, in order, for tests and backends (the
 * latest few hundred, when nobody takes them). */
std::vector<UINT> BeepsTaken();
/* A backend's procedure that sounds each MessageBeep as it is asked for;
 * it runs on the asking task's thread and must not block. */
void BeepSetListener(void (*listener)(UINT type));

} // namespace lv
