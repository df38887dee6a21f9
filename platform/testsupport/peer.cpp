/*
 * Runs a helper program through QProcess and exchanges lines with it. readLine is the base of ask
 * and waitLine; it takes complete lines from the buffer and calls waitMore when there is none. The
 * serveEvents_ flag decides whether waitMore and waitForExit block on the process alone or run the
 * test's event loop. finish asks the peer to end by closing its input, and kill is the last
 * resort.
 */
#include "platform/testsupport/peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>

namespace testsupport {

PeerProcess::PeerProcess(const QString& program, const QStringList& args, const QStringList& env)
{
    start(program, args, env);
}

PeerProcess::~PeerProcess()
{
    if (running()) finish();
}

QString PeerProcess::testProgram(const QString& name)
{
    // The folder of the running binary, also before (or without) a QCoreApplication.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() + QLatin1Char('/')
        + name;
}

bool PeerProcess::start(const QString& program, const QStringList& args, const QStringList& env)
{
    const QString path = program.contains(QLatin1Char('/')) ? program : testProgram(program);
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : env) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            // Splits at the first equals sign, so A=b=c sets A to b=c; an entry without one sets
            // an empty value.
            e.insert(entry.left(eq), eq < 0 ? QString() : entry.mid(eq + 1));
        }
        process_.setProcessEnvironment(e);
    }
    // Keeps the peer's error messages out of the lines that readLine takes as answers.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    seen_.clear();
    process_.start(path, args);
    return process_.waitForStarted(kAnswerMs);
}

void PeerProcess::send(const QString& line)
{
    process_.write((line + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(kAnswerMs);
}

// True means that looking again is worthwhile, not that a whole line has come.
bool PeerProcess::waitMore(const QDeadlineTimer& until)
{
    if (until.hasExpired()) return false;
    if (process_.state() == QProcess::NotRunning) {
        // Whatever it wrote before it ended is read by now.
        process_.waitForReadyRead(0);
        return false;
    }
    if (!serveEvents_) {
        // Also true when the peer ends (its last output is then readable).
        return process_.waitForReadyRead(int(until.remainingTime())) || process_.state() == QProcess::NotRunning;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(std::min<qint64>(until.remainingTime(), 100)));
    return true;
}

std::optional<QString> PeerProcess::readLine(int timeoutMs)
{
    // One deadline covers the whole line, so output that comes in pieces does not extend the wait.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (process_.canReadLine()) {
            QString line = QString::fromUtf8(process_.readLine());
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
            return line;
        }
        // Taken before the wait: a peer that ends during it gets another round, in which its last
        // complete lines are still read.
        const bool ended = process_.state() == QProcess::NotRunning;
        if (!waitMore(deadline) || (ended && !process_.canReadLine())) return std::nullopt;
    }
}

QString PeerProcess::ask(const QString& line, int timeoutMs)
{
    send(line);
    // An empty line from the peer and no answer look the same here; readLine tells them apart.
    return readLine(timeoutMs).value_or(QString());
}

QString PeerProcess::waitLine(const QString& prefix, int timeoutMs)
{
    const QDeadlineTimer until(timeoutMs);
    for (;;) {
        // Lines that do not match use up the same time: after 20000 of 60000 ms the next read gets
        // 40000.
        const std::optional<QString> line = readLine(int(std::max<qint64>(until.remainingTime(), 0)));
        if (!line) return QString();
        // The matching line is kept too, and the list grows until the next start clears it.
        seen_ << *line;
        if (line->startsWith(prefix)) return *line;
    }
}

void PeerProcess::drain()
{
    // Fetches what has already arrived without waiting. A line still lacking its break stays in
    // the buffer and is read later.
    process_.waitForReadyRead(0);
    while (process_.canReadLine()) process_.readLine();
}

bool PeerProcess::waitForExit(int timeoutMs)
{
    if (!running()) return true;
    // This blocks the test's own servers and timers, so a peer that needs them to finish must be
    // awaited with the event loop below.
    if (!serveEvents_) return process_.waitForFinished(timeoutMs);
    const QDeadlineTimer until(timeoutMs);
    while (running()) {
        if (until.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(std::min<qint64>(until.remainingTime(), 100)));
    }
    return true;
}

int PeerProcess::finish(int timeoutMs)
{
    if (running()) {
        process_.closeWriteChannel();
        if (!waitForExit(timeoutMs)) {
            kill();
            return -1;
        }
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void PeerProcess::kill()
{
    if (!running()) return;
    process_.kill();
    // Waits for the killed process to be collected, so that running() no longer reports it
    // afterwards.
    process_.waitForFinished(kAnswerMs);
}

} // namespace testsupport
