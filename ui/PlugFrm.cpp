#include "ui/PlugFrm.h"

#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/dde/dde.h"
#include "platform/forms/links.h"
#include "platform/forms/screen.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using forms::Label;

namespace {

PlugFrm* g_plug = nullptr;
std::function<QString()> g_captionSource;
bool g_suiteEnds = false;
bool g_service = false;
bool g_suiteEnding = false;

QString whole(double v) { return QString::number(static_cast<long long>(v)); }

} // namespace

forms::Label* plugItem(forms::Form& f, const char* name, const char* design)
{
    Label* l = f.add<Label>(QString::fromLatin1(name));
    l->setCaption(QString::fromLatin1(design));
    l->setVisible(false);
    return l;
}

dde::ServerTopic* plugServe(forms::Form& f, const char* who,
                            std::function<void(const QString& command, int& cancel)> execute)
{
    f.setCaption(forms::linkApplication());
    forms::FormLink& server = forms::serverLink(f);
    server.onLinkExecute = std::move(execute);
    server.setLinkTopic(QStringLiteral("PlugT"));
    const dde::Status st = server.setLinkMode(1);
    if (!st) {
        std::fprintf(stderr, "%s: temat %s|PlugT niedostępny: %s\n", who, qPrintable(forms::linkApplication()),
                     qPrintable(st.text));
        return nullptr;
    }
    // The programs of the suite live by their hot links on HotLine (the end of the suite,
    // the change of user), the service programs by theirs on ServiceLine: a crowd of other
    // clients never ends them.
    if (dde::ServerTopic* topic = server.server()) {
        topic->keepLinksOf(QStringLiteral("HotLine"));
        topic->keepLinksOf(QStringLiteral("ServiceLine"));
    }
    return server.server();
}

PlugFrm::PlugFrm() : Form(QStringLiteral("PlugFrm"))
{
    auto label = [this](const char* name, const char* design) { return plugItem(*this, name, design); };
    Plug = label("Plug", "Plug");
    HotLine = label("HotLine", "HotLine");
    ServiceLine = label("ServiceLine", "ServiceLine");
    TalkMaster = label("TalkMaster", "LINK!,GUIDE");
    TalkSlave = label("TalkSlave", "");
    FlyHLine = label("FlyHLine", "");
    flhTalk = label("flhTalk", "");
    TeachON = label("TeachON", "TeachON ");
    TeachTalk = label("TeachTalk", "");
    DDEREL01 = label("DDEREL01", "");
    setBorderStyle(forms::borderStyle::None);
    setShowInTaskbar(false);

    onLoad = [this] { formLoad(); };
    TalkMaster->onChange = [this] {
        if (ut7item(TalkMaster->caption(), 1) == QLatin1String("LINK!"))
            ft7guideLink(ut7item(TalkMaster->caption(), 2));
    };
    forms::ControlLink& hot = forms::link(*HotLine);
    hot.onLinkNotify = [this] { hotLineNotify(); };
    hot.onLinkClose = [this] { hotLineClosed(); };
}

bool PlugFrm::serving() const
{
    auto* self = const_cast<PlugFrm*>(this);
    return forms::serverLink(*self).linkMode() == 1;
}

void PlugFrm::formLoad()
{
    // 1. The caption is the program's file name; the endpoint serves its topic.
    if (dde::ServerTopic* topic
        = plugServe(*this, "PlugFrm", [this](const QString& command, int& cancel) { linkExecute(command, cancel); })) {
        // Every poke is handled, also one that repeats the text before it.
        topic->onPoke = [this](const QString& item, const QString& value) { poked(item, value); };
        topic->onLinkError = [this](int error) { linkError(error); };
    }
    // 2. The suite manager does not link to itself.
    if (plugIsSuiteManager()) return;
    // 3. and 4. One presence test; the notify link only when the suite manager answered.
    pl7connect(QStringLiteral("Solvshell"), 0);
    if (pl7connected()) hotLineLinked_ = pl7linkItem(*HotLine, plugSuiteLineItem());
    // A service program started after the end was announced (a print a program asks for
    // at its end starts the report manager) hears no change of "ENDING": it reads it.
    if (hotLineLinked_ && g_service) {
        forms::ControlLink& hot = forms::link(*HotLine);
        g_suiteEnding = hot.linkRequest() && HotLine->caption().trimmed().toUpper() == QLatin1String("ENDING");
    }
    // 5.
    ft7linkReady();
}

void PlugFrm::poked(const QString& item, const QString& value)
{
    if (auto* l = dynamic_cast<Label*>(control(item))) {
        if (l != FlyHLine) {
            l->setCaption(value);
            return;
        }
        l->setCaption(value);
        int16 cancel = 0;
        EvntLinkExecute(value, cancel);
        suiteBeep();
    }
}

void PlugFrm::linkExecute(const QString& command, int& cancel)
{
    const int pointer = forms::Screen::mousePointer();
    forms::Screen::setMousePointer(forms::mousePointer::Arrow);
    if (ut7item(command, 1) == QLatin1String("FORGET_LASTMSG")) {
        ft7setTalkMaster(QStringLiteral("DONE"));
    } else {
        int16 c = 0;
        EvntLinkExecute(command, c);
    }
    cancel = 0;
    forms::Screen::setMousePointer(pointer);
}

void PlugFrm::hotLineNotify()
{
    // The suite manager's broadcast changes the item twice in a row; a notification that
    // arrives while an earlier one is being handled (its request, the closing question)
    // belongs to the same broadcast.
    if (inHotLine_) return;
    inHotLine_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{inHotLine_};
    forms::ControlLink& hot = forms::link(*HotLine);
    try {
        if (!hot.linkRequest()) HotLine->setCaption(QStringLiteral("THEEND"));
    } catch (...) {
        HotLine->setCaption(QStringLiteral("THEEND"));
    }
    const QString value = HotLine->caption().trimmed().toUpper();
    if (value == QLatin1String("THEEND")) {
        g_suiteEnds = true;
        evntS[0] = QStringLiteral("THEEND"); // the hook tells the suite's end from a close request
        if (raiseEvent(EVNT_CLOSING, EVSRC_GENERAL, 0) == 0) appEnd();
        // Still here: the program's user cancelled its end (a row he goes on editing, a
        // settlement he keeps). The suite manager is told, so that the end, the change of
        // user or the operation on the data files it announced does not go ahead without
        // this program, and the user is told which program kept it.
        g_suiteEnds = false;
        // A service program that keeps its work (a print in hand) ends by itself once it
        // is done: nothing of a user's is kept, and the suite's end does not wait for it.
        if (g_service) return;
        // The suite manager went while the question stood (past its wait the user let it
        // end without this program): no later login may find the program running in the
        // name of the user who worked in it, so the end goes ahead.
        if (!hotLineLinked_) {
            appEnd();
            return;
        }
        plugTellEndKept();
    } else if (value == QLatin1String("ENDLESSON")) {
        fh7setPosX(0);
        fh7setPosY(0);
    } else if (g_service && (value == QLatin1String("ENDING") || value.isEmpty())) {
        // The suite manager's notice to its service programs: the end is announced to the
        // user's programs ("ENDING"), or a new notice begins ("").
        g_suiteEnding = !value.isEmpty();
    } else {
        showPlainMessage(QStringLiteral("DDE HotLine - dostał komendę '") + HotLine->caption()
                         + QStringLiteral("'...?"));
    }
}

void PlugFrm::hotLineClosed()
{
    // The suite manager went away without a broadcast (it was killed): its end counts
    // as "THEEND", as a notification whose request fails does.
    if (!hotLineLinked_) return;
    hotLineLinked_ = false;
    // The broadcast's closing question still stands: once it is answered the end goes
    // ahead whatever the answer (hotLineNotify).
    if (inHotLine_ || appEndCalled()) return;
    // Its user may still save what he kept open (a settlement, a typed row); the program
    // ends in any case: with the suite manager gone, the next login would find it running
    // in the name of the user who worked in it. Kept earlier (its user cancelled the
    // broadcast's end), it ends too.
    HotLine->setCaption(QStringLiteral("THEEND"));
    g_suiteEnds = true;
    evntS[0] = QStringLiteral("THEEND");
    // A service program finishing a print in hand ends by itself once it is done.
    if (raiseEvent(EVNT_CLOSING, EVSRC_GENERAL, 0) != 0 && g_service) return;
    appEnd();
}

void PlugFrm::linkError(int error) { ib7note(QStringLiteral("LinkError: !\r\n") + dde::errorText(dde::Error(error))); }

void PlugFrm::EvntLinkExecute(const QString& command, int16& cancel)
{
    forms::Screen::setMousePointer(forms::mousePointer::Default);
    const QString name = ut7item(command, 1);
    auto item = [&](int n) { return ut7item(command, n); };
    auto num = [&](int n) { return whole(ut7itemVal(command, n)); };
    auto queue = [](const QString& action, int ms) { tim7putAction(action, ms); };
    const QString comma = QStringLiteral(",");

    if (name == QLatin1String("PAUSE") || name == QLatin1String("CONTINUE") || name == QLatin1String("TALK_TO_ME")
        || name == QLatin1String("SHOW_LASTHELP") || name == QLatin1String("STORE_HELP")
        || name == QLatin1String("RESTORE_HELP") || name == QLatin1String("SET_VALUE")
        || name == QLatin1String("LOCK_ROW")) {
        // The lesson layer is inert: nothing to do, the answer stays.
    } else if (name == QLatin1String("ENDLESSON")) {
        fh7setPosX(0);
        fh7setPosY(0);
    } else if (name == QLatin1String("SHOW_HELP")) {
        fh7setPosX(int(ut7itemVal(command, 3)));
        fh7setPosY(int(ut7itemVal(command, 4)));
        QString prefix = item(5);
        if (prefix.isEmpty()) prefix = QStringLiteral("FT");
        queue(QStringLiteral("FT7SHOW_HELP,") + num(2) + comma + prefix + comma + num(6) + comma + num(7) + comma
                  + item(8),
              5);
    } else if (name == QLatin1String("HIDE_HELP")) {
        fh7hideNow();
    } else if (name == QLatin1String("SEND_KEYS")) {
        queue(QStringLiteral("FT7SEND_KEYS,") + item(2), 100);
    } else if (name == QLatin1String("PRESS_BUTTON")) {
        queue(QStringLiteral("KB7PRESS_BUTTON,") + num(2) + comma + num(3), 100);
    } else if (name == QLatin1String("BLINK_BUTTON")) {
        tim7delAction(QStringLiteral("KB7BLINKBUTTON"));
        queue(QStringLiteral("KB7BLINKBUTTON,") + num(2) + comma + num(3) + QStringLiteral(",0"), 5);
        ft7setTalkMaster(QStringLiteral("BLINKING,") + num(2));
    } else if (name == QLatin1String("NO_BLINK")) {
        tim7delAction(QStringLiteral("KB7BLINKBUTTON"));
        ft7setTalkMaster(QStringLiteral("NOBLINKS"));
    } else if (name == QLatin1String("MOVE_MOUSE")) {
        queue(QStringLiteral("FT7MOVE_MOUSE,") + num(2) + comma + num(3) + comma + num(2), 5);
    } else if (name == QLatin1String("KEY_DOWN") || name == QLatin1String("KEY_UP")) {
        queue(QStringLiteral("FT7") + name + comma + num(2) + comma + num(3), 5);
    } else if (name == QLatin1String("KEY_PRESS")) {
        queue(QStringLiteral("FT7KEY_PRESS,") + num(2), 5);
    } else if (name == QLatin1String("SET_FOCUS") || name == QLatin1String("GET_VALUE")
               || name == QLatin1String("GET_VISIBLE") || name == QLatin1String("GET_ENABLED")
               || name == QLatin1String("SET_VISIBLE") || name == QLatin1String("SET_ENABLED")) {
        ft7setTalkMaster(QStringLiteral("CANCEL"));
    } else if (name == QLatin1String("GET_FOCUS")) {
        ft7setTalkMaster(QStringLiteral("FOCUSON,0"));
    } else if (name == QLatin1String("INS_STRING")) {
        pendingString_
            = QStringLiteral("FT7INS_STRING,") + num(2) + comma + item(3) + comma + num(4) + QStringLiteral(",1");
        queue(pendingString_, 5);
    } else if (name == QLatin1String("INS_ROW")) {
        pendingRow_ = command;
        queue(QStringLiteral("FT7INS_ROW,") + num(2) + comma + num(3) + comma + num(4), 5);
    } else if (name == QLatin1String("CHOOSE_ROW")) {
        queue(QStringLiteral("FT7CHOOSE_ROW,") + num(2) + comma + num(3) + comma + num(4), 5);
        ft7setTalkMaster(QStringLiteral("CANCEL"));
    } else if (name == QLatin1String("DOIT")) {
        fh7setPosX(int(ut7itemVal(command, 2)));
        fh7setPosY(int(ut7itemVal(command, 3)));
        ft7setTalkMaster(QStringLiteral("DO_SET,") + num(2) + comma + num(3));
    } else if (name == QLatin1String("LOCK_INPUT")) {
        ft7setTalkMaster(QStringLiteral("ERROR"));
    } else if (name == QLatin1String("POPCLICK")) {
        queue(QStringLiteral("FT7POPCLICK,") + num(2) + comma + item(3), 10);
    } else if (name == QLatin1String("WAIT")) {
        tim7putDelayed(QStringLiteral("FT7WAIT"), std::int32_t(ut7itemVal(command, 2)));
    } else if (name == QLatin1String("GET_APPSTACK")) {
        ft7setTalkMaster(QStringLiteral("APPSTACK,"));
    } else if (name == QLatin1String("GET_APPBACK")) {
        ft7setTalkMaster(QStringLiteral("APPBACK,"));
    } else if (name == QLatin1String("GET_APPSTATE")) {
        ft7setTalkMaster(QStringLiteral("APPSTATE,"));
    } else if (name == QLatin1String("SAY_CAPTION")) {
        ft7setTalkMaster(g_captionSource ? g_captionSource() : QString());
    } else if (name == QLatin1String("ACTIVATE")) {
        ft7activate();
        ft7setTalkMaster(QStringLiteral("ACTIVE"));
    } else if (name == QLatin1String("TERMINATE")) {
        // The end runs as soon as this execute has been acknowledged, so the sender sees
        // its command taken rather than a broken link.
        QTimer::singleShot(0, [] { appEnd(); });
    } else {
        evntS[0] = command;
        if (raiseEvent(EVNT_DDE_COMMAND, EVSRC_GENERAL, 0) == 0) ft7setTalkMaster(evntS[1]);
    }
    cancel = 0;
}

bool plugSuiteEnds() { return g_suiteEnds; }

void plugSetServiceProgram(bool service) { g_service = service; }
bool plugSuiteEnding() { return g_suiteEnding; }
QString plugSuiteLineItem() { return g_service ? QStringLiteral("ServiceLine") : QStringLiteral("HotLine"); }

void plugTellEndKept()
{
    if (plugIsSuiteManager()) return;
    const QString self
        = forms::linkApplication().isEmpty() ? QCoreApplication::applicationName() : forms::linkApplication();
    // Quietly: a suite manager that is gone has nothing to be told.
    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("Solvshell|PlugT"));
    if (!link.setLinkItem(QStringLiteral("TalkMaster")) || !link.setLinkMode(2)) return;
    (void)link.linkExecute(QStringLiteral("ENDKEPT,") + self);
    (void)link.setLinkMode(0);
}
void plugSuiteEndsResetForTests() { g_suiteEnds = false; }

PlugFrm& plugFrm()
{
    if (!g_plug) g_plug = new PlugFrm;
    return *g_plug;
}

void plugLoad() { plugFrm().load(); }

bool plugIsSuiteManager()
{
    const QString suite = QStringLiteral("SOLVSHELL");
    if (forms::linkApplication().toUpper() == suite) return true;
    return QCoreApplication::instance() && QCoreApplication::applicationName().toUpper() == suite;
}

void plugSetCaptionSource(std::function<QString()> source) { g_captionSource = std::move(source); }
