#include "screens/about.h"

#include "artwork.h"
#include "platform/application.h"
#include "platform/handler_guard.h"
#include "platform/jpeg_decoder.h"

TAbout* About = nullptr;

namespace {

constexpr int kClientWidth = 370;
constexpr int kClientHeight = 119;

const QColor kYellow(255, 255, 0);

QImage Flames()
{
    QImage picture;
    // Built during start-up, outside any handler: a damaged picture is
    // reported and the screen shows none.
    platform::Guarded([&picture] { picture = platform::DecodeJpeg(artwork::Read(artwork::kAboutFlames)); });
    return picture;
}

}  // namespace

TAbout::TAbout()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kClientWidth, kClientHeight);

    Image1 = new platform::TImage(this, 0, 0, kClientWidth, kClientHeight, Flames());
    Image1->OnMouseMove = [this] { Image1MouseMove(); };

    const QFont title = platform::MakeFont(QStringLiteral("Arial Black"), 24, false);
    const QFont text = platform::MakeFont(QStringLiteral("MS Sans Serif"), 13, true);
    const QFont address = platform::MakeFont(QStringLiteral("Times New Roman"), 16, true);
    Label4 = new platform::TLabel(this, 144, 0, QStringLiteral("Quov"), title, kYellow);
    Label5 = new platform::TLabel(this, 0, 40, QStringLiteral("Это небольшая игрушка - компьютерный теннис. "),
                                  text, kYellow);
    Label6 = new platform::TLabel(this, 0, 56, QStringLiteral("Подробности и правила игры в меню Options."),
                                  text, kYellow);
    Label1 = new platform::TLabel(this, 0, 100, QStringLiteral("  URL: quov.example.org"), address,
                                  kYellow);
    Label2 = new platform::TLabel(this, 176, 100, QStringLiteral("E-mail: quov@example.org"), address, kYellow);
    // Transparent to the eye only: the labels still take the mouse, untracked,
    // so a movement over a text is dropped instead of reaching the picture.
    for (platform::TLabel* label : {Label4, Label5, Label6, Label1, Label2})
        label->SetTransparent();
}

void TAbout::Image1MouseMove()
{
    reject();
}

QPoint TAbout::FirstShowPosition() const
{
    // The window has no frame, so its outer size is the client size.
    return platform::CentredOnMainForm(QSize(kClientWidth, kClientHeight));
}
