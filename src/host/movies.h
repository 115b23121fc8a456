#pragma once
// Movies: open, play, pause, stop, seek, position, end event, destination rectangle.
// Filled in with the movie layer.

namespace host {

class Movies {
public:
    virtual ~Movies() = default;
};

}  // namespace host
