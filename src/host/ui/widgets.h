#pragma once
// The pieces the runtime's own screens are built of: a panel with a caption bar, a button in
// its states, the four box icons. Each draws inside the rectangle it is given and nowhere else.
#include <cstdint>
#include <string_view>

#include "host/dialogs.h"
#include "host/ui/canvas.h"
#include "host/ui/text.h"

namespace host::ui {

// The toolkit's colours, in one place so that every screen of the runtime looks alike.
namespace colour {
inline constexpr uint32_t kFace = 0xFFF0F0F0;     // panel body
inline constexpr uint32_t kEdge = 0xFF3C3C3C;     // panel and button outline
inline constexpr uint32_t kCaption = 0xFF2E4A72;  // caption bar
inline constexpr uint32_t kCaptionText = 0xFFFFFFFF;
inline constexpr uint32_t kText = 0xFF101010;
inline constexpr uint32_t kButton = 0xFFDCDCDC;
inline constexpr uint32_t kButtonLit = 0xFFE8F0FC;
inline constexpr uint32_t kButtonPressed = 0xFFB4C2D8;
inline constexpr uint32_t kFocus = 0xFF2E6AC8;  // the focused button's ring
// The icons' colours (their marks drawn over them in white or black).
inline constexpr uint32_t kInformation = 0xFF2A6FC9, kWarning = 0xFFE8B00C, kError = 0xFFC8281E, kQuestion = 0xFF2A8C5A;
}  // namespace colour

enum class ButtonState : uint8_t { Normal, Lit, Pressed };

// A panel: outline, caption bar of captionHeight (none when 0) with the caption drawn in it,
// the body filled. Returns the body's rectangle.
Rect drawPanel(const Canvas& c, const Rect& r, const UiFont& font, std::u16string_view caption, int32_t captionHeight);
// A button with its label centred; focused draws the focus ring inside its outline.
void drawButton(const Canvas& c, const Rect& r, const UiFont& font, std::u16string_view label, ButtonState state,
                bool focused);
// The icon of a box style in a kIconSize square at (x, y); Icon::None draws nothing.
inline constexpr int32_t kIconSize = 32;
void drawIcon(const Canvas& c, int32_t x, int32_t y, Icon icon);

}  // namespace host::ui
