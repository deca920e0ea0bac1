// The yardstick for the game's figures: an empty window of the game's size
// with the game's menu and a label moving diagonally on a 20 ms precise
// timer. By default it times ten seconds of play on the offscreen platform
// and prints the same figures as rally_bench; with --play it plays until its
// window is closed, for the start-up benchmark.

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "rally_meter.h"

namespace {

constexpr int kFieldWidth = 742;
constexpr int kFieldHeight = 454;
constexpr int kLabelWidth = 16;
constexpr int kLabelHeight = 30;
constexpr int kStep = 5;
constexpr int kTickMs = 20;

class ReferenceWindow : public QMainWindow {
public:
    ReferenceWindow()
    {
        setWindowTitle(QStringLiteral("Quov reference"));
        createMenus();

        auto* field = new QWidget(this);
        QPalette black = field->palette();
        black.setColor(QPalette::Window, Qt::black);
        field->setPalette(black);
        field->setAutoFillBackground(true);
        setCentralWidget(field);

        label_ = new QLabel(QStringLiteral("@"), field);
        QFont font(QStringLiteral("Arial Black"));
        font.setPixelSize(21);
        label_->setFont(font);
        QPalette colours = label_->palette();
        colours.setColor(QPalette::WindowText, QColor(192, 192, 192));
        colours.setColor(QPalette::Window, Qt::red);
        label_->setPalette(colours);
        // Opaque, like the game's ball box; Qt then moves it by copying pixels.
        label_->setAutoFillBackground(true);
        label_->setFixedSize(kLabelWidth, kLabelHeight);
        label_->move(100, 125);

        resize(kFieldWidth, kFieldHeight + menuBar()->sizeHint().height());
        // Where the game puts its window (centred by its outer size, 8 by 46
        // pixels more than the field), so a start-up measure that reads the
        // screen reads both at the same place.
        const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
        move(std::max(0, (desktop.width() - kFieldWidth - 8) / 2),
             std::max(0, (desktop.height() - kFieldHeight - 46) / 2));

        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(kTickMs);
        connect(&timer, &QTimer::timeout, this, [this] { step(); });
        timer.start();
    }

    QTimer timer;

private:
    void createMenus()
    {
        QMenuBar* bar = menuBar();
        bar->setNativeMenuBar(false);
        QMenu* game = bar->addMenu(QStringLiteral("&Game"));
        game->addAction(QStringLiteral("&Restart"));
        game->addAction(QStringLiteral("&Pause"));
        game->addAction(QStringLiteral("&Continue"));
        game->addSeparator();
        game->addAction(QStringLiteral("&Exit"), this, &QWidget::close);
        QMenu* options = bar->addMenu(QStringLiteral("&Options"));
        options->addAction(QStringLiteral("&Rules"));
        options->addAction(QStringLiteral("&Settings"));
        options->addAction(QStringLiteral("&Defaults"));
        bar->addAction(QStringLiteral("&About"));
    }

    // Bounces off the four sides of the field.
    void step()
    {
        const QWidget* field = centralWidget();
        QPoint next = label_->pos() + QPoint(dx_, dy_);
        if (next.x() < 0 || next.x() > field->width() - kLabelWidth) {
            dx_ = -dx_;
            next.rx() += 2 * dx_;
        }
        if (next.y() < 0 || next.y() > field->height() - kLabelHeight) {
            dy_ = -dy_;
            next.ry() += 2 * dy_;
        }
        label_->move(next);
    }

    QLabel* label_ = nullptr;
    int dx_ = kStep;
    int dy_ = kStep;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool play = argc > 1 && std::strcmp(argv[1], "--play") == 0;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ReferenceWindow window;
    window.show();
    if (play)
        return QApplication::exec();

    RallyMeter meter([&window](const QObject* object) { return object == &window.timer; }, std::chrono::seconds(10),
                     [] { QApplication::quit(); });
    meter.start();
    const int code = QApplication::exec();
    meter.print("reference window (offscreen)", false);
    return code;
}
