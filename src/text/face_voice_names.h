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

// The face box a face shows in: pair 1 for every face but face 0, pair 0 for face 0's cells.
inline int32_t TXTfacePair(int32_t face) { return face != 0 ? 1 : 0; }
// The pair \FaceInit( lays out, from its first argument.
inline int32_t TXTfaceInitPair(int32_t first) { return first != 0 ? 1 : 0; }
// \FaceInit('s arguments that decide whether its box shows faces at all.
inline constexpr int32_t kFaceInitSurfaceArg = 1, kFaceInitCharacterArg = 2, kFaceInitColumnsArg = 5;
// Whether a face box laid out so shows faces, and so loads their pictures.
inline bool TXTfaceBoxShows(int32_t surface, int32_t character, int32_t columns) {
    return surface >= 0 && character >= 0 && columns > 0;
}

inline std::string TXTvoiceName(int32_t speaker, int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d_%05d", int(speaker), int(number));
    return name;
}
