/* Temporary stand-ins for functions other branches build; this file goes
 * when those branches meet. */
#include "post.h"

#include "printjob.h"

// pending: postcomp
short PostSendCompressed(HDC, int, int, int, int, int, int, short, BOOL) {
  return PRINT_ERR_FAILED;
}
