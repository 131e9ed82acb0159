/* The colour core of LUMIVEX: the colour models (HSB, HLS and the percent
 * memo of the colour fields). Packed RGB colours are 32-bit values with
 * red in bits 0-7, green in 8-15 and blue in 16-23; RGB colours in memory
 * are three bytes red, green, blue. */
#pragma once

#include <windows.h>

#include "rowhsb.h"

/* The hue of a gray: HSB_GRAY_HUE (0x7FFF) in both models. */
typedef struct tagHLSPIXEL {
  short hue;
  short light;
  short sat;
} HLSPIXEL;

/* Percent memo channels. */
enum {
  COLOR_PCT_CYAN = 0,
  COLOR_PCT_MAGENTA = 1,
  COLOR_PCT_YELLOW = 2,
  COLOR_PCT_BLACK = 3,
  COLOR_PCT_HSB_SAT = 4,
  COLOR_PCT_HSB_BRI = 5,
  COLOR_PCT_HLS_LIGHT = 6,
  COLOR_PCT_HLS_SAT = 7,
  COLOR_PCT_CHANNELS = 8
};

/* Brightness the largest component, saturation 0..255 rounded; the hue is
 * not clamped and reaches 360 (e.g. 255, 0, 1), which every consumer
 * reads as 0. */
void ColorRgbToHsb(HSBPIXEL *hsb, const BYTE FAR *rgb);
/* The same with the hue clamped to 0..359, then adjusted by the open
 * true-colour picker (none is open yet). */
void ColorRgbToHsbPicker(const BYTE *rgb, HSBPIXEL *hsb);
/* Hue 0..360 (one step of 360 corrects one outside), saturation and
 * brightness 0..255; a gray hue or saturation 0 gives a gray. */
void ColorHsbToRgb(const HSBPIXEL *hsb, LPBYTE rgb);
/* Hue 0..359, lightness (max + min) / 2, saturation 0..255. */
void ColorRgbToHls(const BYTE *rgb, HLSPIXEL *hls);
void ColorHlsToRgb(const HLSPIXEL *hls, LPBYTE rgb);
/* Hue 0..359; with scale 100 saturation and brightness in percent. */
void ColorRgbToHsbScaled(const BYTE FAR *rgb, HSBPIXEL FAR *hsb, short scale);

/* A 0..255 value of a channel as a whole percentage, remembered so that
 * the percentage typed back unchanged gives the same value; 0 for a
 * channel or value out of range. */
short ColorByteToPercent(short channel, short value);
short ColorPercentToByte(short channel, short percent);
