#pragma once
// One connected socket of a conversation, driven by the Qt event loop: frames go out
// through a write buffer, frames come in through the decoder. Internal to the layer.

#include "platform/dde/dde.h"
#include "platform/dde/frame.h"

#include <QObject>

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace dde {

// The reasons for which one side drops the other and tells it so (a fail frame, id 0):
// a malformed or unfinished frame, answers never taken, more than the program takes.
inline bool isDropReason(Error e) { return e == Error::BadData || e == Error::Flooded || e == Error::Busy; }

// Calls a handler through a copy of it: the handler may destroy the object that holds
// it (a form unloaded inside its own event).
template <class F, class... A> void fire(const F& handler, A&&... args)
{
    if (handler) {
        F copy = handler;
        copy(std::forward<A>(args)...);
    }
}

// The most a channel keeps of frames that its peer has not taken yet (beyond what the
// socket itself holds): a few of the longest frames. A peer that sends and never reads
// cannot make it hold more; past this the channel is dropped as flooded.
constexpr std::size_t kMaxQueued = 4 * (kMaxFrameBody + kFrameHead);

// What a program takes from peers that send a frame and do not finish it: the bytes of
// unfinished frames of all its channels together, the time one frame may take to
// arrive whole, and the client connections one server topic keeps. A client connection
// whose unfinished frame goes past the bytes is dropped (Busy); any channel whose frame
// does not arrive whole in time is dropped (BadData). A connection beyond the number
// ends the one that has been silent longest (whatever hot links it holds and whether or
// not it reads its output; but no frame on its way in, no request in hand, and no hot
// link its topic keeps), which is told so (Busy); only when there is none is the
// newcomer refused (Busy). The connections holding a hot link their topic keeps are not
// counted in the number: they are never ended, and so never use up the room of the
// others. So silent connections never lock out a client that talks.
struct Limits {
    std::size_t unfinishedBytes = 16 * (kMaxFrameBody + kFrameHead);
    int frameMs = 30000;
    int connections = 64;
};
Limits& limits(); // tests make them smaller
// The bytes of unfinished frames the program's channels hold now.
std::size_t unfinishedBytes();

class Channel : public QObject {
public:
    // Takes ownership of a connected socket (made non-blocking here).
    explicit Channel(int fd, QObject* parent = nullptr);
    ~Channel() override;

    // Open while frames can be sent; a channel that is only sending its last frame
    // (finishing) is no longer open.
    bool isOpen() const { return fd_ >= 0 && !finishing_; }
    bool isFinishing() const { return fd_ >= 0 && finishing_; }
    // Queues the frame; false when the channel is not open or the frame too long. A
    // frame that would take the queue past kMaxQueued ends the channel (Flooded,
    // reported from the event loop).
    bool send(const Frame& frame);
    // Closes the socket; no callback runs.
    void close();
    // The server side: a channel dropped for a malformed frame, for flooding or for the
    // program's bytes first sends its peer a fail frame (id 0) with the error, then
    // closes.
    void setFarewell(bool on) { farewell_ = on; }
    // Ends the channel as for a malformed frame from the peer: onClosed(why) runs.
    void abort(Error why, const QString& text) { fail(why, text); }
    // The owner lets go of a finishing channel: it frees itself once its last frame is
    // out or the peer has left (its parent, if any, frees it at the latest).
    void release();
    std::size_t queued() const { return std::size_t(out_.size()); }
    // Part of a frame from the peer is held.
    bool receiving() const { return unfinished_ > 0; }
    // Ends the channel with a fail frame (why) to the peer, as for a dropped peer, but
    // without onClosed: its owner lets go of it itself.
    void endWith(Error why, const QString& text) { finish(why, text); }

    // Frames are handed on one at a time; a handler may run a nested event loop, in
    // which later frames of the same channel are handed on as they arrive.
    std::function<void(const Frame&)> onFrame;
    // The peer went away (PeerQuit), sent a malformed frame or left one unfinished too
    // long (BadData), took none of its answers (Flooded) or held an unfinished frame
    // beyond the program's bytes (Busy). Runs once.
    std::function<void(Error, const QString&)> onClosed;

private:
    void readReady();
    void writeReady();
    void dispatch();
    void fail(Error why, const QString& text);
    void finish(Error why, const QString& text);
    void report(Error why, const QString& text);
    void sent(std::size_t n);
    // What the decoder keeps of a frame still coming; newFrame: a frame was handed on.
    void holdUnfinished(std::size_t bytes, bool newFrame);
    void dropUnfinished();

    int fd_ = -1;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    FrameDecoder decoder_;
    std::size_t unfinished_ = 0; // counted in unfinishedBytes()
    QTimer* frameTimer_ = nullptr; // runs while a frame is unfinished
    QByteArray out_;
    // The bytes of each queued frame still to go, in order; the first may be started.
    std::deque<std::size_t> frames_;
    bool frontStarted_ = false;
    bool eof_ = false;
    bool dispatching_ = false;
    bool farewell_ = false;
    bool finishing_ = false;
    bool released_ = false;
    bool reported_ = false;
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
