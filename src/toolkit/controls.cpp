#include "toolkit/controls.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "toolkit/handler_guard.h"

namespace toolkit {

QFont makeFont(const QString& face, int pixelHeight, bool bold)
{
    // Faces this desktop may lack, with the installed face closest in width
    // (for Times New Roman and Courier New, their metric twins).
    static const struct {
        const char* face;
        const char* fallback;
        QFont::StyleHint hint;
    } kFallbacks[] = {
        {"Arial Black", "Liberation Sans", QFont::SansSerif},  {"MS Sans Serif", "Liberation Sans", QFont::SansSerif},
        {"Garamond", "Liberation Serif", QFont::Serif},        {"Times New Roman", "Liberation Serif", QFont::Serif},
        {"Courier New", "Liberation Mono", QFont::TypeWriter},
    };
    QFont font(face);
    for (const auto& known : kFallbacks) {
        if (face == QLatin1String(known.face)) {
            const QString fallback = QString::fromLatin1(known.fallback);
            // An absent face goes straight to its stand-in: looking its name
            // up among fontconfig's aliases costs more than loading the
            // stand-in.
            font.setFamilies(QFontDatabase::families().contains(face) ? QStringList{face, fallback}
                                                                      : QStringList{fallback});
            font.setStyleHint(known.hint);
        }
    }
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    if (face == QLatin1String("Arial Black"))
        font.setWeight(QFont::Black);
    return font;
}

Label::Label(QWidget* parent, int left, int top, const QString& text, const QFont& font, QColor textColour)
    : QLabel(parent), text_(text), textColour_(textColour)
{
    announceText();
    setFont(font);
    move(left, top);
}

void Label::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    announceText();
    autoSize();
    update();
}

void Label::readAsPicture()
{
    readable_ = false;
    announceText();
}

// The name is the text as painted, which drops each mnemonic prefix: "&&"
// shows one "&". Setting it sends the name-changed event.
void Label::announceText()
{
    QString shown;
    if (readable_) {
        shown.reserve(text_.size());
        for (qsizetype i = 0; i < text_.size(); ++i) {
            if (text_.at(i) == u'&' && ++i == text_.size())
                break;
            shown += text_.at(i);
        }
    }
    if (shown != accessibleName())
        setAccessibleName(shown);
}

void Label::nameControl(QWidget& control)
{
    setBuddy(&control);
    control.setAccessibleName(accessibleName());
}

void Label::setBackground(QColor colour)
{
    background_ = colour;
    transparent_ = false;
    // The label covers its whole box, so Qt may move it by copying pixels
    // instead of repainting it and what lay under it.
    setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    update();
}

void Label::setTransparent()
{
    transparent_ = true;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void Label::fixSize(int width, int height)
{
    fixedSize_ = true;
    resize(width, height);
}

bool Label::event(QEvent* event)
{
    // Polished once, just before the label or its window first shows.
    // A window moved to a screen of another ratio draws its text anew.
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::ScreenChangeInternal)
        autoSize();
    return handled;
}

void Label::setLineHeight(int height)
{
    lineHeight_ = height;
    autoSize();
}

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;

}  // namespace

void Label::autoSize()
{
    if (fixedSize_ || !testAttribute(Qt::WA_WState_Polished))
        return;
    const QFontMetrics metrics(font());
    const QString measured = text_.isEmpty() ? QStringLiteral(" ") : text_;
    const int width = metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, measured).width();
    const int lineHeight = std::max(metrics.height(), lineHeight_);
    resize(width, std::max(lineHeight, inkHeight(measured, width, lineHeight)));
}

// The height that holds the text's ink as this screen draws it: the text is
// drawn, unclipped, in the screen's device pixels, and the lowest row with
// ink counted. At a fractional ratio the label's top may fall inside a
// device pixel, which moves the ink by part of a row: the text is drawn at
// each of the first tops, which between them fall on every part of a pixel
// at the usual ratios, and the lowest ink counted.
int Label::inkHeight(const QString& measured, int width, int lineHeight) const
{
    const qreal ratio = devicePixelRatioF();
    const int tops = std::floor(ratio) == ratio ? 1 : 4;
    QImage drawn(QSize(int(std::ceil(width * ratio)) + 1, int(std::ceil((2 * lineHeight + tops) * ratio))),
                 QImage::Format_Alpha8);
    drawn.setDevicePixelRatio(ratio);
    int height = 0;
    for (int top = 0; top < tops; ++top) {
        drawn.fill(0);
        QPainter painter(&drawn);
        painter.setFont(font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, top, width, lineHeight), kTextFlags | Qt::TextDontClip, measured);
        painter.end();
        for (int row = drawn.height() - 1; row >= 0; --row) {
            const uchar* line = drawn.constScanLine(row);
            if (std::any_of(line, line + drawn.width(), [](uchar alpha) { return alpha != 0; })) {
                height = std::max(height, int(std::ceil((row + 1) / ratio - 1e-9)) - top);
                break;
            }
        }
    }
    return height;
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), background_);
    painter.setPen(textColour_);
    painter.drawText(QRect(0, 0, std::max(width(), 1 << 14), height()), kTextFlags, text_);
}

Picture::Picture(QWidget* parent, int left, int top, int width, int height, QImage picture)
    : QWidget(parent), picture_(std::move(picture))
{
    setGeometry(left, top, width, height);
    // The part of the box the picture leaves free shows the parent's
    // background, never what lies under the control.
    setAutoFillBackground(true);
    setMouseTracking(true);
}

void Picture::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

void Picture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void Picture::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (onMouseMove)
        runGuarded(onMouseMove);
}

BevelPanel::BevelPanel(QWidget* parent, int height) : QWidget(parent)
{
    resize(parent->width(), height);
    parent->installEventFilter(this);
    followParent();
}

void BevelPanel::followParent()
{
    const QWidget* parent = parentWidget();
    setGeometry(0, parent->height() - height(), parent->width(), height());
}

bool BevelPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        followParent();
    return QWidget::eventFilter(watched, event);
}

// Each line is one logical pixel wide, in whole device pixels, and the dark
// ones cover the panel's last device row and column: the lines are placed in
// the device pixels of the panel's rectangle as Qt rounds it, each edge to
// the nearest pixel, which matters where an edge falls inside a pixel (742
// pixels at 125%). The dark lines reach one pixel further, where Qt clips
// them, whichever way Qt rounds.
void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));

    const QTransform toDevice = painter.deviceTransform();
    const QTransform fromDevice = toDevice.inverted();
    const QRectF exact = toDevice.mapRect(QRectF(rect()));
    const int left = qRound(exact.left());
    const int top = qRound(exact.top());
    const int right = qRound(exact.right());
    const int bottom = qRound(exact.bottom());
    const int line = std::max(1, qRound(toDevice.m22()));
    const auto fill = [&](int x, int y, int width, int height, QPalette::ColorRole role) {
        painter.fillRect(fromDevice.mapRect(QRectF(x, y, width, height)), colours.color(role));
    };
    fill(left, top, right - left, line, QPalette::Light);
    fill(left, top, line, bottom - top, QPalette::Light);
    fill(left, bottom - line, right - left + 1, line + 1, QPalette::Dark);
    fill(right - line, top, line + 1, bottom - top + 1, QPalette::Dark);
}

PreciseTimer::PreciseTimer(QObject* owner, int intervalMs, std::function<void()> onTimer) : QTimer(owner)
{
    setTimerType(Qt::PreciseTimer);
    setInterval(intervalMs);
    connect(this, &QTimer::timeout, this, [handler = std::move(onTimer)] { runGuarded(handler); });
    start();
}

}  // namespace toolkit
