/* Accelerator tables from their compiled bytes. */
#pragma once

#include <windows.h>

#include <span>

namespace lv {

/* A table from resource bytes (flags BYTE, key WORD, command WORD; 0x80
 * in the flags ends it); 0 when there is no entry. */
HACCEL AccelFromBytes(std::span<const BYTE> bytes);

} // namespace lv
