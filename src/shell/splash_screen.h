#pragma once

#include <QWidget>

// The "Loading..." window shown while the long-lived windows are built.
class SplashScreen : public QWidget {
public:
    SplashScreen();

    // Shows the window centred on the desktop and returns once it is fully
    // drawn (or after a short deadline when the display never exposes it).
    void showAndPaint();
};
