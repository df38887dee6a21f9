#include "programs/tipserver/PlugFrm.h"

#include "programs/tipserver/FlyHelp.h"

#include "ui/MV_PLGUT.h"
#include "ui/PlugFrm.h"

#include "platform/dde/dde.h"
#include "platform/forms/links.h"

using forms::Label;

namespace tips {

namespace {
PlugFrm* g_plug = nullptr;
}

PlugFrm::PlugFrm() : Form(QStringLiteral("PlugFrm"))
{
    auto label = [this](const char* name, const char* design) { return plugItem(*this, name, design); };
    Plug = label("Plug", "Plug");
    flhTalk = label("flhTalk", "");
    HotLine = label("HotLine", "HotLine");
    TalkMaster = label("TalkMaster", "");
    TalkSlave = label("TalkSlave", "");
    TeachTalk = label("TeachTalk", "");
    FlyHLine = label("FlyHLine", "");
    setBorderStyle(forms::borderStyle::None);
    setShowInTaskbar(false);
    onLoad = [this] { formLoad(); };
    forms::ControlLink& hot = forms::link(*HotLine);
    hot.onLinkNotify = [this] { hotLineNotify(); };
    hot.onLinkClose = [this] { hotLineClosed(); };
}

bool PlugFrm::serving() const { return forms::serverLink(*const_cast<PlugFrm*>(this)).linkMode() == 1; }

void PlugFrm::formLoad()
{
    if (dde::ServerTopic* topic = plugServe(*this, "tipserver", [this](const QString& text, int& cancel) {
            command(text);
            cancel = 0; // an executed command is always taken
        })) {
        // Every poke into FlyHLine is a command, also one that repeats the text before it.
        topic->onPoke = [this](const QString& item, const QString& value) {
            if (auto* l = dynamic_cast<Label*>(control(item))) l->setCaption(value);
            if (item.compare(QLatin1String("FlyHLine"), Qt::CaseInsensitive) == 0) command(value);
        };
        topic->onLinkError = [](int error) {
            showPlainMessage(QStringLiteral("Błąd na łączach DDE nr: ") + QString::number(error)
                             + QStringLiteral("!\n\rProszę zamknąć niepotrzebne okna - system przeciążony!!"));
        };
    }
    // The suite manager's broadcast to its service programs, unless the tip server is named
    // as the suite manager: it comes once the user's programs have ended, so the balloons
    // they ask for at their end are still shown.
    const QString shell = flh().shell;
    if (shell.compare(forms::linkApplication(), Qt::CaseInsensitive) == 0) return;
    pl7connect(shell, 0);
    if (pl7connected()) hotLineLinked_ = pl7linkItem(*HotLine, QStringLiteral("ServiceLine"));
}

void PlugFrm::command(const QString& text)
{
    evntS[0] = text;
    evntS[1].clear();
    raiseEvent(EVNT_DDE_COMMAND, EVSRC_GENERAL, 0);
}

void PlugFrm::hotLineNotify()
{
    forms::ControlLink& hot = forms::link(*HotLine);
    bool ok = false;
    try {
        ok = hot.linkRequest().isOk();
    } catch (...) {
        ok = false;
    }
    if (!ok || HotLine->caption().trimmed().toUpper() == QLatin1String("THEEND")) {
        if (ended_) return;
        ended_ = true;
        flh7end();
    }
}

void PlugFrm::hotLineClosed()
{
    if (!hotLineLinked_ || ended_) return;
    hotLineLinked_ = false;
    ended_ = true;
    flh7end();
}

PlugFrm& plugFrm()
{
    if (!g_plug) g_plug = new PlugFrm;
    return *g_plug;
}

} // namespace tips
