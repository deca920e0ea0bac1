#pragma once

#include "platform/controls.h"
#include "platform/form.h"

// The About screen: the flames picture with the game's name and description
// over it. It is shown modally and closes itself when the mouse moves over
// the picture.
class TAbout : public platform::TModalForm {
public:
    TAbout();

    void Image1MouseMove();

    // Back to front: the labels lie over the picture.
    platform::TImage* Image1 = nullptr;
    platform::TLabel* Label4 = nullptr;
    platform::TLabel* Label5 = nullptr;
    platform::TLabel* Label6 = nullptr;
    platform::TLabel* Label1 = nullptr;
    platform::TLabel* Label2 = nullptr;

protected:
    QPoint FirstShowPosition() const override;
};

extern TAbout* About;
