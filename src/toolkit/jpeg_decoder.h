#pragma once

#include <QByteArray>
#include <QImage>

namespace toolkit {

// Decodes a JPEG file's bytes with libjpeg into a QImage of Format_RGBX8888.
// Throws vocabulary::Exception when the bytes are not a JPEG picture or are
// damaged or cut short; libjpeg's own complaints never reach stderr.
QImage decodeJpeg(const QByteArray& data);

}  // namespace toolkit
