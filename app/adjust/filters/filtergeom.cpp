/* The running filter's geometry record, read by every kernel. */
#include "filter.h"

FILTERGEOMETRY FilterGeometry;
