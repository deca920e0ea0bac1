#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The embedded pictures, by their resource paths.
namespace artwork {

inline constexpr char kPaddle1[] = ":/paddle1.bmp";  // player 1, 16 colours
inline constexpr char kPaddle2[] = ":/paddle2.bmp";  // player 2, 256 colours
inline constexpr char kIcon[] = ":/quov.png";
inline constexpr char kAboutFlames[] = ":/about.jpg";

// The bytes of an embedded picture; none when no picture has that path.
inline QByteArray read(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace artwork
