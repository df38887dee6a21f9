/*
 * Adds up one cash station's records of a day, shows the result, and from the same window starts
 * the cash report or books a correction. The open window's station, day and flags sit in one
 * shared structure: setting the date stores the day, and counting reads it back, so the date has
 * to be set first. A correction is asked for in a second window, confirmed and appended to the
 * cash table, after which the day is counted again. The main table is refreshed once, when the
 * state window has closed.
 */
#include "programs/Kasa/KasState.h"

#include "programs/Kasa/AP_INIT.h"
#include "programs/Kasa/AP_KASA.h"
#include "programs/Kasa/KAS_REC.h"

#include "uiext/MVTblFrm.h"

#include "trade/kasfields.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/DDE_RDSK.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/text/winpath.h"

#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace {

// The dictionary group of the cash stations; a station's number is its entry number in it.
constexpr int kStateStations = 12;

QString stateText(const char* s) { return QString::fromUtf8(s); }
QString stateMoney(Money m) { return fm4money(fmValue(m)); }

// There is one set of values for the one window that can be open. It is replaced as a whole on
// opening and again after closing, so no flag survives into the next opening.
struct StateWindowData {
    QPointer<KasStateFrm> window;
    std::int32_t station = 0;
    QString day; // "yyyymmdd"
    bool setting = false; // the program sets the date picker: its change does nothing
    bool corrected = false; // a correction was appended while the window was open
};
StateWindowData g_stateWin;
QPointer<KasKorektaFrm> g_korekta;

// "20260315" is cut into 2026, 3 and 15. An empty day gives zeros and so an invalid date.
QDate dateOf(const QString& day) { return QDate(day.left(4).toInt(), day.mid(4, 2).toInt(), day.mid(6, 2).toInt()); }

QString dayOf(const QDate& d) { return fm4dbfDate(d.year(), d.month(), d.day()); }

// Entering the box selects its whole text, so typing replaces the preset value, such as the "0" of
// the amount, and is not added to it.
void selectAllOnFocus(forms::TextBox* box)
{
    QPointer<forms::TextBox> p(box);
    box->onGotFocus = [p] {
        if (!p) return;
        p->setSelStart(0);
        p->setSelLength(int(p->text().size()));
    };
}

} // namespace

// Adds keyboard handling to a form without losing handlers set earlier: on load the earlier one
// runs first, then `loaded`, which fits the sizes, then the keyboard setup. `focus` governs both
// cr7 calls, so loading and unloading stay paired. The raw pointer is enough because the handlers
// are stored in the form itself.
void kas__WireKeys(forms::Form& form, std::function<void()> loaded, bool focus)
{
    forms::Form* f = &form;
    auto before = form.onLoad;
    form.onLoad = [f, before, loaded, focus] {
        if (before) before();
        if (loaded) loaded();
        kb7formLoad(*f);
        if (focus) cr7formLoad(*f);
    };
    auto unloading = form.onUnload;
    form.onUnload = [f, unloading, focus](int& cancel) {
        if (unloading) unloading(cancel);
        kb7formUnload(*f);
        if (focus) cr7formUnload(*f);
    };
}

// --- The sums ------------------------------------------------------------------------------

KasDaySums kas__SumDay(const QString& branch, std::int32_t station, const QString& day)
{
    KasDaySums s;
    // Without an open cash table the sums are all zero, which looks the same as a day without
    // records.
    if (hKasa == 0) return s;
    // Other windows use the same table handle, and the code below changes its filter, range and
    // position. `keep` lives to the end of the function and so spans all of that.
    const db4KeepState keep(hKasa);
    // A filter left on the table would hide records from the count, so it is emptied first.
    z4setFilterExpr(hKasa, QString());
    const QString key = dbf4keyKasData(branch, station, day);
    QString tag = QStringLiteral("KasData");
    // The same key at both ends limits the walk to one branch, station and day. The loop ends at
    // the first non-zero result, whether that is the end of the range or an error.
    for (std::int16_t r = z4setRange(hKasa, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hKasa, 1)) {
        const QString kind = z4readChars(hKasa, F_KS_TYP).trimmed();
        // A stored amount that cannot be turned into Money counts as zero, though its document is
        // still counted. Records of kinds other than the four below add nothing.
        const Money amount = Money::fromDouble(z4readDouble(hKasa, F_KS_KWOTA)).value_or(Money());
        if (kind == QLatin1String("K+N")) {
            s.kp += amount;
            ++s.kpCount;
        } else if (kind == QLatin1String("K-N")) {
            s.kw += amount;
            ++s.kwCount;
        } else if (kind == QLatin1String("G+")) {
            s.plus += amount;
        } else if (kind == QLatin1String("G-")) {
            // Negative corrections are stored with their minus sign, so this sum is itself
            // negative: -20 and -5 give -25.
            s.minus += amount;
        }
    }
    return s;
}

// The five lines, the fourth of them empty, match the captions in Status[0] line for line; a
// change to one needs the same change in the other. Three receipts and two payments out end the
// operations line with "(3+  2-)".
QString kas__StateLines(const KasDaySums& s)
{
    const QString operations = stateMoney(s.operations()) + QStringLiteral("  (") + QString::number(s.kpCount)
        + QStringLiteral("+  ") + QString::number(s.kwCount) + QStringLiteral("-)");
    return QStringList{stateMoney(s.plus), operations, stateMoney(s.minus), QString(), stateMoney(s.state())}.join(
        QLatin1Char('\n'));
}

// --- The window ----------------------------------------------------------------------------

KasStateFrm::KasStateFrm() : forms::Form(QStringLiteral("KasState"))
{
    setCaption(QStringLiteral("Stan stanowiska kasowego"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setControlBox(false);
    setKeyPreview(true);
    Panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 0, 5700, 3480);
    DataLabel = add<forms::Label>(QStringLiteral("DataLabel"), -1, Panel0);
    DataLabel->setCaption(stateText("&Stan na dzień"));
    DataLabel->move(180, 225, 1500, 255);
    DataEdit = add<forms::DatePicker>(QStringLiteral("DataEdit"), -1, Panel0);
    DataEdit->setTag(QStringLiteral("<H 64>"));
    DataEdit->move(1740, 180, 1620, 315);
    // Both labels have the same top and height, so each sum stands level with its caption.
    for (int i = 0; i < 2; ++i) {
        Status[size_t(i)] = add<forms::Label>(QStringLiteral("Status"), i, Panel0);
        Status[size_t(i)]->setAlignment(i == 0 ? 0 : 1);
        Status[size_t(i)]->move(i == 0 ? 180 : 2400, 720, i == 0 ? 2160 : 3060, 1320);
    }
    Status[0]->setTag(QStringLiteral("<H 65>"));
    Status[0]->setCaption(
        stateText("Korekty stanu  (+):\nSaldo operacji:\nKorekty stanu   (-):\n\nBieżący stan kasy:"));
    const char* keys[3][2] = {{"&Drukuj raport kasowy  [D]", "FB <K D><C RAP_PRINT><H 61>"},
                              {"&Pokaż raport kasowy   [P]", "FB <K P><C RAP_VIEW><H 62>"},
                              {"&Koryguj stan kasy       [K]", "FB <K K><C KORYGUJ><H 63>"}};
    for (int i = 0; i < 3; ++i) {
        Key[size_t(i)] = add<forms::CommandButton>(QStringLiteral("Key"), i, Panel0);
        Key[size_t(i)]->setCaption(stateText(keys[i][0]));
        Key[size_t(i)]->setTag(stateText(keys[i][1]));
        Key[size_t(i)]->move(180, 2160 + i * 420, 5340, 375);
    }
    // The image strip's own OK button (strip 1, the framework's OK).
    msgFBut0 = add<forms::Image>(QStringLiteral("msgFBut"), 0);
    msgFBut0->setTag(QStringLiteral("FB <C OK>  <M 1,0> <K KEY_ESCAPE><H 60>"));
    fr7setupForm(*this, kKasStateForm);
    // kas__StateSetDate sets the picker again, which can bring the change back here; the `setting`
    // flag stops that second round. The window test also drops changes made before kas__ShowState
    // has registered the window.
    DataEdit->onChange = [this] {
        if (g_stateWin.setting || g_stateWin.window != this) return;
        kas__StateSetDate(dayOf(DataEdit->value()));
        kas__StateCount();
    };
    move(0, 0, 7200, 3900);
    kas__WireKeys(
        *this,
        [this] {
            kbfshowButton(*msgFBut0);
            place();
        },
        true);
}

void KasStateFrm::place()
{
    const int px = forms::Screen::twipsPerPixelX();
    msgFBut0->move(Panel0->width() + 60 - px, 60);
    msgFBut0->setVisible(true);
    setWidth(width() - scaleWidth() + Panel0->width() + msgFBut0->width() + 120 - px);
    setHeight(height() - scaleHeight() + Panel0->height());
    move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
}

KasStateFrm* kasStateWindow() { return g_stateWin.window; }

void kas__ShowState()
{
    // The station the user's own documents are saved under: his login as the entry's name.
    const std::int32_t station = kas__UserStation();
    if (station <= 0) {
        g4holdEditor();
        suiteBeep();
        ib7msg(stateText("Bieżący użytkownik nie ma przypisanego stanowiska kasowego... "), 64);
        return;
    }
    if (g_stateWin.window) return;
    std::unique_ptr<KasStateFrm> w(new KasStateFrm());
    // The window is registered before anything is filled in, because kas__StateSetDate and
    // kas__StateCount find it only through g_stateWin.
    g_stateWin = StateWindowData();
    g_stateWin.window = w.get();
    g_stateWin.station = station;
    const QString branch = fl4.branchId;
    w->load();
    w->setCaption(QStringLiteral("Stan stanowiska kasowego ")
                  + slow4getText(branch, kStateStations, station, kSlowText1).trimmed() + QStringLiteral(" (")
                  + slow4getText(branch, kStateStations, station, kSlowText3).trimmed() + QLatin1Char(')'));
    kas__StateSetDate(fm4today());
    kas__StateCount();
    kasseam::note(QStringLiteral("state %1").arg(station));
    ut7showForm(*w, 1);
    w->unload();
    // The flag is copied out first, since the reset on the next line clears it.
    const bool corrected = g_stateWin.corrected;
    g_stateWin = StateWindowData();
    // The main table shows the corrections appended meanwhile.
    if (corrected && kasMainTable > 0 && g4tableDb(kasMainTable) != 0) g4refresh(kasMainTable);
}

void kas__StateSetDate(const QString& day)
{
    // The day is stored even when no window is open; only the picker needs one. The flag is raised
    // just around setValue, so that the user's own changes still count.
    g_stateWin.day = day;
    KasStateFrm* w = g_stateWin.window;
    if (!w) return;
    g_stateWin.setting = true;
    w->DataEdit->setValue(dateOf(day));
    g_stateWin.setting = false;
}

void kas__StateCount()
{
    KasStateFrm* w = g_stateWin.window;
    if (!w) return;
    const KasDaySums s = kas__SumDay(fl4.branchId, g_stateWin.station, g_stateWin.day);
    w->Status[1]->setCaption(kas__StateLines(s));
}

namespace {

// The cash report of the window's day sent to the report manager: print or preview.
void report(bool print)
{
    // The folder name is joined on without a separator, so mainFolder has to end with one. If the
    // report file does not exist, the function returns without a message.
    const QString path
        = winpath::toPosix(fl4.mainFolder + QStringLiteral("RAPORTY\\")) + QStringLiteral("rap_kasd.vqr");
    if (!QFileInfo::exists(path)) return;
    // The program's hook adds the user's names to the extra text.
    evntS[0] = path;
    evntS[3] = QString();
    if (raiseEvent(EVNT_PRINT, EVSRC_GENERAL, hKasa) != 0) return;
    // The day and the cash station the window sums (branch and station number): the report
    // prints that station's records of the day.
    const QString extra = QString(evntS[3]) + QStringLiteral("<*D ") + g_stateWin.day + QStringLiteral("*><*K ")
        + fl4.branchId + QLatin1Char(',') + QString::number(g_stateWin.station) + QStringLiteral("*>");
    // The request goes out through a label of the main window, so without that window there is no
    // report. For 20260315, branch "A" and station 3, the text added to the extra part is "<*D
    // 20260315*><*K A,3*>".
    forms::Label* line = kasWindow() ? kasWindow()->PrintLine : nullptr;
    if (!line || !rp7connect(QStringLiteral("reportdesk"), *line, 255)) return;
    rp7send(*line, print ? QStringLiteral("RP7PRINT") : QStringLiteral("RP7VIEW"), path, dbTableName(hKasa), 0, extra);
}

} // namespace

void kas__StateKey(int button)
{
    if (!g_stateWin.window) return;
    switch (button) {
        case 0:
        case 1: report(button == 0); break;
        case 2:
            // Only 0 means that a record was written. A cancelled, declined or failed correction
            // leaves the sums and the flag as they are.
            if (kas__Correction(g_stateWin.day, g_stateWin.station) == 0) {
                g_stateWin.corrected = true;
                kas__StateCount();
            }
            break;
        default: break;
    }
}

// --- The correction ------------------------------------------------------------------------

int kas__AppendCorrection(const QString& day, std::int32_t station, Money amount, const QString& description)
{
    // Zero is refused because the kind is chosen by the sign, and zero would change no sum. The
    // result is 1 whenever nothing was appended and 0 once the record is in.
    if (hKasa == 0 || amount == Money()) return 1;
    const QString time = sysclock::now().time().toString(QStringLiteral("HH:mm"));
    // A correction carries no cash document number: the counter of IDKP stays off.
    const std::int16_t mode = c4checkMode(hKasa, -10);
    c4checkMode(hKasa, 0);
    std::int32_t rec = 0;
    // The fields are filled between the start of the append and z4append. If the start fails,
    // `rec` stays 0 and the function reports failure below.
    if (z4appendStart(hKasa, 0) == 0) {
        z4writeStr(fl4.branchId, hKasa, F_KS_IDLAN);
        z4writeLong(0, hKasa, F_KS_IDKP);
        z4writeLong(0, hKasa, F_KS_IDDK);
        z4writeLong(0, hKasa, F_KS_KONTO);
        z4writeLong(station, hKasa, F_KS_STKAS);
        z4writeDouble(amount.toDouble(), hKasa, F_KS_KWOTA);
        // The time prefix, such as "(14:05) ", takes 8 of the 25 characters and leaves 17 for the
        // description. The preset "Korekta kasy" has 12 and fits; longer text is cut.
        z4writeStr((QLatin1Char('(') + time + QStringLiteral(") ") + description).left(25), hKasa, F_KS_OPIS);
        z4writeStr(QStringLiteral("0"), hKasa, F_KS_FLAGS);
        // The kind follows the sign, and the amount keeps its sign as well, so -20 is stored as
        // "G-" with -20. kas__SumDay relies on this pairing.
        z4writeStr(amount.isNegative() ? QStringLiteral("G-") : QStringLiteral("G+"), hKasa, F_KS_TYP);
        // Two dates are kept: the day being corrected, which is the one shown in the window and
        // may not be today, and the day of entry.
        z4writeDate(day, hKasa, F_KS_CDATA);
        z4writeDate(fm4today(), hKasa, F_KS_CDATAW);
        z4writeStr(a4scrambleUser(), hKasa, F_KS_KW);
        rec = z4append(hKasa);
    }
    c4checkMode(hKasa, mode);
    if (rec <= 0) return 1;
    z4flush(hKasa);
    kasseam::note(QStringLiteral("correction %1").arg(rec));
    return 0;
}

int kas__Correction(const QString& day, std::int32_t station)
{
    QString description = QStringLiteral("Korekta kasy");
    const Money amount = kas__AskCorrection(day, station, description);
    // A zero amount covers a cancelled window, a declined confirmation and a typed zero; in each
    // case nothing is written.
    if (amount == Money()) return 1;
    return kas__AppendCorrection(day, station, amount, description);
}

KasKorektaFrm::KasKorektaFrm() : forms::Form(QStringLiteral("KasKorekta"))
{
    setCaption(QStringLiteral("Wprowadzenie korekty stanu kasy"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setControlBox(false);
    setKeyPreview(true);
    KorCaption = add<forms::Label>(QStringLiteral("KorCaption"));
    KorCaption->move(180, 120, 4800, 510);
    KwotaLabel = add<forms::Label>(QStringLiteral("Label"), 0);
    KwotaLabel->setCaption(QStringLiteral("&Kwota korekty"));
    KwotaLabel->move(180, 795, 1500, 255);
    KorKwota = add<forms::TextBox>(QStringLiteral("KorKwota"));
    KorKwota->setTag(QStringLiteral("<H 72>"));
    KorKwota->setAlignment(1);
    KorKwota->move(1740, 750, 1620, 315);
    OpisLabel = add<forms::Label>(QStringLiteral("Label"), 1);
    OpisLabel->setCaption(QStringLiteral("&Opis korekty"));
    OpisLabel->move(180, 1230, 1500, 255);
    KorOpis = add<forms::TextBox>(QStringLiteral("KorOpis"));
    KorOpis->setTag(QStringLiteral("<H 73>"));
    KorOpis->move(1740, 1185, 3240, 315);
    selectAllOnFocus(KorKwota);
    selectAllOnFocus(KorOpis);
    const char* tags[2] = {"FB <C OK>  <M 1,0> <K KEY_RETURN,1><H 70>", "FB<C ANULUJ> <M 1,1> <K KEY_ESCAPE,0><H 71>"};
    for (int i = 0; i < 2; ++i) {
        msgFBut[size_t(i)] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[size_t(i)]->setTag(QString::fromLatin1(tags[i]));
    }
    fr7setupForm(*this, kKasKorektaForm);
    move(0, 0, 6600, 2100);
    kas__WireKeys(
        *this,
        [this] {
            for (forms::Image* b : msgFBut) kbfshowButton(*b);
            place();
        },
        true);
}

void KasKorektaFrm::place()
{
    // The buttons start to the right of the description box, which ends at 1740 + 3240 = 4980. Two
    // buttons of 900 bring x to 7080 and the inner width to 7140. The inner height is at least
    // 1680, enough for the text boxes, and grows only for buttons taller than 1440.
    int x = 5160, h = 0;
    for (forms::Image* b : msgFBut) {
        b->move(x, 120);
        b->setVisible(true);
        x += b->width() + 60;
        h = std::max(h, b->height());
    }
    setWidth(width() - scaleWidth() + x + 60);
    setHeight(height() - scaleHeight() + std::max(1680, h + 240));
    move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
}

KasKorektaFrm* kasKorektaWindow() { return g_korekta; }

// Returns the confirmed amount, or zero for no correction. `description` supplies the preset text
// and takes back what was typed, but only after OK; on cancel it keeps its old value.
Money kas__AskCorrection(const QString& day, std::int32_t station, QString& description)
{
    std::unique_ptr<KasKorektaFrm> w(new KasKorektaFrm());
    g_korekta = w.get();
    w->load();
    w->KorOpis->setText(description);
    w->KorCaption->setCaption(stateText("Stanowisko kasowe: ")
                              + slow4getText(fl4.branchId, kStateStations, station, kSlowText1).trimmed()
                              + QLatin1Char('\n') + stateText("Data korekty stanu: ") + fm4dateText(day));
    w->KorKwota->setText(QStringLiteral("0"));
    ut7showForm(*w, 1);
    Money amount;
    if (w->answer == QLatin1String("OK")) {
        // kas__StateCommand has already turned away text that is not a number before it stores
        // "OK", so the zero here is only a fallback. The boxes are read before the window is
        // unloaded.
        amount = fm4typedNumber(w->KorKwota->text()).value_or(Money());
        if (amount != Money()
            && ib7ask(stateText("Czy potwierdzasz operację skorygowania stanu kasy o kwotę ") + stateMoney(amount)
                          + QStringLiteral(" ?"),
                      4 + 32)
                != IB7_YES)
            amount = Money();
        description = w->KorOpis->text();
    }
    w->unload();
    g_korekta = nullptr;
    return amount;
}

void kas__StateCommand(const QString& command, forms::Form* form)
{
    const QString c = command.trimmed().toUpper();
    // The correction window is tested first, and its commands end here. Its "OK" therefore cannot
    // reach the branch at the bottom, where the same word closes the state window.
    if (g_korekta && form == g_korekta.data()) {
        if (c == QLatin1String("OK")) {
            // An amount that is no number is said so; the window stays.
            const QString typed = g_korekta->KorKwota->text().trimmed();
            // The check comes before the answer is stored, so refused text leaves `answer`
            // untouched and the focus goes back to the amount.
            if (!fm4typedNumber(typed)) {
                suiteBeep();
                ib7msg(stateText("Wpisana kwota korekty nie jest poprawną liczbą."), 48);
                g_korekta->KorKwota->setFocus();
                return;
            }
        }
        if (c == QLatin1String("OK") || c == QLatin1String("ANULUJ")) {
            g_korekta->answer = c;
            g_korekta->hide();
        }
        return;
    }
    KasStateFrm* w = g_stateWin.window;
    if (!w || form != w) return;
    // The button commands are mapped to the numbers kas__StateKey expects: 0 prints, 1 previews
    // and 2 corrects. "OK" only hides the window, which lets kas__ShowState go on to unload it.
    if (c == QLatin1String("RAP_PRINT"))
        kas__StateKey(0);
    else if (c == QLatin1String("RAP_VIEW"))
        kas__StateKey(1);
    else if (c == QLatin1String("KORYGUJ"))
        kas__StateKey(2);
    else if (c == QLatin1String("OK"))
        w->hide();
}
