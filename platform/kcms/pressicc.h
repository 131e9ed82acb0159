/* LVPRESS.ICC's bytes, made at build time by tools/lvpressicc. */
#pragma once

extern const unsigned char kPressIcc[];
extern const unsigned long kPressIccSize;
