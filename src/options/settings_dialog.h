#pragma once

#include "platform/form.h"

// The Settings dialog: the two names and three sliders, read from the options
// file when shown and written back by its apply button.
class TSettings : public platform::TModalForm {
public:
    TSettings();
};

extern TSettings* Settings;
