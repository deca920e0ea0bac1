#pragma once

#include <QWidget>

// The "Loading..." window shown while the long-lived windows are built.
class TSplashForm : public QWidget {
public:
    TSplashForm();

    // Shows the window centred on the desktop and returns once it is fully
    // drawn (or after a short deadline when the display never exposes it).
    void ShowAndPaint();
};

extern TSplashForm* SplashForm;
