#pragma once
// MediaControl: plays a sound, a MIDI sequence or a video file through Qt
// Multimedia. It shows nothing itself; a video plays inside the display control
// given (a picture box, usually). Open waits until the file is read and tells
// whether it can be played; a kind of media the workstation cannot play leaves
// CanPlay false with a Polish message in ErrorMessage. A workstation without a sound
// device plays without sound: the length and the pictures are as elsewhere.
//
// Linked as its own library (platform_forms_media) so that only programs that
// play media depend on Qt Multimedia.

#include "platform/forms/control.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;

namespace forms {

class MediaControl : public Control {
    Q_OBJECT
public:
    MediaControl(Form& form, const QString& name, int index = -1, Control* container = nullptr);
    ~MediaControl() override;

    QString fileName() const { return fileName_; }
    void setFileName(const QString& f) { fileName_ = f; }
    // "WaveAudio", "Sequencer", "AVIVideo" (case-insensitive); an empty type lets the
    // file decide.
    QString deviceType() const { return deviceType_; }
    void setDeviceType(const QString& t) { deviceType_ = t; }
    bool notify() const { return notify_; }
    void setNotify(bool n) { notify_ = n; }
    bool wait() const { return wait_; }
    void setWait(bool w) { wait_ = w; }
    bool shareable() const { return shareable_; }
    void setShareable(bool s) { shareable_ = s; }
    // Where a video is shown; nullptr: a video plays without a picture.
    void setDisplay(Control* c);

    // Opens FileName; true when it can be played. Waits at most timeoutMs for the
    // file to be read.
    bool open(int timeoutMs = 5000);
    bool isOpen() const { return open_; }
    bool canPlay() const { return canPlay_; }
    // Length in milliseconds (0 when not known).
    qint64 length() const;
    qint64 position() const;
    // Plays from `from` (ms) to `to` (ms; negative: to the end).
    bool play(qint64 from = 0, qint64 to = -1);
    void pause();
    void stop();
    void close();
    bool isPlaying() const;
    QString errorMessage() const { return error_; }

    // Raised when playing reached its end (or the `to` position).
    std::function<void()> onDone;

protected:
    Control* createSibling(int index) const override { return new MediaControl(*form_, name(), index, container_); }

private:
    void fail(const QString& message);
    QString fileName_;
    QString deviceType_;
    bool notify_ = false;
    bool wait_ = true;
    bool shareable_ = false;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr; // none where the workstation has no sound device
    QPointer<QVideoWidget> video_;
    QPointer<Control> display_;
    bool open_ = false;
    bool canPlay_ = false;
    qint64 to_ = -1;
    QString error_;
};

} // namespace forms
