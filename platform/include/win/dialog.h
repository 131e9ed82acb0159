/* The dialog manager, the standard controls and message boxes. */
#pragma once
