/*
 * Connects controls and forms to DDE conversations. On the client side a ControlLink forwards
 * calls and events of its dde::ClientLink and moves values in and out of a Label or TextBox. On
 * the server side a FormLink owns a dde::ServerTopic while it serves, with the form's labels as
 * items. Both are QObject children of what they serve, which is how link() and serverLink() find
 * them again and why they end with it. A form's topic must be set before mode 1 is asked for.
 */
#include "platform/forms/links.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace forms {

namespace {
QString g_application;
}

// The name is read when a form starts to serve, so set it before that.
void setLinkApplication(const QString& name) { g_application = name; }

QString linkApplication()
{
    if (!g_application.isEmpty()) return g_application;
    if (QCoreApplication::instance()) {
        QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!exe.isEmpty()) return exe;
    }
    return QStringLiteral("solvanta");
}

// --- client side -------------------------------------------------------------------

ControlLink::ControlLink(Control& control) : QObject(&control), control_(control)
{
    // Each handler is looked up when the event comes, so it may be assigned or replaced after the
    // link is made.
    link_.onLinkOpen = [this] {
        if (onLinkOpen) onLinkOpen();
    };
    link_.onLinkClose = [this] {
        if (onLinkClose) onLinkClose();
    };
    link_.onLinkNotify = [this] {
        if (onLinkNotify) onLinkNotify();
    };
    link_.onLinkError = [this](int e) {
        if (onLinkError) onLinkError(e);
    };
    link_.onValue = [this](const QString& v) { setControlValue(v); };
}

QString ControlLink::controlValue() const
{
    if (auto* l = dynamic_cast<Label*>(&control_)) return l->caption();
    if (auto* t = dynamic_cast<TextBox*>(&control_)) return t->text();
    return QString();
}

void ControlLink::setControlValue(const QString& v)
{
    if (auto* l = dynamic_cast<Label*>(&control_))
        l->setCaption(v);
    else if (auto* t = dynamic_cast<TextBox*>(&control_))
        t->setText(v);
}

dde::Status ControlLink::setLinkMode(int mode) { return link_.setLinkMode(mode); }
dde::Status ControlLink::linkRequest() { return link_.linkRequest(); }

// The text is handed over just before sending, because nothing here passes on edits of the control
// as they happen.
dde::Status ControlLink::linkPoke()
{
    link_.setValue(controlValue());
    return link_.linkPoke();
}

dde::Status ControlLink::linkExecute(const QString& command) { return link_.linkExecute(command); }

ControlLink& link(Control& control)
{
    if (auto* l = control.findChild<ControlLink*>(QString(), Qt::FindDirectChildrenOnly)) return *l;
    return *new ControlLink(control);
}

// --- server side -------------------------------------------------------------------

FormLink::FormLink(Form& form) : QObject(&form), form_(form) { }

// If serving the new topic fails, the topic is kept but the form no longer serves, and linkMode()
// gives 0.
dde::Status FormLink::setLinkTopic(const QString& topic)
{
    if (topic == topic_) return dde::Status::ok();
    const bool serving = server_ != nullptr;
    if (serving) {
        delete server_;
        server_ = nullptr;
    }
    topic_ = topic;
    return serving ? open() : dde::Status::ok();
}

dde::Status FormLink::setLinkMode(int mode)
{
    if (mode != 0 && mode != 1) return dde::Status::fail(dde::Error::InvalidValue);
    if (mode == 0) {
        delete server_;
        server_ = nullptr;
        return dde::Status::ok();
    }
    return server_ ? dde::Status::ok() : open();
}

// Items and handlers are set up before the topic opens, so that the first client finds them in
// place. A failed open leaves server_ null, which is what linkMode() reads as 0.
dde::Status FormLink::open()
{
    if (topic_.trimmed().isEmpty()) return dde::Status::fail(dde::Error::BadTopic);
    server_ = new dde::ServerTopic(linkApplication(), topic_, this);
    bindLabels();
    server_->onExecute = [this](const QString& command, int& cancel) {
        if (onLinkExecute)
            onLinkExecute(command, cancel);
        else
            cancel = 1;
    };
    dde::Status s = server_->open();
    if (!s) {
        delete server_;
        server_ = nullptr;
    }
    return s;
}

void FormLink::bindLabels()
{
    for (Control* c : form_.controls()) {
        auto* label = dynamic_cast<Label*>(c);
        // Members of a control array share one name and could not be told apart as items.
        if (!label || label->index() >= 0) continue;
        server_->addItem(label->name(), label->caption());
        dde::ServerTopic* topic = server_;
        // With topic as context object the connection ends when the topic is deleted, so the
        // captured pointer is not used after that.
        connect(label, &Label::captionChanged, topic,
                [topic, label](const QString& caption) { topic->setItem(label->name(), caption); });
    }
    server_->onPoke = [this](const QString& item, const QString& value) {
        if (auto* label = dynamic_cast<Label*>(form_.control(item)))
            label->setCaption(value); // raises Change; pushing the same value again sends nothing
    };
}

FormLink& serverLink(Form& form)
{
    if (auto* l = form.findChild<FormLink*>(QString(), Qt::FindDirectChildrenOnly)) return *l;
    return *new FormLink(form);
}

} // namespace forms
