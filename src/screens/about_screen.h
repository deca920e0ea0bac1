#pragma once

#include "toolkit/modal_window.h"

namespace toolkit {
class Picture;
}

// The About screen: the flames picture with the game's name and description
// over it. It is shown modally, decodes the picture when it first shows, and
// closes itself when the mouse moves over the picture.
class AboutScreen : public toolkit::ModalWindow {
public:
    explicit AboutScreen(const toolkit::FramedMainWindow& mainWindow);

    // The flames as the screen holds them: none until it first shows.
    const QImage& picture() const;

protected:
    void prepareToShow() override;

private:
    toolkit::Picture* picture_ = nullptr;
};
