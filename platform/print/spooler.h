/* The spooler: where a job's pages go and how they are published.
 *
 * Port "FILE:" (and any port that is not one of the others) writes to
 * $LUMIVEX_HOME/printed; a DOS directory path ending in "\" writes to that
 * directory; "LP:" or "LP:dest" writes to $LUMIVEX_HOME/printed and hands
 * each finished page to `lp [-d dest] -t TITLE FILE` (an argument vector,
 * no shell). Pages are written under temporary names and published at the
 * end of the job as JOBnnnn-Ppp.PBM or .PNG, nnnn one above the highest
 * number there; a job written as one document (PostScript) is published as
 * JOBnnnn.PS. A job dropped (ABORTDOC, a failed escape, its DC deleted)
 * leaves nothing. A failed hand-off shows the spooler's message box with
 * lp's message, and the job stays in $LUMIVEX_HOME/printed. */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lv {

struct SpoolJob {
  std::string dir;   /* Linux directory the pages are published in */
  bool lp = false;   /* hand the pages to lp */
  std::string dest;  /* lp's destination, empty for its default */
  std::string title;
  std::string ext;   /* "PBM", "PNG" or "PS" */
  bool document = false; /* one file for the whole job: JOBnnnn.EXT */
  std::vector<std::string> temps; /* the pages written so far, in order */
  std::vector<std::string> published;
};

/* Opens a job for a port; false when the port's directory is not there. */
bool SpoolOpen(SpoolJob &job, const char *port, const std::string &title, const char *ext);
/* A new page file under a temporary name; null on failure. */
FILE *SpoolNewPage(SpoolJob &job);
/* The job's one file (a document of pages) under a temporary name, made
 * empty with owner-only access; its Linux path, empty on failure. */
std::string SpoolNewDocument(SpoolJob &job);
/* A copy of the last page (for copies the driver makes); false on failure. */
bool SpoolCopyLastPage(SpoolJob &job);
/* Deletes every page of the job. */
void SpoolDrop(SpoolJob &job);
/* Publishes the pages and hands them on; false when that failed (the
 * spooler has then said so). */
bool SpoolPublish(SpoolJob &job);

/* The highest job number among a directory's JOBnnnn-Ppp and JOBnnnn.EXT
 * files (0: none). */
int SpoolHighestJob(const std::string &dir);

} // namespace lv
