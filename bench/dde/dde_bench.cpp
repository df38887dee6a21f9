// Round trips of the DDE layer: a server in a second process (forked before Qt starts
// in this one) and, for comparison, a server topic in the same process.
#include "platform/dde/dde.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// globals. After the fork each process has its own copy.
int g_argc = 1;
char g_name[] = "dde_bench";
char* g_argv[] = {g_name, nullptr};

const QString kBig = QString(4096, QLatin1Char('x'));

// A writable array, because mkdtemp replaces the X characters in place; afterwards it holds the
// real folder name.
char g_dir[] = "/tmp/dde-bench-XXXXXX";
pid_t g_child = -1;
// The write end of a pipe that carries no data. Its closing, by tearDown or by the system when
// this process dies, tells the server to quit.
int g_life = -1;

// Ends the server and removes the socket folder.
void tearDown()
{
    ::close(g_life);
    // Waits for the server to end before its folder is removed, and leaves no zombie process.
    int status = 0;
    ::waitpid(g_child, &status, 0);
    QDir(QString::fromLocal8Bit(g_dir)).removeRecursively();
}

// The forked server: serves until this process ends (its pipe closes).
[[noreturn]] void serveChild(int readyFd, int lifeFd)
{
    QCoreApplication app(g_argc, g_argv);
    dde::ServerTopic topic(QStringLiteral("BenchB"), QStringLiteral("PlugT"));
    topic.addItem(QStringLiteral("Stan"), QStringLiteral("wartość"));
    topic.addItem(QStringLiteral("Duzy"), kBig);
    topic.addItem(QStringLiteral("TalkMaster"));
    topic.addItem(QStringLiteral("FlyHLine"));
    // The number makes each answer differ from the one before: USERNAME1, then USERNAME2.
    int n = 0;
    topic.onExecute
        = [&](const QString& cmd, int&) { topic.setItem(QStringLiteral("TalkMaster"), cmd + QString::number(++n)); };
    // Ends without sending the ready byte, so the parent's read meets the end of the pipe and
    // setUp returns false. _Exit skips the exit handlers and static destructors copied from the
    // parent.
    if (!topic.open()) std::_Exit(1);
    // A pipe whose write end is closed counts as readable, which fires the notifier and ends
    // app.exec.
    QSocketNotifier life(lifeFd, QSocketNotifier::Read);
    QObject::connect(&life, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Sent only once the topic is open, so that the parent can't try to link before the server is
    // there.
    const char r = 'R';
    (void)!::write(readyFd, &r, 1);
    app.exec();
    std::_Exit(0);
}

// Starts the server once for the whole process. The result is kept, a failure too, so later
// benchmarks skip instead of trying again. XDG_RUNTIME_DIR is set before the fork, which gives
// both processes the same folder.
bool setUp()
{
    static bool ready = [] {
        if (!::mkdtemp(g_dir)) return false;
        ::setenv("XDG_RUNTIME_DIR", g_dir, 1);
        int ready[2], life[2];
        if (::pipe(ready) != 0 || ::pipe(life) != 0) return false;
        const pid_t pid = ::fork();
        // Each side closes the ends it doesn't use. If the child kept life[1], it would hold its
        // own life pipe open and never see the end; if the parent kept ready[1], its read would
        // hang when the child died early.
        if (pid == 0) {
            ::close(ready[0]);
            ::close(life[1]);
            serveChild(ready[1], life[0]);
        }
        ::close(ready[1]);
        ::close(life[0]);
        g_child = pid;
        g_life = life[1];
        // Registered after the fork, so only the parent runs it, and before the wait for the ready
        // byte, so a failed start is cleaned up too.
        std::atexit(tearDown);
        char r = 0;
        if (::read(ready[0], &r, 1) != 1 || r != 'R') return false;
        // Not deleted: it has to last as long as the links of the benchmarks, up to the end of the
        // process.
        new QCoreApplication(g_argc, g_argv);
        return true;
    }();
    return ready;
}

// Topic and item are set first, because setting the mode is what connects. Mode 1 is an automatic
// link, 2 a manual one; null means that the connection failed.
std::unique_ptr<dde::ClientLink> link(const QString& topic, const QString& item, int mode)
{
    auto l = std::make_unique<dde::ClientLink>();
    l->setLinkTopic(topic);
    l->setLinkItem(item);
    if (!l->setLinkMode(mode)) return nullptr;
    return l;
}

void BM_RequestOtherProcess(benchmark::State& state)
{
    if (!setUp()) return state.SkipWithError("no server");
    // Argument 0 requests the short text, 1 the one of 4096 characters; the difference shows the
    // cost of the size.
    auto l = link(QStringLiteral("BenchB|PlugT"), state.range(0) ? QStringLiteral("Duzy") : QStringLiteral("Stan"), 2);
    if (!l) return state.SkipWithError("no link");
    for (auto _ : state) {
        if (!l->linkRequest()) return state.SkipWithError("request failed");
        benchmark::DoNotOptimize(l->value().size());
    }
}
BENCHMARK(BM_RequestOtherProcess)->Arg(0)->Arg(1)->ArgName("big");

void BM_PokeOtherProcess(benchmark::State& state)
{
    if (!setUp()) return state.SkipWithError("no server");
    auto l = link(QStringLiteral("BenchB|PlugT"), QStringLiteral("FlyHLine"), 2);
    if (!l) return state.SkipWithError("no link");
    int n = 0;
    for (auto _ : state) {
        // The counter at the end makes every poked value a new one.
        l->setValue(QStringLiteral("MAG,44,1755,8505,540,") + QString::number(++n));
        if (!l->linkPoke()) return state.SkipWithError("poke failed");
    }
}
BENCHMARK(BM_PokeOtherProcess);

// An execute whose answer the server writes into TalkMaster, which arrives through the
// automatic link before the execute returns (the waited command of the suite).
void BM_ExecuteWithAnswer(benchmark::State& state)
{
    if (!setUp()) return state.SkipWithError("no server");
    auto l = link(QStringLiteral("BenchB|PlugT"), QStringLiteral("TalkMaster"), 1);
    if (!l) return state.SkipWithError("no link");
    for (auto _ : state) {
        if (!l->linkExecute(QStringLiteral("USERNAME"))) return state.SkipWithError("execute failed");
        benchmark::DoNotOptimize(l->value().size());
    }
}
BENCHMARK(BM_ExecuteWithAnswer);

// The presence test: open a manual link (connect, peer check, greeting) and end it.
void BM_PresenceTest(benchmark::State& state)
{
    if (!setUp()) return state.SkipWithError("no server");
    dde::ClientLink l;
    l.setLinkTopic(QStringLiteral("BenchB|PlugT"));
    l.setLinkItem(QStringLiteral("Plug"));
    for (auto _ : state) {
        if (!l.setLinkMode(2)) return state.SkipWithError("no server");
        // Mode 0 ends the link, so that the next pass has to connect again.
        l.setLinkMode(0);
    }
}
BENCHMARK(BM_PresenceTest);

void BM_RequestSameProcess(benchmark::State& state)
{
    if (!setUp()) return state.SkipWithError("no server");
    // Named BenchA to keep it apart from the forked server's BenchB. It is declared before the
    // link, so the link is destroyed first.
    dde::ServerTopic topic(QStringLiteral("BenchA"), QStringLiteral("PlugT"));
    topic.addItem(QStringLiteral("Stan"), QStringLiteral("wartość"));
    if (!topic.open()) return state.SkipWithError("no topic");
    auto l = link(QStringLiteral("BenchA|PlugT"), QStringLiteral("Stan"), 2);
    if (!l) return state.SkipWithError("no link");
    for (auto _ : state) {
        if (!l->linkRequest()) return state.SkipWithError("request failed");
    }
}
BENCHMARK(BM_RequestSameProcess);

} // namespace
