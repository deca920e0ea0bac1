#pragma once

#include "toolkit/modal_window.h"

class QLineEdit;
class QPushButton;
class QSlider;

// The Settings dialog: the two names and three sliders, read from the options
// file when shown and written back by its apply button. Options > Settings
// shows it modally and reloads the file into the match once it has closed.
class SettingsDialog : public toolkit::ModalWindow {
public:
    explicit SettingsDialog(const toolkit::FramedMainWindow& mainWindow);

    // The controls, for tests that work the dialog as a player does.
    QLineEdit& name1Edit() { return *name1Edit_; }
    QLineEdit& name2Edit() { return *name2Edit_; }
    QSlider& ballSpeedSlider() { return *ballSpeedSlider_; }
    QSlider& paddleSpeedSlider() { return *paddleSpeedSlider_; }
    QSlider& targetScoreSlider() { return *targetScoreSlider_; }
    QPushButton& applyButton() { return *applyButton_; }

protected:
    bool event(QEvent* event) override;
    void prepareToShow() override;

private:
    void apply();

    QLineEdit* name1Edit_ = nullptr;
    QLineEdit* name2Edit_ = nullptr;
    QSlider* ballSpeedSlider_ = nullptr;
    QSlider* paddleSpeedSlider_ = nullptr;
    QSlider* targetScoreSlider_ = nullptr;
    QPushButton* applyButton_ = nullptr;
};
