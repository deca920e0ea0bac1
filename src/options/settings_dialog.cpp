#include "options/settings_dialog.h"

TSettings* Settings = nullptr;

TSettings::TSettings()
{
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedSize(348, 243);
}
