#pragma once
// The DDE link members of forms, labels and text boxes, over the DDE layer.
//
// Client side: every Label and TextBox can carry a link (LinkTopic "application|topic",
// LinkItem, LinkMode 0 none, 1 automatic, 2 manual, 3 notify, LinkTimeout in tenths of
// a second, LinkRequest, LinkPoke, LinkExecute and the events LinkOpen, LinkClose,
// LinkError, LinkNotify). The link's value is the control's Caption (Text): a value the
// link brings sets it and raises Change; LinkPoke sends it. Setting a link mode opens the
// conversation and fails at once when no program serves the topic: the failed Status is
// the trappable error of the old platform and must be checked.
//
// Server side: a form whose LinkTopic is set and whose LinkMode is 1 serves the topic
// (this program's application name, the form's LinkTopic). Its labels are the items,
// named by the label's name: a client's poke sets the caption and raises the label's
// Change; a caption set by the program is pushed to linked clients; a client's execute
// reaches the form's LinkExecute(command, cancel).
//
//   forms::link(*label).setLinkTopic("Solvshell|PlugT");
//   forms::link(*label).setLinkItem("HotLine");
//   if (!forms::link(*label).setLinkMode(1)) ...   // nobody answers
//   forms::serverLink(form).setLinkTopic("PlugT"); forms::serverLink(form).setLinkMode(1);

#include "platform/dde/dde.h"

#include <QObject>
#include <QString>
#include <functional>

namespace forms {

class Control;
class Form;

// The DDE application name of this program (default: the executable's file name).
void setLinkApplication(const QString& name);
QString linkApplication();

class ControlLink : public QObject {
    Q_OBJECT
public:
    explicit ControlLink(Control& control);

    QString linkTopic() const { return link_.linkTopic(); }
    void setLinkTopic(const QString& topic) { link_.setLinkTopic(topic); }
    QString linkItem() const { return link_.linkItem(); }
    dde::Status setLinkItem(const QString& item) { return link_.setLinkItem(item); }
    int linkTimeout() const { return link_.linkTimeout(); }
    void setLinkTimeout(int tenths) { link_.setLinkTimeout(tenths); }
    int linkMode() const { return link_.linkMode(); }
    [[nodiscard]] dde::Status setLinkMode(int mode);

    [[nodiscard]] dde::Status linkRequest();
    [[nodiscard]] dde::Status linkPoke();
    [[nodiscard]] dde::Status linkExecute(const QString& command);

    std::function<void()> onLinkOpen;
    std::function<void()> onLinkClose;
    std::function<void()> onLinkNotify;
    std::function<void(int error)> onLinkError;

private:
    QString controlValue() const;
    void setControlValue(const QString& v);

    Control& control_;
    dde::ClientLink link_;
};

class FormLink : public QObject {
    Q_OBJECT
public:
    explicit FormLink(Form& form);

    QString linkTopic() const { return topic_; }
    // Changing the topic of a serving form ends the old topic and serves the new one.
    dde::Status setLinkTopic(const QString& topic);
    // 0 none, 1 source (serves the topic).
    int linkMode() const { return server_ ? 1 : 0; }
    [[nodiscard]] dde::Status setLinkMode(int mode);
    dde::ServerTopic* server() const { return server_; }

    // A client executes command; a non-zero cancel refuses it.
    std::function<void(const QString& command, int& cancel)> onLinkExecute;

private:
    dde::Status open();
    void bindLabels();

    Form& form_;
    QString topic_;
    dde::ServerTopic* server_ = nullptr;
};

// The link of a Label or TextBox (created on first use, lives with the control).
ControlLink& link(Control& control);
// The server link of a form (created on first use, lives with the form).
FormLink& serverLink(Form& form);

} // namespace forms
