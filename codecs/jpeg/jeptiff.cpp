#include "jepstate.h"
short TiffWriteHeaders(void) { return JEPERR_STREAM; }
short TiffWriteTrailer(void) { return JEPERR_STREAM; }
short TiffParse(void) { return JEPERR_STREAM; }
