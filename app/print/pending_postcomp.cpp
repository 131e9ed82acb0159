/* Temporary stand-ins for functions other branches build; this file goes
 * when those branches meet. */
#include "post.h"

// pending: postfrag
short PostSendPageSetup(HDC, BOOL) {
  return 0;
}
