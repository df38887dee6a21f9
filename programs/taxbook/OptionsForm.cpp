/*
 * Shows and stores the book's settings on four pages: confirmations, automatic posting, event
 * descriptions and tax thresholds. tb4OptionsCommand loads the form first, fills its controls from
 * the globals with change handling suppressed, and after OK copies them back, to Common.ini and,
 * if thresholds were edited, to the year's row in the ledger table. Descriptions are different:
 * adding or deleting one works on the database at once, whatever button closes the window. The
 * option word stays in memory until tb4WriteIni saves it.
 */
#include "programs/taxbook/OptionsForm.h"

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/AutoKsieguj.h"
#include "programs/taxbook/TbViews.h"

#include "trade/T3_Podatki.h"
#include "trade/T3_TAXBOOK.h"

#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/DB_TEXT.h"
#include "data/Money.h"
#include "data/dictionary.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/text/ini.h"

namespace {

// A box's text as an amount (0 for an empty or unreadable one).
Money amountOf(const QString& text) { return fm4typedNumber(text).value_or(Money()); }

// p % of the amount, to four decimals.
Money percentOf(Money amount, Money percent) { return amount * Money::fromUnits(percent.units() / 100); }

} // namespace

OptionsFormFrm::OptionsFormFrm()
    : SettingsForm(QStringLiteral("OptionsForm"), QStringLiteral("Opcje i ustawienia Księgi"), kOptionsForm,
                   "FB <C=OK>  <M 1,0> <K KEY_RETURN,1><H 230><- 230>",
                   "FB<C=ANULUJ> <M 1,1> <K KEY_ESCAPE,0><H 231><- 230>", 5535, 3675)
{
    setControlBox(false);
    setKeyPreview(true);
    get<forms::Label>(QStringLiteral("ft7stackCtrl"))->setCaption(QStringLiteral("230,230"));
    panel = add<forms::TabControl>(QStringLiteral("panel"), 0);
    panel->move(0, 0, 5535, 3660);
    panel->setTabs(4);
    const char* pages[4] = {"&Edycja", "&Auto. księg.", "&Opisy zdarzeń", "&Progi  podat."};
    for (int i = 0; i < 4; ++i) panel->setTabCaption(i, QString::fromUtf8(pages[i]));

    // setTab selects the page on which the controls made next are placed, so each block must stay
    // behind its own call.
    panel->setTab(0);
    const char* checks[2]
        = {"Wymagane potwierdzenie zapisu edytowanych wpisów", "Wymagane potwierdzenie edycji wpisów automatycznych"};
    for (int i = 0; i < 2; ++i) {
        CheckOpt[i] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), i, panel);
        CheckOpt[i]->setCaption(QString::fromUtf8(checks[i]));
        CheckOpt[i]->move(240, 300 + i * 360, 5000, 285);
    }

    panel->setTab(1);
    const char* radios[2] = {"Sprzedaż detaliczna liczona wg  sum paragonów",
                             "Sprzedaż detaliczna liczona wg  pojedynczych pozycji z paragonów"};
    for (int i = 0; i < 2; ++i) {
        RadioOpt[i] = add<forms::OptionButton>(QStringLiteral("RadioOpt"), i, panel);
        RadioOpt[i]->setCaption(QString::fromUtf8(radios[i]));
        RadioOpt[i]->move(60, 120 + i * 270, 5400, 255);
    }
    RadioOpt[0]->setValue(true);
    RejLabel = add<forms::Label>(QStringLiteral("RejLabel"), -1, panel);
    RejLabel->setCaption(QStringLiteral("Rejestry VAT dla automatycznie księgowanych dokumentów:"));
    RejLabel->move(180, 720, 5200, 255);
    // The order is binding: class i here is tb4KindRegister[i + 1] and key REJ_DOK_(i + 1) in
    // Common.ini.
    const char* classes[6]
        = {"Paragony",       "Korekty paragonów", "Faktury i rachunków", "Korekty faktur i rachunków",
           "Dowody zakupów", "Korekty zakupów"};
    for (int i = 0; i < 6; ++i) {
        RejName[i] = add<forms::Label>(QStringLiteral("RejName"), i, panel);
        RejName[i]->setCaption(QString::fromUtf8(classes[i]));
        RejName[i]->move(180, 1050 + i * 375, 2300, 255);
        RejCombo[i] = add<forms::ComboBox>(QStringLiteral("RejCombo"), i, panel);
        RejCombo[i]->setStyle(2);
        RejCombo[i]->move(2520, 1000 + i * 375, 2820, 315);
    }

    panel->setTab(2);
    TxtList = add<forms::ListBox>(QStringLiteral("TxtList"), -1, panel);
    TxtList->move(120, 120, 4455, 2985);
    const char* keys[2] = {"&Dodaj", "&Usuń"};
    for (int i = 0; i < 2; ++i) {
        Key[i] = add<forms::CommandButton>(QStringLiteral("Key"), i, panel);
        Key[i]->setCaption(QString::fromUtf8(keys[i]));
        Key[i]->move(4650, 120 + i * 420, 780, 345);
        Key[i]->onClick = [this, i] { i == 0 ? OpisDodaj() : OpisUsun(); };
    }

    panel->setTab(3);
    Label4 = add<forms::Label>(QStringLiteral("Label4"), -1, panel);
    Label4->move(240, 180, 5000, 255);
    // Each row is one bracket: Prog holds its upper limit, Proc its rate, and its lower limit is
    // the Prog of the row above.
    for (int r = 0; r < 5; ++r) {
        const int top = 600 + r * 420;
        Label3[r] = add<forms::Label>(QStringLiteral("Label3"), r, panel);
        Label3[r]->setCaption(QStringLiteral("od 0 do"));
        Label3[r]->move(60, top + 45, 1880, 255);
        Label3[r]->setAlignment(1);
        Prog[r] = add<forms::TextBox>(QStringLiteral("Prog"), r, panel);
        Prog[r]->setAlignment(1);
        Prog[r]->move(2000, top, 1020, 315);
        Proc[r] = add<forms::TextBox>(QStringLiteral("Proc"), r, panel);
        Proc[r]->setAlignment(1);
        Proc[r]->move(3080, top, 420, 315);
        Label2[r] = add<forms::Label>(QStringLiteral("Label2"), r, panel);
        Label2[r]->setCaption(QStringLiteral("%"));
        Label2[r]->move(3540, top + 45, 1980, 255);
        for (forms::TextBox* box : {Prog[r], Proc[r]}) {
            // Edits by the user both mark the scale for saving and redraw the labels;
            // setSuppress(true) lets the command fill the boxes without either.
            box->onChange = [this] {
                if (suppress_) return;
                changed_ = true;
                SetLabels();
            };
        }
        Prog[r]->onLostFocus = [this, r] { progLeft(r); };
        Proc[r]->onLostFocus = [this, r] { procLeft(r); };
    }
    Proc[0]->setText(QStringLiteral("0"));
    // The first bracket is the untaxed one, so its rate is fixed at 0 and cannot be edited.
    Proc[0]->setEnabled(false);
    panel->setTab(0);

    // Enter confirms the window as its OK button does.
    tb4EnterConfirms(*this, [this] { close(true); });
    Logo = add<forms::Image>(QStringLiteral("Logo"));
    Logo->setTag(QStringLiteral("<H 249>"));

    auto base = onLoad;
    onLoad = [this, base] {
        if (base) base();
        // The client area holds the tab control and the button column, less one pixel.
        const int frame = width() - scaleWidth();
        setWidth(frame + panel->width() + msgFBut[0]->width() - forms::Screen::toTwipsX(1) + 120);
        // Centring uses the final width, so it has to follow setWidth.
        move((forms::Screen::width() - width()) / 2, (forms::Screen::height() - height()) / 2);
        Logo->move(panel->width() + 60, height() - (height() - scaleHeight()) - 900);
        // The registers as the dictionary holds them now (another program may have renamed
        // or added one since the last look).
        slow4refresh(fl4.branchId, 17, -1);
        // List position n - 1 stands for register n: a gap in the numbers is shown as "?"
        // and its number, and the list runs on to the group's highest number (the group's
        // size counts its entries only).
        const int size = slow4groupSize(fl4.branchId, 17);
        // The loop ends once as many entries are found as the group holds, or at 998. With
        // registers 1, 2 and 4 the size is 3 and the third is found at n = 4, so the lists get
        // four lines and position 3 still means register 4.
        for (int n = 1, found = 0; found < size && n <= 998; ++n) {
            const QString name = slow4getText(fl4.branchId, 17, n, 6).trimmed();
            if (slow4seekNr(fl4.branchId, 17, n) == 0) ++found;
            for (forms::ComboBox* c : RejCombo) c->addItem(name);
        }
        OpisWczytaj();
        panel->setTab(0);
        // The lists are filled before this, so the current registers can still be seen when they
        // may not be changed.
        if ((tb4PostFlags & 1) == 0)
            for (forms::ComboBox* c : RejCombo) c->setEnabled(false);
    };
}

void OptionsFormFrm::progLeft(int r)
{
    // Rewrites the amount in the usual format on leaving the box; zero, a negative or unreadable
    // text empties it, which SetLabels takes as no upper limit.
    const Money v = amountOf(Prog[r]->text());
    Prog[r]->setText(v > Money() ? fm4money(v) : QString());
}

void OptionsFormFrm::procLeft(int r)
{
    // A rate must lie above 0 and at most at 100: 17 stays, while 120 or unreadable text becomes
    // "0".
    const Money v = amountOf(Proc[r]->text());
    Proc[r]->setText(v > Money() && v <= Money::fromWhole(100) ? v.toText() : QStringLiteral("0"));
}

void OptionsFormFrm::SetLabels()
{
    for (int r = 1; r <= 4; ++r) {
        // The lower limit is repeated from the row above, and "do" is left out when the row has no
        // limit of its own, as in the top bracket.
        Label3[r]->setCaption(QStringLiteral("od  ") + Prog[r - 1]->text()
                              + (Prog[r]->text().isEmpty() ? QString() : QStringLiteral("  do")));
    }
    // Tax on the untaxed amount at the first rate, which the first taxed row subtracts. With a
    // limit of 1000 and a rate of 10 % it is 100.
    const Money d = percentOf(amountOf(Prog[0]->text()), amountOf(Proc[1]->text()));
    Label2[1]->setCaption(QStringLiteral("% kwoty - ") + fm4money(d));
    // Tax due at the top of the first taxed bracket. If that bracket ends at 5000, 10 % of 5000
    // less 100 gives 400, the fixed part shown in the next row.
    Money s = percentOf(amountOf(Prog[1]->text()), amountOf(Proc[1]->text())) - d;
    for (int r = 2; r <= 4; ++r) {
        // A line after an empty box is no bracket: it keeps its caption.
        if (Prog[r - 1]->text().isEmpty()) continue;
        Label2[r]->setCaption(QStringLiteral("% nadwyżki + ") + fm4money(s));
        // Adds the tax of this whole bracket for the row below: at 20 % from 5000 to 8000 it is
        // 600, so 400 grows to 1000. If this row has no limit the sum is of no use, but the next
        // row then skips itself.
        s += percentOf(amountOf(Prog[r]->text()) - amountOf(Prog[r - 1]->text()), amountOf(Proc[r]->text()));
    }
}

void OptionsFormFrm::OpisWczytaj()
{
    TxtList->clear();
    if (txt4Hndl == 0) return;
    {
        db4KeepState keep(txt4Hndl);
        z4setFilterExpr(txt4Hndl, QString());
        QString tag = QStringLiteral("TXT_NR");
        // The same key serves as lower and upper end, which confines the walk to the descriptions
        // of this branch and group 1.
        const QString key = txt4key(fl4.branchId, 1, 0);
        for (std::int16_t r = z4setRange(txt4Hndl, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(txt4Hndl, 1)) {
            TxtList->addItem(z4readStr(txt4Hndl, z4fieldNumber(txt4Hndl, QStringLiteral("TEXT"))).trimmed());
            // The record's number goes with the line, as OpisUsun needs it to delete the right
            // description.
            TxtList->setItemData(TxtList->newIndex(),
                                 z4readLong(txt4Hndl, z4fieldNumber(txt4Hndl, QStringLiteral("NR"))));
        }
    }
    if (TxtList->listCount() > 1) TxtList->setListIndex(0);
}

void OptionsFormFrm::OpisDodaj()
{
    // Blank input adds nothing. A new description is stored straight away, so ANULUJ on the window
    // does not take it back.
    const QString text
        = ib7input(QStringLiteral("Podaj opis, który ma zostać dodany do listy opisów."),
                   QStringLiteral("Opis zostanie dodany do bazy danych po podaniu go i naciśnięciu OK !"), QString())
              .trimmed();
    if (!text.isEmpty()) {
        const std::int32_t nr = txt4add(fl4.branchId, 1, text);
        if (nr > 0) {
            // The text is read back from the store, so the list shows what was saved and not what
            // was typed.
            TxtList->addItem(txt4getText(fl4.branchId, 1, nr));
            TxtList->setItemData(TxtList->newIndex(), nr);
        }
    }
    TxtList->setFocus();
}

void OptionsFormFrm::OpisUsun()
{
    const int item = TxtList->listIndex();
    if (item < 0) {
        suiteBeep();
        TxtList->setFocus();
        return;
    }
    // The line goes only after the user agrees and the deletion returns 0, so a failed deletion
    // leaves the list matching the database.
    if (ib7ask(QStringLiteral("Czy potwierdzasz usunięcie opisu '") + TxtList->list(item) + QStringLiteral("' ?"), 36)
            == IB7_YES
        && txt4delete(fl4.branchId, 1, TxtList->itemData(item)) == 0)
        TxtList->removeItem(item);
    TxtList->setFocus();
}

void tb4OptionsCommand()
{
    const int year = tb4Month.left(4).toInt();
    // The handle is set ahead of the load, which is itself passed just the year.
    pod4Hndl = hKpir;
    pod4LoadThresholds(year);
    OptionsFormFrm form;
    // Loading comes first because the load handler fills the register lists; an index set on an
    // empty list would find no line to select.
    form.load();
    // Otherwise filling the boxes would count as an edit, and the thresholds would be written back
    // on OK without the user touching them.
    form.setSuppress(true);
    // Bits 1 and 2 mean that the confirmation is switched off, so a ticked box stands for a clear
    // bit.
    form.CheckOpt[0]->setValue((tb4Options & 1) == 0 ? 1 : 0);
    form.CheckOpt[1]->setValue((tb4Options & 2) == 0 ? 1 : 0);
    form.RadioOpt[(tb4Options & 64) != 0 ? 1 : 0]->setValue(true);
    // Takes the registers from Common.ini afresh, so the window shows what the file holds and not
    // an older copy in memory.
    tb4ReadPostingKeys();
    for (int k = 0; k < 6; ++k) {
        const int reg = tb4KindRegister[static_cast<std::size_t>(k + 1)];
        // A register the list does not hold leaves the list without a choice.
        form.RejCombo[k]->setListIndex(reg >= 1 && reg <= form.RejCombo[k]->listCount() ? reg - 1 : -1);
    }
    for (int j = 0; j < 5; ++j) {
        const Money t = pod4Scale.threshold[static_cast<std::size_t>(j)];
        form.Prog[j]->setText(t > Money() ? fm4money(t) : QString());
        // Rates are stored as fractions and shown as percentages, 0.17 as 17. The scale has one
        // rate fewer than thresholds, so row j uses rate j - 1 and row 0 has none.
        if (j > 0) form.Proc[j]->setText((pod4Scale.rate[static_cast<std::size_t>(j - 1)] * 100).toText());
    }
    // The handlers were suppressed during the fill, so the labels are worked out once here, with
    // the boxes complete.
    form.SetLabels();
    form.setSuppress(false);
    // Without this right the thresholds can be read but not typed over.
    if (!a4hasRight(127))
        for (int j = 0; j < 5; ++j) {
            form.Prog[j]->setLocked(true);
            form.Proc[j]->setLocked(true);
        }
    form.Label4->setCaption(QStringLiteral("Progi podatkowe na rok ") + QString::number(year));
    if (!showSettingsForm(form)) return;

    // The word is built anew from the controls: both boxes ticked with the second radio gives 64,
    // and just the first box cleared with the first radio gives 1. Other bits it may have held are
    // dropped.
    tb4Options = (form.CheckOpt[0]->value() == 1 ? 0 : 1) + (form.CheckOpt[1]->value() == 1 ? 0 : 2)
        + (form.RadioOpt[1]->value() ? 64 : 0);
    for (int k = 0; k < 6; ++k) {
        const int pos = form.RejCombo[k]->listIndex();
        // An unchosen list keeps the register it had (none of the list's).
        if (pos >= 0) tb4KindRegister[static_cast<std::size_t>(k + 1)] = pos + 1;
    }
    // An untouched scale is not written, which spares the table a write and a possible lock
    // message.
    if (form.Prog_Changed()) {
        for (int j = 0; j < 5; ++j) {
            pod4Scale.threshold[static_cast<std::size_t>(j)] = amountOf(form.Prog[j]->text());
            if (j > 0)
                pod4Scale.rate[static_cast<std::size_t>(j - 1)]
                    = Money::fromUnits(amountOf(form.Proc[j]->text()).units() / 100);
        }
        db4KeepState keep(hKpir);
        const std::int32_t row = pod4YearRow(0, QString::number(year), true);
        if (row > 0 && z4go(hKpir, row) == 0) {
            // A result of 50 means the row is locked, and the user is told that the thresholds
            // were not saved; the other settings are still stored below.
            if (pod4SaveThresholds() == 50) {
                suiteBeep();
                g4holdEditor();
                ib7msg(QStringLiteral("Dane zablokowane, progi podatkowe nie zostały zapisane."), 64);
            }
            // Releases the table whatever the save returned.
            z4unlock(hKpir);
        }
    }
    const QString file = tb4CommonIni();
    // All six keys are written, so defaults used for missing ones become explicit in the file.
    for (int n = 1; n <= 6; ++n)
        ini::writeString(file, kTbCommonSection, QStringLiteral("REJ_DOK_%1").arg(n),
                         QString::number(tb4KindRegister[static_cast<std::size_t>(n)]));
    form.unload();
    // The summary's figures follow the scale.
    tb4FillSums();
}

void tb4WriteIni(const QString& file, const QString& section)
{
    // With no file name there is nowhere to save, and the options stay in memory.
    if (file.isEmpty()) return;
    // A section passed in wins; otherwise the choice is the same as in tb4ReadSettings, so that
    // the value is found again at the next start.
    const QString own = section.isEmpty() ? (fl4.ownSection.isEmpty() ? kTbSection : fl4.ownSection) : section;
    // The mask lets through just the three bits this window handles, so a word of 75 is saved as
    // 67.
    ini::writeString(file, own, QStringLiteral("Parametry"), QString::number(tb4Options & (1 | 2 | 64)));
}
