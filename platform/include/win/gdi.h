/* GDI: device contexts, bitmaps, DIBs, palettes, drawing, text and metafiles. */
#pragma once
