#include "shell/startup.h"

#include <QTimer>
#include <csignal>

#include "options/settings_dialog.h"
#include "platform/application.h"
#include "platform/handler_guard.h"
#include "screens/about.h"
#include "shell/main_window.h"
#include "shell/splash_form.h"

int RunGame(int& argc, char** argv, const std::function<void()>& onLoopStarted)
{
    // A write past a file-size limit must fail as a write error ("Unable to
    // write to ...") instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::TApplication application(argc, argv);
    Match = std::make_unique<match::MatchState>();

    SplashForm = new TSplashForm;
    SplashForm->ShowAndPaint();
    application.Initialize();
    application.CreateForm(Form1);
    application.CreateForm(About);
    application.CreateForm(Settings);
    SplashForm->hide();
    delete SplashForm;
    SplashForm = nullptr;

    if (onLoopStarted)
        QTimer::singleShot(0, [onLoopStarted] { platform::Guarded(onLoopStarted); });
    application.Run();

    application.DestroyForms();
    Settings = nullptr;
    About = nullptr;
    Form1 = nullptr;
    Match.reset();
    return 0;
}
