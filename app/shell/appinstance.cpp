/*
 * Defines the shared instance handle, null until start-up code sets it.
 */
#include "appinstance.h"

HINSTANCE AppInstance = 0;
