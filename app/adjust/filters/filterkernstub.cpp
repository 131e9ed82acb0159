/* Least kernels of the Effects commands whose computations are not in
 * yet: each copies the source into the target unchanged, so the frame,
 * the dialogs and undo can run them end to end. */
#include "filter.h"

namespace {

short CopySource() { return BufCopy(FilterGeometry.target, FilterGeometry.source, 0) < 0 ? FILTER_ERR_ROW : 0; }

} // namespace

short FilterGaussBlur(short) { return CopySource(); }
short FilterAverage(short) { return CopySource(); }
short FilterMedian(short) { return CopySource(); }
short FilterMaximum(short) { return CopySource(); }
short FilterMinimum(short) { return CopySource(); }
short FilterDespeckle(short) { return CopySource(); }
short FilterEmboss(short, short, short) { return CopySource(); }
short FilterNoiseUniform(short) { return CopySource(); }
short FilterNoiseNormal(short) { return CopySource(); }
short FilterDiffuse(short) { return CopySource(); }
short FilterTraceContour(short, short, short) { return CopySource(); }
short FilterMotionBlur(short, short, short) { return CopySource(); }
short FilterMosaic(short, short) { return CopySource(); }
short FilterMonochrome(short) { return CopySource(); }
