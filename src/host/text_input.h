#pragma once
// TextInput: starting and stopping text entry and the composition window's place.
// Filled in with the input-method layer.

namespace host {

class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void start() {}
    virtual void stop() {}
};

}  // namespace host
