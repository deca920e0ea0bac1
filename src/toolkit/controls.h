#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace toolkit {

// A font asked for by face, character (em) height in pixels and weight. A
// known face this desktop lacks is asked for by its installed stand-in;
// fontconfig substitutes any other missing face.
QFont makeFont(const QString& face, int pixelHeight, bool bold);

// A one-line text label. It sizes itself to its text (an empty text measures
// as one space) unless its size is fixed, is opaque or transparent, and
// treats "&" as a mnemonic prefix. It measures once it is about to show, so
// a face that only hidden windows use is not loaded before they show. Its
// height is its font's line, or the layout's line where that is taller;
// where the text's ink, drawn in the screen's pixels, reaches below that,
// the label grows downward until it holds it.
//
// It paints and sizes itself, and leaves QLabel's own text empty: QLabel
// gives it what a screen reader reads, a static text whose name is the text
// shown ("&" dropped, "&&" read as "&"), with a name-changed event on each
// change, and the link to the control it names.
class Label : public QLabel {
public:
    Label(QWidget* parent, int left, int top, const QString& text, const QFont& font, QColor textColour);

    void setText(const QString& text);
    QString text() const { return text_; }

    // A label that is a picture (the ball's glyph) has no name to read.
    void readAsPicture();
    // The control is read by this label's name, and linked with the label
    // both ways (label-for and labelled-by).
    void nameControl(QWidget& control);

    // Opaque labels fill their box with this colour before drawing the text.
    void setBackground(QColor colour);
    void setTransparent();
    // Keeps the box at this size whatever the text measures.
    void fixSize(int width, int height);
    // The height of the layout's line for this label: it is never lower.
    void setLineHeight(int height);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void autoSize();
    int inkHeight(const QString& measured, int width, int lineHeight) const;
    void announceText();

    QString text_;
    QColor textColour_;
    QColor background_;
    bool transparent_ = false;
    bool fixedSize_ = false;
    int lineHeight_ = 0;
    bool readable_ = true;
};

// A picture at its natural size from the control's top-left corner, neither
// stretched nor centred; the rest of the box shows what is behind it.
class Picture : public QWidget {
public:
    Picture(QWidget* parent, int left, int top, int width, int height, QImage picture = {});

    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }

    // Runs, guarded, on every movement of the mouse over the picture.
    std::function<void()> onMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

// A panel without text or border, with one raised 1-pixel bevel, painted in
// the button face colour. It stays along its parent's bottom edge at its
// height and the parent's full width.
class BevelPanel : public QWidget {
public:
    BevelPanel(QWidget* parent, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followParent();
};

// A periodic window timer whose ticks reach the handler, guarded, from
// whichever event loop runs. A late period gives one late tick.
class PreciseTimer : public QTimer {
public:
    PreciseTimer(QObject* owner, int intervalMs, std::function<void()> onTimer);
};

}  // namespace toolkit
