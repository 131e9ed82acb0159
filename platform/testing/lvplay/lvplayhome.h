/* The driver's desktop home: the one named, or a temporary one, and the
 * program's files linked into its bin folder. */
#pragma once

#include <string>

namespace lvp {

/* Makes dir and its parents; false when that fails. */
bool MakeHome(const std::string &dir);
/* A new temporary home under $TMPDIR (else /tmp), or "" when none could
 * be made. */
std::string MakeTempHome();
/* Removes a temporary home and everything in it. */
void RemoveHome(const std::string &dir);

/* Links the modules and programs (the executable files) of programDir, its
 * monitor gamma target lvgamma.tif, and the executable files
 * of its PLUG_IN2 into home/bin and home/bin/PLUG_IN2, renewing links a
 * former start left and keeping every other file; a copy where the two
 * are on different file systems. The reason when one cannot be made, else
 * "". */
std::string LinkProgramFiles(const std::string &programDir, const std::string &home);

} // namespace lvp
