#pragma once
// Fonts: enumeration, creation by face, height and weight, metrics and glyph rendering.
// Filled in with the text subsystem.

namespace host {

class Fonts {
public:
    virtual ~Fonts() = default;
};

}  // namespace host
