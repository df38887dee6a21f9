/*
 * Builds a fixed dialog from a client area and a column of two buttons, and keeps a registry from
 * form number to window. The constructor registers the window and chains onto its load and unload
 * handlers; loading sizes the window, clears the answer and registers it with the keyboard, focus
 * and balloon helpers. close() stores the answer in KeyCode and hides the window, and
 * showSettingsForm() reads it afterwards.
 */
#include "uiext/settingsform.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

#include <QPointer>
#include <map>

namespace {
std::map<int, QPointer<SettingsForm>>& windows()
{
    static std::map<int, QPointer<SettingsForm>> w;
    return w;
}
} // namespace

SettingsForm::SettingsForm(const QString& name, const QString& caption, int number, const char* okTag,
                           const char* cancelTag, int clientWidth, int clientHeight)
    : forms::Form(name), number_(number), clientWidth_(clientWidth), clientHeight_(clientHeight)
{
    windows()[number] = this;
    setCaption(caption);
    setBorderStyle(forms::borderStyle::FixedDialog);
    const char* tags[2] = {okTag, cancelTag};
    for (int i = 0; i < 2; ++i) {
        msgFBut[i] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[i]->setTag(QString::fromUtf8(tags[i]));
        kbfshowButton(*msgFBut[i]);
    }
    fr7setupForm(*this, number);
    KeyCode = get<forms::Label>(QStringLiteral("KeyCode"));
    move(0, 0, clientWidth_, clientHeight_);
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        // Widened by the button column, centred on the screen.
        const int frameW = width() - scaleWidth();
        const int frameH = height() - scaleHeight();
        const int bw = msgFBut[0]->width();
        // With a client width of 5000 and buttons 1000 wide the inside becomes 6120: 60 free on
        // each side of the column.
        setWidth(clientWidth_ + bw + 120 + frameW);
        setHeight(clientHeight_ + frameH);
        int top = 120;
        for (forms::Image* b : msgFBut) {
            b->move(clientWidth_ + 60, top);
            kbfshowButton(*b);
            b->setVisible(true);
            top += b->height() + 60;
        }
        move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
        // Cleared at each load, so a window left without close() counts as not confirmed.
        KeyCode->setCaption(QString());
        kb7formLoad(*this);
        cr7formLoad(*this);
        ft7formLoad(*this);
    };
    auto unloading = onUnload;
    onUnload = [this, unloading](int& cancel) {
        if (unloading) unloading(cancel);
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
}

SettingsForm::~SettingsForm()
{
    auto it = windows().find(number_);
    // A later window with the same number takes over the entry, and the older one's end must not
    // remove it.
    if (it != windows().end() && (it->second == this || it->second.isNull())) windows().erase(it);
}

SettingsForm* settingsForm(int number)
{
    auto it = windows().find(number);
    return it == windows().end() ? nullptr : it->second.data();
}

void SettingsForm::close(bool ok)
{
    KeyCode->setCaption(ok ? QStringLiteral("OK") : QStringLiteral("Exit"));
    // Hidden, not unloaded: the caller still reads KeyCode after the modal show returns.
    hide();
}

bool showSettingsForm(SettingsForm& form)
{
    form.load();
    ut7showForm(form, 1);
    return form.confirmed();
}
