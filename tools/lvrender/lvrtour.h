/* lvrender --tour: the test card on every kind of screen. */
#pragma once

#include <string>

/* Writes the PNG files into dir (made when it is not there); the exit
 * status, failures on stderr. */
int LvrTour(const std::string &dir);
