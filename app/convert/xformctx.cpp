/* The one transform context of the program. */
#include "xform.h"

XFORMCONTEXT XformContext;
