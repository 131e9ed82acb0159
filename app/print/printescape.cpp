/* The error code of a failed banding escape (NEXTBAND, NEWFRAME), shared
 * by every page driver. */
#include "print.h"

short PrintEscapeResult(short result) {
  if (result > 0)
    return 0;
  if (PrintJob.abort)
    return -10;
  switch (result) {
  case SP_OUTOFMEMORY: return -1;
  case SP_OUTOFDISK: return -2; /* D004 */
  case SP_USERABORT:
  case SP_APPABORT: return -10;
  default: return -17; /* P014 */
  }
}
