/* Least stand-ins for the PostScript fragments and marks, until the
 * PostScript output lands:
 *
 *   "PostScript output":
 *     PostSendMarks, PostSendText        send nothing: 0
 *     PostGetFragment                    no fragments: null */
#include "post.h"

short PostSendMarks(HDC) {
  return 0;
}

short PostSendText(HDC, LPSTR) {
  return 0;
}

LPSTR PostGetFragment(short) {
  return NULL;
}
