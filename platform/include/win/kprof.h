/* Profile (INI file) functions. */
#pragma once
