#include "uiext/MV_INI.h"

#include "data/BQ_FILE.h"
#include "ui/MV_SPY.h"
#include "ui/MV_UTILS.h"
#include "views/MV_PLUG_PLAY.h"

#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <algorithm>
#include <cmath>

namespace {

const QString& file() { return fl4.iniPath; }
const QString& section() { return fl4.ownSection; }

// The key's yes or no (default when missing); the value before stays when there is no file.
void readYes(int16& value, const char16_t* key, const char* def)
{
    if (file().isEmpty()) return;
    value = ut7iniGetYes(section(), QString::fromUtf16(key), QString::fromLatin1(def), file()) ? -1 : 0;
}

// The key's whole number of milliseconds, its default written back when missing; a text
// that is no number reads 0.
void readDelay(int16& value, const char16_t* key, int def)
{
    if (file().isEmpty()) return;
    const QString text = ut7iniGet(section(), QString::fromUtf16(key), QString::number(def), file(), true);
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    value = ok && std::isfinite(v) ? int16(std::clamp(v, -32768.0, 32767.0)) : 0;
}

void writeYes(const char* key, bool yes)
{
    if (file().isEmpty()) return;
    ut7iniPut(section(), QString::fromLatin1(key), yes ? QStringLiteral("TAK") : QStringLiteral("NIE"), file());
}

} // namespace

ini7Prefs& ini7prefs()
{
    static ini7Prefs p;
    return p;
}

void ini7ReadPrefs()
{
    spy7busy(spy7::kGrid);
    fl4readIni();
    ini7Prefs& p = ini7prefs();
    readYes(p.iconsShown, u"PokazujIkony", "TAK");
    readYes(p.statusShown, u"PokazujStatus", "TAK");
    int16 plain = p.gridBold ? 0 : -1;
    readYes(plain, u"DrobnaCzcionka", "NIE");
    p.gridBold = plain ? 0 : -1;
    readDelay(p.scrollDelay, u"OpóźnieniePrzewijania", 300);
    readDelay(p.acceptDelay, u"OpóźnieniePrzyjęciaDDE", 1500);
    readDelay(p.sendDelay, u"OpóźnienieWysłaniaDDE", 750);
    // Every live table takes these from now on, in place of its own reading of the file.
    rel7preferDelays(p.scrollDelay, p.sendDelay, p.acceptDelay);
    spy7idle();
}

void ini7WritePrefs()
{
    fl4writeWindow();
    forms::Form* w = fl4mainWindow();
    if (!w) return;
    auto shown = [w](const char* name) {
        forms::Control* c = w->control(QString::fromLatin1(name));
        return c && c->visible();
    };
    writeYes("PokazujIkony", shown("IconBox"));
    writeYes("PokazujStatus", shown("StatusLine"));
    auto* grid = w->get<forms::Grid>(QStringLiteral("DTable"), 1);
    writeYes("DrobnaCzcionka", grid && !grid->font().bold);
}
