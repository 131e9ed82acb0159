/* The mutation loop of the fuzz smoke tests. */
#pragma once

#include "fiohost.h"

#include <random>
#include <string>
#include <vector>

/* Writes copies mutated copies of good at target (bytes changed, set to 0
 * or 0xFF, bits flipped, the file cut short) and puts each through
 * identification and reading in-process (with the mask when withMask),
 * where the sanitizers see every access; each must end in an image or in a
 * report with its bracketed code. Answers how many gave an image. */
int FuzzThroughPlugins(const std::vector<FioFormat> &formats, const std::string &target, const std::string &good,
                       int copies, std::mt19937 &rng, bool withMask = true);
