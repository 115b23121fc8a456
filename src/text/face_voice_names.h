#pragma once
// The files the face and voice escapes ask for, named by number: a face's picture, and a
// speaker's spoken line.
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string TXTfacePicture(int32_t face) {
    char name[32];
    std::snprintf(name, sizeof name, "face%02d.FBX", int(face));
    return name;
}

inline std::string TXTvoiceName(int32_t speaker, int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d_%05d", int(speaker), int(number));
    return name;
}
