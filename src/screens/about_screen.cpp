#include "screens/about_screen.h"

#include "artwork.h"
#include "toolkit/controls.h"
#include "toolkit/jpeg_decoder.h"

namespace {

constexpr int kClientWidth = 370;
constexpr int kClientHeight = 119;

const QColor kYellow(255, 255, 0);

}  // namespace

AboutScreen::AboutScreen(const toolkit::FramedMainWindow& mainWindow) : ModalWindow(mainWindow)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kClientWidth, kClientHeight);

    // Back to front: the labels lie over the picture.
    picture_ = new toolkit::Picture(this, 0, 0, kClientWidth, kClientHeight);
    picture_->onMouseMove = [this] { reject(); };

    const QFont title = toolkit::makeFont(QStringLiteral("Arial Black"), 24, false);
    const QFont text = toolkit::makeFont(QStringLiteral("MS Sans Serif"), 13, true);
    const QFont address = toolkit::makeFont(QStringLiteral("Times New Roman"), 16, true);
    const auto addLabel = [this](int left, int top, int lineHeight, const QString& caption, const QFont& font) {
        auto* label = new toolkit::Label(this, left, top, caption, font, kYellow);
        label->setLineHeight(lineHeight);
        // Transparent to the eye only: the labels still take the mouse,
        // untracked, so a movement over a text is dropped instead of reaching
        // the picture.
        label->setTransparent();
    };
    addLabel(144, 0, 33, QStringLiteral("Quov"), title);
    addLabel(0, 40, 16, QStringLiteral("Это небольшая игрушка - компьютерный теннис. "), text);
    addLabel(0, 56, 16, QStringLiteral("Подробности и правила игры в меню Options."), text);
    addLabel(0, 100, 19, QStringLiteral("  URL: quov.example.org"), address);
    addLabel(176, 100, 19, QStringLiteral("E-mail: quov@example.org"), address);
}

const QImage& AboutScreen::picture() const
{
    return picture_->picture();
}

// The picture is compiled into the game, so decoding it cannot fail here;
// it waits for the first showing because nobody sees it before.
void AboutScreen::prepareToShow()
{
    if (picture_->picture().isNull())
        picture_->setPicture(toolkit::decodeJpeg(artwork::read(artwork::kAboutFlames)));
}

QPoint AboutScreen::firstShowPosition() const
{
    // The window has no frame, so its outer size is the client size.
    return toolkit::centredOn(mainWindow(), QSize(kClientWidth, kClientHeight));
}
