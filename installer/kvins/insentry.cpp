/* The program module's own file: KVINS.EXE is the installer library's
 * WinMain with the installer's resources. */
#include "insint.h"
