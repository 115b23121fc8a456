#pragma once
// The commands of a compiled script read back as the compiler's command-use sink gives them
// (and the variable operators, whose number may be checked),
// for a game that ships a script only compiled: each placed by the label before it and how
// many instructions on from it ("start+3"), as no line is known.
#include <string>
#include <vector>

#include "script/compiled_image.h"
#include "script/compiler.h"

struct ImageUse {
    ScrCommandUse use;  // its line is the instruction's index
    std::string where;  // "label+offset", or "+offset" before the first label
};

std::vector<ImageUse> usesOfImage(const ScrImage& img);
// The label names of an image as written, with the instruction each one marks, in order.
std::vector<std::pair<std::string, int32_t>> labelsInOrder(const ScrImage& img);
