/*
 * Builds fonts, the child widgets that paint themselves (labels, pictures and a bottom panel) and
 * a repeating timer. Labels and pictures are moved through WidgetGeometry, which acts directly on
 * the widget and stores no position of its own. A label remeasures itself when its caption
 * changes, until FixSize stops that, while the panel follows its parent through an event filter.
 * Mouse and timer callbacks pass through Guarded on their way to the handler.
 */
#include "platform/controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "platform/handler_guard.h"

namespace platform {

QFont MakeFont(const QString& face, int pixelHeight, bool bold)
{
    // Faces this desktop may lack, with the installed face closest in width;
    // fontconfig finds Times New Roman and Courier New's metric twins itself.
    static const struct {
        const char* face;
        const char* fallback;
        QFont::StyleHint hint;
    } kFallbacks[] = {
        {"Arial Black", "Liberation Sans", QFont::SansSerif},
        {"MS Sans Serif", "Liberation Sans", QFont::SansSerif},
        {"Garamond", "Liberation Serif", QFont::Serif},
        {"Times New Roman", "Liberation Serif", QFont::Serif},
        {"Courier New", "Liberation Mono", QFont::TypeWriter},
    };
    QFont font(face);
    // A face outside the table keeps its plain font, with no fallback list or style hint.
    for (const auto& known : kFallbacks) {
        if (face == QLatin1String(known.face)) {
            font.setFamilies({face, QString::fromLatin1(known.fallback)});
            font.setStyleHint(known.hint);
        }
    }
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    // Comes after setBold, which sets the weight itself and would otherwise replace Black with
    // bold or normal.
    if (face == QLatin1String("Arial Black"))
        font.setWeight(QFont::Black);
    return font;
}

void WidgetGeometry::SetLeft(int32_t left)
{
    widget_->move(left, widget_->y());
}

void WidgetGeometry::SetTop(int32_t top)
{
    widget_->move(widget_->x(), top);
}

TLabel::TLabel(QWidget* parent, int left, int top, const QString& caption, const QFont& font,
               QColor textColour)
    : QWidget(parent), WidgetGeometry(this), caption_(caption), textColour_(textColour)
{
    // The font has to be in place before AutoSize, which measures with font().
    setFont(font);
    move(left, top);
    AutoSize();
}

std::string TLabel::Caption() const
{
    return caption_.toStdString();
}

void TLabel::SetCaption(const std::string& caption)
{
    SetCaptionText(QString::fromStdString(caption));
}

void TLabel::SetCaptionText(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    AutoSize();
    // A new caption of equal size causes no resize, so the repaint is asked for explicitly.
    update();
}

void TLabel::SetBackground(QColor colour)
{
    background_ = colour;
    transparent_ = false;
    // The label covers its whole box, so Qt may move it by copying pixels
    // instead of repainting it and what lay under it.
    setAttribute(Qt::WA_OpaquePaintEvent, colour.alpha() == 255);
    update();
}

void TLabel::SetTransparent()
{
    transparent_ = true;
    // Left set, the attribute would tell Qt that the label paints every pixel, and what lies
    // beneath would not be drawn.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void TLabel::FixSize(int width, int height)
{
    fixedSize_ = true;
    resize(width, height);
}

void TLabel::AutoSize()
{
    if (fixedSize_)
        return;
    const QFontMetrics metrics(font());
    const QString measured = caption_.isEmpty() ? QStringLiteral(" ") : caption_;
    // The flags match those in paintEvent, so the width fits what is drawn: "A&B" is measured as
    // "AB".
    const QSize extent = metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, measured);
    resize(extent.width(), metrics.height());
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), background_);
    painter.setPen(textColour_);
    // The text gets a rectangle at least 16384 pixels wide, so a long caption is cut only by the
    // widget's edge.
    painter.drawText(QRect(0, 0, std::max(width(), 1 << 14), height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine,
                     caption_);
}

TImage::TImage(QWidget* parent, int left, int top, int width, int height, QImage picture)
    : QWidget(parent), WidgetGeometry(this), picture_(std::move(picture))
{
    setGeometry(left, top, width, height);
    // The part of the box the picture leaves free shows the parent's
    // background, never what lies under the control.
    setAutoFillBackground(true);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (OnMouseMove)
        Guarded(OnMouseMove);
}

TPanel::TPanel(QWidget* parent, int height) : QWidget(parent)
{
    // The height is set first because FollowParent keeps whatever height the panel has. The parent
    // must not be null.
    resize(parent->width(), height);
    parent->installEventFilter(this);
    FollowParent();
}

void TPanel::FollowParent()
{
    const QWidget* parent = parentWidget();
    setGeometry(0, parent->height() - height(), parent->width(), height());
}

bool TPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FollowParent();
    return QWidget::eventFilter(watched, event);
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    // Drawn after the light lines, so the top right and bottom left corners end up dark.
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

TTimer::TTimer(QObject* owner, int intervalMs, std::function<void()> onTimer) : QTimer(owner)
{
    setTimerType(Qt::PreciseTimer);
    setInterval(intervalMs);
    connect(this, &QTimer::timeout, this, [handler = std::move(onTimer)] { Guarded(handler); });
    // The first tick comes one interval after construction, not at once.
    start();
}

}  // namespace platform
