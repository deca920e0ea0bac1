#include "screens/about.h"

TAbout* About = nullptr;

TAbout::TAbout()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(370, 119);
}
