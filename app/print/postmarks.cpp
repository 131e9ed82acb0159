/* Crop and registration marks as PostScript, sent by every PostScript
 * page (and by the one-bit GDI page on a PostScript printer) when Printer
 * Marks is on.
 *
 * Two procedures are defined once per page (fragments 35 and 36) and
 * called at the places the page layout gave the marks: drawcropmark with
 * a mirroring scale per corner, so that one L-shaped pair of arms serves
 * all four corners, and drawregmark at each registration rectangle's
 * centre. The line width is half a percent of the resolution; it and the
 * registration sizes are written in tenths by integer arithmetic, so that
 * they carry a period whatever the Windows locale says. */
#include "post.h"

#include "print.h"
#include "printjob.h"

namespace {

/* A non-negative value in thousandths, rounded half up to tenths, as
 * text ("45.0"). */
void RoundedTenths(LONG thousandths, LPSTR out) {
  PostTenths((short)((thousandths + 50) / 100), out);
}

} // namespace

short PostSendMarks(HDC dc) {
  const PrintGeometryRec &g = PrintGeometry;
  const BOOL negative = PrintLayout.negative != 0;
  char width[16], size[16], outer[16], inner[16];
  RoundedTenths(PrintFacts.resX * 5, width); /* R x 0.005 */
  short r = PostSendf(dc, "xx/cropmarksize %d def  /cropgap %d def\r\n",
                      (int)(g.crop[PRINT_CROP_TL].right - g.crop[PRINT_CROP_TL].left), (int)g.gap);
  if (r == 0)
    r = PostSendf(dc, PostGetFragment(35), negative ? 1 : 0, width);
  /* Each corner's arms mirrored towards its image corner. */
  static const struct {
    short rect, xs, ys;
    bool right, bottom;
  } corners[4] = {{PRINT_CROP_TL, 1, 1, false, false},
                  {PRINT_CROP_TR, -1, 1, true, false},
                  {PRINT_CROP_BR, -1, -1, true, true},
                  {PRINT_CROP_BL, 1, -1, false, true}};
  for (const auto &c : corners) {
    if (r != 0)
      return r;
    const RECT &b = g.crop[c.rect];
    r = PostSendf(dc, "xx%d %d %d %d drawcropmark\r\n", c.xs, c.ys, (int)(c.right ? b.right : b.left),
                  (int)(c.bottom ? b.bottom : b.top));
  }
  if (r != 0)
    return r;
  /* s = half the registration mark's side; the circle's radius is half
   * of s, the disc's three tenths of it. */
  const LONG h = g.reg[PRINT_REG_LEFT].bottom - g.reg[PRINT_REG_LEFT].top;
  RoundedTenths(h * 500, size);
  RoundedTenths(h * 250, outer);
  RoundedTenths(h * 150, inner);
  r = PostSendf(dc, "xx/regmarksize %s def  /outer_r %s def  /inner_r %s def\r\n", size, outer, inner);
  if (r == 0)
    r = PostSendf(dc, PostGetFragment(36), negative ? 1 : 0, width, negative ? 0 : 1);
  static const short order[4] = {PRINT_REG_LEFT, PRINT_REG_TOP, PRINT_REG_RIGHT, PRINT_REG_BOTTOM};
  for (short k : order) {
    if (r != 0)
      return r;
    const RECT &m = g.reg[k];
    r = PostSendf(dc, "xx%d %d drawregmark\r\n", (int)((m.left + m.right) / 2), (int)((m.top + m.bottom) / 2));
  }
  return r;
}
