#pragma once
// DDE conversations between the programs of the suite, over Unix-domain sockets.
//
// A server is an (application, topic) pair; it listens on one socket in the user's own
// folder (socketFolder()). A client opens a conversation with it and requests items,
// pokes items, executes commands and keeps hot links (advise loops) on items. Everything
// runs on the program's one user-interface thread inside the Qt event loop (a
// QCoreApplication must exist). Calls that need an answer are synchronous: while one
// waits, the program keeps processing events, so it serves calls to its own topics,
// even from the program it is waiting for (A executes on B, B executes back on A).
//
// Binding by the form runtime
// ---------------------------
// Server side: a form whose LinkTopic names a topic owns one ServerTopic(application,
// form's LinkTopic). Each label of the form is an item:
//   - at load:            topic.addItem(label.name, label.caption)
//   - caption set by code: topic.setItem(label.name, caption)   // pushes to linked clients
//   - topic.onPoke  = [](item, value) { label(item).setCaptionFromLink(value); } // fire Change
//   - topic.onExecute = [](command, cancel) { form.LinkExecute(command, cancel); }
//   - topic.onRequest: optional; by default a request answers the stored caption.
//   - topic.open() after the items exist; the form's unload destroys the topic.
// The topic stores the poked value before onPoke runs and pushes it to hot links; a
// caption setter that calls setItem again with the same text pushes nothing.
//
// Client side: each label or text box with link properties owns one ClientLink:
//   LinkTopic / LinkItem / LinkTimeout  -> setLinkTopic / setLinkItem / setLinkTimeout
//   LinkMode = n                        -> setLinkMode(n); a failed Status is the
//                                          trappable error (nobody answering fails at once)
//   LinkRequest / LinkPoke / LinkExecute -> linkRequest() / linkPoke() / linkExecute(cmd)
//   Caption (Text)                      -> value() / setValue(); onValue tells the control
//                                          that the link brought a new value (fire Change)
//   LinkOpen / LinkClose / LinkNotify / LinkError -> onLinkOpen / onLinkClose /
//                                          onLinkNotify / onLinkError(number)
// Before linkPoke the control puts its caption into the link with setValue().
//
// Names: application and topic compare without regard to case (Polish letters
// included); item names too, as control names do. Texts travel as CP1250.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>

class QSocketNotifier;

namespace dde {

struct Frame;

// Error numbers as the classic link errors number them, so that the runtime can hand
// them on unchanged; 299..302 are ours.
enum class Error : int {
    None = 0,
    NoServer = 282, // no program answers on that application and topic
    NotPerformed = 285, // the server refused: unknown item, execute cancelled
    Timeout = 286, // no answer within LinkTimeout
    BadData = 290, // a malformed frame arrived
    PeerQuit = 291, // the other program ended: the link is broken
    NoChannel = 293, // a link operation without an open link
    BadTopic = 297, // LinkTopic is not "application|topic"
    Refused = 299, // the peer or the socket folder belongs to another user
    InUse = 300, // another live server already serves that topic
    System = 301, // the socket layer failed (folder, socket, path too long)
    Flooded = 302, // the peer took none of its answers until its queue was full: dropped
    Busy = 303, // the server has as many connections or unfinished frames as it takes
    InvalidValue = 380, // a LinkMode outside 0..3
};

// The Polish text of an error number.
QString errorText(Error error);

struct Status {
    Error error = Error::None;
    QString text;

    static Status ok() { return {}; }
    static Status fail(Error e, const QString& detail = QString());
    bool isOk() const { return error == Error::None; }
    explicit operator bool() const { return isOk(); }
    int number() const { return int(error); }
};

// The folder of the sockets: $XDG_RUNTIME_DIR/solvanta-dde, or /tmp/solvanta-dde-<uid>
// when XDG_RUNTIME_DIR is unset or not an absolute path. Created with mode 0700 when
// missing; a folder that belongs to another user or is a symbolic link is refused;
// group or other rights on our own folder are taken away.
QString socketFolder();
Status ensureSocketFolder(QString* folder = nullptr);
// The socket path of a topic: the folder plus the case-folded names.
QString socketPath(const QString& application, const QString& topic);

// Connects to one socket path, checks that its owner process is ours, and waits up to
// timeoutMs for the server's greeting. *appTopic gets "application|topic" as the server
// names itself.
Status probeServer(const QString& path, int timeoutMs, QString* appTopic = nullptr);

// "application|topic" of every live server in the socket folder, sorted.
QStringList listServers(int timeoutMs = 1000);

class ServerConnection;
class Conversation;

// One server topic with its named items.
class ServerTopic : public QObject {
public:
    ServerTopic(const QString& application, const QString& topic, QObject* parent = nullptr);
    ~ServerTopic() override;

    // Starts listening. A stale socket file of a dead server is replaced; a live
    // server on the same topic gives InUse.
    Status open();
    void close();
    bool isOpen() const { return listenFd_ >= 0; }

    QString application() const { return application_; }
    QString topic() const { return topic_; }
    QString path() const { return path_; }

    void addItem(const QString& name, const QString& value = QString());
    void removeItem(const QString& name);
    bool hasItem(const QString& name) const;
    QString item(const QString& name) const;
    // Stores the value (adding the item when missing) and, when it differs from the
    // stored one, pushes it to every client linked to the item.
    void setItem(const QString& name, const QString& value);
    QStringList itemNames() const;
    int connectionCount() const { return int(connections_.size()); }
    // The number of client connections that hold a hot link on the item.
    int linkCount(const QString& name) const;
    // Connections that hold a hot link on the item are never ended to make room for a
    // newcomer (the links a program's own peers live by), and take none of that room:
    // the number of connections the topic keeps for other clients counts them apart.
    void keepLinksOf(const QString& name);

    // A client poked value into item (already stored and pushed).
    std::function<void(const QString& item, const QString& value)> onPoke;
    // A client executes command; a non-zero cancel refuses it. Without a handler every
    // execute is refused.
    std::function<void(const QString& command, int& cancel)> onExecute;
    // Optional: answers a request (and the first value of a hot link) instead of the
    // stored value; false refuses.
    std::function<bool(const QString& item, QString& value)> onRequest;
    // A client connection was dropped as a misbehaving peer: a malformed frame or one
    // left unfinished too long (BadData), answers it never took (Flooded), or an
    // unfinished frame beyond what the program holds for all its connections (Busy).
    std::function<void(int error)> onLinkError;

private:
    friend class ServerConnection;
    struct Item {
        QString name;
        QString value;
    };
    void acceptReady();
    void handle(ServerConnection* conn, const Frame& frame);
    void dropConnection(ServerConnection* conn, Error why);
    // Ends the connection silent longest to make room: whatever hot links it holds (but
    // those of keepLinksOf) and whether or not it takes its output; never one whose frame
    // is on its way in or whose request is in hand. False when there is none.
    bool endQuietest();
    // Whether the connection holds a hot link on an item of keepLinksOf.
    bool holdsKeptLink(const ServerConnection& conn) const;
    // The connections that count against limits().connections: all but those holding a
    // kept hot link.
    std::size_t roomTaken() const;
    bool answer(const QString& item, QString& value);
    static QString key(const QString& name);

    QString application_;
    QString topic_;
    QString path_;
    int listenFd_ = -1;
    unsigned long long inode_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    std::map<QString, Item> items_;
    std::set<QString> keptLinks_; // item keys
    std::map<ServerConnection*, std::shared_ptr<ServerConnection>> connections_;
    std::uint64_t heard_ = 0; // counts the connections' arrivals and frames, in order
    // Channels of dropped connections that still send their last fail frame are this
    // topic's children: they go when that frame is out, the peer leaves or the topic closes.
};

// The client side of one control's link.
class ClientLink : public QObject {
public:
    explicit ClientLink(QObject* parent = nullptr);
    ~ClientLink() override; // ends the link without LinkClose

    void setLinkTopic(const QString& topic); // "application|topic"; ends an open link
    QString linkTopic() const { return linkTopic_; }
    Status setLinkItem(const QString& item); // re-links a hot or notify link
    QString linkItem() const { return linkItem_; }
    // Tenths of a second (default 50); -1 the longest wait (65535 tenths).
    void setLinkTimeout(int tenths);
    int linkTimeout() const { return linkTimeout_; }

    int linkMode() const { return mode_; }
    // 0 none, 1 automatic, 2 manual, 3 notify. From 0 it opens the conversation (and the
    // hot link for 1 and 3): fails at once when no server listens. 0 ends the link.
    Status setLinkMode(int mode);

    Status linkRequest();
    Status linkPoke();
    Status linkExecute(const QString& command);

    QString value() const { return value_; }
    void setValue(const QString& value) { value_ = value; }

    std::function<void()> onLinkOpen;
    std::function<void()> onLinkClose;
    std::function<void()> onLinkNotify;
    std::function<void(int error)> onLinkError;
    std::function<void(const QString& value)> onValue;

private:
    friend class Conversation;
    int waitMs() const;
    void lost(Error why); // the conversation broke
    void changed(const QString& item, const QString& value);
    void detach(bool unadvise);

    QString linkTopic_;
    QString linkItem_;
    QString value_;
    int linkTimeout_ = 50;
    int mode_ = 0;
    std::shared_ptr<Conversation> conv_;
};

} // namespace dde
