// A second program for the DDE tests: serves a topic, or connects raw to a socket.
//
//   dde_peer serve <application> <topic> [item=value ...]
//     prints "READY <socket path>" (or "ERROR <number>") and serves until "quit" on
//     stdin. Lines on stdin: "set <item> <value>" changes an item, "fill <item> <n>"
//     sets it to n letters x, "quit" ends. A client dropped as misbehaving prints
//     "LINKERROR <number>".
//     Executed commands: "SET,item,value"; "CALL,app|topic,command" executes command on
//     another topic and answers "BACK:" + that topic's TalkMaster; "REQ,app|topic,item"
//     answers "GOT:" + the requested value; "HANG" answers only after a line arrives on
//     stdin; "CANCEL" refuses; "QUIT" ends after answering; anything else answers
//     "OK:" + the command. Every answer goes into the item TalkMaster.
//     Pokes print "POKE <item>=<value>".
//   dde_peer rawconnect <path>
//     connects without any check of its own, prints every frame kind it receives
//     ("HELLO", "FAIL <number>") and "EOF" when the server closes.
//   dde_peer flood <path> <item> <count>
//     a misbehaving client: sends count requests for item without reading any answer,
//     prints "SENT", then waits for a line on stdin and reads what the server sent:
//     "FAIL <number>" for each fail frame, then "DATA <answers read>" and "EOF".

#include "platform/dde/dde.h"
#include "platform/dde/frame.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Reads one line from stdin, blocking.
bool readLine(std::string& line)
{
    line.clear();
    char c;
    for (;;) {
        const ssize_t n = ::read(0, &c, 1);
        if (n <= 0) return !line.empty();
        if (c == '\n') return true;
        line += c;
    }
}

QString item(const QString& command, int n) { return command.section(QLatin1Char(','), n, n); }

int connectTo(const char* path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path, sizeof(addr.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        say(QStringLiteral("CONNECT-ERROR %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        return -1;
    }
    return fd;
}

int flood(const char* path, const char* item, int count)
{
    const int fd = connectTo(path);
    if (fd < 0) return 1;
    // All requests in one write: sent one by one, they could outnumber what the socket
    // buffer holds after the server stops reading, and this peer would block for good.
    QByteArray all;
    for (int i = 1; i <= count; ++i)
        all += dde::encodeFrame({dde::Kind::Request, std::uint32_t(i), {QString::fromUtf8(item)}});
    for (qsizetype done = 0; done < all.size();) {
        const ssize_t n = ::write(fd, all.constData() + done, std::size_t(all.size() - done));
        if (n <= 0) break;
        done += n;
    }
    say(QStringLiteral("SENT"));
    std::string line;
    readLine(line);
    dde::FrameDecoder dec;
    long answers = 0;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0) break;
        dec.feed(buf.data(), std::size_t(n));
        dde::Frame f;
        while (dec.next(f) == dde::FrameDecoder::Ready) {
            if (f.kind == dde::Kind::Fail)
                say(QStringLiteral("FAIL %1").arg(f.field(0)));
            else if (f.kind == dde::Kind::Data)
                ++answers;
        }
    }
    say(QStringLiteral("DATA %1").arg(answers));
    say(QStringLiteral("EOF"));
    return 0;
}

int rawConnect(const char* path)
{
    const int fd = connectTo(path);
    if (fd < 0) return 1;
    dde::FrameDecoder dec;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n <= 0) break;
        dec.feed(buf, std::size_t(n));
        dde::Frame f;
        while (dec.next(f) == dde::FrameDecoder::Ready) {
            if (f.kind == dde::Kind::Hello)
                say(QStringLiteral("HELLO"));
            else if (f.kind == dde::Kind::Fail)
                say(QStringLiteral("FAIL %1").arg(f.field(0)));
            else
                say(QStringLiteral("FRAME %1").arg(int(f.kind)));
        }
    }
    say(QStringLiteral("EOF"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "rawconnect") == 0) return rawConnect(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "flood") == 0) return flood(argv[2], argv[3], std::atoi(argv[4]));
    if (argc < 4 || std::strcmp(argv[1], "serve") != 0) {
        std::fputs("dde_peer serve <app> <topic> [item=value...] | rawconnect <path>\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    dde::ServerTopic topic(args[2], args[3]);
    topic.addItem(QStringLiteral("TalkMaster"));
    for (int i = 4; i < args.size(); ++i)
        topic.addItem(args[i].section(QLatin1Char('='), 0, 0), args[i].section(QLatin1Char('='), 1));

    topic.onPoke
        = [](const QString& name, const QString& value) { say(QStringLiteral("POKE %1=%2").arg(name, value)); };
    topic.onLinkError = [](int error) { say(QStringLiteral("LINKERROR %1").arg(error)); };
    topic.onExecute = [&](const QString& command, int& cancel) {
        const QString verb = item(command, 0).trimmed().toUpper();
        QString answer;
        if (verb == QLatin1String("SET")) {
            topic.setItem(item(command, 1), command.section(QLatin1Char(','), 2));
            return;
        } else if (verb == QLatin1String("CALL") || verb == QLatin1String("REQ")) {
            dde::ClientLink link;
            link.setLinkTopic(item(command, 1));
            const bool call = verb == QLatin1String("CALL");
            link.setLinkItem(call ? QStringLiteral("TalkMaster") : item(command, 2));
            dde::Status st = link.setLinkMode(call ? 1 : 2);
            if (st) st = call ? link.linkExecute(command.section(QLatin1Char(','), 2)) : link.linkRequest();
            answer = st ? (call ? QStringLiteral("BACK:") : QStringLiteral("GOT:")) + link.value()
                        : QStringLiteral("ERR:%1").arg(st.number());
        } else if (verb == QLatin1String("HANG")) {
            std::string line;
            readLine(line);
            answer = QStringLiteral("RELEASED");
        } else if (verb == QLatin1String("CANCEL")) {
            cancel = 1;
            return;
        } else if (verb == QLatin1String("QUIT")) {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            answer = QStringLiteral("BYE");
        } else {
            answer = QStringLiteral("OK:") + command;
        }
        topic.setItem(QStringLiteral("TalkMaster"), answer);
    };

    const dde::Status st = topic.open();
    if (!st) {
        say(QStringLiteral("ERROR %1 %2").arg(st.number()).arg(st.text));
        return 1;
    }

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string raw;
        if (!readLine(raw)) {
            app.quit(); // stdin closed: the test is gone
            return;
        }
        const QString line = QString::fromUtf8(raw.c_str());
        if (line == QLatin1String("quit")) {
            app.quit();
        } else if (line.startsWith(QLatin1String("set "))) {
            const QString rest = line.mid(4);
            const int sp = rest.indexOf(QLatin1Char(' '));
            topic.setItem(sp < 0 ? rest : rest.left(sp), sp < 0 ? QString() : rest.mid(sp + 1));
            say(QStringLiteral("DONE"));
        } else if (line.startsWith(QLatin1String("fill "))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            topic.setItem(parts.value(1), QString(parts.value(2).toInt(), QLatin1Char('x')));
            say(QStringLiteral("DONE"));
        }
    });
    say(QStringLiteral("READY ") + topic.path());
    return app.exec();
}
