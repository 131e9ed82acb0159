/* lvviews --tour: the fixed tour of the views, saved as PNG files. */
#pragma once

#include <string>

/* Plays the tour on the running host and saves its pictures into dir;
 * the exit status. */
int LvvTour(const std::string &dir);
