/* The filters' remembered settings: one block per command for as long as
 * the program runs (never written to a file), seeded with the defaults;
 * the words a command does not use hold FILTER_UNUSED. Mosaic's Square
 * flag lives beside them. */
#include "filter.h"

FILTERPARAMS FilterParams;
BOOL FilterMosaicSquare = TRUE;

namespace {

constexpr short U = FILTER_UNUSED;

struct Remembered {
  WORD id;
  FILTERPARAMS params; /* value 1, value 2, radio 1, radio 2, list 1, list 2, check */
};

Remembered FilterSettings[] = {
    {FILTER_CMD_BLUR, {1, U, U, U, U, U, U}},
    {FILTER_CMD_SHARPEN, {1, U, U, U, U, U, U}},
    {FILTER_CMD_EDGEENHANCE, {1, U, U, U, U, U, U}},
    {FILTER_CMD_DESPECKLE, {1, U, U, U, U, U, U}},
    {FILTER_CMD_AVERAGE, {5, U, U, U, U, U, U}},
    {FILTER_CMD_MAXIMUM, {5, U, U, U, U, U, U}},
    {FILTER_CMD_MEDIAN, {5, U, U, U, U, U, U}},
    {FILTER_CMD_MINIMUM, {5, U, U, U, U, U, U}},
    {FILTER_CMD_DIFFUSE, {5, U, U, U, U, U, U}},
    {FILTER_CMD_FOCUS, {0, U, U, U, U, U, U}},
    {FILTER_CMD_GAUSSBLUR, {10, U, U, U, U, U, U}},
    {FILTER_CMD_ADDNOISE, {10, U, 0, U, U, U, U}},
    {FILTER_CMD_TRACECONTOUR, {127, U, 0, 0, U, U, U}},
    {FILTER_CMD_MOTIONBLUR, {5, 0, 0, U, U, U, U}},
    {FILTER_CMD_MOSAIC, {5, 5, U, U, U, U, U}},
    {FILTER_CMD_MONOCHROME, {U, U, 0, U, U, U, U}},
    {FILTER_CMD_EMBOSS, {2, U, 2, 0, U, U, U}},
    {FILTER_CMD_FINDEDGE, {U, U, U, U, 0, U, 0}},
};

FILTERPARAMS *Find(WORD id) {
  for (Remembered &r : FilterSettings)
    if (r.id == id)
      return &r.params;
  return nullptr;
}

} // namespace

void FilterLoadSettings(WORD id, LPFILTERPARAMS params) {
  const FILTERPARAMS *p = Find(id);
  *params = p ? *p : FILTERPARAMS{U, U, U, U, U, U, U};
}

void FilterSaveSettings(const FILTERPARAMS FAR *params) {
  FILTERPARAMS *p = Find(FilterGeometry.command);
  if (!p)
    return;
  short *to = &p->value1;
  const short *from = &params->value1;
  for (int i = 0; i < 7; i++)
    if (to[i] != U)
      to[i] = from[i];
}
