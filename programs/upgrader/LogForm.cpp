/*
 * Keeps the conversion's single log window, made by logForm() at first use and written to through
 * upgLog. The conversion runs on the same thread as the window, so each added line also lets
 * waiting events through and repaints.
 */
#include "programs/upgrader/LogForm.h"

#include "programs/upgrader/kv2.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"

#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"

#include <QCoreApplication>
#include <QWidget>
#include <QPointer>

namespace {

QPointer<LogForm> g_log;

} // namespace

LogForm::LogForm() : Form(QStringLiteral("LogForm"))
{
    setCaption(QStringLiteral("Przebieg konwersji"));
    move(0, 0, 4050, 5340);
    Text1 = add<forms::TextBox>(QStringLiteral("Text1"));
    Text1->setMultiLine(true);
    Text1->setScrollBars(2);
    onResize = [this] {
        // The margin is 60 on each side, so the box gets a size only when something is left after
        // taking off 120.
        if (scaleWidth() > 120 && scaleHeight() > 120) Text1->move(60, 60, scaleWidth() - 120, scaleHeight() - 120);
    };
    onQueryUnload = [this](int& cancel, int) {
        // Closed during the conversion the window only goes out of sight.
        cancel = 1;
        hide();
        // kv2.finished must be set before the user closes the log, otherwise closing it does not
        // end the program.
        if (kv2.finished) appEnd();
    };
    fr7setupForm(*this, 1);
}

void LogForm::AddLog(const QString& text)
{
    Text1->setText(Text1->text() + sysclock::time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + text
                   + QStringLiteral("\r\n"));
    // Putting the caret at the end of the text keeps the newest line in view.
    Text1->setSelStart(int(Text1->text().size()));
    QCoreApplication::processEvents();
    if (visible()) window()->repaint();
    if (!visible()) ShowLog();
}

void LogForm::ShowLog()
{
    const int h = forms::Screen::height();
    move(forms::Screen::width() - width(), 60, width(), h * 9 / 10);
    ClearLog();
    show(0);
}

void LogForm::ClearLog() { Text1->setText(QString()); }

LogForm& logForm()
{
    if (!g_log) {
        g_log = new LogForm();
        g_log->load();
    }
    return *g_log;
}

void upgLog(const QString& text) { logForm().AddLog(text); }

void logFormResetForTests()
{
    delete g_log;
    g_log = nullptr;
}
