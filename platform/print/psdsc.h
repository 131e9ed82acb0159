/* The texts of a PostScript job that the driver writes itself: the DSC
 * header, the prolog that makes the program's coordinate system, the setup,
 * the page brackets and the trailer. Level 1 only.
 *
 * The program's PostScript draws in device pixels at the driver's
 * resolution, origin at the printable area's top-left corner, y down (so an
 * image matrix [w 0 0 h 0 0] puts row 0 at the top), with the clip path
 * the printable area (so a mirror made from `clippath pathbbox` flips
 * inside it). The prolog's procedure LvDrvPage sets that up; each page
 * runs it after its save. */
#pragma once

#include "prndrv.h"

#include <string>

namespace lv {

struct PsJobFacts {
  std::string title;   /* the STARTDOC name */
  PrnSettings settings;
  PrnGeometry geometry;
};

/* The paper in points (portrait), as %%BoundingBox gives it. */
void PsPaperPoints(int paper, int *w, int *h);
/* A text made safe for a DSC comment line: control characters become
 * spaces and it is cut to fit a 255-byte line after a prefix of given size. */
std::string PsCommentText(const std::string &text, size_t prefix);
/* Header comments, prolog and setup: everything before the first page. */
std::string PsDocumentStart(const PsJobFacts &f);
/* A page's opening: its %%Page comment, save and the coordinate system. */
std::string PsPageStart(int page);
/* A page's end at NEWFRAME. */
std::string PsPageEnd();
/* The trailer with the page count and %%EOF. */
std::string PsDocumentEnd(int pages);

} // namespace lv
