/* Least stand-in for the Open dialog (fdlgstandins.h). */
#include "fdlgstandins.h"

void FileLeaveRemovableDir(LPCSTR) {}
