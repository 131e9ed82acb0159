/* The error code of a failed banding escape (NEXTBAND, NEWFRAME), shared
 * by every page driver. */
#include "print.h"

short PrintEscapeResult(short result) {
  if (result > 0)
    return 0;
  if (PrintJob.abort)
    return -10;
  switch (result) {
  case -5: return -1;  /* SP_OUTOFMEMORY */
  case -4: return -2;  /* SP_OUTOFDISK: D004 */
  case -3:             /* SP_USERABORT */
  case -2: return -10; /* SP_APPABORT */
  default: return -17; /* P014 */
  }
}
