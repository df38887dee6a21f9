/*
 * Gives bar codes to the goods shown in the grid. KodPasForm only collects the choices;
 * tw_BarCodes shows it modally, copies the values out before the form goes, locks the goods file
 * and writes the codes while walking the shown goods. How it walks depends on the grid's order,
 * because writing a code or a selection letter can move a record within that very order. The file
 * is flushed and unlocked before the grid is refreshed, and the count is then reported and
 * returned.
 */
#include "programs/towary/KodPasForm.h"

#include "programs/towary/AA_CMD.h"
#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AP_INIT.h"
#include "programs/towary/TowPrzec.h"
#include "programs/towary/TowSel.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

#include <QPainter>
#include <memory>
#include <vector>

namespace {

constexpr int kKodPasNumber = 9;

// The logo: bars of a bar code.
QPixmap barCodeLogo()
{
    QPixmap p(36, 36);
    p.fill(Qt::white);
    QPainter g(&p);
    // Every second width is a bar and the others are gaps, with one more pixel after each: the
    // bars start at 3, 8, 14, 19, 25 and 30.
    const int widths[] = {2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 2};
    int x = 3;
    for (int i = 0; i < 12 && x < 33; ++i) {
        if (i % 2 == 0) g.fillRect(x, 4, widths[i], 24, Qt::black);
        x += widths[i] + 1;
    }
    QFont f = g.font();
    f.setPixelSize(7);
    g.setFont(f);
    g.setPen(Qt::black);
    g.drawText(QRect(0, 28, 36, 8), Qt::AlignCenter, QStringLiteral("000001"));
    return p;
}

// Whether an active goods item carries the code (the bar-code tag holds active goods
// only): looked for in the tag alone, whatever order, range or filter the grid's table has.
bool codeInUse(const QString& code)
{
    const dbHndl h = hTowHurt;
    // In force until the function returns, so it covers the seek. The caller goes on to write to
    // h, so h must stand on the same goods item again by then.
    db4SeeAll every(h);
    return z4seekField(h, QStringLiteral("ThKODPAS"), code.toUpper(), F_KODPAS, code) == 0;
}

} // namespace

KodPasForm::KodPasForm() : Form(QStringLiteral("KodPasForm"))
{
    setCaption(QStringLiteral("Generowanie kodów kreskowych"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    Panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 0, 4800, 2925);
    Label1[4] = add<forms::Label>(QStringLiteral("Label1"), 4, Panel0);
    Label1[4]->setCaption(QStringLiteral("Generator kodów kreskowych operuje na towarach dostępnych w tabeli, z "
                                         "uwzglednieniem bieżącego filtra lub kryterium wyboru towarów."));
    Label1[4]->setWordWrap(true);
    Label1[4]->move(120, 90, 4560, 660);
    CheckOpt[1] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), 1, Panel0);
    CheckOpt[1]->setCaption(QStringLiteral("Przepisz numer towaru jako kod kreskowy"));
    CheckOpt[1]->setTag(QStringLiteral("<P 0><H 173>"));
    CheckOpt[1]->move(120, 840, 4500, 270);
    Label1[0] = add<forms::Label>(QStringLiteral("Label1"), 0, Panel0);
    Label1[0]->setCaption(QStringLiteral("&Numer startowy"));
    Label1[0]->move(120, 1260, 2400, 255);
    KodLen = add<forms::TextBox>(QStringLiteral("KodLen"), -1, Panel0);
    KodLen->setTag(QStringLiteral("<P 0><H 172>"));
    KodLen->setMaxLength(15);
    KodLen->move(2580, 1215, 2100, 315);
    Label1[1] = add<forms::Label>(QStringLiteral("Label1"), 1, Panel0);
    Label1[1]->setCaption(QStringLiteral("Znak &selekcji dla towarów, którym nadany zostanie kod kreskowy"));
    Label1[1]->setWordWrap(true);
    Label1[1]->move(120, 1665, 3900, 480);
    KodSel = add<forms::TextBox>(QStringLiteral("KodSel"), -1, Panel0);
    KodSel->setTag(QStringLiteral("<P 0><H 174>"));
    KodSel->setMaxLength(1);
    KodSel->move(4200, 1680, 480, 315);
    CheckOpt[0] = add<forms::CheckBox>(QStringLiteral("CheckOpt"), 0, Panel0);
    CheckOpt[0]->setCaption(QStringLiteral("Tylko dla towarów bez kodów kreskowych"));
    CheckOpt[0]->setTag(QStringLiteral("<P 0><H 173>"));
    CheckOpt[0]->move(120, 2340, 4500, 270);
    tw_AddCloseButtons(*this, QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 9,1><H 175><- 176>"),
                       QStringLiteral("FB<C=CANCEL><K KEY_ESCAPE,0><M 1,1><H 176><-176>"), msgFBut, msgFBut1, RetKey,
                       KeyCode);
    Logo = tw_AddLogoAndHelp(*this, barCodeLogo(), QStringLiteral("58,176"));
    fr7setupForm(*this, kKodPasNumber);
    // Both boxes share the handler, but only CheckOpt[1] counts: when goods numbers are copied,
    // the starting number is not used and its box is turned off.
    for (forms::CheckBox* c : CheckOpt) c->onClick = [this] { KodLen->setEnabled(CheckOpt[1]->value() == 0); };
    move(0, 0, 6000, 2925);
    onLoad = [this] {
        // The OK button's face: row 1 of the program's strip 9.
        tw_LoadStripWindow(*this, *Panel0, {msgFBut, msgFBut1}, *Logo, 120, true);
        // tw_BarCodes tests right 57 again when it reads the letter, so a user without it neither
        // sees the box nor has a letter written.
        const bool letters = a4hasRight(57);
        KodSel->setVisible(letters);
        Label1[1]->setVisible(letters);
        KodLen->setText(QStringLiteral("1"));
        CheckOpt[1]->setValue(0);
        CheckOpt[0]->setValue(1);
        KodLen->setEnabled(true);
    };
    onUnload = [this](int&) { kb7formUnload(*this); };
}

// Returns the number of goods handled, 0 when none qualified, or -1 when nothing was run: bit 4
// set in the flush result, right 54 missing, the window not closed with OK, or the file not
// locked.
int tw_BarCodes()
{
    if (g4flushRow(twGoodsTable) & 4) return -1;
    if (!a4checkRight(54)) return -1;
    auto f = std::make_unique<KodPasForm>();
    f->load();
    ut7showForm(*f, 1);
    const bool ok = f->KeyCode->caption() == QLatin1String("OK");
    const QString letter = a4hasRight(57) ? f->KodSel->text().trimmed() : QString();
    const QString startText = f->KodLen->text().trimmed();
    const bool copyNumber = f->CheckOpt[1]->value() != 0;
    bool onlyWithout = f->CheckOpt[0]->value() != 0;
    tw_CloseModal(f);
    if (!ok) return -1;
    const dbHndl h = hTowHurt;
    const dbHndl table = g4tableDb(twGoodsTable);
    // Empty when the grid stands on a table other than the goods file; both order flags below are
    // then false and the goods are walked directly.
    const QString order = table == h ? dbRanges[size_t(h)].tag : QString();
    const bool codeOrder = order.compare(QLatin1String("ThKODPAS"), Qt::CaseInsensitive) == 0;
    const bool letterOrder = order.compare(QLatin1String("ThSEL"), Qt::CaseInsensitive) == 0;
    // The start number as a fixed-point number; its whole part counts on.
    const Money start = fm4typedNumber(startText).value_or(Money());
    // Only the whole part counts up and the fraction is appended to each number: 12.5 counts as
    // 12, 13, 14, each followed by the same fraction. Input that is not a number starts from a
    // default Money.
    std::int64_t next = start.units() / Money::Scale;
    QString fraction;
    if (!start.isWhole()) {
        const QString t = start.toText();
        fraction = t.mid(t.indexOf(QLatin1Char('.')));
    }
    int count = 0;
    // The bar-code order shows just goods that have a code, so when only goods without one are
    // wanted there is nothing to visit, and the file is not even locked.
    if (!(codeOrder && onlyWithout)) {
        forms::WaitCursor hourglass;
        if (!tw_LockGoodsFile(QStringLiteral("Operacja generowania kodów kreskowych nie jest w tej chwili możliwa."))) {
            g4holdEditor();
            return -1;
        }
        {
            db4KeepState keep(table);
            bool onlyWith = false;
            if (codeOrder) {
                // New codes move the goods in the bar-code order: the same goods are visited
                // by names, those that have a code.
                QString names = QStringLiteral("ThNAZWA");
                z4setRange(h, 0, names, QString(), QString());
                // The order by names also brings goods without a code, which the grid did not
                // show; give passes over them.
                onlyWith = true;
            }
            const QString text = QStringLiteral("Trwa generowanie kodów kreskowych dla towarów z tabeli...");
            ib7showWait(text);
            const auto give = [&] {
                // onlyWithout and onlyWith cannot both be true here, as that pair was ruled out
                // before the lock.
                const QString code = z4readStr(h, F_KODPAS).trimmed();
                if (onlyWithout && !code.isEmpty()) return;
                if (onlyWith && code.isEmpty()) return;
                QString now;
                if (copyNumber) {
                    now = pj4pad6(z4readStr(h, F_NRT).trimmed());
                } else {
                    // With next at 5 and the codes for 5 and 6 taken, the loop stops at 7 and next
                    // becomes 8. Because next only rises, a run does not use a number twice, even
                    // while the last record is still unwritten.
                    now = pj4pad6(QString::number(next) + fraction);
                    while (codeInUse(now)) now = pj4pad6(QString::number(++next) + fraction);
                    ++next;
                }
                if (!now.isEmpty()) z4writeStr(now, h, F_KODPAS);
                // Without a letter the goods keep the one they have.
                if (!letter.isEmpty()) z4writeStr(letter, h, F_SEL);
                // No flush: the next move writes the record under the file lock.
                ++count;
            };
            const auto busy = [&](int) { ib7showWait(text + QStringLiteral("\r\n\r\n") + ut7spinner()); };
            if (letterOrder && !letter.isEmpty()) {
                // A letter written moves the goods in the order by letters: the goods shown
                // are listed first and then given their codes, each once.
                std::vector<std::int32_t> shown;
                tw_WalkShownGoods([&] { shown.push_back(z4recNo(h)); }, {});
                int n = 0;
                for (std::int32_t rec : shown) {
                    if (++n % 100 == 0) busy(n);
                    // A record that cannot be reached again is passed over and not counted.
                    if (z4go(h, rec) == 0) give();
                }
            } else {
                tw_WalkShownGoods(give, busy);
            }
            // give leaves each record to be written by the next move, and the last one has no next
            // move; it has to be written here, before the lock is released.
            z4flush(h);
            z4unlock(h);
        }
        tw_RefreshGrid();
    }
    g4holdEditor();
    ib7close();
    if (count > 0)
        ib7msg(QStringLiteral("Generowanie kodów kreskowych zakończone pomyślnie...\r\nPrzypisanych zostało ")
                   + QString::number(count) + QStringLiteral(" nowych kodów."),
               64);
    else
        ib7msg(QStringLiteral("Nie przypisano żadnego kodu kreskowego, żaden towar nie spełniał założonych w "
                              "generatorze warunków."),
               64);
    return count;
}
