/* Least stand-ins for the PostScript page output, until its issue lands:
 *
 *   "PostScript output":
 *     PostPageImage, PostPageScreened,   the page cannot be sent: -17, so
 *     PostPagePlates,                    print modes 3 and 4 end with
 *     PostPagePlatesScreened             "Error during printing. [P014]"
 *
 * Each page stand-in records its call in PostStandinLog, so that the
 * job's tests can see which page driver a page reached with what. */
#include "printjob.h"

#include "doc.h"

PostStandinLogRec PostStandinLog;

namespace {

/* The middle of each of the gray bar's ten steps in its first row. */
void GraySteps(short bar, BYTE steps[10]) {
  short image = bar > 0 ? DocGetAttr(bar, 16) : 0;
  ROWCURSOR rows;
  if (image <= 0 || BufGetInfo(image, 0) != 8 || BufOpenRows(image, 0, 0, -1, &rows) != 1)
    return;
  short width = BufGetInfo(image, 1);
  if (const BYTE FAR *row = BufSeekRow(&rows, 0))
    for (int i = 0; i < 10; i++)
      steps[i] = row[(2 * i + 1) * width / 20];
  BufCloseRows(&rows);
}

short Record(short which, short image, short gray, short step, short patch, BOOL colour, int width,
             int height) {
  PostStandinLogRec &log = PostStandinLog;
  if (log.count < POST_STANDIN_LOG) {
    PostStandinCall &c = log.calls[log.count];
    c = PostStandinCall{which, image, gray, step, patch, colour, width, height, DocGetAttr(image, 35), {}};
    GraySteps(gray, c.graySteps);
  }
  log.count++;
  return PRINT_ERR_FAILED;
}

} // namespace

short PostPageImage(short image, short grayBar, short stepBar, short patchBar, BOOL colour, int width,
                    int height) {
  return Record(POST_PAGE_IMAGE, image, grayBar, stepBar, patchBar, colour, width, height);
}

short PostPageScreened(short image, short grayBar, short stepBar, short patchBar) {
  return Record(POST_PAGE_SCREENED, image, grayBar, stepBar, patchBar, FALSE, 0, 0);
}

short PostPagePlates(short plates, short grayBar, short stepBar, short patchBar, int width, int height) {
  return Record(POST_PAGE_PLATES, plates, grayBar, stepBar, patchBar, FALSE, width, height);
}

short PostPagePlatesScreened(short plates, short grayBar, short stepBar, short patchBar) {
  return Record(POST_PAGE_PLATESSCREENED, plates, grayBar, stepBar, patchBar, FALSE, 0, 0);
}
