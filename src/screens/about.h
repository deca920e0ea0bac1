#pragma once

#include "platform/form.h"

// The About screen: the flames picture with the game's name and description
// over it. It is shown modally and closes itself when the mouse moves over
// the picture.
class TAbout : public platform::TModalForm {
public:
    TAbout();
};

extern TAbout* About;
