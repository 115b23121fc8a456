#pragma once
// Draws the launcher's screen onto an 800x600 page with the runtime's own screen toolkit.
#include "host/ui/canvas.h"
#include "launcher/launcher_state.h"

namespace host {
class Fonts;
}

namespace launcher {

class LauncherPainter {
public:
    explicit LauncherPainter(host::Fonts* fonts);
    ~LauncherPainter();
    LauncherPainter(const LauncherPainter&) = delete;
    LauncherPainter& operator=(const LauncherPainter&) = delete;
    // Returns the typed path's caret (empty when the screen has no field), for the candidate window.
    host::Rect draw(const LauncherState& s, const host::ui::Canvas& page) const;

private:
    struct Faces;
    Faces* faces_;
};

}  // namespace launcher
