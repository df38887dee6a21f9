/*
 * Reaches another program's DDE endpoint through labels of the plug form. pl7connect probes for
 * the program, starts it when the flags ask for that, and leaves the name and the result in
 * file-level state. pl7linkItem, pl7linkTalk and pl7poke read that state and return false until a
 * probe has succeeded, so pl7connect comes first. pl7sendCommand and pl7waitForServer take their
 * target as an argument and need no earlier connect.
 */
#include "ui/MV_PLGUT.h"

#include "ui/MV_FLH1.h"
#include "ui/MV_SPY.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include "platform/dde/dde.h"
#include "platform/forms/links.h"
#include "platform/system/sysproc.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>

namespace {

QString g_folder;
QString g_program;
bool g_connected = false;

// Repetitions of the presence test when the flags ask for more than one attempt.
constexpr int kMaxAttempts = 10;
constexpr int kAttemptPauseMs = 100;

// The presence test: Plug goes out of any link, is linked manually to program's "Plug"
// item and let go again.
bool attempt(const QString& program)
{
    forms::ControlLink& plug = forms::link(*plugFrm().Plug);
    (void)plug.setLinkMode(0);
    // Application and topic are joined by "|": program "ABC" gives "ABC|PlugT".
    plug.setLinkTopic(program + QStringLiteral("|PlugT"));
    if (!plug.setLinkItem(QStringLiteral("Plug"))) return false;
    if (!plug.setLinkMode(2)) return false;
    (void)plug.setLinkMode(0);
    return true;
}

bool linkLabel(forms::Label& label, const QString& topic, const QString& item)
{
    if (!g_connected) return false;
    forms::ControlLink& l = forms::link(label);
    (void)l.setLinkMode(0);
    l.setLinkTopic(g_program + QLatin1Char('|') + topic);
    if (!l.setLinkItem(item)) return false;
    return l.setLinkMode(3).isOk();
}

} // namespace

void pl7setProgramFolder(const QString& folder) { g_folder = folder; }

QString pl7programFolder()
{
    if (!g_folder.isEmpty()) return g_folder;
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void pl7connect(const QString& program, std::int16_t flags)
{
    g_connected = false;
    g_program = program;
    bool started = false;
    // n counts every probe, also the one followed by a start, which goes on without the pause.
    // With flags 2 and a program that starts but stays silent, probe 1 fails, the start follows,
    // and the failure of probe 10 returns.
    for (int n = 1;; ++n) {
        if (attempt(program)) {
            g_connected = true;
            return;
        }
        if (flags <= 0) return;
        if (!sysproc::programExists(pl7programFolder(), program)) return;
        if (!started) {
            if (flags & 2) {
                if (!sysproc::startProgram(pl7programFolder(), program)) return;
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                started = true;
                continue;
            }
        } else if (flags & 4) {
            // Reached only after a start, so bit 4 without bit 2 changes nothing.
            return;
        }
        if (n >= kMaxAttempts) return;
        ut7waitEvents(kAttemptPauseMs);
    }
}

bool pl7connected() { return g_connected; }
QString pl7connectedProgram() { return g_program; }

bool pl7linkItem(forms::Label& label, const QString& item) { return linkLabel(label, QStringLiteral("PlugT"), item); }

bool pl7linkTalk(forms::Label& label, const QString& item) { return linkLabel(label, QStringLiteral("DDETalk"), item); }

void pl7sendCommand(const QString& program, const QString& command)
{
    spy7busy(spy7::kRead);
    forms::ControlLink& slave = forms::link(*plugFrm().TalkSlave);
    (void)slave.setLinkMode(0);
    slave.setLinkTopic(program + QStringLiteral("|PlugT"));
    if (slave.setLinkItem(QStringLiteral("TalkMaster")) && slave.setLinkMode(1)) {
        ft7waitPause();
        (void)slave.linkExecute(command);
    }
    // Also runs after a failed link, so the busy sign does not stay on.
    spy7idle();
}

bool pl7poke(forms::Label& label, const QString& text)
{
    if (!g_connected || text.trimmed().isEmpty()) return false;
    // linkPoke has no argument: the text is handed over as the caption, which stays changed even
    // when the poke fails.
    label.setCaption(text);
    return forms::link(label).linkPoke().isOk();
}

bool pl7waitForServer(const QString& application, const QString& topic, int ms)
{
    const QString path = dde::socketPath(application, topic);
    // waited adds up the pauses, not the time spent probing. With ms 120 there are four probes, at
    // 0, 50, 100 and 150; with ms 0 there is one.
    for (int waited = 0;; waited += 50) {
        if (dde::probeServer(path, 1000).isOk()) return true;
        if (waited >= ms) return false;
        ut7waitForPeer(50);
    }
}

void pl7resetForTests()
{
    g_folder.clear();
    g_program.clear();
    g_connected = false;
}
