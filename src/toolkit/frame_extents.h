#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace toolkit {

// The frame a window manager has put around a shown top-level window, as it
// announces it (_NET_FRAME_EXTENTS): nothing until it has, and nothing
// without a window manager or off X11. Qt's own frame geometry can be read
// while the frame is still being built and then kept.
std::optional<QMargins> frameExtents(const QWidget& window);

}  // namespace toolkit
