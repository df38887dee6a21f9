/*
 * Routes fiscal printer work to one of two drivers, chosen by a device type kept here, and lends
 * both the same serial port. A device has to be set first; until then calls that need one show a
 * message or return a neutral result. For a receipt it reads the document, its lines and the goods
 * records into a plain structure, lets the driver print it, then marks the document as fiscalised,
 * all under a record lock. The settings travel between the ini file, the options window and the
 * shared settings record, and special functions are picked in a small window built at run time.
 */
#include "trade/DOK_FISKAL.h"

#include "trade/DF301.h"
#include "trade/FP600.h"
#include "trade/T3_VAT.h"
#include "trade/dokfields.h"
#include "trade/opendok.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/serial/serialport.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <functional>
#include <memory>

// The params member is a bit set: value 1 is the first FisOpt box of the options window, value 2
// the second, so 3 means both.
FisSettings fisSettings;
// Each pair is the key handed back to the driver and the caption of its button. The driver fills
// the list just before fis__SpecialMenu reads it.
std::vector<std::pair<QString, QString>> fisSpecialList;

namespace {

// 0 until fis__SetDevice picks one, 1 for the df3__ driver, 2 for the fp6__ driver.
std::int16_t g_device = 0;
// One port object serves both drivers, so the old driver must close it before the other takes
// over.
serial::Port g_port;

constexpr int F_TH_NAZWA = 4;
constexpr int F_TH_JEDNOSTKA = 5;
constexpr int kUnitGroup = 3;
constexpr int kDictText1 = 6;
constexpr int kFiscalisedSwitch = 12; // switch 13

const QString kUnknownA = QStringLiteral("Nieznane urządzenie fiskalne...");
const QString kUnknownB = QStringLiteral("Nieznana drukarka fiskalna.");

bool df() { return g_device == 1; }
bool fp() { return g_device == 2; }
// Shows the given text when neither driver is selected. After a true result, "not df()" can only
// mean the second driver, which the two-way branches below rely on.
bool known(const QString& text)
{
    if (df() || fp()) return true;
    ib7ask(text, 48);
    return false;
}

// Letters ą Ą ć Ć ę Ę ł Ł ń Ń ó Ó ś Ś ź Ź ż Ż and their bytes in the two code pages.
const char16_t kLetters[] = u"ąĄćĆęĘłŁńŃóÓśŚźŹżŻ";
// Entry i belongs to kLetters[i], in both tables. A change of the letters must keep their order,
// the size 18 and the loop bound in convert in step.
const unsigned char kMazovia[18]
    = {134, 143, 141, 149, 145, 144, 146, 156, 164, 165, 162, 163, 158, 152, 166, 160, 167, 161};
const unsigned char kCp852[18]
    = {165, 164, 134, 143, 169, 168, 136, 157, 228, 227, 162, 224, 152, 151, 171, 141, 190, 189};

QByteArray convert(const QString& text, const unsigned char* table)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The bound 18 leaves out the terminating zero of kLetters, so a zero character in the
        // text is not taken for a letter; like other unlisted characters it goes through cp1250.
        int i = 0;
        while (i < 18 && kLetters[i] != c.unicode()) ++i;
        if (i < 18)
            out.append(char(table[i]));
        else
            out.append(cp1250::fromUnicode(QStringView(&c, 1)));
    }
    return out;
}

// The operator printed on a receipt: the current user when the document names him (or
// nobody), else the stored name with a dot.
QString operatorOf(const QString& stored)
{
    const QString own = a4scrambleUser();
    // The two names are compared in their scrambled form and only over the shorter length, so a
    // stored name cut short still matches the user. An empty current name matches everything,
    // because both prefixes are then empty.
    const int n = std::min(own.size(), stored.size());
    if (stored.trimmed().isEmpty() || stored.left(n) == own.left(n)) return a4User.USERFULLNAME.trimmed();
    return a4unscrambleName(stored).trimmed() + QStringLiteral(".");
}

// A value that Money cannot represent becomes zero instead of stopping the receipt.
Money money(double v) { return Money::fromDouble(v).value_or(Money()); }

// The document's receipt as the drivers take it: the header fields of the current
// DOKUMENT record and its lines in the order of TDokIdf.
FisReceipt receiptOf(const QString& branch, std::int32_t idf)
{
    FisReceipt r;
    r.operatorName = operatorOf(z4readChars(hDokument, F_DK_KW));
    r.number = z4readStr(hDokument, F_DK_NUMER);
    r.discount = Money::fromText(fm4numText(z4readStr(hDokument, F_DK_RABAT))).value_or(Money());
    r.gross = money(z4readDouble(hDokument, F_DK_SBRUTTO));
    QString tag = QStringLiteral("TDokIdf");
    // The full index key goes on with the line position, so it is cut to the part shared by the
    // document's lines. Used as both ends of the range, this prefix takes in the whole document.
    const QString key = dbf4keyTDokIdf(branch, idf, 0, QString()).left(branch.size() + 7);
    for (std::int16_t s = z4setRange(hTowDok, RANGE_KEYS, tag, key, key); s == 0; s = z4skip(hTowDok, 1)) {
        if (!z4readStr(hTowDok, F_TD_EXPOZ).isEmpty()) continue; // a sub-position belongs to its line
        FisLine l;
        l.poz = z4readLong(hTowDok, F_TD_POZ);
        l.quantity = money(z4readDouble(hTowDok, F_TD_ILOSC));
        l.vat = std::int16_t(z4readLong(hTowDok, F_TD_VAT));
        l.net = money(z4readDouble(hTowDok, F_TD_CENA));
        l.flags = z4readChars(hTowDok, F_TD_FLAGS);
        const std::int32_t goods = z4readLong(hTowDok, F_TD_IDT);
        // Without a matching goods record the line still goes on the receipt, with an empty name
        // and unit.
        if (hTowHurt != 0 && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, goods)) == 0) {
            l.name = z4readStr(hTowHurt, F_TH_NAZWA);
            l.unit = slow4getText(branch, kUnitGroup, z4readLong(hTowHurt, F_TH_JEDNOSTKA), kDictText1).trimmed();
        }
        r.lines.push_back(l);
    }
    // The range is lifted again, or later users of hTowDok would see only this document's lines.
    z4setRange(hTowDok, RANGE_NONE, tag, QString(), QString());
    return r;
}

// The window of the special functions: a button per function and "Wyjście".
class Specjalna : public forms::Form {
public:
    // Starts with a single button, which also serves as element 0 for the buttons that
    // fis__SpecialMenu loads. The hidden label Rezultat carries the chosen key out of the modal
    // window.
    Specjalna() : forms::Form(QStringLiteral("Specjalna"))
    {
        setCaption(QStringLiteral("Fiskalne funkcje specjalne"));
        setBorderStyle(forms::borderStyle::FixedSingle);
        setControlBox(false);
        // Lets the form see Escape before the focused button does.
        setKeyPreview(true);
        Rezultat = add<forms::Label>(QStringLiteral("Rezultat"));
        Rezultat->setVisible(false);
        auto* exit = add<forms::CommandButton>(QStringLiteral("Command1"), 0);
        exit->setCaption(QStringLiteral("Wyjście"));
        exit->move(600, 120, 3600, 420);
        move(0, 0, 4900, 1200);
        hook(*exit);
        onKeyDown = [this](int& key, int&) {
            if (key == 27) choose(QString());
        };
    }
    void hook(forms::Control& c)
    {
        // The tag is read at the click, not here, so a button may be hooked before its tag is set,
        // as the exit button is.
        c.onClick = [this, &c] { choose(c.tag()); };
    }
    // Hides the window but does not unload it, so the caller can still read the caption after show
    // returns. An empty tag means that nothing was chosen.
    void choose(const QString& tag)
    {
        Rezultat->setCaption(tag);
        hide();
    }
    forms::Label* Rezultat;
};

} // namespace

Money fis__GrossPrice(const FisLine& line)
{
    Money gross = vat4Calc(4, line.vat, line.net);
    bool ok = false;
    // The first flag character is a hexadecimal digit holding the rounding correction: bit 1 adds
    // a grosz, bit 2 takes one off, and bit 1 wins when both are set. With a calculated gross of
    // 12.30, "2" gives 12.29, "3" gives 12.31 and "4" leaves 12.30. An empty or non-hexadecimal
    // character changes nothing.
    const int digit = line.flags.left(1).toInt(&ok, 16);
    const Money grosz = Money::fromUnits(Money::Scale / 100);
    if (ok && (digit & 1) != 0)
        gross += grosz;
    else if (ok && (digit & 2) != 0)
        gross -= grosz;
    return gross;
}

void fis__ReadIni()
{
    const QString file = fl4.iniPath;
    const QString section = ut7ownSection();
    fisSettings.active = ut7iniGetYes(section, QStringLiteral("FisActive"), QStringLiteral("NIE"), file);
    const double port = ut7val(ut7iniGet(section, QStringLiteral("FisPort"), QStringLiteral("1"), file));
    // The range is tested before the fraction is dropped: 2.7 gives port 2, while 0, 4.5 and 9
    // fall back to 1.
    fisSettings.port = (port < 1 || port > 4) ? 1 : int(port);
    const double params = ut7val(ut7iniGet(section, QStringLiteral("FisParams"), QStringLiteral("3"), file));
    // Converting a double outside the int range is undefined, so such values are replaced by 3,
    // both options on, before the cast.
    fisSettings.params = (params < -2147483648.0 || params > 2147483647.0) ? 3 : int(params);
}

// Into the settings file the keys were read from, the redirected one included.
void fis__WriteIni()
{
    const QString file = fl4.iniPath;
    const QString section = ut7ownSection();
    ut7iniPut(section, QStringLiteral("FisActive"), fisSettings.active ? QStringLiteral("TAK") : QStringLiteral("NIE"),
              file);
    ut7iniPut(section, QStringLiteral("FisPort"), QString::number(fisSettings.port), file);
    ut7iniPut(section, QStringLiteral("FisParams"), QString::number(fisSettings.params), file);
}

// Returns the type in force before the call. Zero or a negative type changes nothing, so such a
// call merely asks for the current one, and a device once set cannot be unset this way.
std::int16_t fis__SetDevice(std::int16_t type)
{
    const std::int16_t previous = g_device;
    if (type > 0 && type != g_device) {
        // Must come before the assignment, since fis__ClosePort picks the driver by g_device and
        // would otherwise address the new one.
        fis__ClosePort();
        g_device = type;
        // The new driver has the port at once (fis__SetComm hands it over again).
        if (df())
            df3__SetComm(&g_port);
        else if (fp())
            fp6__SetComm(&g_port);
    }
    return previous;
}

// The control passed in is ignored; the driver is given the shared port.
void fis__SetComm(forms::Control*)
{
    if (df())
        df3__SetComm(&g_port);
    else if (fp())
        fp6__SetComm(&g_port);
    else
        ib7ask(kUnknownB, 48);
}

bool fis__IsActive() { return fisSettings.active; }

// Returns -1 for open and 0 for closed. An unknown device also counts as closed, after a message.
int fis__IsOpen()
{
    if (df()) return df3__IsOpen() ? -1 : 0;
    if (fp()) return fp6__IsOpen() ? -1 : 0;
    ib7ask(QStringLiteral("Nieznana drukarka fiskalna. Zmień parametry używanego urządzenia fiskalnego."), 48);
    return 0;
}

void fis__OpenPort(int port)
{
    if (!known(kUnknownB)) return;
    if (df())
        df3__OpenPort(port);
    else
        fp6__OpenPort(port);
}

void fis__ClosePort()
{
    // Stays silent without a device, because fis__SetDevice comes through here on the first
    // selection too, when g_device is still 0.
    if (df())
        df3__ClosePort();
    else if (fp())
        fp6__ClosePort();
}

bool fis__TestPort(int port)
{
    if (!known(kUnknownA)) return false;
    return df() ? df3__TestPort(port) : fp6__TestPort(port);
}

// Returns -1 once the receipt is printed and the document carries the mark, and 0 when the
// document does not qualify, the user declines, the record is locked or printing fails.
int fis__PrintParagon(std::int32_t documentRec, int options, bool repeatAllowed, Money paid)
{
    // 1.
    if (hDokument == 0 || z4go(hDokument, documentRec) != 0) return 0;
    if (z4readStr(hDokument, F_DK_RDOK) != QLatin1String("G")) return 0;
    docFlags flags;
    df4unpackFlags(z4readChars(hDokument, F_DK_FLAGS), flags);
    // 2.
    if (flags.sw[kFiscalisedSwitch] != 0) {
        if (!repeatAllowed) {
            ib7msg(QStringLiteral("Paragon jest już zafiskalizowany."), 48);
            return 0;
        }
        suiteBeep();
        if (ib7ask(QStringLiteral("UWAGA !!! Paragon posiada informacje, że został już zafiskalizowany. Czy "
                                  "potwierdzasz ponowną fiskalizację ?"),
                   36)
            != IB7_YES)
            return 0;
    }
    // 3.
    if ((options & 1) != 0 && ib7ask(QStringLiteral("Czy fiskalizować paragon?"), 100) != IB7_YES) return 0;
    // 4. The record stays locked until every way out below.
    if (z4lock(hDokument, documentRec) != 0) {
        ib7msg(QStringLiteral("Dane paragonu są przez kogoś zablokowane. Fiskalizacja będzie możliwa po odblokowaniu "
                              "danych.Proszę sprawdzić innych użytkowników sieci."),
               16);
        return 0;
    }
    // Declared only after the lock has succeeded, so a refused lock is not released here. The
    // destructor then covers the later returns, the failed print included.
    struct Unlock {
        std::int32_t rec;
        ~Unlock() { z4unlock(hDokument); }
    } unlock{documentRec};
    // 5.
    const QString branch = z4readStr(hDokument, F_DK_IDLAN);
    const FisReceipt receipt = receiptOf(branch, z4readLong(hDokument, F_DK_IDF));
    // Back to the locked record, as the flags below are read from and written to the current
    // record of hDokument.
    z4go(hDokument, documentRec);
    // 6.
    bool printed = false;
    if (df()) {
        printed = df3__PrintParagon(receipt, options, paid);
    } else if (fp()) {
        printed = fp6__PrintParagon(receipt, options, paid);
    } else {
        // Leaves printed false, so the general failure message follows this one.
        ib7msg(QStringLiteral("Nieznana drukarka fiskalna. Proszę sprawdzić ustawienia urządzenia fiskalnego."), 48);
    }
    // 7.
    if (!printed) {
        ib7msg(
            QStringLiteral("Błąd przy fiskalizacji paragonu. Proszę sprawdzić drukarkę fiskalną oraz kable i ponowić "
                           "drukowanie."),
            48);
        // The mark is not set on this path, so the document can be printed again without the
        // repeat question.
        return 0;
    }
    // Read again: the record may have changed since step 1 (it is ours while locked).
    df4unpackFlags(z4readChars(hDokument, F_DK_FLAGS), flags);
    const bool open = OpenDok.recNo == documentRec;
    // On a confirmed repeat the mark is already there, so neither the flags nor the document
    // version is touched.
    if (flags.sw[kFiscalisedSwitch] == 0) {
        flags.sw[kFiscalisedSwitch] = 1;
        z4writeStr(df4packFlags(flags), hDokument, F_DK_FLAGS);
        // A copy loaded before the mark is not saved over it; the open one, current until
        // now, stays current.
        const bool current = open && dbf4dokVersion(hDokument) == OpenDok.saveCount;
        const std::int16_t version = dbf4raiseDokVersion(hDokument);
        if (current) OpenDok.saveCount = version;
        z4flushRec(hDokument);
    }
    // The open document knows it too, so that a later write of its flags keeps the mark.
    if (open) OpenDok.fiscalised = -1;
    return -1;
}

int fis__OpenDrawer()
{
    if (!known(kUnknownA)) return 0;
    if (fis__IsOpen() == 0) fis__OpenPort(fisSettings.port);
    // fis__OpenPort reports nothing back, so the state is asked again before the driver is used.
    if (fis__IsOpen() == 0) return 0;
    return df() ? df3__OpenDrawer() : fp6__OpenDrawer();
}

void fis__ShowClock(bool show)
{
    // Only the first driver has this function; with the second one the call does nothing and shows
    // no message.
    if (df())
        df3__ShowClock(show);
    else if (!fp())
        ib7ask(kUnknownA, 48);
}

void fis__SpecialMenu()
{
    if (!known(kUnknownA)) return;
    // 1.
    if (fis__IsOpen() == 0) fis__OpenPort(fisSettings.port);
    if (fis__IsOpen() == 0) return;
    // 2.
    if (df())
        df3__SpecialList();
    else
        fp6__SpecialList();
    // 3., 4.
    auto w = std::make_unique<Specjalna>();
    w->load();
    auto* exit = w->get<forms::CommandButton>(QStringLiteral("Command1"), 0);
    const int n = int(fisSpecialList.size());
    // Button height plus a fifth as the gap: a height of 420 gives a step of 504. Three functions
    // then stand at 90, 594 and 1098, with the exit button at 120 + 3 * 504 = 1632.
    const int step = exit->height() * 12 / 10;
    w->setHeight(w->height() + n * step - 240);
    w->setLeft((forms::Screen::width() - w->width()) / 2);
    for (int i = 1; i <= n; ++i) {
        auto* b = static_cast<forms::CommandButton*>(w->loadElement(QStringLiteral("Command1"), i));
        if (!b) continue;
        b->setTop(90 + (i - 1) * step);
        b->setCaption(fisSpecialList[std::size_t(i - 1)].second);
        b->setTag(fisSpecialList[std::size_t(i - 1)].first);
        b->setFontBold(true);
        b->setVisible(true);
        w->hook(*b);
    }
    exit->setWidth(1500);
    exit->setLeft((w->scaleWidth() - 1500) / 2);
    exit->setFontBold(false);
    exit->setTop(120 + n * step);
    // With an empty tag the exit button gives the same result as Escape, and no function is run.
    exit->setTag(QString());
    // 5.
    w->show(1);
    // Copied out before the window is destroyed. The function itself runs only after the window is
    // gone, so its own messages do not appear over it.
    const QString result = w->Rezultat->caption();
    // 6.
    w->unload();
    w.reset();
    if (result.isEmpty()) return;
    if (df())
        df3__Special(result);
    else
        fp6__Special(result);
}

// The text decides the direction: empty on entry, it receives the printer's clock; otherwise the
// clock is set from it. With the second driver the result is false, without a message.
bool fis__Clock(QString& text)
{
    if (!known(kUnknownB) || !df()) return false;
    if (text.isEmpty()) return df3__GetClock(text);
    return df3__SetClock(text) == 0;
}

int fis__DisplayText(const QString& text)
{
    if (!known(kUnknownA)) return 0;
    return df() ? df3__DisplayText(text) : fp6__DisplayText(text);
}

// Needs the first driver; with the second it returns 0 without a message, as fis__CashOut does.
int fis__CashIn(Money amount)
{
    if (!known(kUnknownA) || !df()) return 0;
    return df3__CashIn(amount);
}

int fis__CashOut(Money amount)
{
    if (!known(kUnknownB) || !df()) return 0;
    return df3__CashOut(amount);
}

void fis__ToDialog(forms::Form& w)
{
    if (!a4hasRight(16)) return;
    // The window's own click handling stays out while the settings go in: ticking the box
    // before the port is set would test the port the list showed until then.
    const auto quietly = [](forms::Control* c, const std::function<void()>& set) {
        // This test also protects the lambdas, which use the control pointer unchecked and run
        // only past this point.
        if (!c) return;
        std::function<void()> click = std::move(c->onClick);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly
        // before the value is set.
        c->onClick = nullptr;
        set();
        c->onClick = std::move(click);
    };
    auto* active = w.get<forms::CheckBox>(QStringLiteral("FisActive"));
    auto* port = w.get<forms::ComboBox>(QStringLiteral("Lista"), 2);
    auto* confirm = w.get<forms::CheckBox>(QStringLiteral("FisOpt"), 0);
    auto* drawer = w.get<forms::CheckBox>(QStringLiteral("FisOpt"), 1);
    quietly(active, [&] { active->setValue(fisSettings.active ? 1 : 0); });
    // Ports count from 1 and list entries from 0, so port 3 selects entry 2. The lower bound keeps
    // a port of 0 on the first entry.
    quietly(port, [&] { port->setListIndex(std::max(0, fisSettings.port - 1)); });
    quietly(confirm, [&] { confirm->setValue((fisSettings.params & 1) ? 1 : 0); });
    quietly(drawer, [&] { drawer->setValue((fisSettings.params & 2) ? 1 : 0); });
}

void fis__FromDialog(forms::Form& w)
{
    if (!a4hasRight(16)) return;
    if (auto* l = w.get<forms::ComboBox>(QStringLiteral("Lista"), 2)) fisSettings.port = l->listIndex() + 1;
    if (auto* c = w.get<forms::CheckBox>(QStringLiteral("FisActive"))) fisSettings.active = c->value() == 1;
    // The bits are rebuilt from zero, so other bits read from the ini file are lost here: 7 comes
    // back as 3 with both boxes ticked. A missing box counts as off, while a missing port list or
    // FisActive box leaves its setting unchanged.
    int options = 0;
    if (auto* o = w.get<forms::CheckBox>(QStringLiteral("FisOpt"), 0); o && o->value() == 1) options |= 1;
    if (auto* o = w.get<forms::CheckBox>(QStringLiteral("FisOpt"), 1); o && o->value() == 1) options |= 2;
    fisSettings.params = options;
}

void fis__Wait(int ms)
{
    const std::int64_t until = sysclock::tickMs() + ms;
    // The time left is taken from the clock after each slice, so oversleeping in one slice
    // shortens the rest instead of adding up. A wait of 12 ms sleeps about 5, 5 and 2; zero or
    // less returns at once.
    for (std::int64_t left = ms; left > 0; left = until - sysclock::tickMs())
        sysclock::sleepMs(std::min<std::int64_t>(left, 5));
}

QByteArray fis__ToMazovia(const QString& text) { return convert(text, kMazovia); }
QByteArray fis__ToCp852(const QString& text) { return convert(text, kCp852); }

serial::Port& fis__Port() { return g_port; }
QString fis__DevicePath(int port) { return serial::comDevicePath(port, fl4.iniPath); }
void fis__PlainBox(const QString& text) { showPlainMessage(text); }

void fis__RefusedLineBox(const FisLine& line)
{
    // The name is filled in last, so a percent sign followed by a digit inside it is not taken for
    // a placeholder.
    ib7msg(QStringLiteral("Drukarka fiskalna nie przyjęła pozycji nr %1 paragonu (%2).").arg(line.poz).arg(line.name),
           48);
}

void fis__CheckPrintedSum(Money printed, Money document)
{
    // The comparison is exact, so the smallest difference warns. Nothing is returned or undone;
    // the caller simply carries on.
    if (printed == document) return;
    suiteBeep();
    ib7msg(QStringLiteral("Uwaga. Program wykrył niezgodność w sumie dokumentu. Proszę sprawdzić poprawność "
                          "wydruku i dokumentu w komputerze."),
           48);
}

void fis__ResetForTests()
{
    df3__ResetForTests();
    fp6__ResetForTests();
    g_port.close();
    g_device = 0;
    // Back to the defaults of the structure, not to the ini values; fis__ReadIni has to be called
    // again for those.
    fisSettings = FisSettings{};
    fisSpecialList.clear();
}
