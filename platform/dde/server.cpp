#include "platform/dde/channel.h"
#include "platform/dde/dde.h"
#include "platform/dde/frame.h"

#include "platform/text/cp1250.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dde {

constexpr const char* kProtocolVersion = "1";

// One accepted client connection of a server topic.
class ServerConnection {
public:
    explicit ServerConnection(int fd) : channel(new Channel(fd)) { }
    ~ServerConnection() { shut(); }
    // Closes the socket; the channel goes with the event loop (this may run inside its
    // own dispatch).
    void shut()
    {
        if (!channel) return;
        channel->onFrame = nullptr;
        channel->onClosed = nullptr;
        channel->close();
        channel->deleteLater();
        channel = nullptr;
    }
    QPointer<Channel> channel;
    std::map<QString, int> advised; // item key -> number of hot links of that client
    std::uint64_t heard = 0; // when it arrived or last sent a frame (ServerTopic::heard_)
    int handling = 0; // its requests in hand (a handler may run a nested event loop)
};

namespace {

Frame reply(Kind kind, std::uint32_t id, std::vector<QString> fields = {})
{
    Frame f;
    f.kind = kind;
    f.id = id;
    f.fields = std::move(fields);
    return f;
}

Frame failure(std::uint32_t id, Error e, const QString& detail = QString())
{
    return reply(Kind::Fail, id, {QString::number(int(e)), Status::fail(e, detail).text});
}

} // namespace

ServerTopic::ServerTopic(const QString& application, const QString& topic, QObject* parent)
    : QObject(parent), application_(application.trimmed()), topic_(topic.trimmed())
{
}

ServerTopic::~ServerTopic() { close(); }

QString ServerTopic::key(const QString& name) { return cp1250::upperText(name.trimmed()); }

Status ServerTopic::open()
{
    if (isOpen()) return Status::ok();
    if (application_.isEmpty() || topic_.isEmpty() || application_.contains(QLatin1Char('|'))
        || topic_.contains(QLatin1Char('|')))
        return Status::fail(Error::BadTopic);
    path_ = socketPath(application_, topic_);
    Status st;
    listenFd_ = net::listenPath(path_, &st, &inode_);
    if (listenFd_ < 0) return st;
    notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptReady(); });
    return Status::ok();
}

void ServerTopic::close()
{
    if (listenFd_ < 0) return;
    delete notifier_;
    notifier_ = nullptr;
    // Remove the socket file only while it is still ours (a successor may have
    // replaced it after this process was thought dead).
    const QByteArray p = QFile::encodeName(path_);
    struct stat sb;
    if (::lstat(p.constData(), &sb) == 0 && ((static_cast<unsigned long long>(sb.st_dev) << 32) ^ sb.st_ino) == inode_)
        ::unlink(p.constData());
    ::close(listenFd_);
    listenFd_ = -1;
    // Every client connection ends: their links break. A connection whose request is
    // being handled right now is closed too, and freed when that handler returns.
    auto conns = std::move(connections_);
    connections_.clear();
    for (auto& [raw, conn] : conns) conn->shut();
    // Dropped connections still sending their fail frame end too.
    for (QObject* child : children())
        if (auto* ch = dynamic_cast<Channel*>(child)) ch->close();
}

void ServerTopic::addItem(const QString& name, const QString& value) { setItem(name, value); }

void ServerTopic::removeItem(const QString& name) { items_.erase(key(name)); }

bool ServerTopic::hasItem(const QString& name) const { return items_.count(key(name)) != 0; }

QString ServerTopic::item(const QString& name) const
{
    auto it = items_.find(key(name));
    return it == items_.end() ? QString() : it->second.value;
}

QStringList ServerTopic::itemNames() const
{
    QStringList names;
    for (const auto& [k, v] : items_) names << v.name;
    return names;
}

int ServerTopic::linkCount(const QString& name) const
{
    const QString k = key(name);
    int n = 0;
    for (const auto& [raw, conn] : connections_) {
        auto a = conn->advised.find(k);
        if (a != conn->advised.end() && a->second > 0) ++n;
    }
    return n;
}

void ServerTopic::keepLinksOf(const QString& name) { keptLinks_.insert(key(name)); }

void ServerTopic::setItem(const QString& name, const QString& value)
{
    const QString k = key(name);
    auto it = items_.find(k);
    if (it == items_.end()) {
        items_.emplace(k, Item{name.trimmed(), value});
        return; // nobody can be linked to an item that did not exist
    }
    if (it->second.value == value) return;
    it->second.value = value;
    // Push to every connection with a hot link on the item. Sending never runs a
    // handler, so the connection list stays as it is during the loop.
    Frame f = reply(Kind::Changed, 0, {it->second.name, value});
    for (auto& [raw, conn] : connections_) {
        auto a = conn->advised.find(k);
        if (a != conn->advised.end() && a->second > 0 && conn->channel) conn->channel->send(f);
    }
}

bool ServerTopic::answer(const QString& name, QString& value)
{
    auto it = items_.find(key(name));
    if (it == items_.end()) return false;
    if (onRequest) {
        auto cb = onRequest; // may destroy this topic
        return cb(it->second.name, value);
    }
    value = it->second.value;
    return true;
}

void ServerTopic::acceptReady()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return; // EAGAIN, or out of descriptors: the rest waits in the backlog
        }
        uid_t uid = 0;
        const bool ours = net::peerUid(fd, &uid) && uid == ::geteuid();
        // The connections that hold a hot link the topic keeps are counted apart: they are
        // never ended, so they take none of the room the other clients need.
        if (!ours || (roomTaken() >= std::size_t(std::max(0, limits().connections)) && !endQuietest())) {
            // Another user's program, or one connection too many with none quiet to make
            // room: tell it why and take nothing from it.
            const QByteArray refusal = encodeFrame(failure(0, ours ? Error::Busy : Error::Refused));
            (void)!::send(fd, refusal.constData(), std::size_t(refusal.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            continue;
        }
        auto conn = std::make_shared<ServerConnection>(fd);
        ServerConnection* raw = conn.get();
        raw->heard = ++heard_;
        connections_.emplace(raw, conn);
        raw->channel->onFrame = [this, raw](const Frame& f) { handle(raw, f); };
        raw->channel->onClosed = [this, raw](Error why, const QString&) { dropConnection(raw, why); };
        raw->channel->setFarewell(true);
        raw->channel->send(reply(Kind::Hello, 0, {QString::fromLatin1(kProtocolVersion), application_, topic_}));
    }
}

bool ServerTopic::holdsKeptLink(const ServerConnection& conn) const
{
    return std::any_of(conn.advised.begin(), conn.advised.end(),
                       [this](const auto& a) { return a.second > 0 && keptLinks_.count(a.first) > 0; });
}

std::size_t ServerTopic::roomTaken() const
{
    return std::size_t(std::count_if(connections_.begin(), connections_.end(),
                                     [this](const auto& c) { return !holdsKeptLink(*c.second); }));
}

bool ServerTopic::endQuietest()
{
    ServerConnection* pick = nullptr;
    for (const auto& [raw, conn] : connections_) {
        const Channel* ch = conn->channel;
        if (!ch || !ch->isOpen() || conn->handling > 0 || ch->receiving()) continue;
        if (holdsKeptLink(*conn)) continue;
        if (!pick || conn->heard < pick->heard) pick = raw;
    }
    if (!pick) return false;
    pick->channel->onClosed = nullptr; // ended here, not a misbehaving peer
    pick->channel->endWith(Error::Busy, QStringLiteral("Połączenie bezczynne zamknięte dla nowego klienta."));
    dropConnection(pick, Error::None);
    return true;
}

void ServerTopic::dropConnection(ServerConnection* conn, Error why)
{
    auto it = connections_.find(conn);
    if (it == connections_.end()) return;
    auto keep = it->second; // destroyed at the end of this call
    connections_.erase(it);
    if (keep->channel && keep->channel->isFinishing()) {
        // The peer still gets its fail frame; the channel goes when that is out.
        keep->channel->setParent(this);
        keep->channel->release();
        keep->channel = nullptr;
    }
    if (isDropReason(why)) fire(onLinkError, int(why));
}

void ServerTopic::handle(ServerConnection* conn, const Frame& f)
{
    // The handlers below may run nested event loops (a LinkExecute that calls another
    // program); the connection or this whole topic may be gone when they return.
    auto it = connections_.find(conn);
    if (it == connections_.end()) return;
    std::shared_ptr<ServerConnection> keep = it->second;
    keep->heard = ++heard_;
    ++keep->handling;
    struct Handled {
        ServerConnection* c;
        ~Handled() { --c->handling; }
    } handled{keep.get()};
    QPointer<ServerTopic> self(this);
    QPointer<Channel> ch(conn->channel);
    auto send = [&](const Frame& out) {
        // A value too long for one frame is refused rather than left unanswered.
        if (ch && !ch->send(out) && ch && ch->isOpen())
            ch->send(failure(out.id, Error::NotPerformed, QStringLiteral("Wartość za długa.")));
    };
    const std::uint32_t id = f.id;
    switch (f.kind) {
        case Kind::Request: {
            QString value;
            if (answer(f.field(0), value))
                send(reply(Kind::Data, id, {value}));
            else
                send(failure(id, Error::NotPerformed, QStringLiteral("Brak pozycji „%1”.").arg(f.field(0))));
            break;
        }
        case Kind::Poke: {
            const QString name = f.field(0);
            auto item = items_.find(key(name));
            if (item == items_.end()) {
                send(failure(id, Error::NotPerformed, QStringLiteral("Brak pozycji „%1”.").arg(name)));
                break;
            }
            const QString itemName = item->second.name;
            setItem(itemName, f.field(1));
            fire(onPoke, itemName, f.field(1));
            if (self) send(reply(Kind::Ack, id));
            break;
        }
        case Kind::Execute: {
            int cancel = 1;
            if (onExecute) {
                cancel = 0;
                fire(onExecute, f.field(0), cancel);
            }
            if (!self) break;
            if (cancel != 0)
                send(failure(id, Error::NotPerformed, QStringLiteral("Polecenie odrzucone.")));
            else
                send(reply(Kind::Ack, id));
            break;
        }
        case Kind::Advise: {
            QString value;
            if (!answer(f.field(0), value)) {
                send(failure(id, Error::NotPerformed, QStringLiteral("Brak pozycji „%1”.").arg(f.field(0))));
                break;
            }
            if (self) ++conn->advised[key(f.field(0))];
            send(reply(Kind::Data, id, {value}));
            break;
        }
        case Kind::Unadvise: {
            auto a = conn->advised.find(key(f.field(0)));
            if (a != conn->advised.end() && --a->second <= 0) conn->advised.erase(a);
            send(reply(Kind::Ack, id));
            break;
        }
        default:
            // Replies and greetings never travel from a client to a server.
            if (ch) ch->abort(Error::BadData, QStringLiteral("Nieoczekiwana ramka od klienta."));
            break;
    }
}

} // namespace dde
