#pragma once
// A peer program for tests that cross processes: a second workstation, a program at the
// other end of a link. The test starts it, talks to it one line at a time over its
// standard input and output, waits for its answers with a time-out, and in the end closes
// its input, kills it if it does not go and collects its exit.

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace testsupport {

// How long a peer may take to answer a line before the test gives up on it.
constexpr int kAnswerMs = 60000;

class PeerProcess {
public:
    PeerProcess() = default;
    // Starts the program at once (see start).
    explicit PeerProcess(const QString& program, const QStringList& args = {}, const QStringList& env = {});
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    // Ends the peer as finish() does.
    ~PeerProcess();

    // The path of a helper program that stands beside the test binary.
    static QString testProgram(const QString& name);

    // Starts the program (a bare name is looked for beside the test binary) with the
    // arguments and with env ("NAME=value" each) added to the test's own environment. Its
    // standard error goes to the test's. True when it runs.
    bool start(const QString& program, const QStringList& args = {}, const QStringList& env = {});
    // While waiting, run the event loop of the test too (so that servers, sockets and timers
    // of the test answer the peer meanwhile); by default a wait only reads the peer.
    void setServeEvents(bool serve) { serveEvents_ = serve; }

    void send(const QString& line);
    // The next line of the peer, without its line break; nothing when it did not come in
    // time or the peer ended without one.
    std::optional<QString> readLine(int timeoutMs = kAnswerMs);
    // Sends a line and reads the answer ("" when none came).
    QString ask(const QString& line, int timeoutMs = kAnswerMs);
    // The next line that starts with prefix; the lines before it are kept in seen().
    // "" when none came in time.
    QString waitLine(const QString& prefix, int timeoutMs = kAnswerMs);
    // The lines read while waiting for another one.
    const QStringList& seen() const { return seen_; }
    // Forgets the lines that have come in and not been read.
    void drain();

    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Closes the peer's input (many peers end when it closes).
    void closeInput() { process_.closeWriteChannel(); }
    // Waits for the peer to end of itself: true when it did in time.
    bool waitForExit(int timeoutMs = kAnswerMs);
    // Closes its input, waits for it to end and kills it when it does not in time. The exit
    // code, or -1 when it crashed or had to be killed.
    int finish(int timeoutMs = 20000);
    // Kills the peer at once (SIGKILL, as a workstation that loses its power) and collects it.
    void kill();
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    qint64 pid() const { return process_.processId(); }
    // The process itself, for what the helper does not cover.
    QProcess& process() { return process_; }

private:
    // Waits for more output or the peer's end; false when the deadline passed first.
    bool waitMore(const QDeadlineTimer& until);

    QProcess process_;
    QStringList seen_;
    bool serveEvents_ = false;
};

} // namespace testsupport
