/*
 * Key events become virtual-key codes in two stages: the physical position is looked up first and
 * settles the letter, then the remaining keys are mapped from Qt's key value. The position lookup
 * can also be called alone. Zero means no match in both, so a result can be tested directly. A
 * separate style class changes how a menu bar treats Alt.
 */
#include "toolkit/keys.h"

#include <QKeyEvent>

namespace toolkit {
namespace {

// The X keycodes of the letter positions of a PC keyboard, with the letter a
// US layout puts there.
struct PositionKey {
    quint32 scanCode;
    char letter;
};
constexpr PositionKey kLetterPositions[] = {
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'},
    {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'},
    {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
};

// Letters and digits keep their ASCII codes as virtual-key codes; a key
// without a code of its own here gives 0.
uint16_t codeFromKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint16_t>(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(key);
    // Qt numbers the function keys consecutively, so F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Left:
        return virtualKey::Left;
    case Qt::Key_Up:
        return virtualKey::Up;
    case Qt::Key_Right:
        return virtualKey::Right;
    case Qt::Key_Down:
        return virtualKey::Down;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    // Both Enter keys share one code, as do Alt and AltGr below.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Meta:
        return 0x5B;
    default:
        return 0;
    }
}

}  // namespace

char usLetterAt(quint32 scanCode)
{
    for (const PositionKey& position : kLetterPositions) {
        if (position.scanCode == scanCode)
            return position.letter;
    }
    return 0;
}

// On a French layout the key at scan code 24 types A but gives 'Q' (0x51). That layout's M sits at
// 47, which is not in the table, so it gives 0 and not 0x4D.
uint16_t virtualKeyCode(const QKeyEvent& event)
{
    const quint32 scanCode = event.nativeScanCode();
    if (scanCode == 0)
        return codeFromKey(event.key());
    if (const char letter = usLetterAt(scanCode))
        return static_cast<uint16_t>(letter);
    // Another layout may put a letter elsewhere: only the positions count.
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return 0;
    // Digits depend on the layout and on Shift: with Shift held, the US 1 key arrives as an
    // exclamation mark, which has no code here and gives 0.
    return codeFromKey(event.key());
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 0;
    // Other hints must reach the base style, or the menu bar would lose its normal look and
    // behaviour.
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace toolkit
