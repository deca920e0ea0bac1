/*
 * Shows a match in child widgets and turns window events into calls on it. The widgets are a
 * one-way copy of match_.state(): calls that change the match go through play(), which runs
 * drawMatch() afterwards even when the call throws. Menu commands and key releases put
 * runGuarded() outside play(), so the drawing comes before the error report. The constructor's
 * order is binding: actions before the menus that list them, and controls before the first resize,
 * since sizeChanged() moves the labels. setModalWindows() has to follow before the Settings or
 * About command can run.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <utility>

#include "artwork.h"

#include "options/loads.h"
#include "options/settings_dialog.h"
#include "screens/about_screen.h"
#include "shell/steering_keys.h"
#include "toolkit/controls.h"
#include "toolkit/handler_guard.h"
#include "toolkit/keys.h"
#include "toolkit/menu_letters.h"
#include "toolkit/message_window.h"
#include "vocabulary/convert.h"

namespace {

// The client size measures the area inside the frame, the minimum size the outer window that
// sizeChanged() checks, so the two pairs are not comparable directly.
constexpr int kClientWidth = 742;
constexpr int kClientHeight = 454;
constexpr int kMinimumWidth = 750;
constexpr int kMinimumHeight = 500;
constexpr int kTickMs = 20;

// The score bar, and where its labels stand: the scores and their separator
// around the middle of the outer width, player 2's name this far in from its
// right edge. Player 1's name keeps its place at the left.
constexpr int kScoreBarHeight = 41;
constexpr int kScoreFromMiddle = 30;
constexpr int kName2FromRight = 180;

const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kNavy(0, 0, 128);

// Only the position follows the match; the box's width and height were applied once, in
// createControls().
void moveTo(QWidget& control, const match::Box& box)
{
    const QPoint place(box.left, box.top);
    if (control.pos() != place)
        control.move(place);
}

}  // namespace

MainWindow::MainWindow(match::Match& match, options::MatchOptions& options) : match_(match), options_(options)
{
    setWindowTitle(QStringLiteral("Quov"));
    // The window takes the keyboard focus itself and the field inside it refuses it, so key
    // releases arrive at keyReleaseEvent().
    setFocusPolicy(Qt::StrongFocus);
    createActions();
    createMenus();
    createControls();
    setClientSize(kClientWidth, kClientHeight, kMinimumWidth, kMinimumHeight);
    // Asks for 50 ticks a second. The window passes itself as the match's WinAnnouncer, a private
    // base that only members can convert to, so that a tick can call announceWin().
    new toolkit::PreciseTimer(this, kTickMs, [this] { play([this] { match_.tick(*this); }); });

    // The creation: an error ends it and is reported, and the window stands.
    toolkit::runGuarded([this] {
        // Both steps share one play(): if loading the options throws, the paddles already placed
        // are still drawn before the error is reported.
        play([this] {
            match_.placePaddles({outerWidth(), outerHeight()});
            options_.loadAtStartup();
        });
    });
    // The native window exists from here on, still hidden.
    winId();
}

// Keeps only the addresses, so both windows must stay alive for as long as the menu can open them.
void MainWindow::setModalWindows(AboutScreen& about, SettingsDialog& settings)
{
    about_ = &about;
    settings_ = &settings;
}

void MainWindow::createControls()
{
    auto* field = new QWidget(this);
    field->setFocusPolicy(Qt::NoFocus);
    QPalette black = field->palette();
    black.setColor(QPalette::Window, Qt::black);
    field->setPalette(black);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // black would not show.
    field->setAutoFillBackground(true);
    field->resize(kClientWidth, kClientHeight);
    setCentralWidget(field);

    // Created back to front, where the match has them: the ball passes under
    // the paddles and the bar.
    const match::MatchState& state = match_.state();
    ball_ = new toolkit::Label(field, state.ball.left, state.ball.top, QStringLiteral("@"),
                               toolkit::makeFont(QStringLiteral("Arial Black"), 21, false), kSilver);
    ball_->setBackground(kRed);
    ball_->readAsPicture();
    // The match's box; a substituted face must not widen it.
    ball_->fixSize(state.ball.width, state.ball.height);
    // The size comes from the match's box and not from the image, so what is drawn agrees with
    // what the match calculates.
    const auto addPaddle = [field](const match::Box& box, const char* picture) {
        return new toolkit::Picture(field, box.left, box.top, box.width, box.height,
                                    QImage(QString::fromLatin1(picture)));
    };
    paddle2_ = addPaddle(state.paddle2, artwork::kPaddle2);
    paddle1_ = addPaddle(state.paddle1, artwork::kPaddle1);
    scoreBar_ = new toolkit::BevelPanel(field, kScoreBarHeight);

    const QColor face = scoreBar_->palette().color(QPalette::Button);
    const QFont scoreFont = toolkit::makeFont(QStringLiteral("Times New Roman"), 21, true);
    const QFont nameFont = toolkit::makeFont(QStringLiteral("Times New Roman"), 19, false);
    score1_ = new toolkit::Label(scoreBar_, 306, 10, QStringLiteral("0"), scoreFont, kRed);
    score2_ = new toolkit::Label(scoreBar_, 375, 10, QStringLiteral("0"), scoreFont, kRed);
    separator_ = new toolkit::Label(scoreBar_, 344, 5, QStringLiteral(":"),
                                    toolkit::makeFont(QStringLiteral("Arial Black"), 24, true), kMaroon);
    // Both names stay empty until drawMatch() fills them in from the match.
    name1_ = new toolkit::Label(scoreBar_, 10, 13, QString(), nameFont, kNavy);
    name2_ = new toolkit::Label(scoreBar_, 584, 13, QString(), nameFont, kNavy);
    // Each line of the bar has its height, which its label never goes below.
    const std::pair<toolkit::Label*, int> lines[] = {
        {score1_, 24}, {score2_, 24}, {separator_, 33}, {name1_, 21}, {name2_, 21}};
    for (const auto& [label, lineHeight] : lines) {
        label->setLineHeight(lineHeight);
        label->setBackground(face);
    }
}

// Wraps the handler so that an exception ends in runGuarded() instead of travelling through Qt's
// signal dispatch. The action belongs to the window; menus that list it do not own it.
QAction* MainWindow::createCommand(const QString& caption, void (MainWindow::*handler)())
{
    auto* action = new QAction(caption, this);
    connect(action, &QAction::triggered, this,
            [this, handler] { toolkit::runGuarded([this, handler] { (this->*handler)(); }); });
    return action;
}

void MainWindow::createActions()
{
    restartAction_ = createCommand(QStringLiteral("&Restart"), &MainWindow::restart);
    pauseAction_ = createCommand(QStringLiteral("&Pause"), &MainWindow::pause);
    continueAction_ = createCommand(QStringLiteral("&Continue"), &MainWindow::continuePlay);
    exitAction_ = createCommand(QStringLiteral("&Exit"), &MainWindow::exitGame);
    rulesAction_ = createCommand(QStringLiteral("&Rules"), &MainWindow::showRules);
    settingsAction_ = createCommand(QStringLiteral("&Settings"), &MainWindow::openSettings);
    defaultsAction_ = createCommand(QStringLiteral("&Defaults"), &MainWindow::restoreDefaults);
    aboutAction_ = createCommand(QStringLiteral("&About"), &MainWindow::showAbout);
}

void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    auto* style = new toolkit::MenuBarStyle;
    // setStyle() does not take ownership, so the bar is made the parent and deletes the style with
    // itself.
    style->setParent(bar);
    bar->setStyle(style);

    QMenu* game = bar->addMenu(QStringLiteral("&Game"));
    game->addAction(restartAction_);
    game->addAction(pauseAction_);
    game->addAction(continueAction_);
    game->addSeparator();
    game->addAction(exitAction_);

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    options->addAction(rulesAction_);
    options->addAction(settingsAction_);
    options->addAction(defaultsAction_);

    // An action placed straight on the bar, with no menu under it: choosing it triggers
    // showAbout() at once.
    bar->addAction(aboutAction_);
    // Comes last because it works on the entries the bar holds by then.
    toolkit::chooseMenuLettersByPosition(*bar);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    // A held key moves its paddle once, when it is released.
    if (event->isAutoRepeat())
        return;
    const match::Key key = steeringKey(toolkit::virtualKeyCode(*event));
    toolkit::runGuarded([this, key] { play([this, key] { match_.keyReleased(key); }); });
}

// The window never gets smaller than its smallest outer size; raising the
// size resizes it again, nested, and that run lays out for the new size.
void MainWindow::sizeChanged()
{
    if (outerWidth() < kMinimumWidth)
        setOuterWidth(kMinimumWidth);
    if (outerHeight() < kMinimumHeight)
        setOuterHeight(kMinimumHeight);
    // Read after both checks, so a raised size counts. At an outer width of 750 the left edges
    // become 345 for score 1, 375 for the separator, 405 for score 2 and 570 for name 2; the
    // heights stay as created.
    const int32_t width = outerWidth();
    score1_->move(width / 2 - kScoreFromMiddle, score1_->y());
    score2_->move(width / 2 + kScoreFromMiddle, score2_->y());
    separator_->move(width / 2, separator_->y());
    name2_->move(width - kName2FromRight, name2_->y());
    play([this] { match_.resize({outerWidth(), outerHeight()}); });
}

// Game > Restart
void MainWindow::restart()
{
    play([this] { match_.restart(); });
}

// Game > Pause
void MainWindow::pause()
{
    play([this] { match_.pause(); });
}

// Game > Continue
void MainWindow::continuePlay()
{
    play([this] { match_.continuePlay(); });
}

// Game > Exit
void MainWindow::exitGame()
{
    toolkit::terminateProgram();
}

// Options > Rules
void MainWindow::showRules()
{
    toolkit::showMessage(match_.rulesText());
}

// Options > Settings
void MainWindow::openSettings()
{
    settings_->showModal();
    // Runs once the dialog has returned, however it was closed: nothing here asks whether the
    // player accepted or cancelled.
    play([this] { options_.loadAfterSettings(); });
}

// Options > Defaults
void MainWindow::restoreDefaults()
{
    play([this] { options_.restoreDefaults(); });
}

// About
void MainWindow::showAbout()
{
    about_->showModal();
}

// Called from inside a match call, before the surrounding play() has drawn its result. Drawing
// first puts the deciding score on the screen behind the message; play() then draws again when the
// call returns.
void MainWindow::announceWin(const std::string& message)
{
    drawMatch();
    toolkit::showMessage(message);
}

// The template can be defined here instead of in the header because it is private and its callers
// are all in this file.
template <class Call>
void MainWindow::play(Call call)
{
    try {
        call();
    } catch (...) {
        drawMatch();
        // Passes on the same exception, so the caller's guard still sees the original error.
        throw;
    }
    drawMatch();
}

// Reads everything afresh from the match and remembers nothing, so a second run on an unchanged
// state leaves the window as it was.
void MainWindow::drawMatch()
{
    const match::MatchState& state = match_.state();
    moveTo(*ball_, state.ball);
    moveTo(*paddle1_, state.paddle1);
    moveTo(*paddle2_, state.paddle2);
    score1_->setText(QString::fromStdString(vocabulary::integerText(state.score1)));
    score2_->setText(QString::fromStdString(vocabulary::integerText(state.score2)));
    name1_->setText(QString::fromStdString(state.name1));
    name2_->setText(QString::fromStdString(state.name2));
}

const QWidget& MainWindow::ballControl() const
{
    return *ball_;
}

// Any number other than 1 means player 2, so 0 or 3 also gives the second paddle; scoreLabel() and
// nameLabel() choose the same way.
const QWidget& MainWindow::paddleControl(int player) const
{
    return player == 1 ? *paddle1_ : *paddle2_;
}

const toolkit::Label& MainWindow::scoreLabel(int player) const
{
    return player == 1 ? *score1_ : *score2_;
}

const toolkit::Label& MainWindow::nameLabel(int player) const
{
    return player == 1 ? *name1_ : *name2_;
}

const toolkit::Label& MainWindow::scoreSeparator() const
{
    return *separator_;
}

const toolkit::BevelPanel& MainWindow::scoreBar() const
{
    return *scoreBar_;
}
