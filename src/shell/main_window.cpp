#include "shell/main_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>

#include "artwork.h"

#include "match/commands.h"
#include "match/paddle_keys.h"
#include "match/serve_layout.h"
#include "match/tick.h"
#include "options/loads.h"
#include "options/settings_dialog.h"
#include "platform/handler_guard.h"
#include "platform/keys.h"
#include "platform/message_window.h"
#include "screens/about.h"

TForm1* Form1 = nullptr;
std::unique_ptr<match::MatchState> Match;

namespace {

constexpr int kClientWidth = 742;
constexpr int kClientHeight = 454;
constexpr int kMinimumWidth = 750;
constexpr int kMinimumHeight = 500;
constexpr int kTickMs = 20;

const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kNavy(0, 0, 128);

}  // namespace

// The window as the match sees it: the outer size, the three boxes, the score
// and name texts, and the message window.
class TForm1::MatchView : public match::MatchWindow {
public:
    explicit MatchView(TForm1& form) : form_(form) {}
    int32_t Width() const override { return form_.Width(); }
    int32_t Height() const override { return form_.Height(); }
    platform::ControlGeometry& ball() override { return *form_.ball; }
    platform::ControlGeometry& go() override { return *form_.go; }
    platform::ControlGeometry& go2() override { return *form_.go2; }
    platform::TextControl& sc1() override { return *form_.sc1; }
    platform::TextControl& sc2() override { return *form_.sc2; }
    platform::TextControl& Label1() override { return *form_.Label1; }
    platform::TextControl& Label2() override { return *form_.Label2; }
    void ShowMessage(const std::string& text) override { platform::ShowMessage(text); }

private:
    TForm1& form_;
};

TForm1::TForm1() : view_(std::make_unique<MatchView>(*this))
{
    setWindowTitle(QStringLiteral("Quov"));
    setFocusPolicy(Qt::StrongFocus);
    createActions();
    createMenus();
    createControls();
    SetClientSize(kClientWidth, kClientHeight, kMinimumWidth, kMinimumHeight);
    Timer1 = new platform::TTimer(this, kTickMs, [this] { Timer1Timer(); });
}

TForm1::~TForm1() = default;

match::MatchWindow& TForm1::View()
{
    return *view_;
}

void TForm1::createControls()
{
    auto* field = new QWidget(this);
    field->setFocusPolicy(Qt::NoFocus);
    QPalette black = field->palette();
    black.setColor(QPalette::Window, Qt::black);
    field->setPalette(black);
    field->setAutoFillBackground(true);
    field->resize(kClientWidth, kClientHeight);
    setCentralWidget(field);

    // Created back to front: the ball passes under the paddles and the bar.
    ball = new platform::TLabel(field, 352, 184, QStringLiteral("@"),
                                platform::MakeFont(QStringLiteral("Arial Black"), 21, false), kSilver);
    ball->SetBackground(kRed);
    // The match reads this box; a substituted face must not widen it.
    ball->FixSize(16, 30);
    go2 = new platform::TImage(field, 704, 0, 36, 48, QImage(QString::fromLatin1(artwork::kPaddle2)));
    go = new platform::TImage(field, 0, 0, 36, 48, QImage(QString::fromLatin1(artwork::kPaddle1)));
    Panel1 = new platform::TPanel(field, 41);

    const QColor face = Panel1->palette().color(QPalette::Button);
    const QFont scoreFont = platform::MakeFont(QStringLiteral("Times New Roman"), 21, true);
    const QFont nameFont = platform::MakeFont(QStringLiteral("Times New Roman"), 19, false);
    sc1 = new platform::TLabel(Panel1, 306, 10, QStringLiteral("0"), scoreFont, kRed);
    sc2 = new platform::TLabel(Panel1, 375, 10, QStringLiteral("0"), scoreFont, kRed);
    raz = new platform::TLabel(Panel1, 344, 5, QStringLiteral(":"),
                               platform::MakeFont(QStringLiteral("Arial Black"), 24, true), kMaroon);
    Label1 = new platform::TLabel(Panel1, 10, 13, QString(), nameFont, kNavy);
    Label2 = new platform::TLabel(Panel1, 584, 13, QString(), nameFont, kNavy);
    for (platform::TLabel* label : {sc1, sc2, raz, Label1, Label2})
        label->SetBackground(face);
}

QAction* TForm1::createCommand(const QString& caption, void (TForm1::*handler)())
{
    auto* action = new QAction(caption, this);
    connect(action, &QAction::triggered, this,
            [this, handler] { platform::Guarded([this, handler] { (this->*handler)(); }); });
    return action;
}

void TForm1::createActions()
{
    N2 = createCommand(QStringLiteral("&Restart"), &TForm1::N2Click);
    Resetscore1 = createCommand(QStringLiteral("&Pause"), &TForm1::Resetscore1Click);
    N4 = createCommand(QStringLiteral("&Continue"), &TForm1::N4Click);
    Exit1 = createCommand(QStringLiteral("&Exit"), &TForm1::Exit1Click);
    N5 = createCommand(QStringLiteral("&Rules"), &TForm1::N5Click);
    Change1 = createCommand(QStringLiteral("&Settings"), &TForm1::Change1Click);
    Defaults1 = createCommand(QStringLiteral("&Defaults"), &TForm1::Defaults1Click);
    About1 = createCommand(QStringLiteral("&About"), &TForm1::About1Click);
}

void TForm1::createMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setNativeMenuBar(false);
    auto* style = new platform::MenuBarStyle;
    style->setParent(MainMenu1);
    MainMenu1->setStyle(style);

    N1 = MainMenu1->addMenu(QStringLiteral("&Game"));
    N1->addAction(N2);
    N1->addAction(Resetscore1);
    N1->addAction(N4);
    N3 = N1->addSeparator();
    N1->addAction(Exit1);

    Options1 = MainMenu1->addMenu(QStringLiteral("&Options"));
    Options1->addAction(N5);
    Options1->addAction(Change1);
    Options1->addAction(Defaults1);

    MainMenu1->addAction(About1);
}

void TForm1::keyReleaseEvent(QKeyEvent* event)
{
    // A held key moves its paddle once, when it is let go.
    if (event->isAutoRepeat())
        return;
    const uint16_t key = platform::VirtualKeyCode(*event);
    platform::Guarded([this, key] { FormKeyUp(key); });
}

void TForm1::FormCreate()
{
    match::PlacePaddles(View());
    options::StartupLoad(*Match, View());
}

void TForm1::FormResize()
{
    if (Width() < kMinimumWidth)
        SetWidth(kMinimumWidth);
    if (Height() < kMinimumHeight)
        SetHeight(kMinimumHeight);
    go2->SetTop(5);
    go->SetTop(5);
    sc1->SetLeft(Width() / 2 - 30);
    sc2->SetLeft(Width() / 2 + 30);
    raz->SetLeft(Width() / 2);
    ball->SetLeft(100);
    ball->SetTop(go->Top() + 120);
    go2->SetLeft(Width() - 45);
    go->SetLeft(0);
    Label2->SetLeft(Width() - 180);
}

void TForm1::Exit1Click()
{
    platform::TerminateProgram();
}

void TForm1::Resetscore1Click()
{
    match::Pause(*Match);
}

void TForm1::Timer1Timer()
{
    match::Timer1Timer(*Match, View());
}

void TForm1::FormKeyUp(uint16_t key)
{
    match::FormKeyUp(*Match, View(), key);
}

void TForm1::About1Click()
{
    About->ShowModal();
}

void TForm1::Defaults1Click()
{
    options::LoadDefaults(*Match, View());
}

void TForm1::Change1Click()
{
    Settings->ShowModal();
    options::SettingsLoad(*Match, View());
}

void TForm1::N2Click()
{
    match::Restart(*Match, View());
}

void TForm1::N4Click()
{
    match::Continue(*Match);
}

void TForm1::N5Click()
{
    match::ShowRules(*Match, View());
}
