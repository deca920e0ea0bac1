// Kept apart from the other key code: the X headers define macros (KeyPress,
// None, Bool) that clash with Qt's names.
#include <QGuiApplication>
#include <X11/XKBlib.h>

#include "toolkit/keys.h"

namespace toolkit {

void requestDetectableAutoRepeat()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(x11->display(), True, &supported);
}

}  // namespace toolkit
