#include "programs/Solvshell/PassFrm.h"

#include "programs/Solvshell/ACC_SUB.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/text/cp1250.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>

forms::Form* passFrmSplash = nullptr;

namespace {

PassFrm* g_form = nullptr;

constexpr int kFormNumber = 3;

QString upper(const QString& s) { return cp1250::upperText(s); }

void loginAsAdministrator()
{
    a4User.USERNAME = a4AdminId;
    a4User.USERFULLNAME = a4AdminId;
    a4setAllRights();
}

} // namespace

PassFrm::PassFrm() : Form(QStringLiteral("PassFrm"))
{
    setCaption(QStringLiteral("Identyfikacja użytkownika"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setControlBox(false);
    setShowInTaskbar(true);
    forms::Font bold;
    bold.bold = true;

    panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    panel0->move(0, 0, 4200, 1740);
    panel0->setCaption(QString());
    const char* labels[2] = {"Twój identyfikator:", "Twoje hasło:"};
    for (int i = 0; i < 2; ++i) {
        label[i] = add<forms::Label>(QStringLiteral("Label"), i, panel0);
        label[i]->setCaption(QString::fromUtf8(labels[i]));
        label[i]->setBackStyle(0);
        label[i]->move(240, 180 + i * 780, 3720, 255);
        input[i] = add<forms::TextBox>(QStringLiteral("Input"), i, panel0);
        input[i]->move(240, 450 + i * 780, 3720, 345);
        input[i]->setFont(bold);
        input[i]->setBackColor(forms::rgb(255, 255, 255));
    }
    input[0]->setTag(QStringLiteral("CX<C 1,2,2,2,0,0>"));
    input[1]->setTag(QStringLiteral("CX<C 2,1,1,1,0,0>"));
    if (auto* le = qobject_cast<QLineEdit*>(input[1]->widget())) {
        le->setStyleSheet(QStringLiteral("lineedit-password-character: 35"));
        le->setEchoMode(QLineEdit::Password);
    }
    const char* tags[2] = {"FB<C=OK><M 1,0><K KEY_RETURN,1>", "FB<C=ANULUJ><M 1,1><K KEY_ESCAPE>"};
    for (int i = 0; i < 2; ++i) {
        iBut[i] = add<forms::Image>(QStringLiteral("iBut"), i);
        iBut[i]->setTag(QString::fromLatin1(tags[i]));
        iBut[i]->move(4260, 360 + i * 600, 1440, 450);
    }
    baseCaption_ = caption();

    fr7setupForm(*this, kFormNumber);
    // A plain Enter confirms when both boxes hold text (as Shift+Enter, the shortcut of
    // "=OK"); otherwise it moves on as in any framework form. It never types into a box.
    auto framework = onKeyDown;
    onKeyDown = [this, framework](int& keyCode, int& shift) {
        if (keyCode == 13 && shift == 0 && !input[0]->text().isEmpty() && !input[1]->text().isEmpty()) shift = 1;
        if (framework) framework(keyCode, shift);
    };
    auto press = onKeyPress;
    onKeyPress = [press](int& keyAscii) {
        if (keyAscii == 13) {
            keyAscii = 0;
            return;
        }
        if (press) press(keyAscii);
    };
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        for (forms::Image* b : iBut) kbfshowButton(*b);
        place();
    };
    // The window's frame is known only once it is shown: a placement made before then is
    // made again with the frame, so the client area keeps room for the buttons.
    auto activated = onActivate;
    onActivate = [this, activated] {
        if (scaleWidth() < iBut[0]->left() + iBut[0]->width()) place();
        if (activated) activated();
    };
}

void PassFrm::place()
{
    // The frame of the window: its outer size less the client area.
    const int frameW = std::max(0, width() - scaleWidth());
    const int frameH = std::max(0, height() - scaleHeight());
    // The client area reaches to the buttons' right edge, so they are never cut off.
    const int w = iBut[0]->left() + iBut[0]->width() + frameW;
    const int h = panel0->height() + frameH;
    const int sh = forms::Screen::height();
    const int splashBottom = passFrmSplash ? passFrmSplash->top() + passFrmSplash->height() : 0;
    const int top = splashBottom + int(std::lround(0.4 * std::max(0, sh - splashBottom - h)));
    move((forms::Screen::width() - w) / 2, top, w, h);
}

PassFrm& passFrm()
{
    if (!g_form) g_form = new PassFrm;
    return *g_form;
}

void a4LoginCommand(const QString& text)
{
    // A copy: the focus change below raises events that reuse the event texts.
    const QString command = text;
    PassFrm& f = passFrm();
    f.input[0]->setFocus();
    if (command == QLatin1String("=ANULUJ")) {
        f.input[0]->setText(QString());
        f.input[1]->setText(QString());
    }
    f.hide();
}

bool a4Login(const QString& dataSetName)
{
    // A users file of the previous format is converted before anybody logs in.
    a4ConvertUserFile();
    // Nobody is logged in, with no rights, until this login ends: the other programs ask.
    a4User.USERNAME.clear();
    a4User.USERFULLNAME.clear();
    a4User.USERACCESS.clear();
    // The switch is the one of the data set logged into, read from its own users file at
    // every login (a switch of data sets or of the data folder included); a data set whose
    // users file is missing or unreadable asks.
    a4AskPassword = true;
    a4ReadAskPassword();
    // Without asking, the Administrator of the settings file is logged in; with no sound
    // settings file there is no such account, and the login window asks instead.
    if (!a4AskPassword && !a4AdminId.isEmpty()) {
        loginAsAdministrator();
        return true;
    }
    PassFrm& f = passFrm();
    int attempts = 0;
    for (;;) {
        f.input[0]->setText(QString());
        f.input[1]->setText(QString());
        f.setCaption(dataSetName.isEmpty()
                         ? f.baseCaption()
                         : f.baseCaption() + QStringLiteral(" (") + dataSetName + QStringLiteral(")"));
        ut7showForm(f, 1);
        const QString identifier = f.input[0]->text();
        const QString typed = f.input[1]->text();
        if (identifier.isEmpty()) return false;
        QString found = identifier, fullName, stored, rights;
        if (a4FindUser(found, fullName, stored, rights)) {
            if (a4PasswordMatches(stored, typed)) {
                a4User.USERNAME = found;
                a4User.USERFULLNAME = fullName;
                a4User.USERACCESS = rights;
            }
        } else if (found == a4noUsersMarker()) {
            // No users in the users file: the Administrator of the settings file.
            if (upper(identifier) == upper(a4AdminId) && a4PasswordMatches(a4AdminPassword, typed))
                loginAsAdministrator();
        }
        if (!a4User.USERNAME.isEmpty()) {
            f.unload();
            return true;
        }
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("USRERR"));
        if (++attempts > 2) {
            ib7msg(QStringLiteral("System nie rozpoznaje użytkownika. Proszę niezwłocznie zgłosić się do zarządcy "
                                  "systemu."),
                   16);
            return false;
        }
        ib7msg(QStringLiteral("System nie rozpoznaje użytkownika. Proszę wpisać poprawne dane."), 16);
    }
}

QString a4AskNewPassword(const QString& identifier)
{
    QString first;
    ib7Flags flags = 97;
    if (ib7password(QStringLiteral("Podaj nowe hasło dla użytkownika ") + identifier,
                    QStringLiteral("Hasło może składać się z dowolnych znaków (minimum 5)"), first, flags)
        != IB7_OK)
        return QString();
    if (first.size() < 5) {
        suiteBeep();
        ib7msg(QStringLiteral("Hasło musi składać się z minimum 5 znaków. Operacja anulowana."), 16);
        return QString();
    }
    QString second;
    flags = 97;
    if (ib7password(QStringLiteral("Wpisz hasło ponownie, dla potwierdzenia..."),
                    QStringLiteral("Duże i małe litery w haśle nie są rozróżnialne."), second, flags)
        != IB7_OK)
        return QString();
    if (upper(first) == upper(second)) return upper(first);
    suiteBeep();
    ib7msg(QStringLiteral("Podane hasła nie były jednakowe, hasło użytkownika pozostaje bez zmian."), 16);
    return QString();
}

void a4ChangePassword()
{
    const QString password = a4AskNewPassword(a4User.USERNAME);
    if (password.isEmpty()) return;
    a4LoadUserFile(false);
    // A users file that could not be read for damage is kept as it is: the save refuses
    // with its box, before the settings file is touched.
    if (a4userFileDamaged()) {
        a4SaveUserFile();
        return;
    }
    // Another workstation may have renamed or deleted the user since he logged in.
    const bool held = std::any_of(a4Users.begin(), a4Users.end(),
                                  [](const a4UserEntry& u) { return u.identifier == a4User.USERNAME; });
    if (!held) {
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("NOCURRUSER"));
        ib7msg(QStringLiteral("Użytkownika ") + a4User.USERNAME
                   + QStringLiteral(" nie ma już w danych użytkowników (zmieniony lub usunięty na innym stanowisku). "
                                    "Hasło pozostaje bez zmian."),
               16);
        return;
    }
    bool ok = true;
    const QString stored = a4HashPassword(password, &ok);
    if (!ok) return;
    if (!a4ChangeAdmin(QString(), stored, -10)) return;
    a4SetStoredPassword(a4User.USERNAME, stored);
    a4SaveUserFile();
}

void passFrmResetForTests()
{
    if (g_form) {
        g_form->unload();
        delete g_form;
        g_form = nullptr;
    }
    passFrmSplash = nullptr;
}
