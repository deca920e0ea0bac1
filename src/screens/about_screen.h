#pragma once

#include "platform/top_level_windows.h"

// The About screen: the flames picture with the game's name and description
// over it. It is shown modally and closes itself when the mouse moves over
// the picture.
class AboutScreen : public platform::ModalWindow {
public:
    explicit AboutScreen(const platform::FramedMainWindow& mainWindow);

protected:
    QPoint firstShowPosition() const override;
};
