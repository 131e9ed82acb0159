/* System information, atoms, timing and debugging output. */
#pragma once
