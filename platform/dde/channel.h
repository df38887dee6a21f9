#pragma once
// One connected socket of a conversation, driven by the Qt event loop: frames go out
// through a write buffer, frames come in through the decoder. Internal to the layer.

#include "platform/dde/dde.h"
#include "platform/dde/frame.h"

#include <QObject>

#include <functional>
#include <utility>
#include <sys/types.h>

class QSocketNotifier;

namespace dde {

// Calls a handler through a copy of it: the handler may destroy the object that holds
// it (a form unloaded inside its own event).
template <class F, class... A> void fire(const F& handler, A&&... args)
{
    if (handler) {
        F copy = handler;
        copy(std::forward<A>(args)...);
    }
}

class Channel : public QObject {
public:
    // Takes ownership of a connected socket (made non-blocking here).
    explicit Channel(int fd, QObject* parent = nullptr);
    ~Channel() override;

    bool isOpen() const { return fd_ >= 0; }
    // Queues the frame; false when the channel is closed or the frame too long.
    bool send(const Frame& frame);
    // Closes the socket; no callback runs.
    void close();

    // Frames are handed on one at a time; a handler may run a nested event loop, in
    // which later frames of the same channel are handed on as they arrive.
    std::function<void(const Frame&)> onFrame;
    // The peer went away (PeerQuit) or sent a malformed frame (BadData). Runs once.
    std::function<void(Error, const QString&)> onClosed;

private:
    void readReady();
    void writeReady();
    void dispatch();
    void fail(Error why, const QString& text);

    int fd_ = -1;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    FrameDecoder decoder_;
    QByteArray out_;
    bool eof_ = false;
    bool dispatching_ = false;
};

// Socket helpers.
namespace net {
// The uid of the process at the other end of a connected Unix socket; false on error.
bool peerUid(int fd, uid_t* uid);
// Connects to path (blocking connect, then non-blocking). Returns the fd or -1 with
// *st set: NoServer when nothing listens there (no file, or a stale file).
int connectPath(const QString& path, Status* st);
// Binds and listens on path, replacing a stale socket file under the folder lock.
int listenPath(const QString& path, Status* st, unsigned long long* inode);
} // namespace net

} // namespace dde
