/* netpbm files: PBM, PGM, PPM (plain and raw) and PAM, 8 bits a sample. */
#pragma once

#include "fioimage.h"

#include <string>

/* Reads a file into an image of type 1 (PBM), 5 (PGM, PAM GRAYSCALE),
 * 7 (PPM, PAM RGB) or 10 (PAM CMYK, ink amounts turned into 255 - ink). */
bool NetpbmRead(const std::string &path, FioImage *image, std::string *error);
/* Writes by the extension of path: .pbm (type 1), .pgm (types 1, 5),
 * .ppm (every colour type, indexed images through their palette), .pam
 * (type 10 as CMYK ink amounts). */
bool NetpbmWrite(const std::string &path, const FioImage &image, std::string *error);
/* The mask rows as a PGM. */
bool NetpbmWriteMask(const std::string &path, const FioImage &image, std::string *error);
/* A PGM into the image's mask rows; its size must be the image's. */
bool NetpbmReadMask(const std::string &path, FioImage *image, std::string *error);
