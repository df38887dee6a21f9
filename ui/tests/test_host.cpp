// A small program of the suite's kind, for the tests that need a real process: it
// registers its event hook and its end procedure at start, as the documents program
// does, shows a framework main window and prints what reaches it.
//
//   ui_test_host run            a scripted session: a queued action, a button, a menu
//                                whose handling fails, a refused close, a close
//   ui_test_host single <ms>     single instance; starts minimised and reports when a
//                                later start restored it
//
// Every line goes to stdout at once; HOST_INI names the settings file appEnd writes.

#include <QWidget>

#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/forms.h"
#include "platform/forms/testing/formtester.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class MainWindow : public forms::Form {
public:
    MainWindow() : Form(QStringLiteral("Glowna"))
    {
        ok->setTag(QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 3,0>"));
        ok->setCaption(QStringLiteral("OK"));
        ok->move(120, 120, 1200, 400);
        plik->setCaption(QStringLiteral("&Plik"));
        nowy->setCaption(QStringLiteral("&Nowy"));
        nowy->setTag(QStringLiteral("M<C NOWY>"));
        setCaption(QStringLiteral("Dokumenty"));
        move(600, 600, 6000, 4000);
    }
    forms::CommandButton* ok = add<forms::CommandButton>(QStringLiteral("Przycisk"));
    forms::Menu* plik = add<forms::Menu>(QStringLiteral("mnuPlik"));
    forms::Menu* nowy = add<forms::Menu>(QStringLiteral("mnuNowy"), plik);
};

MainWindow* g_main = nullptr;
int g_closes = 0;

// The program's event hook: result 0 first, then the codes it handles.
void mirvaEventProc(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    (void)handle;
    result = 0;
    switch (code) {
        case EVNT_COMMAND:
        case EVNT_TIMER: say(QStringLiteral("EVENT %1 %2").arg(code).arg(evntS[0])); break;
        case EVNT_MENU:
            say(QStringLiteral("EVENT %1 %2").arg(code).arg(evntS[0]));
            throw std::runtime_error("zły kod menu");
        case EVNT_CLOSING:
            say(QStringLiteral("EVENT %1").arg(code));
            result = ++g_closes == 1 ? 2 : 0; // the first close is refused
            break;
        default: break;
    }
}

// The program's end procedure: settings, the repaint lock, the end of the process.
void appEndProc()
{
    const QString ini = qEnvironmentVariable("HOST_INI");
    if (!ini.isEmpty() && g_main)
        ut7iniPut(QStringLiteral("Dokumenty"), QStringLiteral("Okno"),
                  QStringLiteral("%1,%2").arg(g_main->left()).arg(g_main->top()), ini);
    ut7unlockUpdate(nullptr);
    say(QStringLiteral("appEnd"));
    std::_Exit(0);
}

int runSession()
{
    MainWindow w;
    g_main = &w;
    fr7setupForm(w, 1);
    fr7wireMainWindow(w);
    w.show();
    forms::testing::FormDriver driver(w);

    tim7putAction(QStringLiteral("SEND_IDT,0000042"), 50);
    tim7putAction(QStringLiteral("KB7PRESS_BUTTON,1,10"), 60); // no numbered buttons here
    QTimer::singleShot(300, [&] {
        driver.click(QStringLiteral("Przycisk"));
        w.nowy->choose();
        say(QStringLiteral("AFTER MENU"));
        driver.closeWindow();
        say(QStringLiteral("VISIBLE %1").arg(w.visible() ? 1 : 0));
        driver.closeWindow();
        say(QStringLiteral("AFTER appEnd")); // never printed: appEnd does not return
    });
    QTimer::singleShot(10000, [] {
        say(QStringLiteral("TIMEOUT"));
        std::_Exit(3);
    });
    return QApplication::exec();
}

int runSingle(int ms)
{
    ut7singleInstance();
    MainWindow w;
    g_main = &w;
    fr7setupForm(w, 1);
    w.show();
    w.setWindowState(1);
    say(QStringLiteral("READY"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (w.windowState() == 0) {
            say(QStringLiteral("RESTORED"));
            std::_Exit(0);
        }
    });
    poll.start(20);
    QTimer::singleShot(ms, [] { std::_Exit(4); });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ui_test_host"));
    registerProgram(mirvaEventProc, appEndProc);
    setPlainMessageProc([](const QString& t) { say(QStringLiteral("MESSAGE ") + t); });
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("run");
    if (mode == QLatin1String("single")) return runSingle(argc > 2 ? std::atoi(argv[2]) : 3000);
    return runSession();
}
