#include "options/settings_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QValidator>
#include <limits>

#include "options/options_file.h"
#include "toolkit/controls.h"
#include "toolkit/handler_guard.h"
#include "vocabulary/convert.h"

namespace {

using options::kHighestSetting;
using options::kLowestSetting;
const QColor kLabelColour(255, 0, 0);

// A name is one line of the options file: a pasted line break ("\r\n", "\r"
// or "\n") or NUL becomes one space as it enters the edit.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        QString line;
        line.reserve(input.size());
        int newPosition = position;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == u'\r' && i + 1 < input.size() && input.at(i + 1) == u'\n') {
                if (i + 1 < position)
                    --newPosition;
                ++i;
                line += u' ';
            } else {
                line += (c == u'\r' || c == u'\n' || c == u'\0') ? QChar(u' ') : c;
            }
        }
        input = line;
        position = newPosition;
        return Acceptable;
    }
};

// Not a default button, yet Enter on it presses it as Space does; in any
// other control Enter does nothing.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (!event->isAutoRepeat())
                click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QSlider* makeSlider(QWidget* parent, int left, int top)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setGeometry(left, top, 155, 25);
    slider->setRange(kLowestSetting, kHighestSetting);
    slider->setValue(kLowestSetting);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(2);
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

QLineEdit* makeEdit(QWidget* parent, int left, int top)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(left, top, 150, 21);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setValidator(new OneLineValidator(edit));
    return edit;
}

// The slider position a numeric text stands for: outside 1 to 10 it is 5.
// The whole 32-bit value is tested, so 263 is out of range here although the
// match, which keeps only its low byte, plays it as 7.
int sliderPosition(const std::string& text)
{
    return options::withinSettings(vocabulary::parseInteger(text));
}

}  // namespace

SettingsDialog::SettingsDialog(const toolkit::FramedMainWindow& mainWindow) : ModalWindow(mainWindow)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedSize(348, 243);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    const QFont labelFont = toolkit::makeFont(QStringLiteral("Courier New"), 15, true);
    const auto addLabel = [&](int left, int top, const QString& text) {
        auto* label = new toolkit::Label(this, left, top, text, labelFont, kLabelColour);
        label->setBackground(face.color(QPalette::Window));
        return label;
    };
    toolkit::Label* name1Label = addLabel(8, 8, QStringLiteral("Имя первого игрока:"));
    toolkit::Label* name2Label = addLabel(8, 48, QStringLiteral("Имя второго игрока:"));
    toolkit::Label* ballSpeedLabel = addLabel(48, 88, QStringLiteral("Скорость мяча:"));
    toolkit::Label* paddleSpeedLabel = addLabel(24, 128, QStringLiteral("Скорость игроков:"));
    toolkit::Label* targetScoreLabel = addLabel(16, 168, QStringLiteral("До скольки играть:"));

    ballSpeedSlider_ = makeSlider(this, 176, 88);
    paddleSpeedSlider_ = makeSlider(this, 176, 128);
    name1Edit_ = makeEdit(this, 184, 8);
    name2Edit_ = makeEdit(this, 184, 48);

    applyButton_ = new PushButton(QStringLiteral("Применить"), this);
    applyButton_->setGeometry(136, 208, 97, 25);
    applyButton_->setFont(toolkit::makeFont(QStringLiteral("Garamond"), 13, false));
    QPalette black = applyButton_->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    applyButton_->setPalette(black);
    applyButton_->setAutoDefault(false);
    applyButton_->setDefault(false);
    applyButton_->setFocusPolicy(Qt::StrongFocus);
    connect(applyButton_, &QPushButton::clicked, this, [this] { toolkit::runGuarded([this] { apply(); }); });

    targetScoreSlider_ = makeSlider(this, 176, 168);

    // Each label names its control to a screen reader.
    name1Label->nameControl(*name1Edit_);
    name2Label->nameControl(*name2Edit_);
    ballSpeedLabel->nameControl(*ballSpeedSlider_);
    paddleSpeedLabel->nameControl(*paddleSpeedSlider_);
    targetScoreLabel->nameControl(*targetScoreSlider_);

    setTabOrder(ballSpeedSlider_, paddleSpeedSlider_);
    setTabOrder(paddleSpeedSlider_, name1Edit_);
    setTabOrder(name1Edit_, name2Edit_);
    setTabOrder(name2Edit_, applyButton_);
    setTabOrder(applyButton_, targetScoreSlider_);
    ballSpeedSlider_->setFocus();
}

bool SettingsDialog::event(QEvent* event)
{
    // The window's own face serves this dialog alone, so it is set (and
    // loaded) when the dialog is polished just before its first showing.
    if (event->type() == QEvent::Polish)
        setFont(toolkit::makeFont(QStringLiteral("MS Sans Serif"), 11, false));
    return ModalWindow::event(event);
}

void SettingsDialog::prepareToShow()
{
    const std::string path = options::optionsPath();
    options::ensureDefaultOptionsFile(path);
    // A name key missing from the file keeps what the edit shows.
    const options::OptionTexts read =
        options::readOptions(path, {name1Edit_->text().toStdString(), name2Edit_->text().toStdString(), "", "", ""});
    name1Edit_->setText(QString::fromStdString(read.name1));
    name2Edit_->setText(QString::fromStdString(read.name2));

    // All three are converted before any slider moves, so a text that is no
    // number leaves every slider where it was.
    const int ballPosition = sliderPosition(read.ballSpeed);
    const int speedPosition = sliderPosition(read.paddleSpeed);
    const int scorePosition = sliderPosition(read.targetScore);
    ballSpeedSlider_->setValue(ballPosition);
    paddleSpeedSlider_->setValue(speedPosition);
    targetScoreSlider_->setValue(scorePosition);
}

// The apply button ("Применить"): the five values into the file, then close.
void SettingsDialog::apply()
{
    const std::string path = options::optionsPath();
    options::writeOptions(path,
                          {name1Edit_->text().toStdString(), name2Edit_->text().toStdString(),
                           vocabulary::integerText(ballSpeedSlider_->value()),
                           vocabulary::integerText(paddleSpeedSlider_->value()),
                           vocabulary::integerText(targetScoreSlider_->value())});
    accept();
}
