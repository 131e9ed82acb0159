/* Window, dialog and control styles, menu flags and virtual-key codes:
 * plain #define constants, which the resource compiler reads too. */
#pragma once
