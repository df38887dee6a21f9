/*
 * Carries frames over Unix-domain stream sockets kept in a per-user folder. The net helpers open
 * and check the sockets; a Channel then runs one connected socket from the Qt event loop. Bytes
 * read go to the decoder, whose whole frames dispatch hands to onFrame; send appends to out_,
 * which writeReady drains at once or when the socket has room. Trouble ends in fail, which closes,
 * or first sends a last frame through finish, before report calls onClosed. The channels share one
 * count of unfinished bytes, and closing a channel gives its part back.
 */
#include "platform/dde/channel.h"

#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace dde {

// ---------------------------------------------------------------------------
// Errors

QString errorText(Error error)
{
    switch (error) {
        case Error::None: return QString();
        case Error::NoServer: return QStringLiteral("Żaden program nie odpowiada na tym temacie DDE.");
        case Error::NotPerformed: return QStringLiteral("Program po drugiej stronie łącza DDE nie wykonał operacji.");
        case Error::Timeout: return QStringLiteral("Upłynął czas oczekiwania na odpowiedź DDE.");
        case Error::BadData: return QStringLiteral("Błędne dane na łączu DDE.");
        case Error::PeerQuit:
            return QStringLiteral("Program po drugiej stronie łącza DDE zakończył pracę; łącze zostało zerwane.");
        case Error::NoChannel: return QStringLiteral("Operacja DDE bez otwartego łącza.");
        case Error::BadTopic: return QStringLiteral("Nieprawidłowy temat łącza DDE (oczekiwany „program|temat”).");
        case Error::Refused: return QStringLiteral("Odmowa połączenia DDE: druga strona należy do innego użytkownika.");
        case Error::InUse: return QStringLiteral("Ten temat DDE jest już obsługiwany przez inny program.");
        case Error::System: return QStringLiteral("Błąd gniazda DDE.");
        case Error::Flooded:
            return QStringLiteral(
                "Łącze DDE przepełnione: druga strona nie odbiera odpowiedzi; połączenie zostało zerwane.");
        case Error::Busy:
            return QStringLiteral("Program po drugiej stronie łącza DDE ma już tyle połączeń lub niedokończonych "
                                  "ramek, ile przyjmuje; połączenie zostało odrzucone.");
        case Error::InvalidValue: return QStringLiteral("Nieprawidłowy tryb łącza DDE (dozwolone 0, 1, 2, 3).");
    }
    // Reached by a number outside the enum, which can happen: the client turns whatever number a
    // fail frame carries into an Error.
    return QStringLiteral("Nieznany błąd DDE.");
}

Status Status::fail(Error e, const QString& detail)
{
    Status st;
    st.error = e;
    st.text = errorText(e);
    if (!detail.isEmpty()) st.text += QLatin1Char(' ') + detail;
    return st;
}

// ---------------------------------------------------------------------------
// The socket folder and names

QString socketFolder()
{
    // A relative XDG_RUNTIME_DIR is ignored, since the folder would then depend on the current
    // directory and two programs would not find each other. The fallback name carries the
    // effective uid, so users sharing /tmp get separate folders.
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.startsWith('/')) return QFile::decodeName(xdg) + QStringLiteral("/solvanta-dde");
    return QStringLiteral("/tmp/solvanta-dde-%1").arg(::geteuid());
}

Status ensureSocketFolder(QString* folder)
{
    const QString dir = socketFolder();
    if (folder) *folder = dir;
    const QByteArray d = QFile::encodeName(dir);
    // EEXIST is the usual case after the first run; the checks below then decide whether the
    // existing entry may be used.
    if (::mkdir(d.constData(), 0700) != 0 && errno != EEXIST)
        return Status::fail(Error::System,
                            QStringLiteral("Nie można utworzyć katalogu %1: %2.")
                                .arg(dir, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st;
    // lstat, not stat: a symbolic link must be seen as a link and refused, not followed to a
    // folder elsewhere.
    if (::lstat(d.constData(), &st) != 0)
        return Status::fail(Error::System, QStringLiteral("Brak katalogu %1.").arg(dir));
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return Status::fail(Error::Refused, QStringLiteral("%1 nie jest katalogiem.").arg(dir));
    if (st.st_uid != ::geteuid())
        return Status::fail(Error::Refused, QStringLiteral("Katalog %1 należy do innego użytkownika.").arg(dir));
    // Any group or other permission bit is taken away. For mode 0755, 0755 & 077 is 055, so chmod
    // sets 0700; the owner was checked first.
    if ((st.st_mode & 077) != 0 && ::chmod(d.constData(), 0700) != 0)
        return Status::fail(Error::System, QStringLiteral("Nie można ustawić praw katalogu %1.").arg(dir));
    return Status::ok();
}

namespace {

// Case-folded CP1250 name; bytes outside [a-z0-9_-] are written as %XX.
QString encodeName(const QString& name)
{
    // Folding the case makes spellings of one name meet at one socket. "My App" becomes
    // "my%20app"; a slash becomes %2F, so a name cannot leave the folder, and a dot becomes %2E,
    // so the dot that socketPath puts between the two names stays unambiguous.
    const QByteArray bytes = cp1250::lower(cp1250::fromUnicode(name.trimmed()));
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b == '-')
            out += QLatin1Char(char(b));
        else
            out += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

bool fillAddress(const QString& path, sockaddr_un* addr, Status* st)
{
    const QByteArray p = QFile::encodeName(path);
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the last byte is needed for the
    // terminating zero that memset left there.
    if (std::size_t(p.size()) >= sizeof(addr->sun_path)) {
        *st = Status::fail(Error::System, QStringLiteral("Ścieżka gniazda %1 jest za długa.").arg(path));
        return false;
    }
    std::memcpy(addr->sun_path, p.constData(), std::size_t(p.size()));
    return true;
}

QString sysText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Holds the folder lock while a server checks, replaces and binds its socket, so that
// two servers starting at once cannot both take over the same stale file.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
    {
        const QByteArray p = QFile::encodeName(folder + QStringLiteral("/.lock"));
        // O_CLOEXEC matters for the lock: flock belongs to the open file, so a program started
        // meanwhile would inherit the descriptor and could hold the lock after this object closed
        // its own.
        fd_ = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~FolderLock()
    {
        if (fd_ >= 0) ::close(fd_); // releases the lock
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace

QString socketPath(const QString& application, const QString& topic)
{
    return socketFolder() + QLatin1Char('/') + encodeName(application) + QLatin1Char('.') + encodeName(topic);
}

namespace net {

bool peerUid(int fd, uid_t* uid)
{
    // The kernel records these credentials itself, so they do not depend on anything the peer
    // sends.
    struct ucred cred;
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return false;
    *uid = cred.uid;
    return true;
}

// The caller owns the returned descriptor. The error kinds matter to listenPath: NoServer lets it
// remove the socket file, while Timeout, a full backlog, proves that a server is there.
int connectPath(const QString& path, Status* st)
{
    sockaddr_un addr;
    if (!fillAddress(path, &addr, st)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *st = Status::fail(Error::System, sysText(errno));
        return -1;
    }
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Kept before close, which may change errno.
        const int err = errno;
        ::close(fd);
        if (err == ENOENT || err == ECONNREFUSED || err == ENOTDIR)
            *st = Status::fail(Error::NoServer);
        else if (err == EAGAIN)
            *st = Status::fail(Error::Timeout, QStringLiteral("Serwer nie przyjmuje połączeń."));
        else if (err == EACCES || err == EPERM)
            *st = Status::fail(Error::Refused, sysText(err));
        else
            *st = Status::fail(Error::System, sysText(err));
        return -1;
    }
    *st = Status::ok();
    return fd;
}

// The folder lock is held until return, so another server cannot probe the path between bind and
// listen, when a connection would still be refused and the file would look stale. *inode mixes
// device and inode number of the new socket file: device 2, inode 5 gives (2 << 32) ^ 5 =
// 8589934597. It is set only on success.
int listenPath(const QString& path, Status* st, unsigned long long* inode)
{
    sockaddr_un addr;
    if (!fillAddress(path, &addr, st)) return -1;
    QString folder;
    *st = ensureSocketFolder(&folder);
    if (!st->isOk()) return -1;
    FolderLock lock(folder);
    if (!lock.ok()) {
        *st = Status::fail(Error::System, sysText(errno));
        return -1;
    }
    const QByteArray p = QFile::encodeName(path);
    struct stat sb;
    if (::lstat(p.constData(), &sb) == 0) {
        if (!S_ISSOCK(sb.st_mode)) {
            *st = Status::fail(Error::System, QStringLiteral("%1 nie jest gniazdem.").arg(path));
            return -1;
        }
        Status probe;
        // Connecting is the test for life, since the file alone outlives its server.
        const int live = connectPath(path, &probe);
        if (live >= 0 || probe.error == Error::Timeout) {
            if (live >= 0) ::close(live);
            *st = Status::fail(Error::InUse);
            return -1;
        }
        // Anything but NoServer, such as missing permission, does not show that the file is stale,
        // so it stays.
        if (probe.error != Error::NoServer) {
            *st = probe;
            return -1;
        }
        // A socket file nobody listens on: left behind by a server that died.
        if (::unlink(p.constData()) != 0 && errno != ENOENT) {
            *st = Status::fail(Error::System, sysText(errno));
            return -1;
        }
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *st = Status::fail(Error::System, sysText(errno));
        return -1;
    }
    // The second lstat reads the file that bind has just made; until then sb describes the old
    // one, if there was one.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 128) != 0
        || ::lstat(p.constData(), &sb) != 0) {
        *st = Status::fail(Error::System, sysText(errno));
        ::close(fd);
        return -1;
    }
    *inode = (static_cast<unsigned long long>(sb.st_dev) << 32) ^ sb.st_ino;
    *st = Status::ok();
    return fd;
}

} // namespace net

// ---------------------------------------------------------------------------
// Channel

namespace {
std::size_t g_unfinished = 0; // the channels live on the thread of the event loop
} // namespace

Limits& limits()
{
    // Handed out by reference and read at each use, so a changed limit takes effect with the next
    // check or timer start.
    static Limits l;
    return l;
}

std::size_t unfinishedBytes() { return g_unfinished; }

Channel::Channel(int fd, QObject* parent) : QObject(parent), fd_(fd)
{
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    QObject::connect(readNotifier_, &QSocketNotifier::activated, this, [this] { readReady(); });
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    // A connected socket is writable nearly all the time, so this notifier would fire without
    // pause. writeReady turns it on only when the socket is full.
    writeNotifier_->setEnabled(false);
    QObject::connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { writeReady(); });
    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    QObject::connect(frameTimer_, &QTimer::timeout, this, [this] {
        // What the socket holds counts: this program may have been busy, not the peer.
        QPointer<Channel> self(this);
        readReady();
        // The timer is single-shot and so stopped here. If it is active again, the read above
        // completed the old frame and began another, which has its own time.
        if (self && isOpen() && unfinished_ > 0 && !frameTimer_->isActive())
            fail(Error::BadData, QStringLiteral("Ramka nie nadeszła w całości w ciągu %1 ms.").arg(limits().frameMs));
    });
}

Channel::~Channel()
{
    released_ = false; // going now, not later
    close();
}

void Channel::close()
{
    if (fd_ < 0) return;
    // The notifiers go off before the descriptor is closed: its number may soon be given to
    // another file, which they would then watch.
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    ::close(fd_);
    fd_ = -1;
    dropUnfinished();
    out_.clear();
    frames_.clear();
    frontStarted_ = false;
    // Deleted later because close may be called from deeper methods of this same object, such as
    // writeReady.
    if (released_) deleteLater();
}

void Channel::release()
{
    // The handlers are cleared first, so the former owner is not called again. A channel still
    // open on its socket is freed by close; one already closed has to be freed here.
    onFrame = nullptr;
    onClosed = nullptr;
    released_ = true;
    if (fd_ < 0) deleteLater();
}

bool Channel::send(const Frame& frame)
{
    if (!isOpen()) return false;
    // Only a send into an empty queue writes at once. Otherwise earlier bytes are waiting for the
    // write notifier, and this frame follows them in order.
    const bool idle = out_.isEmpty();
    const qsizetype before = out_.size();
    if (!encodeFrame(frame, out_)) return false;
    const std::size_t size = std::size_t(out_.size() - before);
    if (std::size_t(out_.size()) > kMaxQueued) {
        // The peer takes nothing of what it asked for: drop it rather than hold more.
        out_.truncate(before);
        QPointer<Channel> self(this);
        // The channel stops being open now, but onClosed runs from the event loop, so a caller in
        // the middle of send does not have its objects torn down.
        finish(Error::Flooded, QString());
        QTimer::singleShot(0, this, [self] {
            if (self) self->report(Error::Flooded, QString());
        });
        return false;
    }
    frames_.push_back(size);
    if (idle) writeReady();
    // True means queued, not delivered: when the write finds the peer gone, the channel stays open
    // until the event loop reports it.
    return isOpen();
}

void Channel::sent(std::size_t n)
{
    // Takes n written bytes off the queue and the frame sizes. With frames of 10 and 20 bytes and
    // n = 15, the first is popped and the second has 15 left, so frontStarted_ is true; finish
    // needs that to avoid cutting a frame in two.
    out_.remove(0, qsizetype(n));
    while (n > 0 && !frames_.empty()) {
        const std::size_t part = std::min(n, frames_.front());
        frames_.front() -= part;
        n -= part;
        frontStarted_ = frames_.front() != 0;
        if (!frontStarted_) frames_.pop_front();
    }
}

void Channel::writeReady()
{
    while (fd_ >= 0 && !out_.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would by default end the program.
        const ssize_t n = ::send(fd_, out_.constData(), std::size_t(out_.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writeNotifier_->setEnabled(true);
            return;
        }
        // The peer is gone. Report it from the event loop, not from inside send().
        out_.clear();
        frames_.clear();
        writeNotifier_->setEnabled(false);
        // While finishing, the end has its own report or an owner who asked for none, so the
        // socket is just closed.
        if (finishing_) {
            close();
            return;
        }
        QPointer<Channel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->fd_ >= 0) self->fail(Error::PeerQuit, QString());
        });
        return;
    }
    if (fd_ < 0) return;
    writeNotifier_->setEnabled(false);
    if (finishing_) close(); // the last frame is out
}

void Channel::readReady()
{
    if (!isOpen()) return;
    char buf[16384];
    // At most one whole frame's worth per turn: what a peer sends beyond it waits in the
    // socket (the notifier fires again), so a flooding peer cannot grow our buffer.
    std::size_t budget = kMaxFrameBody + sizeof(buf);
    for (;;) {
        // Goes on only while a full buffer fits in the budget, so one turn never reads more than
        // kMaxFrameBody + 16384 bytes.
        if (budget < sizeof(buf)) break;
        const ssize_t n = ::recv(fd_, buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0) {
            decoder_.feed(buf, std::size_t(n));
            budget -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        eof_ = true; // orderly end or a reset
        // A socket at its end stays readable, so the notifier would fire endlessly. dispatch still
        // runs, for the frames that came before the end.
        readNotifier_->setEnabled(false);
        break;
    }
    dispatch();
}

void Channel::dispatch()
{
    QPointer<Channel> self(this);
    Frame frame;
    QString why;
    bool handed = false;
    // self is tested first, because after a handler has destroyed the channel not even isOpen may
    // be called.
    while (self && isOpen()) {
        const FrameDecoder::Result r = decoder_.next(frame, &why);
        if (r == FrameDecoder::Bad) {
            fail(Error::BadData, why);
            return;
        }
        if (r == FrameDecoder::NeedMore) break;
        handed = true;
        if (onFrame) {
            auto cb = onFrame; // the handler may destroy this channel
            cb(frame);
        }
    }
    if (!self || !isOpen()) return;
    holdUnfinished(decoder_.buffered(), handed);
    // Only a channel with farewell set pays for the shared limit, and only if it holds part of a
    // frame itself. With a limit of 100, 90 held elsewhere and 20 here, the total of 110 ends this
    // channel and the count falls back to 90.
    if (farewell_ && unfinished_ > 0 && g_unfinished > limits().unfinishedBytes) {
        fail(Error::Busy, QString());
        return;
    }
    // Report the end only after every whole frame before it was handed on.
    if (eof_) fail(Error::PeerQuit, QString());
}

void Channel::dropUnfinished()
{
    holdUnfinished(0, false);
    // A fresh decoder forgets the partial frame, matching the zero just recorded.
    decoder_ = FrameDecoder();
}

void Channel::holdUnfinished(std::size_t bytes, bool newFrame)
{
    // Swaps this channel's old share for the new one: a total of 100 with a share going from 30 to
    // 10 becomes 80. More bytes of the same frame do not restart the timer, so sending slowly
    // gains no time.
    g_unfinished = g_unfinished - unfinished_ + bytes;
    newFrame = newFrame || unfinished_ == 0;
    unfinished_ = bytes;
    // Each frame has the whole time from its first bytes.
    if (bytes == 0)
        frameTimer_->stop();
    else if (newFrame)
        frameTimer_->start(limits().frameMs);
}

void Channel::fail(Error why, const QString& text)
{
    if (fd_ < 0 || finishing_) return;
    if (farewell_ && isDropReason(why))
        finish(why, text);
    else
        close();
    // Comes last, since the handler may destroy this channel.
    report(why, text);
}

void Channel::finish(Error why, const QString& text)
{
    if (fd_ < 0 || finishing_) return;
    finishing_ = true;
    readNotifier_->setEnabled(false);
    dropUnfinished(); // nothing more is read
    eof_ = false;
    if (!farewell_) {
        close();
        return;
    }
    // What is queued and not begun goes; a frame half on its way is completed, so that
    // the peer can still read the fail frame that follows it.
    const std::size_t keep = frontStarted_ && !frames_.empty() ? frames_.front() : 0;
    // With 15 bytes left of a started frame and two more of 40 queued, out_ shrinks from 95 to 15
    // and the fail frame follows. If the front frame is not started, keep is 0 and the queue is
    // emptied.
    out_.truncate(qsizetype(keep));
    frames_.clear();
    if (keep) frames_.push_back(keep);
    Frame last;
    last.kind = Kind::Fail;
    // The error number and its text, in the order in which the client's statusOfFail reads them.
    last.fields = {QString::number(int(why)), Status::fail(why, text).text};
    const qsizetype before = out_.size();
    if (encodeFrame(last, out_)) frames_.push_back(std::size_t(out_.size() - before));
    // Closes the socket once the queue is out, perhaps within this call; otherwise the write
    // notifier carries on.
    writeReady();
}

void Channel::report(Error why, const QString& text)
{
    if (reported_) return;
    // Set before the call, so an end met inside the handler is not reported again.
    reported_ = true;
    if (onClosed) {
        auto cb = onClosed; // the handler may destroy this channel
        cb(why, text);
    }
}

} // namespace dde
