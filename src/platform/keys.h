#pragma once

#include <QProxyStyle>
#include <cstdint>

class QKeyEvent;

namespace platform {

// The virtual-key code of a key event. The letter keys are recognised by
// their physical position (the X keycodes of the W, S, A and D positions), so
// they steer the same under every keyboard layout; without a scan code
// (synthesised events) the key itself counts. The arrows, the keypad's arrows
// included, come from the key.
uint16_t VirtualKeyCode(const QKeyEvent& event);

// Under X11 a held key repeats as pairs of release and press; Qt tells the
// repeated releases apart only when the press is already read with them,
// which a busy machine may not manage. Asks the X server to send no release
// until the key is let go. Does nothing on other window systems.
void RequestDetectableAutoRepeat();

// A menu-bar style that leaves a lone Alt tap to the window: the release
// reaches the window and the arrow keys keep steering, while Alt plus an
// access key still opens its menu.
class MenuBarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

}  // namespace platform
