/*
 * Lets the user edit the program's working options as six check boxes over one bit word.
 * app_SetupAppParams fills the boxes with fromBits, shows the window modally and, once confirmed,
 * stores toBits and hands the settings on with app_SettingsToEngine. app_SettingsFormCommand turns
 * the "=OK" and "=ANULUJ" commands into the closing of a settings window.
 */
#include "programs/Dokument/SetAppParams.h"

#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/DokSmall.h"
#include "programs/Dokument/SetDokCreate.h"
#include "programs/Dokument/SetDokParams.h"
#include "programs/Dokument/settings.h"

#include "trade/AskPz.h"

#include <QPointer>

namespace {

QPointer<SetAppParams> g_shown;

struct Box {
    const char* caption;
    std::int32_t bit;
};
// The rows stand in screen order, not bit order. A word of 5 (4 + 1) checks boxes 1 and 2; box 1
// is then checked but disabled, because box 0 is clear.
const Box kBoxes[6] = {
    {"Pokazuj czysty formularz po zatwierdzeniu dokumentu", 2},
    {"Pytaj czy pokazać czysty formularz po zatwierdzeniu dokumentu", 4},
    {"Zapamiętuj przeglądany dokument tylko na żądanie  (CTR+ +)", 1},
    {"Informuj o automatycznym utworzeniu dokumentu KP/KW", 8},
    {"Wymagane potwierdzenie przed zatwierdzeniem dokumentu", 16},
    {"Pytaj o wpłatę i resztę przy zatwierdzaniu sprzedaży gotówkowej", 32},
};

} // namespace

SetAppParams::SetAppParams()
    : SettingsForm(QStringLiteral("SetAppParams"), QStringLiteral("Parametry programu"), 8,
                   "FB <C=OK> <H 170> <M 3,0> <K KEY_RETURN,1><-171>",
                   "FB<C=ANULUJ> <H 171> <M 3,1> <K KEY_ESCAPE,0><-171>", 6600, 6 * 390 + 300)
{
    for (int i = 0; i < 6; ++i) {
        CheckOpt[i] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), i);
        CheckOpt[i]->setCaption(QString::fromUtf8(kBoxes[i].caption));
        CheckOpt[i]->move(i == 1 ? 480 : 180, 150 + i * 390, i == 1 ? 6000 : 6300, 315);
    }
    // The question about the blank form only goes with showing it.
    CheckOpt[0]->onClick = [this] { CheckOpt[1]->setEnabled(CheckOpt[0]->value() == 1); };
    CheckOpt[1]->setEnabled(false);
}

void SetAppParams::fromBits(std::int32_t bits)
{
    for (int i = 0; i < 6; ++i) CheckOpt[i]->setValue((bits & kBoxes[i].bit) != 0 ? 1 : 0);
    CheckOpt[1]->setEnabled(CheckOpt[0]->value() == 1);
}

// Starts from zero, so a bit without a box is not carried over; a disabled box still counts when
// checked.
std::int32_t SetAppParams::toBits() const
{
    std::int32_t bits = 0;
    for (int i = 0; i < 6; ++i)
        if (CheckOpt[i]->value() == 1) bits |= kBoxes[i].bit;
    return bits;
}

SetAppParams* setAppParamsShown() { return g_shown; }

bool app_SetupAppParams()
{
    auto* f = new SetAppParams();
    g_shown = f;
    f->load();
    f->fromBits(appSettings.ParamRoboczeProgramu);
    const bool ok = showSettingsForm(*f);
    if (ok) {
        appSettings.ParamRoboczeProgramu = f->toBits();
        app_SettingsToEngine();
    }
    f->unload();
    delete f;
    return ok;
}

bool app_SettingsFormCommand(int formNumber, const QString& command)
{
    if (app_SmallFormCommand(formNumber, command)) return true;
    if (AskPz_Command(formNumber, command)) return true;
    // While visible, the find window gets whatever command carries its number, before the "=OK"
    // and "=ANULUJ" test below.
    if (formNumber == kFindFindNumber && findFindShown() && findFindShown()->visible())
        return findFindShown()->command(command);
    const bool ok = command == QLatin1String("=OK");
    if (!ok && command != QLatin1String("=ANULUJ")) return false;
    SettingsForm* f = settingsForm(formNumber);
    if (!f || !f->visible()) return false;
    // A refused limit still answers true: the command was handled, but the window stays open for a
    // correction.
    if (ok && f == setDokParamsShown() && !setDokParamsShown()->limitsTyped()) return true;
    f->close(ok);
    return true;
}
