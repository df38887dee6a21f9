// Conversations between real processes: this test process is program A, dde_peer is
// program B (and C). Every test has its own socket folder (XDG_RUNTIME_DIR in a
// temporary folder). Waits run the event loop until an event arrives; the guards only
// end a test that would otherwise hang.
#include "platform/dde/channel.h"
#include "platform/dde/dde.h"
#include "platform/dde/frame.h"
#include "platform/testsupport/peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using dde::ClientLink;
using dde::Error;
using dde::ServerTopic;
using dde::Status;

namespace {

constexpr int kGuardMs = 30000;

// Runs the event loop until cond holds (or the guard ends it); true when it holds.
// (processEvents with a time limit does not wait for events: a tick wakes the untimed one.)
bool spinUntil(const std::function<bool()>& cond, int guardMs = kGuardMs)
{
    QDeadlineTimer guard(guardMs);
    QTimer tick;
    tick.start(5);
    while (!cond()) {
        if (guard.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString testsDir() { return QCoreApplication::applicationDirPath(); }

QString binDir()
{
    const QByteArray env = qgetenv("SUITE_BIN_DIR");
    return env.isEmpty() ? testsDir() + QStringLiteral("/../bin") : QString::fromLocal8Bit(env);
}

// Program B: a dde_peer process with line-wise stdout. Its waits run the event loop, so
// that the test's own servers and links answer it meanwhile.
class Peer : public testsupport::PeerProcess {
public:
    Peer() { setServeEvents(true); }

    // Starts "dde_peer serve app topic items..." and waits for its READY line.
    bool serve(const QString& app, const QString& topic, const QStringList& items = {}, const QStringList& env = {})
    {
        start(QStringList{QStringLiteral("serve"), app, topic} + items, env);
        path = waitLine(QStringLiteral("READY ")).mid(6);
        return !path.isEmpty();
    }
    void start(const QStringList& args, const QStringList& env = {})
    {
        PeerProcess::start(QStringLiteral("dde_peer"), args, env);
    }
    // The next line that begins with prefix ("" when the peer ended or the guard ran out).
    QString waitLine(const QString& prefix) { return PeerProcess::waitLine(prefix, kGuardMs); }

    QString path;
};

// Changes the process's user before exec (the nobody user of Debian).
void becomeNobody()
{
    ::setgroups(0, nullptr);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(97);
}

class Dde : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "platform_dde_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        ASSERT_TRUE(run_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run_.path()));
    }

    QTemporaryDir run_;
};

// Every frame that arrives on a raw non-blocking socket until its peer closes it.
std::vector<dde::Frame> framesUntilEnd(int fd)
{
    dde::FrameDecoder decoder;
    bool ended = false;
    spinUntil([&] {
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0) decoder.feed(buf, std::size_t(n));
        ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        return ended;
    });
    std::vector<dde::Frame> frames;
    dde::Frame f;
    while (decoder.next(f) == dde::FrameDecoder::Ready) frames.push_back(f);
    if (!ended) frames.push_back({dde::Kind::Hello, 99, {QStringLiteral("still open")}});
    return frames;
}

// The peak resident memory of a process in KiB (VmHWM), -1 when unknown.
long peakKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A link with counters of its events.
struct Watched {
    ClientLink link;
    int opens = 0, closes = 0, notifies = 0;
    QList<int> errors;
    QStringList values;

    Watched(const QString& topic, const QString& item)
    {
        link.setLinkTopic(topic);
        link.setLinkItem(item);
        link.onLinkOpen = [this] { ++opens; };
        link.onLinkClose = [this] { ++closes; };
        link.onLinkNotify = [this] { ++notifies; };
        link.onLinkError = [this](int e) { errors << e; };
        link.onValue = [this](const QString& v) { values << v; };
    }
};

} // namespace

TEST_F(Dde, NotifyLinkIsToldOfChangeAndReadsItWithRequest)
{
    Peer b;
    ASSERT_TRUE(b.serve(QStringLiteral("ProgB"), QStringLiteral("PlugT"), {QStringLiteral("Stan=pierwszy")}));

    Watched a(QStringLiteral("ProgB|PlugT"), QStringLiteral("Stan"));
    ASSERT_TRUE(a.link.setLinkMode(3));
    EXPECT_EQ(a.opens, 1);
    EXPECT_TRUE(a.link.value().isEmpty()); // notify mode brings no value by itself

    b.send(QStringLiteral("set Stan zażółć gęślą jaźń"));
    ASSERT_TRUE(spinUntil([&] { return a.notifies == 1; }));
    EXPECT_TRUE(a.link.value().isEmpty());
    ASSERT_TRUE(a.link.linkRequest());
    EXPECT_EQ(a.link.value(), QString::fromUtf8("zażółć gęślą jaźń"));

    // Setting the item to the value it already has is no change.
    b.send(QStringLiteral("set Stan zażółć gęślą jaźń"));
    b.waitLine(QStringLiteral("DONE"));
    b.send(QStringLiteral("set Stan trzeci"));
    ASSERT_TRUE(spinUntil([&] { return a.notifies == 2; }));
    ASSERT_TRUE(a.link.linkRequest());
    EXPECT_EQ(a.link.value(), QStringLiteral("trzeci"));
    EXPECT_EQ(a.notifies, 2);
}

TEST_F(Dde, AutomaticLinkFollowsEveryChange)
{
    Peer b;
    ASSERT_TRUE(b.serve(QStringLiteral("ProgB"), QStringLiteral("PlugT"), {QStringLiteral("Stan=pierwszy")}));

    Watched first(QStringLiteral("ProgB|PlugT"), QStringLiteral("Stan"));
    Watched second(QStringLiteral("progb|PLUGT"), QStringLiteral("stan")); // names without regard to case
    ASSERT_TRUE(first.link.setLinkMode(1));
    EXPECT_EQ(first.link.value(), QStringLiteral("pierwszy")); // the value arrives with the link
    ASSERT_TRUE(second.link.setLinkMode(1));

    const QStringList changes = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(""), QStringLiteral("ą ę")};
    for (const QString& v : changes) {
        const qsizetype before = first.values.size();
        b.send(QStringLiteral("set Stan ") + v);
        ASSERT_TRUE(spinUntil([&] { return first.values.size() == before + 1; })) << v.toStdString();
        EXPECT_EQ(first.link.value(), v);
    }
    EXPECT_EQ(first.values, QStringList{QStringLiteral("pierwszy")} + changes);

    // Ending one of the two links of this program leaves the other one hot.
    ASSERT_TRUE(spinUntil([&] { return second.values.size() == first.values.size(); }));
    ASSERT_TRUE(second.link.setLinkMode(0));
    EXPECT_EQ(second.closes, 1);
    b.send(QStringLiteral("set Stan ostatni"));
    ASSERT_TRUE(spinUntil([&] { return first.link.value() == QStringLiteral("ostatni"); }));
    EXPECT_EQ(second.link.value(), QStringLiteral("ą ę"));
}

TEST_F(Dde, ExecuteAnswerIsInTheAutomaticLinkWhenExecuteReturns)
{
    Peer b;
    ASSERT_TRUE(b.serve(QStringLiteral("ProgB"), QStringLiteral("PlugT")));
    Watched slave(QStringLiteral("ProgB|PlugT"), QStringLiteral("TalkMaster"));
    ASSERT_TRUE(slave.link.setLinkMode(1));

    // No event loop runs between the execute and the checks.
    const QStringList commands
        = {QStringLiteral("USERNAME"), QStringLiteral("ACTIVATE"), QStringLiteral("DKFIND,A,0000012")};
    for (const QString& cmd : commands) {
        ASSERT_TRUE(slave.link.linkExecute(cmd)) << cmd.toStdString();
        EXPECT_EQ(slave.link.value(), QStringLiteral("OK:") + cmd);
    }
    ASSERT_TRUE(slave.link.linkExecute(QString::fromUtf8("SET,TalkMaster,Jan Kowalski-Wróbel")));
    EXPECT_EQ(slave.link.value(), QString::fromUtf8("Jan Kowalski-Wróbel"));

    // A refused execute is an error of its own kind and leaves the answer as it was.
    const Status st = slave.link.linkExecute(QStringLiteral("CANCEL"));
    EXPECT_EQ(st.error, Error::NotPerformed);
    EXPECT_EQ(slave.link.value(), QString::fromUtf8("Jan Kowalski-Wróbel"));
    EXPECT_EQ(slave.link.linkMode(), 1);
}

TEST_F(Dde, CalledProgramCallsBackDuringTheExecute)
{
    Peer b;
    ASSERT_TRUE(b.serve(QStringLiteral("ProgB"), QStringLiteral("PlugT"), {QStringLiteral("Stan=z B")}));

    // Program A's own endpoint: its handler asks B for an item while B is still
    // waiting for A's answer (two levels of nesting on each side).
    ServerTopic self(QStringLiteral("ProgA"), QStringLiteral("PlugT"));
    self.addItem(QStringLiteral("TalkMaster"));
    int executes = 0;
    self.onExecute = [&](const QString& cmd, int& cancel) {
        ++executes;
        ClientLink back;
        back.setLinkTopic(QStringLiteral("ProgB|PlugT"));
        back.setLinkItem(QStringLiteral("Stan"));
        Status st = back.setLinkMode(2);
        if (st) st = back.linkRequest();
        self.setItem(QStringLiteral("TalkMaster"),
                     QStringLiteral("PONG:") + cmd + QLatin1Char(':')
                         + (st ? back.value() : QString::number(st.number())));
        cancel = 0;
    };
    ASSERT_TRUE(self.open());

    Watched slave(QStringLiteral("ProgB|PlugT"), QStringLiteral("TalkMaster"));
    slave.link.setLinkTimeout(100);
    ASSERT_TRUE(slave.link.setLinkMode(1));
    const Status st = slave.link.linkExecute(QStringLiteral("CALL,ProgA|PlugT,PING"));
    ASSERT_TRUE(st) << st.text.toStdString();
    EXPECT_EQ(executes, 1);
    EXPECT_EQ(slave.link.value(), QStringLiteral("BACK:PONG:PING:z B"));
}

TEST_F(Dde, KilledServerBreaksTheLinkAndANewServerIsFoundAgain)
{
    auto b = std::make_unique<Peer>();
    ASSERT_TRUE(b->serve(QStringLiteral("ProgB"), QStringLiteral("PlugT"), {QStringLiteral("Stan=stary")}));
    const QString path = b->path;

    Watched a(QStringLiteral("ProgB|PlugT"), QStringLiteral("Stan"));
    ASSERT_TRUE(a.link.setLinkMode(1));
    b->kill();

    const Status st = a.link.linkRequest();
    EXPECT_FALSE(st);
    EXPECT_TRUE(st.error == Error::PeerQuit || st.error == Error::NoChannel) << st.number();
    EXPECT_EQ(a.closes, 1);
    EXPECT_EQ(a.link.linkMode(), 0);
    EXPECT_TRUE(QFileInfo::exists(path)); // the dead server's socket file stays behind

    // A new B replaces the stale socket file and is found by the same link.
    Peer b2;
    ASSERT_TRUE(b2.serve(QStringLiteral("ProgB"), QStringLiteral("PlugT"), {QStringLiteral("Stan=nowy")}));
    EXPECT_EQ(b2.path, path);
    ASSERT_TRUE(a.link.setLinkMode(1));
    EXPECT_EQ(a.link.value(), QStringLiteral("nowy"));
    EXPECT_EQ(a.opens, 2);
}

TEST_F(Dde, ServerKilledDuringACallBreaksTheCallAtOnce)
{
    Peer b;
    ASSERT_TRUE(b.serve(QStringLiteral("ProgB"), QStringLiteral("PlugT")));
    Watched a(QStringLiteral("ProgB|PlugT"), QStringLiteral("TalkMaster"));
    a.link.setLinkTimeout(-1); // the longest wait: only the broken link can end the call
    ASSERT_TRUE(a.link.setLinkMode(1));

    // B hangs in its handler; it is killed from the event loop while A waits.
    const qint64 pid = b.pid();
    QTimer::singleShot(0, [pid] { ::kill(pid_t(pid), SIGKILL); });
    const Status st = a.link.linkExecute(QStringLiteral("HANG"));
    EXPECT_EQ(st.error, Error::PeerQuit);
    EXPECT_EQ(a.closes, 1);
    EXPECT_EQ(a.link.linkMode(), 0);
}

TEST_F(Dde, ServerThatEndsInsideItsOwnHandlerBreaksTheLink)
{
    // Like "TERMINATE": the handler ends the whole endpoint before answering.
    auto* topic = new ServerTopic(QStringLiteral("Konczy"), QStringLiteral("PlugT"));
    topic->addItem(QStringLiteral("TalkMaster"), QStringLiteral("start"));
    topic->onExecute = [&](const QString&, int&) {
        topic->setItem(QStringLiteral("TalkMaster"), QStringLiteral("koniec"));
        delete topic;
        topic = nullptr;
    };
    ASSERT_TRUE(topic->open());
    const QString path = topic->path();
    Watched hot(QStringLiteral("Konczy|PlugT"), QStringLiteral("TalkMaster"));
    ASSERT_TRUE(hot.link.setLinkMode(1));
    Watched other(QStringLiteral("Konczy|PlugT"), QStringLiteral("TalkMaster"));
    ASSERT_TRUE(other.link.setLinkMode(3));

    const Status st = hot.link.linkExecute(QStringLiteral("TERMINATE"));
    EXPECT_EQ(st.error, Error::PeerQuit);
    EXPECT_EQ(topic, nullptr);
    EXPECT_EQ(hot.values, (QStringList{QStringLiteral("start"), QStringLiteral("koniec")}));
    EXPECT_EQ(hot.closes, 1);
    EXPECT_EQ(other.closes, 1);
    EXPECT_EQ(other.link.linkMode(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(Dde, PresenceTestFailsAtOnceWhenNobodyListens)
{
    Watched plug(QStringLiteral("Nikt|PlugT"), QStringLiteral("Plug"));
    plug.link.setLinkTimeout(-1); // a wait would hang the test
    const Status st = plug.link.setLinkMode(2);
    EXPECT_EQ(st.error, Error::NoServer);
    EXPECT_FALSE(st.text.isEmpty());
    EXPECT_EQ(plug.link.linkMode(), 0);
    EXPECT_EQ(plug.opens, 0);

    // A socket file left by a server that died answers nobody either.
    ASSERT_TRUE(dde::ensureSocketFolder());
    const QString path = dde::socketPath(QStringLiteral("Martwy"), QStringLiteral("PlugT"));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        std::memcpy(addr.sun_path, p.constData(), std::size_t(p.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::listen(fd, 1);
        ::close(fd); // no unlink: the file stays, stale
    }
    Watched stale(QStringLiteral("Martwy|PlugT"), QStringLiteral("Plug"));
    stale.link.setLinkTimeout(-1);
    EXPECT_EQ(stale.link.setLinkMode(2).error, Error::NoServer);
    QString name;
    EXPECT_EQ(dde::probeServer(path, 1000, &name).error, Error::NoServer);

    // A server on that topic takes the stale file over; a second one is refused.
    ServerTopic server(QStringLiteral("Martwy"), QStringLiteral("PlugT"));
    server.addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
    ASSERT_TRUE(server.open());
    ServerTopic twin(QStringLiteral("MARTWY"), QStringLiteral("plugt"));
    EXPECT_EQ(twin.open().error, Error::InUse);
    ASSERT_TRUE(stale.link.setLinkMode(2));
    ASSERT_TRUE(stale.link.linkRequest());
    EXPECT_EQ(stale.link.value(), QStringLiteral("Plug"));
    EXPECT_TRUE(dde::probeServer(path, 1000, &name));
    EXPECT_EQ(name, QStringLiteral("Martwy|PlugT"));

    // Closing the server removes its socket file.
    stale.link.setLinkMode(0);
    server.close();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(Dde, TimeOutIsItsOwnErrorAndTheLinkGoesOn)
{
    Peer b;
    ASSERT_TRUE(b.serve(QStringLiteral("ProgB"), QStringLiteral("PlugT")));
    Watched a(QStringLiteral("ProgB|PlugT"), QStringLiteral("TalkMaster"));
    a.link.setLinkTimeout(3); // 0.3 s
    ASSERT_TRUE(a.link.setLinkMode(1));

    const Status st = a.link.linkExecute(QStringLiteral("HANG"));
    EXPECT_EQ(st.error, Error::Timeout);
    EXPECT_EQ(st.number(), 286);
    EXPECT_EQ(a.link.linkMode(), 1);
    EXPECT_EQ(a.closes, 0);

    // B answers late: the late acknowledgement is dropped, the answer still arrives in
    // the hot link, and the next call gets its own answer.
    b.send(QStringLiteral("release"));
    ASSERT_TRUE(spinUntil([&] { return a.link.value() == QStringLiteral("RELEASED"); }));
    a.link.setLinkTimeout(50);
    ASSERT_TRUE(a.link.linkExecute(QStringLiteral("PING")));
    EXPECT_EQ(a.link.value(), QStringLiteral("OK:PING"));

    // A server that is stopped still takes the connection but never greets: opening a
    // new conversation times out rather than failing as absent.
    a.link.setLinkMode(0);
    ::kill(pid_t(b.pid()), SIGSTOP);
    Watched late(QStringLiteral("ProgB|PlugT"), QStringLiteral("Plug"));
    late.link.setLinkTimeout(2);
    EXPECT_EQ(late.link.setLinkMode(2).error, Error::Timeout);
    EXPECT_EQ(late.link.linkMode(), 0);
    ::kill(pid_t(b.pid()), SIGCONT);
    late.link.setLinkTimeout(50);
    EXPECT_TRUE(late.link.setLinkMode(2));
}

TEST_F(Dde, ValueTooLongForOneFrameIsRefused)
{
    ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("PlugT"));
    s.addItem(QStringLiteral("Duzy"), QString(int(dde::kMaxFrameBody), QLatin1Char('x')));
    s.addItem(QStringLiteral("Maly"), QStringLiteral("m"));
    ASSERT_TRUE(s.open());
    ClientLink link;
    link.setLinkTopic(QStringLiteral("Serwer|PlugT"));
    link.setLinkItem(QStringLiteral("Duzy"));
    ASSERT_TRUE(link.setLinkMode(2));
    EXPECT_EQ(link.linkRequest().error, Error::NotPerformed);
    link.setValue(QString(int(dde::kMaxFrameBody), QLatin1Char('y')));
    EXPECT_EQ(link.linkPoke().error, Error::NotPerformed);
    // The conversation goes on.
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("Maly")));
    ASSERT_TRUE(link.linkRequest());
    EXPECT_EQ(link.value(), QStringLiteral("m"));
}

TEST_F(Dde, PokeSetsTheItemAndReachesHotLinks)
{
    ServerTopic rd(QStringLiteral("Menedżer"), QStringLiteral("DDETalk"));
    rd.addItem(QStringLiteral("PrCommand"), QStringLiteral("?"));
    QStringList poked;
    rd.onPoke = [&](const QString& item, const QString& value) { poked << item + QLatin1Char('=') + value; };
    ASSERT_TRUE(rd.open());

    Watched hot(QString::fromUtf8("MENEDŻER|ddetalk"), QStringLiteral("PrCommand"));
    ASSERT_TRUE(hot.link.setLinkMode(1));
    EXPECT_EQ(hot.link.value(), QStringLiteral("?"));

    Watched line(QString::fromUtf8("menedżer|DDETalk"), QStringLiteral("prcommand"));
    ASSERT_TRUE(line.link.setLinkMode(2));
    const QString cmd = QStringLiteral("<R RP7VIEW,C:\\RAPORTY\\FAKTURA.VQR ,DOKUMENT, 12,Dokument,0> ");
    line.link.setValue(cmd);
    ASSERT_TRUE(line.link.linkPoke());
    EXPECT_EQ(poked, QStringList{QStringLiteral("PrCommand=") + cmd});
    EXPECT_EQ(rd.item(QStringLiteral("PrCommand")), cmd);
    EXPECT_EQ(hot.link.value(), cmd); // pushed before the poke was acknowledged

    // The server's own change of the item reaches the hot link too.
    rd.setItem(QStringLiteral("PrCommand"), QStringLiteral("?"));
    ASSERT_TRUE(spinUntil([&] { return hot.link.value() == QStringLiteral("?"); }));
}

TEST_F(Dde, RefusedOperationsAreReportedAsSuch)
{
    ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("PlugT"));
    s.addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
    ASSERT_TRUE(s.open());

    Watched missing(QStringLiteral("Serwer|PlugT"), QStringLiteral("Brak"));
    EXPECT_EQ(missing.link.setLinkMode(1).error, Error::NotPerformed); // hot link on no item
    EXPECT_EQ(missing.link.linkMode(), 0);
    EXPECT_EQ(missing.opens, 0);
    EXPECT_EQ(missing.link.setLinkMode(3).error, Error::NotPerformed);
    ASSERT_TRUE(missing.link.setLinkMode(2)); // a manual link needs only the server
    EXPECT_EQ(missing.link.linkRequest().error, Error::NotPerformed);
    missing.link.setValue(QStringLiteral("x"));
    EXPECT_EQ(missing.link.linkPoke().error, Error::NotPerformed);
    EXPECT_FALSE(s.hasItem(QStringLiteral("Brak")));
    // A topic without an execute handler refuses every execute.
    EXPECT_EQ(missing.link.linkExecute(QStringLiteral("ACTIVATE")).error, Error::NotPerformed);
    EXPECT_EQ(missing.link.linkMode(), 2);
}

TEST_F(Dde, WrongTopicsModesAndClosedLinksFail)
{
    struct Case {
        const char* topic;
        int mode;
        Error expected;
    };
    const std::vector<Case> cases = {
        {"", 2, Error::BadTopic},
        {"Solvshell", 2, Error::BadTopic},
        {"|PlugT", 2, Error::BadTopic},
        {"Solvshell|", 1, Error::BadTopic},
        {"a|b|c", 2, Error::BadTopic},
        {"Solvshell|PlugT", 4, Error::InvalidValue},
        {"Solvshell|PlugT", -1, Error::InvalidValue},
    };
    for (const Case& c : cases) {
        ClientLink link;
        link.setLinkTopic(QString::fromUtf8(c.topic));
        link.setLinkItem(QStringLiteral("Plug"));
        EXPECT_EQ(link.setLinkMode(c.mode).error, c.expected) << c.topic << " " << c.mode;
        EXPECT_EQ(link.linkMode(), 0);
    }
    ClientLink closed;
    EXPECT_EQ(closed.linkRequest().error, Error::NoChannel);
    EXPECT_EQ(closed.linkPoke().error, Error::NoChannel);
    EXPECT_EQ(closed.linkExecute(QStringLiteral("X")).error, Error::NoChannel);
    EXPECT_TRUE(closed.setLinkMode(0)); // ending no link is no error
}

TEST_F(Dde, MalformedFramesBreakTheConnectionWithALinkError)
{
    // A hand-made server that greets and then sends garbage.
    ASSERT_TRUE(dde::ensureSocketFolder());
    Status st;
    unsigned long long inode = 0;
    const int lfd
        = dde::net::listenPath(dde::socketPath(QStringLiteral("Zepsuty"), QStringLiteral("PlugT")), &st, &inode);
    ASSERT_GE(lfd, 0);
    int cfd = -1;
    QSocketNotifier accepting(lfd, QSocketNotifier::Read);
    QObject::connect(&accepting, &QSocketNotifier::activated, [&] {
        cfd = ::accept(lfd, nullptr, nullptr);
        const QByteArray hello = dde::encodeFrame(
            {dde::Kind::Hello, 0, {QStringLiteral("1"), QStringLiteral("Zepsuty"), QStringLiteral("PlugT")}});
        ASSERT_EQ(::write(cfd, hello.constData(), std::size_t(hello.size())), hello.size());
    });
    Watched a(QStringLiteral("Zepsuty|PlugT"), QStringLiteral("Plug"));
    ASSERT_TRUE(a.link.setLinkMode(2));
    const char garbage[] = "\x08\x00\x00\x00\x63\x00\x00\x00\x00\x00\x00\x00";
    ASSERT_EQ(::write(cfd, garbage, sizeof(garbage) - 1), ssize_t(sizeof(garbage) - 1));
    ASSERT_TRUE(spinUntil([&] { return a.closes == 1; }));
    EXPECT_EQ(a.errors, QList<int>{int(Error::BadData)});
    EXPECT_EQ(a.link.linkMode(), 0);
    accepting.setEnabled(false);
    ::close(cfd);
    ::close(lfd);

    // The other way: a client that sends garbage to a real server.
    ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("PlugT"));
    QList<int> serverErrors;
    s.onLinkError = [&](int e) { serverErrors << e; };
    ASSERT_TRUE(s.open());
    const int fd = dde::net::connectPath(s.path(), &st);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == 1; }));
    const char huge[] = "\xFF\xFF\xFF\x7F";
    ASSERT_EQ(::write(fd, huge, 4), 4);
    ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == 0; }));
    EXPECT_EQ(serverErrors, QList<int>{int(Error::BadData)});
    // The client is told why before the server closes: the greeting, then the fail.
    std::vector<dde::Frame> got = framesUntilEnd(fd);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, dde::Kind::Hello);
    EXPECT_EQ(got[1].kind, dde::Kind::Fail);
    EXPECT_EQ(got[1].id, 0u);
    EXPECT_EQ(got[1].field(0), QStringLiteral("290"));
    ::close(fd);

    // A client that sends a server an answer of its own is no client either.
    serverErrors.clear();
    const int fd2 = dde::net::connectPath(s.path(), &st);
    ASSERT_GE(fd2, 0);
    ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == 1; }));
    const QByteArray ack = dde::encodeFrame({dde::Kind::Ack, 7, {}});
    ASSERT_EQ(::write(fd2, ack.constData(), std::size_t(ack.size())), ack.size());
    got = framesUntilEnd(fd2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].kind, dde::Kind::Fail);
    EXPECT_EQ(got[1].field(0), QStringLiteral("290"));
    EXPECT_EQ(s.connectionCount(), 0);
    EXPECT_EQ(serverErrors, QList<int>{int(Error::BadData)});
    ::close(fd2);
}

TEST_F(Dde, ClientThatNeverReadsItsAnswersIsDroppedAndTheOthersAreServed)
{
    // The server in a process of its own, whose memory the test reads. The allocator of
    // the sanitizer build keeps little of what is freed, so that its peak shows what was
    // held at once.
    Peer server;
    ASSERT_TRUE(server.serve(QStringLiteral("Serwer"), QStringLiteral("PlugT"), {QStringLiteral("Stan=gotowy")},
                             {QStringLiteral("ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=8")}));
    ASSERT_EQ(server.ask(QStringLiteral("fill Duzy 1000000")), QStringLiteral("DONE"));
    ClientLink other;
    other.setLinkTopic(QStringLiteral("Serwer|PlugT"));
    other.setLinkItem(QStringLiteral("Duzy"));
    other.setLinkTimeout(600);
    ASSERT_TRUE(other.setLinkMode(2));
    ASSERT_TRUE(other.linkRequest());
    ASSERT_EQ(other.value().size(), 1000000);
    const long before = peakKiB(server.pid());
    ASSERT_GT(before, 0);

    // 400 requests for the 1 MB item, none of whose answers is read: held whole they
    // would take the server past 400 MB; it stays within tens.
    Peer flooder;
    flooder.start({QStringLiteral("flood"), server.path, QStringLiteral("Duzy"), QStringLiteral("400")});
    ASSERT_EQ(flooder.waitLine(QStringLiteral("SENT")), QStringLiteral("SENT"));
    ASSERT_EQ(server.waitLine(QStringLiteral("LINKERROR")), QStringLiteral("LINKERROR 302"));

    // The other client goes on being served, small items and large.
    ASSERT_TRUE(other.setLinkItem(QStringLiteral("Stan")));
    ASSERT_TRUE(other.linkRequest());
    EXPECT_EQ(other.value(), QStringLiteral("gotowy"));
    ASSERT_TRUE(other.setLinkItem(QStringLiteral("Duzy")));
    ASSERT_TRUE(other.linkRequest());
    EXPECT_EQ(other.value().size(), 1000000);
    const long after = peakKiB(server.pid());
    EXPECT_LT(after - before, 64 * 1024) << before << " KiB before the flood, " << after << " KiB after";

    // The flooder, reading at last, finds the answers that were on their way, the
    // reason it was dropped and the end.
    flooder.send(QStringLiteral("read"));
    ASSERT_EQ(flooder.waitLine(QStringLiteral("EOF")), QStringLiteral("EOF"));
    const QStringList lines = flooder.seen();
    EXPECT_EQ(lines.filter(QStringLiteral("FAIL")), QStringList{QStringLiteral("FAIL 302")});
    const QStringList data = lines.filter(QStringLiteral("DATA "));
    ASSERT_EQ(data.size(), 1);
    EXPECT_LT(data[0].mid(5).toInt(), 10);
    EXPECT_EQ(flooder.finish(), 0);
    EXPECT_EQ(server.finish(), 0);
}

// Writes all of data to a non-blocking socket, the event loop running while it is full;
// false when the other end went away first.
bool sendAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    bool gone = false;
    spinUntil([&] {
        while (done < data.size()) {
            const ssize_t n
                = ::send(fd, data.constData() + done, std::size_t(data.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += n;
                continue;
            }
            gone = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
            return gone;
        }
        return true;
    });
    return !gone && done == data.size();
}

TEST_F(Dde, UnfinishedFramesAreBoundedInBytesTimeAndConnections)
{
    const dde::Limits saved = dde::limits();
    struct Restore {
        dde::Limits l;
        ~Restore() { dde::limits() = l; }
    } restore{saved};
    ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("PlugT"));
    s.addItem(QStringLiteral("Stan"), QStringLiteral("gotowy"));
    QList<int> errors;
    s.onLinkError = [&](int e) { errors << e; };
    ASSERT_TRUE(s.open());
    Status st;
    auto connect = [&] {
        const int fd = dde::net::connectPath(s.path(), &st);
        EXPECT_GE(fd, 0);
        return fd;
    };
    // A poke of 900 000 characters; the clients send its first 600 000 bytes.
    const QByteArray poke
        = dde::encodeFrame({dde::Kind::Poke, 1, {QStringLiteral("Stan"), QString(900000, QLatin1Char('p'))}});
    const qsizetype part = 600000;

    // Bytes: two unfinished frames are held, a third beyond the program's bytes is not
    // (they leave room for one whole frame beside the other part).
    dde::limits().unfinishedBytes = std::size_t(poke.size() + part);
    const int c1 = connect(), c2 = connect(), c3 = connect();
    ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == 3; }));
    ASSERT_TRUE(sendAll(c1, poke.left(part)));
    ASSERT_TRUE(sendAll(c2, poke.left(part)));
    ASSERT_TRUE(spinUntil([&] { return dde::unfinishedBytes() == 2 * std::size_t(part); }));
    sendAll(c3, poke.left(part));
    ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == 2; }));
    EXPECT_EQ(errors, QList<int>{int(Error::Busy)});
    EXPECT_LE(dde::unfinishedBytes(), dde::limits().unfinishedBytes);
    std::vector<dde::Frame> got = framesUntilEnd(c3);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, dde::Kind::Hello);
    EXPECT_EQ(got[1].kind, dde::Kind::Fail);
    EXPECT_EQ(got[1].field(0), QStringLiteral("303"));
    ::close(c3);
    // A frame finished is handled, and its bytes are free again.
    ASSERT_TRUE(sendAll(c1, poke.mid(part)));
    ASSERT_TRUE(spinUntil([&] { return s.item(QStringLiteral("Stan")).size() == 900000; }));
    EXPECT_EQ(dde::unfinishedBytes(), std::size_t(part));
    ::close(c2);
    ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == 1 && dde::unfinishedBytes() == 0; }));

    // Time: a frame that does not arrive whole in time ends its connection.
    dde::limits().frameMs = 200;
    const int c4 = connect();
    ASSERT_TRUE(sendAll(c4, poke.left(1000)));
    got = framesUntilEnd(c4);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].kind, dde::Kind::Fail);
    EXPECT_EQ(got[1].field(0), QStringLiteral("290"));
    ::close(c4);
    EXPECT_EQ(errors, (QList<int>{int(Error::Busy), int(Error::BadData)}));

    // Connections: one beyond the number is refused, with the reason, while none of
    // them is quiet (each holds a frame on its way), and a link finds the server busy
    // until one is quiet again: then the quiet one makes room.
    ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == 1; }));
    dde::limits().connections = 2;
    dde::limits().frameMs = saved.frameMs;
    const int c5 = connect();
    ASSERT_TRUE(sendAll(c1, poke.left(part)));
    ASSERT_TRUE(sendAll(c5, poke.left(part)));
    ASSERT_TRUE(spinUntil([&] { return dde::unfinishedBytes() == 2 * std::size_t(part); }));
    const int c6 = connect();
    got = framesUntilEnd(c6);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, dde::Kind::Fail);
    EXPECT_EQ(got[0].field(0), QStringLiteral("303"));
    ::close(c6);
    Watched a(QStringLiteral("Serwer|PlugT"), QStringLiteral("Stan"));
    EXPECT_EQ(a.link.setLinkMode(2).error, Error::Busy);
    ASSERT_TRUE(sendAll(c5, poke.mid(part)));
    ASSERT_TRUE(spinUntil([&] { return dde::unfinishedBytes() == std::size_t(part); }));
    ASSERT_TRUE(a.link.setLinkMode(2));
    ASSERT_TRUE(a.link.linkRequest());
    EXPECT_EQ(a.link.value().size(), 900000);
    got = framesUntilEnd(c5); // ended to make room, with the reason
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().kind, dde::Kind::Fail);
    EXPECT_EQ(got.back().field(0), QStringLiteral("303"));
    ::close(c5);
    ::close(c1);
}

// A hundred connections that say nothing hold no client of the topic out: each one
// beyond the number ends the one quiet longest, and a client that talks is served at
// once (its link, requests and a hot link), with every hot link kept.
TEST_F(Dde, IdleConnectionsNeverLockOutAClientThatTalks)
{
    ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("Bezczynni"));
    s.addItem(QStringLiteral("Stan"), QStringLiteral("gotowy"));
    s.keepLinksOf(QStringLiteral("Stan"));
    QList<int> errors;
    s.onLinkError = [&](int e) { errors << e; };
    ASSERT_TRUE(s.open());
    Watched early(QStringLiteral("Serwer|Bezczynni"), QStringLiteral("Stan"));
    ASSERT_TRUE(early.link.setLinkMode(1)); // a kept hot link made before the idle ones came
    std::vector<int> idle;
    for (int i = 0; i < 100; ++i) {
        Status st;
        const int fd = dde::net::connectPath(s.path(), &st);
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    // The early kept link is counted apart from the number.
    const int most = dde::limits().connections + 1;
    ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == most; }));
    Watched talker(QStringLiteral("Serwer|Bezczynni"), QStringLiteral("Stan"));
    ASSERT_TRUE(talker.link.setLinkMode(2));
    ASSERT_TRUE(talker.link.linkRequest());
    EXPECT_EQ(talker.link.value(), QStringLiteral("gotowy"));
    s.setItem(QStringLiteral("Stan"), QStringLiteral("zmieniony"));
    ASSERT_TRUE(spinUntil([&] { return early.link.value() == QStringLiteral("zmieniony"); }));
    EXPECT_EQ(s.linkCount(QStringLiteral("Stan")), 1);
    EXPECT_LE(s.connectionCount(), most);
    EXPECT_TRUE(errors.isEmpty()); // no peer misbehaved
    // The first idle connection was ended with the reason.
    const std::vector<dde::Frame> got = framesUntilEnd(idle.front());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, dde::Kind::Hello);
    EXPECT_EQ(got[1].kind, dde::Kind::Fail);
    EXPECT_EQ(got[1].field(0), QStringLiteral("303"));
    for (int fd : idle) ::close(fd);
}

// Crowds that took a hot link and then say nothing, or never read what the topic sends them:
// each connection beyond the number ends the one silent longest, whatever link it holds, so a
// client that talks is served; the hot link the topic keeps stands through it all.
TEST_F(Dde, SilentOrNonReadingHotLinkedCrowdsNeverLockOutAClient)
{
    const dde::Limits saved = dde::limits();
    dde::limits().connections = 8;
    const QByteArray advise = dde::encodeFrame({dde::Kind::Advise, 1, {QStringLiteral("Stan")}});
    for (const bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "silent" : "never reading");
        ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("Tlum"));
        s.addItem(QStringLiteral("Stan"), QStringLiteral("gotowy"));
        s.addItem(QStringLiteral("HotLine"));
        s.keepLinksOf(QStringLiteral("HotLine"));
        ASSERT_TRUE(s.open());
        Watched own(QStringLiteral("Serwer|Tlum"), QStringLiteral("HotLine"));
        ASSERT_TRUE(own.link.setLinkMode(1));
        std::vector<int> crowd;
        // One more than the number (the kept link is counted apart).
        for (int i = 0; i <= dde::limits().connections; ++i) {
            Status st;
            const int fd = dde::net::connectPath(s.path(), &st);
            ASSERT_GE(fd, 0) << i;
            ASSERT_TRUE(sendAll(fd, advise));
            crowd.push_back(fd);
            ASSERT_TRUE(spinUntil([&] {
                return s.linkCount(QStringLiteral("Stan")) == std::min(i + 1, dde::limits().connections);
            })) << i;
        }
        if (!reading) {
            // The topic's changes pile up unread on every connection of the crowd.
            for (int i = 0; i < 4; ++i) s.setItem(QStringLiteral("Stan"), QString(400000, QChar('a' + i)));
        }
        // A newcomer of its own connection asks for the item and gets it.
        Status st;
        const int talker = dde::net::connectPath(s.path(), &st);
        ASSERT_GE(talker, 0);
        ASSERT_TRUE(sendAll(talker, dde::encodeFrame({dde::Kind::Request, 2, {QStringLiteral("Stan")}})));
        dde::FrameDecoder decoder;
        dde::Frame answer;
        bool answered = false;
        spinUntil([&] {
            char buf[65536];
            const ssize_t n = ::recv(talker, buf, sizeof(buf), MSG_DONTWAIT);
            if (n > 0) decoder.feed(buf, std::size_t(n));
            dde::Frame f;
            while (!answered && decoder.next(f) == dde::FrameDecoder::Ready)
                if (f.kind == dde::Kind::Data || f.kind == dde::Kind::Fail) {
                    answer = f;
                    answered = true;
                }
            return answered || n == 0;
        });
        ::close(talker);
        ASSERT_TRUE(answered);
        ASSERT_EQ(answer.kind, dde::Kind::Data) << answer.field(0).toStdString();
        EXPECT_EQ(answer.field(0).size(), reading ? 6 : 400000);
        EXPECT_LE(s.connectionCount(), dde::limits().connections + 1); // the kept link apart
        s.setItem(QStringLiteral("HotLine"), QStringLiteral("THEEND"));
        ASSERT_TRUE(spinUntil([&] { return own.link.value() == QStringLiteral("THEEND"); }));
        EXPECT_EQ(s.linkCount(QStringLiteral("HotLine")), 1);
        for (int fd : crowd) ::close(fd);
    }
    dde::limits() = saved;
}

// Programs that each hold a hot link on the item the topic keeps (the suite manager's
// HotLine) and then say nothing, as many as the connection number and more: they are
// counted apart from the room of the other clients, so a newcomer is served (and the
// plain silent ones still make room for it), and every kept link stays.
TEST_F(Dde, KeptHotLinksBeyondTheConnectionNumberNeverLockATopic)
{
    const QByteArray advise = dde::encodeFrame({dde::Kind::Advise, 1, {QStringLiteral("HotLine")}});
    const int most = dde::limits().connections;
    for (const int kept : {most, 100}) {
        SCOPED_TRACE(kept);
        ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("Trzymane"));
        s.addItem(QStringLiteral("Stan"), QStringLiteral("gotowy"));
        s.addItem(QStringLiteral("HotLine"));
        s.keepLinksOf(QStringLiteral("HotLine"));
        ASSERT_TRUE(s.open());
        std::vector<int> holders;
        for (int i = 0; i < kept; ++i) {
            Status st;
            const int fd = dde::net::connectPath(s.path(), &st);
            ASSERT_GE(fd, 0) << i;
            ASSERT_TRUE(sendAll(fd, advise));
            holders.push_back(fd);
            ASSERT_TRUE(spinUntil([&] { return s.linkCount(QStringLiteral("HotLine")) == i + 1; })) << i;
        }
        // A newcomer asks for an item, then a whole room of silent plain connections
        // comes and another newcomer still gets in.
        for (const bool crowded : {false, true}) {
            std::vector<int> plain;
            if (crowded)
                for (int i = 0; i < most; ++i) {
                    Status st;
                    plain.push_back(dde::net::connectPath(s.path(), &st));
                    ASSERT_GE(plain.back(), 0);
                }
            ASSERT_TRUE(spinUntil([&] { return s.connectionCount() == kept + int(plain.size()); }));
            Watched talker(QStringLiteral("Serwer|Trzymane"), QStringLiteral("Stan"));
            ASSERT_TRUE(talker.link.setLinkMode(2)) << crowded;
            ASSERT_TRUE(talker.link.linkRequest()) << crowded;
            EXPECT_EQ(talker.link.value(), QStringLiteral("gotowy"));
            EXPECT_EQ(s.linkCount(QStringLiteral("HotLine")), kept) << crowded;
            for (int fd : plain) ::close(fd);
        }
        // Every kept link still hears the topic.
        s.setItem(QStringLiteral("HotLine"), QStringLiteral("THEEND"));
        for (int fd : holders) {
            dde::FrameDecoder decoder;
            bool told = false;
            ASSERT_TRUE(spinUntil([&] {
                char buf[4096];
                const ssize_t n = ::recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
                if (n > 0) decoder.feed(buf, std::size_t(n));
                dde::Frame f;
                while (decoder.next(f) == dde::FrameDecoder::Ready)
                    if (f.kind == dde::Kind::Changed && f.field(1) == QStringLiteral("THEEND")) told = true;
                return told || n == 0;
            }));
            EXPECT_TRUE(told);
            ::close(fd);
        }
    }
}

TEST_F(Dde, ServerThatDropsTheConversationGivesItsReasonAsTheLinkError)
{
    // A hand-made server that greets, then drops the client as flooded.
    ASSERT_TRUE(dde::ensureSocketFolder());
    Status st;
    unsigned long long inode = 0;
    const int lfd
        = dde::net::listenPath(dde::socketPath(QStringLiteral("Surowy"), QStringLiteral("PlugT")), &st, &inode);
    ASSERT_GE(lfd, 0);
    int cfd = -1;
    QSocketNotifier accepting(lfd, QSocketNotifier::Read);
    QObject::connect(&accepting, &QSocketNotifier::activated, [&] {
        cfd = ::accept(lfd, nullptr, nullptr);
        const QByteArray hello = dde::encodeFrame(
            {dde::Kind::Hello, 0, {QStringLiteral("1"), QStringLiteral("Surowy"), QStringLiteral("PlugT")}});
        ASSERT_EQ(::write(cfd, hello.constData(), std::size_t(hello.size())), hello.size());
    });
    Watched a(QStringLiteral("Surowy|PlugT"), QStringLiteral("Plug"));
    ASSERT_TRUE(a.link.setLinkMode(2));
    const QByteArray bye = dde::encodeFrame({dde::Kind::Fail, 0, {QStringLiteral("302"), QStringLiteral("x")}});
    ASSERT_EQ(::write(cfd, bye.constData(), std::size_t(bye.size())), bye.size());
    ::close(cfd);
    ASSERT_TRUE(spinUntil([&] { return a.closes == 1; }));
    EXPECT_EQ(a.errors, QList<int>{int(Error::Flooded)});
    EXPECT_EQ(a.link.linkRequest().error, Error::NoChannel);
    accepting.setEnabled(false);
    ::close(lfd);
}

TEST_F(Dde, SocketFolderIsPrivateToTheUser)
{
    QString folder;
    ASSERT_TRUE(dde::ensureSocketFolder(&folder));
    EXPECT_EQ(folder, run_.path() + QStringLiteral("/solvanta-dde"));
    struct stat sb;
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    EXPECT_EQ(sb.st_uid, ::geteuid());

    // Rights given away are taken back.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(dde::ensureSocketFolder());
    ::lstat(QFile::encodeName(folder).constData(), &sb);
    EXPECT_EQ(sb.st_mode & 0777, 0700u);

    // A symbolic link in the folder's place is refused.
    QDir(folder).removeRecursively();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    EXPECT_EQ(dde::ensureSocketFolder().error, Error::Refused);

    // Without XDG_RUNTIME_DIR (or with a relative one) the folder is in /tmp, named by uid.
    const QString fallback = QStringLiteral("/tmp/solvanta-dde-%1").arg(::geteuid());
    for (const char* value : {"", "relative/dir"}) {
        qputenv("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(dde::socketFolder(), fallback);
    }
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(dde::socketFolder(), fallback);
    const bool existed = QFileInfo::exists(fallback);
    ASSERT_TRUE(dde::ensureSocketFolder());
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &sb), 0);
    EXPECT_TRUE(S_ISDIR(sb.st_mode));
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    if (!existed) ::rmdir(QFile::encodeName(fallback).constData());
}

TEST_F(Dde, FolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another uid (runs as uid " << ::geteuid() << ")";
    const QString folder = dde::socketFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    EXPECT_EQ(dde::ensureSocketFolder().error, Error::Refused);
    ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("PlugT"));
    EXPECT_EQ(s.open().error, Error::Refused);
    ClientLink link;
    link.setLinkTopic(QStringLiteral("Serwer|PlugT"));
    EXPECT_EQ(link.setLinkMode(2).error, Error::Refused);
}

TEST_F(Dde, ClientOfAnotherUserIsRefusedByTheServer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a second process as uid 65534 (runs as uid " << ::geteuid() << ")";
    ServerTopic s(QStringLiteral("Serwer"), QStringLiteral("PlugT"));
    s.addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
    int executes = 0;
    s.onExecute = [&](const QString&, int&) { ++executes; };
    ASSERT_TRUE(s.open());
    // Let the other user reach the socket itself, so that only the peer check stands.
    ::chmod(QFile::encodeName(run_.path()).constData(), 0755);
    ::chmod(QFile::encodeName(dde::socketFolder()).constData(), 0755);
    ::chmod(QFile::encodeName(s.path()).constData(), 0777);

    Peer other;
    other.process().setChildProcessModifier(becomeNobody);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    other.process().setProcessEnvironment(env);
    other.start({QStringLiteral("rawconnect"), s.path()});
    ASSERT_EQ(other.waitLine(QStringLiteral("EOF")), QStringLiteral("EOF"))
        << other.seen().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(other.seen(), (QStringList{QStringLiteral("FAIL 299"), QStringLiteral("EOF")}));
    EXPECT_EQ(s.connectionCount(), 0);
    EXPECT_EQ(executes, 0);
}

TEST_F(Dde, ServerOfAnotherUserIsRefusedByTheClient)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a second process as uid 65534 (runs as uid " << ::geteuid() << ")";
    // The other user's own runtime folder, reachable by that user.
    const QString otherRun = run_.path() + QStringLiteral("/nobody");
    ASSERT_TRUE(QDir().mkpath(otherRun));
    ::chmod(QFile::encodeName(run_.path()).constData(), 0711);
    ::chmod(QFile::encodeName(otherRun).constData(), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(otherRun).constData(), 65534, 65534), 0);

    Peer other;
    other.process().setChildProcessModifier(becomeNobody);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRun);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    other.process().setProcessEnvironment(env);
    ASSERT_TRUE(other.serve(QStringLiteral("Obcy"), QStringLiteral("PlugT")))
        << other.seen().join(QLatin1Char('/')).toStdString();

    // Straight at its socket: the peer check refuses it.
    QString name;
    EXPECT_EQ(dde::probeServer(other.path, 2000, &name).error, Error::Refused);
    EXPECT_TRUE(name.isEmpty());
    // Through the other user's folder: refused as well.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(otherRun));
    ClientLink link;
    link.setLinkTopic(QStringLiteral("Obcy|PlugT"));
    EXPECT_EQ(link.setLinkMode(2).error, Error::Refused);
}

TEST_F(Dde, DdetoolListsRequestsPokesAndExecutes)
{
    ServerTopic s(QString::fromUtf8("Narzędzia"), QStringLiteral("PlugT"));
    s.addItem(QStringLiteral("Stan"), QString::fromUtf8("zażółć"));
    s.addItem(QStringLiteral("TalkMaster"));
    s.onExecute
        = [&](const QString& cmd, int&) { s.setItem(QStringLiteral("TalkMaster"), QStringLiteral("WYKONANO:") + cmd); };
    ASSERT_TRUE(s.open());
    Peer b;
    ASSERT_TRUE(b.serve(QStringLiteral("ProgB"), QStringLiteral("DDETalk")));

    struct Run {
        int code;
        QString out, err;
    };
    auto ddetool = [&](const QStringList& args) {
        QProcess p;
        p.start(binDir() + QStringLiteral("/ddetool"), args);
        p.waitForStarted(10000);
        spinUntil([&] { return p.state() == QProcess::NotRunning; }); // serves s meanwhile
        return Run{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                   QString::fromUtf8(p.readAllStandardError())};
    };

    Run r = ddetool({QStringLiteral("list")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QString::fromUtf8("Narzędzia|PlugT\nProgB|DDETalk\n"));

    r = ddetool({QStringLiteral("request"), QString::fromUtf8("NARZĘDZIA|plugt"), QStringLiteral("Stan")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QString::fromUtf8("zażółć\n"));

    r = ddetool({QStringLiteral("poke"), QString::fromUtf8("Narzędzia|PlugT"), QStringLiteral("Stan"),
                 QString::fromUtf8("nowa wartość")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(s.item(QStringLiteral("Stan")), QString::fromUtf8("nowa wartość"));

    r = ddetool({QStringLiteral("execute"), QString::fromUtf8("Narzędzia|PlugT"), QStringLiteral("ACTIVATE")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(s.item(QStringLiteral("TalkMaster")), QStringLiteral("WYKONANO:ACTIVATE"));

    r = ddetool({QStringLiteral("request"), QStringLiteral("Nikt|PlugT"), QStringLiteral("Plug")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("282"))) << r.err.toStdString();

    r = ddetool({QStringLiteral("request"), QStringLiteral("ProgB|DDETalk")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("użycie"))) << r.err.toStdString();
}
