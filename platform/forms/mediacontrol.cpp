/*
 * Plays one local media file at a time through a QMediaPlayer that open() builds afresh and
 * close() destroys. open() blocks in a nested event loop until the file is read, fails or times
 * out, then sets canPlay_, without which play() refuses to start. The lambdas connected in open()
 * watch the running player and fire onDone at the end of the media or at the stop position kept in
 * to_.
 */
#include "platform/forms/mediacontrol.h"

#include "platform/forms/form.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace forms {

MediaControl::MediaControl(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container)
{
    // Debian's GStreamer backend needs plugin packages of its own; the FFmpeg backend
    // plays with what Qt Multimedia brings. An explicit choice in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

// The video widget is a child of the display's widget, so destroying this control would not take
// it along without close().
MediaControl::~MediaControl() { close(); }

void MediaControl::setDisplay(Control* c)
{
    // The picture widget sits inside the old display, so it is dropped; the new display gets one
    // at the next open().
    display_ = c;
    if (video_) video_->deleteLater();
    video_ = nullptr;
}

void MediaControl::fail(const QString& message)
{
    canPlay_ = false;
    error_ = message;
}

bool MediaControl::open(int timeoutMs)
{
    close();
    error_.clear();
    const QFileInfo fi(fileName_);
    if (fileName_.isEmpty() || !fi.isFile() || !fi.isReadable()) {
        fail(QStringLiteral("Nie można otworzyć pliku „%1”.").arg(fileName_));
        return false;
    }
    const QString type = deviceType_.toLower();
    const bool video = type == u"avivideo";
    player_ = new QMediaPlayer(this);
    // Sound goes to the workstation's sound device; where it has none, the media plays
    // without sound (Qt's renderer would write to a device it could not open).
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (!speaker.isNull()) {
        audio_ = new QAudioOutput(speaker, this);
        player_->setAudioOutput(audio_);
    }
    if (video && display_ && display_->widget()) {
        video_ = new QVideoWidget(display_->widget());
        video_->setGeometry(display_->widget()->rect());
        video_->show();
        player_->setVideoOutput(video_.data());
    }
    // The stop position is checked when the player reports progress, so with to = 2000 a report at
    // 2040 pauses there. Clearing to_ before firing keeps later reports from firing again and lets
    // the handler start a new range.
    QObject::connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 pos) {
        if (to_ >= 0 && pos >= to_ && player_->playbackState() == QMediaPlayer::PlayingState) {
            player_->pause();
            to_ = -1;
            fire(onDone);
        }
    });
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia) fire(onDone);
    });

    // Reading the file is asynchronous: wait for its outcome, as the classic device
    // does with Wait on.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto settled = [this] {
        const auto s = player_->mediaStatus();
        return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::InvalidMedia
            || player_->error() != QMediaPlayer::NoError;
    };
    // With loop as the context object these connections end with it, which matters because the
    // lambda refers to locals of open().
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
        if (settled()) loop.quit();
    });
    QObject::connect(player_, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    player_->setSource(QUrl::fromLocalFile(fi.absoluteFilePath()));
    // If setSource has already settled the outcome, waiting would miss the quit and last until the
    // timeout.
    if (!settled()) {
        timer.start(timeoutMs);
        loop.exec();
    }
    // Set before the outcome is judged: after a format error or a timeout isOpen() is true while
    // canPlay() is false.
    open_ = true;
    const auto status = player_->mediaStatus();
    if (player_->error() != QMediaPlayer::NoError || status == QMediaPlayer::InvalidMedia) {
        fail(type == u"sequencer"
                 ? QStringLiteral("Nieznany format danych: sekwencje MIDI nie mogą być odtwarzane na tym stanowisku.")
                 : QStringLiteral("Nieznany format danych: tego pliku nie można odtworzyć."));
        return false;
    }
    if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia) {
        fail(QStringLiteral("Nie można odczytać pliku „%1” w wyznaczonym czasie.").arg(fi.fileName()));
        return false;
    }
    // AVIVideo needs a picture; for other types either sound or picture is enough.
    if (video ? !player_->hasVideo() : !player_->hasAudio() && !player_->hasVideo()) {
        fail(video ? QStringLiteral("Nieznany format danych: plik nie zawiera obrazu.")
                   : QStringLiteral("Nieznany format danych: plik nie zawiera dźwięku."));
        return false;
    }
    canPlay_ = true;
    return true;
}

qint64 MediaControl::length() const { return player_ ? std::max<qint64>(0, player_->duration()) : 0; }
qint64 MediaControl::position() const { return player_ ? player_->position() : 0; }

bool MediaControl::play(qint64 from, qint64 to)
{
    if (!player_ || !canPlay_) return false;
    // A negative value never matches in the progress check, so playing runs to the end.
    to_ = to;
    player_->setPosition(std::max<qint64>(0, from));
    player_->play();
    return true;
}

void MediaControl::pause()
{
    if (player_) player_->pause();
}

void MediaControl::stop()
{
    if (player_) player_->stop();
}

bool MediaControl::isPlaying() const { return player_ && player_->playbackState() == QMediaPlayer::PlayingState; }

void MediaControl::close()
{
    // The player goes before the audio and video outputs it uses. error_ is kept, so the message
    // can still be read after closing.
    if (player_) {
        player_->stop();
        delete player_;
        player_ = nullptr;
    }
    delete audio_;
    audio_ = nullptr;
    delete video_.data();
    open_ = false;
    canPlay_ = false;
    to_ = -1;
}

} // namespace forms
