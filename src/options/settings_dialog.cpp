#include "options/settings_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QValidator>
#include <cstdint>
#include <limits>

#include "options/options_file.h"
#include "platform/convert.h"
#include "platform/handler_guard.h"
#include "platform/profile_file.h"

TSettings* Settings = nullptr;

namespace {

using options::kHighestSetting;
using options::kLowestSetting;
const QColor kLabelColour(255, 0, 0);

// A name is one line of the options file: a pasted line break ("\r\n", "\r"
// or "\n") becomes one space as it enters the edit.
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
                line += (c == u'\r' || c == u'\n') ? QChar(u' ') : c;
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

QSlider* MakeSlider(QWidget* parent, int left, int top)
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

QLineEdit* MakeEdit(QWidget* parent, int left, int top)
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
int SliderPosition(const std::string& text)
{
    const int32_t value = platform::StrToInt(text);
    if (value < kLowestSetting || value > kHighestSetting)
        return options::kDefaultSetting;
    return value;
}

}  // namespace

TSettings::TSettings()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedSize(348, 243);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setFont(platform::MakeFont(QStringLiteral("MS Sans Serif"), 11, false));

    const QFont labelFont = platform::MakeFont(QStringLiteral("Courier New"), 15, true);
    const auto makeLabel = [&](int left, int top, const QString& caption) {
        auto* label = new platform::TLabel(this, left, top, caption, labelFont, kLabelColour);
        label->SetBackground(face.color(QPalette::Window));
        return label;
    };
    Label1 = makeLabel(8, 8, QStringLiteral("Имя первого игрока:"));
    Label2 = makeLabel(8, 48, QStringLiteral("Имя второго игрока:"));
    Label3 = makeLabel(48, 88, QStringLiteral("Скорость мяча:"));
    Label4 = makeLabel(24, 128, QStringLiteral("Скорость игроков:"));
    Label5 = makeLabel(16, 168, QStringLiteral("До скольки играть:"));

    tr1 = MakeSlider(this, 176, 88);
    tr2 = MakeSlider(this, 176, 128);
    Edit1 = MakeEdit(this, 184, 8);
    Edit2 = MakeEdit(this, 184, 48);

    Button1 = new PushButton(QStringLiteral("Применить"), this);
    Button1->setGeometry(136, 208, 97, 25);
    Button1->setFont(platform::MakeFont(QStringLiteral("Garamond"), 13, false));
    QPalette black = Button1->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    Button1->setPalette(black);
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    Button1->setFocusPolicy(Qt::StrongFocus);
    connect(Button1, &QPushButton::clicked, this, [this] { platform::Guarded([this] { Button1Click(); }); });

    tr3 = MakeSlider(this, 176, 168);

    setTabOrder(tr1, tr2);
    setTabOrder(tr2, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Button1);
    setTabOrder(Button1, tr3);
    tr1->setFocus();
}

void TSettings::FormShow()
{
    DialogOptionsPath = options::FormOptionsPath();
    if (options::EnsureOptionsFile(DialogOptionsPath))
        options::WriteDefaultOptions(DialogOptionsPath);

    std::string speedBall;
    std::string speed;
    std::string score;
    {
        const platform::TIniFile ini(DialogOptionsPath);
        // A name key missing from the file keeps what the edit shows.
        Edit1->setText(QString::fromStdString(
            ini.ReadString(options::kSection, options::kName1Key, Edit1->text().toStdString())));
        Edit2->setText(QString::fromStdString(
            ini.ReadString(options::kSection, options::kName2Key, Edit2->text().toStdString())));
        speedBall = ini.ReadString(options::kSection, options::kSpeedBallKey, "");
        speed = ini.ReadString(options::kSection, options::kSpeedKey, "");
        score = ini.ReadString(options::kSection, options::kScoreKey, "");
    }

    // All three are converted before any slider moves, so a text that is no
    // number leaves every slider where it was.
    const int ballPosition = SliderPosition(speedBall);
    const int speedPosition = SliderPosition(speed);
    const int scorePosition = SliderPosition(score);
    tr1->setValue(ballPosition);
    tr2->setValue(speedPosition);
    tr3->setValue(scorePosition);
}

void TSettings::Button1Click()
{
    DialogOptionsPath = options::FormOptionsPath();
    options::EnsureOptionsFile(DialogOptionsPath);
    {
        platform::TIniFile ini(DialogOptionsPath);
        ini.WriteString(options::kSection, options::kName1Key, Edit1->text().toStdString());
        ini.WriteString(options::kSection, options::kName2Key, Edit2->text().toStdString());
        ini.WriteString(options::kSection, options::kSpeedBallKey, platform::IntToStr(tr1->value()));
        ini.WriteString(options::kSection, options::kSpeedKey, platform::IntToStr(tr2->value()));
        ini.WriteString(options::kSection, options::kScoreKey, platform::IntToStr(tr3->value()));
    }
    accept();
}
