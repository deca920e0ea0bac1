#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/control.h"

namespace platform {

// A font asked for by face, character (em) height in pixels and weight;
// fontconfig substitutes a missing face.
QFont MakeFont(const QString& face, int pixelHeight, bool bold);

// Moves and reads a widget's box through the match's geometry interface.
class WidgetGeometry : public ControlGeometry {
public:
    explicit WidgetGeometry(QWidget* widget) : widget_(widget) {}
    int32_t Left() const override { return widget_->x(); }
    int32_t Top() const override { return widget_->y(); }
    int32_t Width() const override { return widget_->width(); }
    int32_t Height() const override { return widget_->height(); }
    void SetLeft(int32_t left) override;
    void SetTop(int32_t top) override;

private:
    QWidget* widget_;
};

// A one-line text label. It sizes itself to its text (an empty text measures
// as one space) unless its size is fixed, is opaque or transparent, and
// treats "&" as a mnemonic prefix.
class TLabel : public QWidget, public WidgetGeometry, public TextControl {
public:
    TLabel(QWidget* parent, int left, int top, const QString& caption, const QFont& font,
           QColor textColour);

    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    void SetCaptionText(const QString& caption);
    QString CaptionText() const { return caption_; }

    // Opaque labels fill their box with this colour before drawing the text.
    void SetBackground(QColor colour);
    void SetTransparent();
    // Keeps the box at this size whatever the text measures.
    void FixSize(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void AutoSize();

    QString caption_;
    QColor textColour_;
    QColor background_;
    bool transparent_ = false;
    bool fixedSize_ = false;
};

// A picture at its natural size from the control's top-left corner, neither
// stretched nor centred; the rest of the box shows what is behind it.
class TImage : public QWidget, public WidgetGeometry {
public:
    TImage(QWidget* parent, int left, int top, int width, int height, QImage picture);

    // Runs, guarded, on every movement of the mouse over the picture.
    std::function<void()> OnMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

// A panel without text or border, with one raised 1-pixel bevel, painted in
// the button face colour. It stays along its parent's bottom edge at its
// height and the parent's full width.
class TPanel : public QWidget {
public:
    TPanel(QWidget* parent, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowParent();
};

// A periodic window timer whose ticks reach the handler, guarded, from
// whichever event loop runs. A late period gives one late tick.
class TTimer : public QTimer {
public:
    TTimer(QObject* owner, int intervalMs, std::function<void()> onTimer);
};

}  // namespace platform
