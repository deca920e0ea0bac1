#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/form.h"

class QLineEdit;
class QPushButton;
class QSlider;

// The Settings dialog: the two names and three sliders, read from the options
// file when shown and written back by its apply button. Options > Settings
// shows it modally and reloads the file into the match once it has closed.
class TSettings : public platform::TModalForm {
public:
    TSettings();

    platform::TLabel* Label1 = nullptr;
    platform::TLabel* Label2 = nullptr;
    platform::TLabel* Label3 = nullptr;
    platform::TLabel* Label4 = nullptr;
    platform::TLabel* Label5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QSlider* tr1 = nullptr;
    QSlider* tr2 = nullptr;
    QSlider* tr3 = nullptr;
    QPushButton* Button1 = nullptr;

    // The file's path as last formed by a showing or an apply.
    std::string DialogOptionsPath;

protected:
    void FormShow() override;

private:
    void Button1Click();
};

extern TSettings* Settings;
