/*
 * Runs the client side of conversations: links share one connection per server topic, and
 * event-driven replies are turned into calls that wait. A ClientLink operation goes through
 * Conversation::call, which sends a frame under a fresh id and runs a nested event loop until
 * onFrame finds the waiter with that id. Other handlers run during such a wait and may close or
 * destroy things, so the code holds the conversation by shared_ptr and the link by QPointer, and
 * tests the link before touching it again. Changed frames fan out to the attached links, and the
 * end of the connection reaches them through lost.
 */
#include "platform/dde/channel.h"
#include "platform/dde/dde.h"
#include "platform/dde/frame.h"

#include "platform/text/cp1250.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dde {

// One conversation of this program with one server topic, shared by every link of the
// program to that topic. Replies are matched to calls by id, so calls may nest: a call
// that waits lets the event loop run, and a handler run meanwhile may make calls of
// its own on this or any other conversation.
class Conversation : public std::enable_shared_from_this<Conversation> {
public:
    struct Reply {
        Status status;
        Frame frame;
    };

    ~Conversation()
    {
        // The last reference may be dropped inside a callback of this channel, whose dispatch loop
        // still looks at the channel afterwards. So it is closed now but deleted later, with its
        // handlers already cleared.
        if (channel_) {
            channel_->onFrame = nullptr;
            channel_->onClosed = nullptr;
            channel_->close();
            channel_->deleteLater();
        }
        unregister();
    }

    // The live conversation with application|topic, opened when there is none.
    static std::shared_ptr<Conversation> get(const QString& application, const QString& topic, int waitMs, Status* st);
    static std::shared_ptr<Conversation> connectTo(const QString& path, int waitMs, Status* st);

    bool isOpen() const { return channel_ && channel_->isOpen(); }
    QString name() const { return name_; }

    Reply call(Kind kind, std::vector<QString> fields, int waitMs);
    // Sends without waiting; the answer is dropped when it comes.
    void post(Kind kind, std::vector<QString> fields)
    {
        if (!isOpen()) return;
        Frame f;
        f.kind = kind;
        // The id is used up without a waiter, which is how onFrame comes to drop the answer.
        f.id = takeId();
        f.fields = std::move(fields);
        channel_->send(f);
    }

    void attach(ClientLink* link) { links_.push_back(link); }
    void detach(ClientLink* link)
    {
        // Also works from the link's destructor: a QPointer is cleared only when the QObject part
        // is destroyed, which comes later.
        links_.erase(std::remove(links_.begin(), links_.end(), QPointer<ClientLink>(link)), links_.end());
    }

private:
    // Lives on the stack of wait; waiting_ points to it only until wait erases the entry.
    struct Waiter {
        bool done = false;
        Status status;
        Frame frame;
        QEventLoop* loop = nullptr;
    };

    std::uint32_t takeId()
    {
        const std::uint32_t id = nextId_++;
        // After id 4294967295 the counter wraps to 0 and is moved on to 1, so a call never waits
        // under the greeting's id.
        if (nextId_ == 0) nextId_ = 1; // 0 is the greeting
        return id;
    }
    void onFrame(const Frame& f);
    void onClosed(Error why, const QString& text);
    Reply wait(std::uint32_t id, int waitMs);
    void unregister();
    // Open conversations by socket path. The pointers are weak, so an entry does not keep a
    // connection alive once its links and calls have let go.
    static std::map<QString, std::weak_ptr<Conversation>>& registry()
    {
        static std::map<QString, std::weak_ptr<Conversation>> r;
        return r;
    }

    QString key_;
    QString name_; // "application|topic" as the server names itself
    QPointer<Channel> channel_;
    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, Waiter*> waiting_;
    std::vector<QPointer<ClientLink>> links_;
    bool greeted_ = false;
    // What calls caught by the end of the channel return as their error.
    Error closedWhy_ = Error::PeerQuit;
    Error farewell_ = Error::None; // the error of the server's fail frame with id 0
};

namespace {

Status statusOfFail(const Frame& f)
{
    bool ok = false;
    const int n = f.field(0).toInt(&ok);
    Status st;
    // A missing, unreadable or zero number becomes NotPerformed, so a fail frame is not taken for
    // success. Other numbers are used as they come, even if this program has no such error.
    st.error = ok && n != 0 ? Error(n) : Error::NotPerformed;
    st.text = f.field(1).isEmpty() ? errorText(st.error) : f.field(1);
    return st;
}

} // namespace

std::shared_ptr<Conversation> Conversation::get(const QString& application, const QString& topic, int waitMs,
                                                Status* st)
{
    // The path is the key, so names that differ only in case or outer spaces share one
    // conversation.
    const QString path = socketPath(application, topic);
    auto& reg = registry();
    auto it = reg.find(path);
    if (it != reg.end()) {
        // An entry may still exist while its channel is closed or finishing; such a conversation
        // is passed over and its entry replaced below.
        if (auto live = it->second.lock(); live && live->isOpen()) {
            *st = Status::ok();
            return live;
        }
    }
    *st = ensureSocketFolder();
    if (!st->isOk()) return nullptr;
    auto conv = connectTo(path, waitMs, st);
    if (conv) {
        conv->key_ = path;
        reg[path] = conv;
    }
    return conv;
}

std::shared_ptr<Conversation> Conversation::connectTo(const QString& path, int waitMs, Status* st)
{
    // The notifiers, timers and nested loops used from here on need the application object.
    if (!QCoreApplication::instance()) {
        *st = Status::fail(Error::System, QStringLiteral("Brak pętli zdarzeń programu."));
        return nullptr;
    }
    const int fd = net::connectPath(path, st);
    if (fd < 0) return nullptr;
    uid_t uid = 0;
    // A server run by another user is refused before any frame is read from it.
    if (!net::peerUid(fd, &uid) || uid != ::geteuid()) {
        ::close(fd);
        *st = Status::fail(Error::Refused);
        return nullptr;
    }
    auto conv = std::make_shared<Conversation>();
    conv->channel_ = new Channel(fd);
    // The handlers hold the conversation weakly: the conversation frees the channel, so a strong
    // reference in them would keep both alive for good. The lock keeps it alive while a handler
    // runs.
    std::weak_ptr<Conversation> weak = conv;
    conv->channel_->onFrame = [weak](const Frame& f) {
        if (auto c = weak.lock()) c->onFrame(f);
    };
    conv->channel_->onClosed = [weak](Error why, const QString& text) {
        if (auto c = weak.lock()) c->onClosed(why, text);
    };
    // The greeting is the server's answer to the connection (id 0).
    Reply r = conv->wait(0, waitMs);
    // A server that hangs up before its greeting counts as no server. Returning here drops the
    // last reference, which closes the socket.
    if (!r.status.isOk()) {
        *st = r.status.error == Error::PeerQuit ? Status::fail(Error::NoServer) : r.status;
        return nullptr;
    }
    conv->name_ = r.frame.field(1) + QLatin1Char('|') + r.frame.field(2);
    *st = Status::ok();
    return conv;
}

void Conversation::unregister()
{
    if (key_.isEmpty()) return;
    auto& reg = registry();
    auto it = reg.find(key_);
    if (it != reg.end()) {
        // In the destructor the weak pointer has already expired, so the entry goes. If it holds a
        // different, live conversation, a newer one has taken the path and must stay registered.
        auto other = it->second.lock();
        if (!other || other.get() == this) reg.erase(it);
    }
    key_.clear();
}

Conversation::Reply Conversation::call(Kind kind, std::vector<QString> fields, int waitMs)
{
    if (!isOpen()) return {Status::fail(Error::NoChannel), {}};
    Frame f;
    f.kind = kind;
    f.id = takeId();
    f.fields = std::move(fields);
    if (!channel_->send(f)) {
        // send fails for two reasons, told apart here: a channel still open could not encode the
        // frame, otherwise the channel has ended.
        if (isOpen()) return {Status::fail(Error::NotPerformed, QStringLiteral("Wartość za długa.")), {}};
        return {Status::fail(closedWhy_), {}};
    }
    return wait(f.id, waitMs);
}

// Runs the event loop until the answer, the timeout or the end of the channel. Waits nest: an
// outer call whose answer has come is marked done at once but returns only after the inner one
// has. The frame is already queued by then, yet its answer cannot be missed, because frames are
// read only from the event loop.
Conversation::Reply Conversation::wait(std::uint32_t id, int waitMs)
{
    auto keep = shared_from_this();
    Waiter w;
    QEventLoop loop;
    w.loop = &loop;
    waiting_[id] = &w;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(std::max(0, waitMs));
    // The wait takes the peers' frames and the timers, never the user's input: a call is
    // often made inside a press, key or close handler, and a release or a key queued behind
    // that event could otherwise close the very window the handler goes on to draw on. The
    // input stays queued and comes once the call has returned.
    while (!w.done && !timedOut && isOpen()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Must happen before w goes out of scope. A later answer finds no waiter and is dropped.
    waiting_.erase(id);
    // Tested before isOpen, so an answer that arrived just before the connection ended still
    // counts.
    if (w.done) return {w.status, std::move(w.frame)};
    if (!isOpen()) return {Status::fail(closedWhy_), {}};
    return {Status::fail(Error::Timeout), {}};
}

void Conversation::onFrame(const Frame& f)
{
    // A link's handler may drop the last link, and with it the last reference from outside.
    auto keep = shared_from_this();
    if (!greeted_) {
        // The first frame must be the greeting, or the server's refusal.
        auto w = waiting_.find(0);
        if (f.kind != Kind::Hello && f.kind != Kind::Fail) {
            onClosed(Error::BadData, QString());
            return;
        }
        if (f.kind == Kind::Hello && f.field(0) != QLatin1String("1")) {
            onClosed(Error::BadData, QString()); // a server of another protocol
            return;
        }
        greeted_ = true;
        if (w != waiting_.end()) {
            w->second->done = true;
            w->second->status = f.kind == Kind::Fail ? statusOfFail(f) : Status::ok();
            w->second->frame = f;
            w->second->loop->quit();
        }
        return;
    }
    switch (f.kind) {
        case Kind::Data:
        case Kind::Ack:
        case Kind::Fail: {
            if (f.id == 0) {
                // The server drops this conversation and says why; the end follows.
                farewell_ = statusOfFail(f).error;
                return;
            }
            auto w = waiting_.find(f.id);
            if (w == waiting_.end()) return; // the answer to a call that timed out
            w->second->done = true;
            w->second->status = f.kind == Kind::Fail ? statusOfFail(f) : Status::ok();
            w->second->frame = f;
            w->second->loop->quit();
            return;
        }
        case Kind::Changed: {
            // Links destroyed by an earlier handler show up as null in the copy.
            auto links = links_; // a handler may link or unlink
            for (auto& l : links)
                if (l) l->changed(f.field(0), f.field(1));
            return;
        }
        // Any other kind after the greeting breaks the protocol and ends the conversation for all
        // its links.
        default: onClosed(Error::BadData, QString()); return;
    }
}

void Conversation::onClosed(Error why, const QString&)
{
    auto keep = shared_from_this();
    // After a farewell frame the channel itself sees only a closed socket. If the server said
    // Busy, PeerQuit becomes Busy here, and the links get an error as well as the close.
    if (why == Error::PeerQuit && isDropReason(farewell_)) why = farewell_;
    closedWhy_ = isDropReason(why) ? why : Error::PeerQuit;
    if (channel_) channel_->close();
    // Done before the links are told, so that one which reconnects from its handler gets a new
    // conversation.
    unregister();
    // The nested loops return only after this method does, so the links hear of the loss before
    // the waiting calls come back.
    for (auto& [id, w] : waiting_) w->loop->quit(); // they see the channel closed
    auto links = links_;
    // Emptied first, since handlers may detach links while the copy is being walked.
    links_.clear();
    for (auto& l : links)
        if (l) l->lost(why);
}

// ---------------------------------------------------------------------------
// Presence and the list of servers

Status probeServer(const QString& path, int timeoutMs, QString* appTopic)
{
    Status st;
    // Goes round the registry: the probe has its own connection, closed on return, and leaves
    // shared conversations alone.
    auto conv = Conversation::connectTo(path, timeoutMs, &st);
    if (conv && appTopic) *appTopic = conv->name();
    return st;
}

QStringList listServers(int timeoutMs)
{
    QStringList out;
    const QDir dir(socketFolder());
    // Qt lists sockets only under the System filter; the lstat below then drops whatever is not a
    // socket.
    for (const QString& entry : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(entry);
        struct stat sb;
        if (::lstat(QFile::encodeName(path).constData(), &sb) != 0 || !S_ISSOCK(sb.st_mode)) continue;
        QString name;
        // Each silent server costs its whole timeout, one after another: three at 200 ms take
        // about 600 ms. Those that refuse or do not answer are left out.
        if (probeServer(path, timeoutMs, &name).isOk()) out << name;
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

// ---------------------------------------------------------------------------
// ClientLink

namespace {
QString itemKey(const QString& name) { return cp1250::upperText(name.trimmed()); }
} // namespace

ClientLink::ClientLink(QObject* parent) : QObject(parent) { }

// Ends the link without running onLinkClose.
ClientLink::~ClientLink() { detach(true); }

int ClientLink::waitMs() const
{
    // Tenths of a second to milliseconds: 50 gives 5000, and -1 gives 6553500, about 109 minutes,
    // so even that wait ends.
    const int tenths = linkTimeout_ == -1 ? 65535 : linkTimeout_;
    return tenths * 100;
}

// 0 and negative values other than -1 become 1, which is 100 ms.
void ClientLink::setLinkTimeout(int tenths) { linkTimeout_ = tenths == -1 ? -1 : std::clamp(tenths, 1, 65535); }

void ClientLink::setLinkTopic(const QString& topic)
{
    if (mode_ != 0 && topic != linkTopic_) {
        detach(true);
        fire(onLinkClose);
    }
    linkTopic_ = topic;
}

void ClientLink::detach(bool unadvise)
{
    // The link counts as closed before anything else happens. The local pointer is itself one
    // reference, so a use count above 1 means someone else still holds the conversation; with no
    // one else, dropping it closes the socket and needs no Unadvise.
    auto conv = std::move(conv_);
    const int old = mode_;
    mode_ = 0;
    if (!conv) return;
    conv->detach(this);
    // Other links of this program may stay on the conversation: end only this hot
    // link. Nothing waits for the answer (this may run in a destructor).
    if (unadvise && (old == 1 || old == 3) && conv->isOpen() && conv.use_count() > 1)
        conv->post(Kind::Unadvise, {linkItem_});
}

Status ClientLink::setLinkMode(int mode)
{
    if (mode < 0 || mode > 3) return Status::fail(Error::InvalidValue);
    if (mode == mode_) return Status::ok();
    QPointer<ClientLink> self(this);
    if (mode == 0) {
        detach(true);
        if (self) fire(onLinkClose);
        return Status::ok();
    }
    // The server reports changes for modes 1 and 3: in 1 the new value is taken over, in 3 only
    // onLinkNotify runs. Mode 2 gets values through linkRequest alone.
    const bool wasHot = mode_ == 1 || mode_ == 3;
    const bool hot = mode == 1 || mode == 3;
    if (mode_ != 0 && conv_) {
        // Changing between open modes keeps the conversation.
        if (wasHot && !hot) {
            // A local reference, because lost resets conv_ if the connection ends during the wait.
            auto conv = conv_;
            Conversation::Reply r = conv->call(Kind::Unadvise, {linkItem_}, waitMs());
            if (!self) return Status::fail(Error::NoChannel);
            if (!r.status.isOk()) return r.status;
        } else if (!wasHot && hot) {
            auto conv = conv_;
            Conversation::Reply r = conv->call(Kind::Advise, {linkItem_}, waitMs());
            if (!self) return Status::fail(Error::NoChannel);
            if (!r.status.isOk()) return r.status;
            if (mode == 1) {
                value_ = r.frame.field(0);
                fire(onValue, QString(value_));
            }
        }
        // The wait or the onValue handler may have destroyed the link or lost the conversation.
        // Changes between 1 and 3 come straight here and send nothing.
        if (self && conv_) mode_ = mode;
        return self && conv_ ? Status::ok() : Status::fail(Error::PeerQuit);
    }

    // "Prog|Form1" splits at index 4 into "Prog" and "Form1". A missing bar, an empty half or a
    // second bar gives BadTopic.
    const int bar = linkTopic_.indexOf(QLatin1Char('|'));
    const QString app = bar < 0 ? QString() : linkTopic_.left(bar).trimmed();
    const QString topic = bar < 0 ? QString() : linkTopic_.mid(bar + 1).trimmed();
    if (app.isEmpty() || topic.isEmpty() || topic.contains(QLatin1Char('|')))
        return Status::fail(Error::BadTopic, linkTopic_);
    Status st;
    auto conv = Conversation::get(app, topic, waitMs(), &st);
    if (!self) return Status::fail(Error::NoChannel);
    if (!conv) return st;
    if (hot) {
        Conversation::Reply r = conv->call(Kind::Advise, {linkItem_}, waitMs());
        if (!self) return Status::fail(Error::NoChannel);
        if (!r.status.isOk()) return r.status;
        if (mode == 1) value_ = r.frame.field(0);
    }
    // A link attached after the conversation has closed would never be told, since lost goes only
    // to the links attached at that moment.
    if (!conv->isOpen()) return Status::fail(Error::PeerQuit);
    conv_ = conv;
    conv_->attach(this);
    mode_ = mode;
    // Fired only once conv_ and mode_ are set, so the handler can use the link as open. It may
    // also destroy it, hence the test before onLinkOpen.
    if (mode == 1) fire(onValue, QString(value_));
    if (self) fire(onLinkOpen);
    return Status::ok();
}

Status ClientLink::setLinkItem(const QString& item)
{
    if (item == linkItem_) return Status::ok();
    const int mode = mode_;
    if (mode == 1 || mode == 3) {
        // Move the hot link to the new item.
        QPointer<ClientLink> self(this);
        auto conv = conv_;
        Conversation::Reply r = conv->call(Kind::Unadvise, {linkItem_}, waitMs());
        if (!self) return Status::fail(Error::NoChannel);
        linkItem_ = item;
        if (!r.status.isOk()) return r.status;
        r = conv->call(Kind::Advise, {linkItem_}, waitMs());
        if (!self) return Status::fail(Error::NoChannel);
        if (!r.status.isOk()) return r.status;
        if (mode == 1) {
            value_ = r.frame.field(0);
            fire(onValue, QString(value_));
        }
        return Status::ok();
    }
    // Without a hot link nothing is sent; the name goes out with the next request, poke or advise.
    linkItem_ = item;
    return Status::ok();
}

Status ClientLink::linkRequest()
{
    if (mode_ == 0 || !conv_) return Status::fail(Error::NoChannel);
    QPointer<ClientLink> self(this);
    auto conv = conv_;
    Conversation::Reply r = conv->call(Kind::Request, {linkItem_}, waitMs());
    if (!self) return Status::fail(Error::NoChannel);
    if (!r.status.isOk()) return r.status;
    // On failure the method has returned by now, and value_ keeps its earlier content.
    value_ = r.frame.field(0);
    fire(onValue, QString(value_));
    return Status::ok();
}

Status ClientLink::linkPoke()
{
    if (mode_ == 0 || !conv_) return Status::fail(Error::NoChannel);
    auto conv = conv_;
    // value_ is copied into the frame before the wait. Nothing of the link is touched afterwards,
    // so no QPointer is needed.
    return conv->call(Kind::Poke, {linkItem_, value_}, waitMs()).status;
}

Status ClientLink::linkExecute(const QString& command)
{
    if (mode_ == 0 || !conv_) return Status::fail(Error::NoChannel);
    auto conv = conv_;
    return conv->call(Kind::Execute, {command}, waitMs()).status;
}

void ClientLink::changed(const QString& item, const QString& value)
{
    // The conversation passes each change to all its links, so each picks out its own item,
    // ignoring case and outer spaces.
    if (itemKey(item) != itemKey(linkItem_)) return;
    if (mode_ == 1) {
        value_ = value;
        fire(onValue, QString(value_));
    } else if (mode_ == 3) {
        fire(onLinkNotify);
    }
}

void ClientLink::lost(Error why)
{
    // No detach is needed: the conversation has already cleared its list of links.
    conv_.reset();
    if (mode_ == 0) return;
    mode_ = 0;
    QPointer<ClientLink> self(this);
    // An ordinary end of the server gives only onLinkClose; a drop reason gives onLinkError first,
    // whose handler may destroy the link.
    if (isDropReason(why)) fire(onLinkError, int(why));
    if (self) fire(onLinkClose);
}

} // namespace dde
