#include "toolkit/controls.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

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
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish)
        autoSize();
    return handled;
}

void Label::autoSize()
{
    if (fixedSize_ || !testAttribute(Qt::WA_WState_Polished))
        return;
    const QFontMetrics metrics(font());
    const QString measured = text_.isEmpty() ? QStringLiteral(" ") : text_;
    const QSize extent = metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, measured);
    resize(extent.width(), metrics.height());
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), background_);
    painter.setPen(textColour_);
    painter.drawText(QRect(0, 0, std::max(width(), 1 << 14), height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, text_);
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

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

PreciseTimer::PreciseTimer(QObject* owner, int intervalMs, std::function<void()> onTimer) : QTimer(owner)
{
    setTimerType(Qt::PreciseTimer);
    setInterval(intervalMs);
    connect(this, &QTimer::timeout, this, [handler = std::move(onTimer)] { runGuarded(handler); });
    start();
}

}  // namespace toolkit
