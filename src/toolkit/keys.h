#pragma once

#include <QProxyStyle>
#include <cstdint>

class QKeyEvent;

namespace toolkit {

// The virtual-key codes of the keys that steer the paddles. Letters keep
// their capitals' ASCII codes.
namespace virtualKey {
inline constexpr uint16_t Left = 0x25;
inline constexpr uint16_t Up = 0x26;
inline constexpr uint16_t Right = 0x27;
inline constexpr uint16_t Down = 0x28;
inline constexpr uint16_t A = 0x41;
inline constexpr uint16_t D = 0x44;
inline constexpr uint16_t S = 0x53;
inline constexpr uint16_t W = 0x57;
}  // namespace virtualKey

// The letter a US layout puts at a key's position, by its X keycode, as a
// capital; 0 for a key that is no letter there.
char usLetterAt(quint32 scanCode);

// The virtual-key code of a key event. The letter keys are recognised by
// their physical position (the X keycodes of a US layout's letters), so they
// steer the same under every keyboard layout; without a scan code
// (synthesised events) the key itself counts. The arrows, the keypad's arrows
// included, come from the key.
uint16_t virtualKeyCode(const QKeyEvent& event);

// Under X11 a held key repeats as pairs of release and press; Qt tells the
// repeated releases apart only when the press is already read with them,
// which a busy machine may not manage. Asks the X server to send no release
// until the key is released. Does nothing on other window systems.
void requestDetectableAutoRepeat();

// A menu-bar style that leaves a lone Alt tap to the window: the release
// reaches the window and the arrow keys keep steering, while Alt plus an
// access key still opens its menu.
class MenuBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

}  // namespace toolkit
