/*
 * Routes the tip server's events by code: a timer event runs the action named in evntS[0], a
 * command event the command found there, and the start event sets the shell's name. Exceptions
 * from both handlers are caught here and shown as messages.
 */
#include "programs/tipserver/AA_EVNT.h"

#include "programs/tipserver/FlyFrm.h"
#include "programs/tipserver/FlyHelp.h"

#include <exception>

namespace {

// An exception_ptr cannot be read directly, so it is rethrown to reach what(); a thrown value not
// derived from std::exception gets the fixed text.
QString failureText(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
        return QStringLiteral("Nieznany błąd");
    }
}

} // namespace

void flhHook(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    (void)handle;
    result = 0;
    if (code == EVNT_TIMER) {
        const QString action = evntS[0];
        try {
            flhAction(action);
        } catch (...) {
            // The tip server goes on after a failure while showing.
            showPlainMessage(QStringLiteral("AnswerDDEtimer: 1\n\r") + failureText(std::current_exception()));
        }
    } else if (code == EVNT_DDE_COMMAND) {
        // Kept in a local copy, as the failure message needs it after the handler has run.
        const QString command = evntS[0];
        try {
            flh7command(command);
        } catch (...) {
            // A failure inside the handler is told and ends the program.
            showPlainMessage(QStringLiteral("AnswerDDE: 1\n\r") + command + QStringLiteral("\n\r")
                             + failureText(std::current_exception()));
            flhExit();
        }
    } else if (code == EVNT_FLH_START) {
        flh().shell = QStringLiteral("SOLVSHELL");
    }
}
