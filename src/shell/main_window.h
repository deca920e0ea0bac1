#pragma once

#include <memory>

#include "match/match_state.h"
#include "match/match_window.h"
#include "platform/controls.h"
#include "platform/form.h"

class QAction;
class QMenu;

// The match window: a black field with the ball and the two paddles, the
// score bar along the bottom, the menu, and the 20 ms match timer. Its
// handlers call into the match and the options; the match sees the window
// through View().
class TForm1 : public platform::TMainForm {
public:
    TForm1();
    ~TForm1() override;

    void FormCreate();
    void FormResize() override;
    void Exit1Click();
    void Resetscore1Click();
    void Timer1Timer();
    void FormKeyUp(uint16_t key);
    void About1Click();
    void Defaults1Click();
    void Change1Click();
    void N2Click();
    void N4Click();
    void N5Click();

    match::MatchWindow& View();

    platform::TImage* go = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Options1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Change1 = nullptr;
    QAction* Defaults1 = nullptr;
    QAction* Resetscore1 = nullptr;
    QAction* N3 = nullptr;
    platform::TImage* go2 = nullptr;
    platform::TLabel* ball = nullptr;
    platform::TPanel* Panel1 = nullptr;
    platform::TLabel* sc1 = nullptr;
    platform::TLabel* sc2 = nullptr;
    platform::TLabel* raz = nullptr;
    platform::TTimer* Timer1 = nullptr;
    platform::TLabel* Label1 = nullptr;
    platform::TLabel* Label2 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    class MatchView;

    void createControls();
    QAction* createCommand(const QString& caption, void (TForm1::*handler)());
    void createActions();
    void createMenus();

    std::unique_ptr<MatchView> view_;
};

extern TForm1* Form1;

// The main window module's variables; they live from start-up to shutdown.
extern std::unique_ptr<match::MatchState> Match;
