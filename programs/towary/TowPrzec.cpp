/*
 * Reprices the goods the grid shows by one percentage and holds the walk, lock and description
 * helpers. tw_Reprice takes its settings from the modal window, closes it, locks the goods file
 * and has tw_WalkShownGoods bring up one record after another; tw_RepricePair turns a stored net
 * and gross into the new pair. The state they share is hTowHurt: the walk positions it, and the
 * visiting code reads and writes through it. The lock has to be held before the first price is
 * written and is released after the final flush.
 */
#include "programs/towary/TowPrzec.h"

#include "programs/towary/AA_CMD.h"
#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AA_THTMP.h"
#include "programs/towary/AP_INIT.h"
#include "programs/towary/TowSel.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "trade/T3_VAT.h"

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

namespace {

constexpr int kTowPrzecNumber = 5;

struct Rounding {
    const char* text;
    int mode;
    bool gross;
};
// RoundList is filled from this table and tw_RepricePair indexes it with the chosen list position,
// so both follow one order. Entry 0 has to stay the one without a coarser rounding, because it is
// preselected and replaces a number outside 0 to 6. A new entry also needs the bound in
// tw_RepricePair raised.
const Rounding kRoundings[7] = {
    {"wyłączone", 3, false},
    {"netto  do 10 groszy", 4, false},
    {"netto  do 1 złotówki", 5, false},
    {"netto  do 10 złotych", 6, false},
    {"brutto do 10 groszy", 4, true},
    {"brutto do 1 złotówki", 5, true},
    {"brutto do 10 złotych", 6, true},
};

// The logo: a price tag with a per cent sign.
QPixmap repriceLogo()
{
    QPixmap p(36, 36);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(64, 64, 64));
    g.setBrush(QColor(255, 240, 160));
    const QPointF tag[5] = {{4, 12}, {14, 3}, {33, 3}, {33, 21}, {14, 21}};
    g.drawPolygon(tag, 5);
    g.setBrush(Qt::white);
    g.drawEllipse(QRectF(8, 10, 4, 4));
    g.setPen(QColor(160, 0, 0));
    QFont f = g.font();
    f.setBold(true);
    f.setPixelSize(13);
    g.setFont(f);
    g.drawText(QRectF(14, 3, 19, 18), Qt::AlignCenter, QStringLiteral("%"));
    g.setPen(QPen(QColor(160, 0, 0), 2));
    g.drawLine(QPointF(10, 28), QPointF(26, 28));
    g.drawLine(QPointF(22, 24), QPointF(26, 28));
    g.drawLine(QPointF(22, 32), QPointF(26, 28));
    return p;
}

// A number Money cannot hold becomes zero instead of an error; tw_Reprice does not store a pair
// whose net is not above zero.
Money asMoney(double v) { return Money::fromDouble(v).value_or(Money()); }

} // namespace

TowPrzec::TowPrzec() : Form(QStringLiteral("TowPrzec"))
{
    setCaption(QStringLiteral("Przecena towarów i usług z tabeli"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    Panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 0, 4800, 3300);
    Label[0] = add<forms::Label>(QStringLiteral("Label"), 0, Panel0);
    Label[0]->setWordWrap(true);
    Label[0]->move(120, 90, 4560, 1080);
    Label[1] = add<forms::Label>(QStringLiteral("Label"), 1, Panel0);
    Label[1]->setCaption(QStringLiteral("&Procent przeceny"));
    Label[1]->move(120, 1290, 1900, 255);
    OperText = add<forms::TextBox>(QStringLiteral("OperText"), 0, Panel0);
    OperText->setTag(QStringLiteral("I7 <P 0><H 147>"));
    OperText->move(2100, 1245, 900, 315);
    Label[3] = add<forms::Label>(QStringLiteral("Label"), 3, Panel0);
    Label[3]->setCaption(QStringLiteral("&Zaokrąglanie cen:"));
    Label[3]->move(120, 1710, 1900, 255);
    RoundList = add<forms::ComboBox>(QStringLiteral("RoundList"), 0, Panel0);
    RoundList->setStyle(2);
    RoundList->setTag(QStringLiteral("<P 0><H 148>"));
    RoundList->move(2100, 1665, 2580, 315);
    const char* checks[3] = {"przecena cen &hurtowych", "przecena cen &detalicznych", "wg cen hurtowych"};
    for (int i = 0; i < 3; ++i) {
        TowCheck[size_t(i)] = add<forms::CheckBox>(QStringLiteral("TowCheck"), i, Panel0);
        TowCheck[size_t(i)]->setCaption(QString::fromUtf8(checks[i]));
        TowCheck[size_t(i)]->setTag(QStringLiteral("<P 0><H 149>"));
        TowCheck[size_t(i)]->move(i == 2 ? 480 : 120, 2160 + i * 330, i == 2 ? 1900 : 2900, 270);
    }
    tw_AddCloseButtons(*this, QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 9,1><H 145><- 146>"),
                       QStringLiteral("FB<C=CANCEL><K KEY_ESCAPE,0><M 1,1><H 146><- 146>"), msgFBut, msgFBut1, RetKey,
                       KeyCode);
    Logo = tw_AddLogoAndHelp(*this, repriceLogo(), QStringLiteral("58,146"));
    fr7setupForm(*this, kTowPrzecNumber);
    OperText->onLostFocus = [this] {
        const QString t = OperText->text().trimmed();
        if (!t.isEmpty()) OperText->setText(fm4numText(t));
    };
    TowCheck[0]->onClick = [this] { checksChanged(); };
    TowCheck[1]->onClick = [this] { checksChanged(); };
    RoundList->onClick = [this] {
        ft7beforeAction();
        ft7canClick(*RoundList, RoundList->listIndex());
        ft7afterAction();
    };
    move(0, 0, 6000, 3300);
    onLoad = [this] {
        // The OK button's face: row 1 of the program's strip 9.
        tw_LoadStripWindow(*this, *Panel0, {msgFBut, msgFBut1}, *Logo, 120, true);
        {
            // The list's own events stay out while it is filled.
            G4Suppress quiet(1);
            RoundList->clear();
            for (const Rounding& r : kRoundings) RoundList->addItem(QString::fromUtf8(r.text));
            RoundList->setListIndex(0);
        }
        Label[0]->setCaption(
            QStringLiteral(
                "   Przecena dotyczy wszytkich pozycji znajdujących się aktualnie w tabeli (uwzględniane jest "
                "krtyterium wyboru towarów, aktywny filtr itp.).")
            + QChar(13)
            + QStringLiteral("Jeżeli procent przeceny będzie ujemny ceny zostaną podwyższone o podany procent."));
        OperText->setText(QStringLiteral("10"));
        TowCheck[0]->setValue(1);
        TowCheck[1]->setValue(1);
        TowCheck[2]->setValue(0);
        TowCheck[2]->setEnabled(false);
        // When twOnePrice is set the first box stands for the selling price: ticked above, renamed
        // and locked. Retail is unticked as well as hidden, since tw_Reprice reads values and not
        // visibility; kinds then comes out as 4.
        if (twOnePrice) {
            TowCheck[0]->setCaption(QStringLiteral("przecena cen &sprzedaży"));
            TowCheck[0]->setEnabled(false);
            TowCheck[1]->setValue(0);
            TowCheck[1]->setVisible(false);
            TowCheck[2]->setVisible(false);
        }
    };
    onUnload = [this](int&) { kb7formUnload(*this); };
}

void TowPrzec::checksChanged()
{
    const bool on = TowCheck[0]->value() == 0 && TowCheck[1]->value() != 0;
    TowCheck[2]->setEnabled(on);
    // A disabled box must not keep its tick, or the earlier choice would come back when the box is
    // enabled again.
    if (!on) TowCheck[2]->setValue(0);
}

// Multiplies one price of the pair, rounds it as the entry says and derives the other from the
// rounded result, so that net and gross agree at the VAT slot. Entry 5 with gross 100.00 and
// factor 0.9 gives gross 90.00 and the net worked out from 90.00; the net passed in plays no part.
// Net entries work the other way round.
TwPricePair tw_RepricePair(double net, double gross, double factor, int entry, int vatSlot)
{
    const Rounding& r = kRoundings[entry >= 0 && entry < 7 ? entry : 0];
    const Money f = asMoney(factor);
    const auto slot = std::int16_t(vatSlot);
    Money n, g;
    if (r.gross) {
        g = pj4round(r.mode, asMoney(gross) * f);
        n = pj4round(3, vat4Calc(3, slot, g));
    } else {
        n = pj4round(r.mode, asMoney(net) * f);
        g = pj4round(3, vat4Calc(4, slot, n));
    }
    return {n.toDouble(), g.toDouble()};
}

// Without a picked list the visit runs directly on the walked record, so the grid's table has to
// be hTowHurt itself, and visit must leave it on that record because z4skip continues from there.
// A nonzero answer from z4top or z4skip ends the walk just as the end of the table does.
void tw_WalkShownGoods(const std::function<void()>& visit, const std::function<void(int)>& notice)
{
    const dbHndl table = g4tableDb(twGoodsTable);
    if (table == 0 || hTowHurt == 0) return;
    const bool picked = tw_PickedListShown();
    int n = 0;
    for (std::int16_t rc = z4top(table); rc == 0 && z4eof(table) == 0; rc = z4skip(table, 1)) {
        if (++n % 100 == 0 && notice) notice(n);
        if (picked) {
            if (!tw_PickedGoods()) continue;
            // The list's table is the one being walked while the visit works on hTowHurt; keeping
            // its state lets z4skip go on from the same row.
            db4KeepState keep(table);
            visit();
        } else {
            visit();
        }
    }
}

// Repeats until z4lockFile answers 0; an answer other than Yes leaves with false and no lock.
// After true the lock is the caller's to release, as tw_Reprice does with z4unlock.
bool tw_LockGoodsFile(const QString& description)
{
    while (z4lockFile(hTowHurt) != 0) {
        ib7setNext(0, 1, QStringLiteral("THLOCKED"));
        suiteBeep();
        if (ib7show(20, QStringLiteral("Dostęp do bazy danych z towarami zablokowany, czy spróbować jeszcze raz?"),
                    description)
            != IB7_YES)
            return false;
    }
    return true;
}

QString tw_GoodsDescription()
{
    const dbHndl h = hTowHurt;
    QString text = z4readStr(h, F_NRT).trimmed() + QStringLiteral("  ") + z4readStr(h, F_NAZWA).trimmed()
        + QStringLiteral("\r\n");
    if (const int second = z4fieldNumber(h, QStringLiteral("NAZWA2")); second > 0)
        text += z4readStr(h, second).trimmed();
    QString producer;
    const std::int32_t prod = z4readLong(h, F_PROD);
    if (prod > 0 && hOsoby) {
        // The search moves hOsoby, so its state is put back when this block ends. The key joins
        // the goods record's F_IDLAN with the producer's number.
        db4KeepState keep(hOsoby);
        if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(z4readStr(h, F_IDLAN), prod)) == 0)
            producer = QStringLiteral("prod. ") + z4readStr(hOsoby, F_OS_NAZWASK).trimmed();
    }
    const QString year = z4readStr(h, 15).trimmed();
    if (!year.isEmpty())
        producer += (producer.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral(" rok prod.") + year;
    return text + producer;
}

int tw_Reprice()
{
    if (!a4checkRight(51)) return 0;
    if (g4flushRow(twGoodsTable) & 4) return 0;
    auto f = std::make_unique<TowPrzec>();
    f->load();
    ut7showForm(*f, 1);
    // The settings are copied out here because tw_CloseModal destroys the window together with its
    // controls.
    const bool ok = f->KeyCode->caption() == QLatin1String("OK");
    // The kinds are bits: 4 wholesale, 2 retail, 8 retail worked out from wholesale. Bit 8 is
    // accepted with retail alone, so the value is 0, 2, 4, 6 or 10.
    int kinds = 0;
    if (f->TowCheck[0]->value()) kinds |= 4;
    if (f->TowCheck[1]->value()) kinds |= 2;
    if (f->TowCheck[2]->value() && (kinds & 6) == 2) kinds |= 8;
    const int entry = std::max(0, f->RoundList->listIndex());
    // Text that is not a number counts as 0 per cent. That gives factor 1, so the run then just
    // applies the chosen rounding.
    const Money percent = fm4typedNumber(f->OperText->text()).value_or(Money());
    tw_CloseModal(f);
    if (!ok || kinds == 0) return 0;
    // f = 1 - p / 100 to four decimals.
    const Money factor = Money::fromUnits(Money::Scale - std::int64_t(money::divRoundHalfEven(percent.units(), 100)));
    // 10 per cent gives 0.9 and -5 gives 1.05, but 100 or more leaves nothing above zero to
    // multiply by, so the run stops before the lock.
    if (factor <= Money()) return 1;
    if ((kinds & 8) && factor < Money::fromWhole(1)
        && ib7ask(QStringLiteral("Uwaga. Wybrano opcję ustalania cen detalicznych na podstawie cen hurtowych z dodatną "
                                 "wartością procentową (ceny detaliczne będą wyższe od hurtowych), czy kontynuować ?"),
                  36)
            != IB7_YES)
        return 1;
    const dbHndl h = hTowHurt;
    int notRepriced = 0; // goods items that kept their prices: a new price did not fit
    forms::WaitCursor hourglass;
    {
        // Restores the state of the grid's table when this block ends, after a refused lock too,
        // and so before tw_RefreshGrid runs.
        db4KeepState keep(g4tableDb(twGoodsTable));
        if (!tw_LockGoodsFile(QStringLiteral("Operacja przeceny towarów nie jest w tej chwili możliwa."))) {
            g4holdEditor();
            return 50;
        }
        const QString text = QStringLiteral("Trwa przecena towarów i usług z tabeli...");
        ib7showWait(text);
        const double fd = factor.toDouble();
        tw_WalkShownGoods(
            [&] {
                // Written without a flush: the next move writes the record and keeps the
                // file lock, which the flush at the end lets go. A price too wide for its
                // field is refused by the data layer with its box; the item then keeps
                // every price it had, not a new net beside an old gross.
                const QString before = z4readRecord(h);
                // Compared once both pairs have been written, so a refused retail price also takes
                // back the wholesale prices of the same item.
                const std::int32_t refusedBefore = z4refusedWrites();
                const int slot = int(z4readLong(h, F_VAT));
                if (kinds & 4) {
                    const TwPricePair p
                        = tw_RepricePair(z4readDouble(h, F_CENA), z4readDouble(h, F_CENAB), fd, entry, slot);
                    // A net of zero or less is not stored: an item without a price, 0 times 0.9,
                    // keeps its fields as they are.
                    if (p.net > 0) {
                        z4writeDouble(p.net, h, F_CENA);
                        z4writeDouble(p.gross, h, F_CENAB);
                    }
                }
                if (kinds & 2) {
                    // With bit 8 the retail pair starts from the stored wholesale pair, which this
                    // run does not change because bit 8 excludes bit 4. Wholesale net 10.00 at -20
                    // per cent has factor 1.2 and, with entry 0, gives retail net 12.00.
                    const bool fromWholesale = kinds & 8;
                    const TwPricePair p
                        = tw_RepricePair(z4readDouble(h, fromWholesale ? F_CENA : F_CENADET),
                                         z4readDouble(h, fromWholesale ? F_CENAB : F_CENADETB), fd, entry, slot);
                    if (p.net > 0) {
                        z4writeDouble(p.net, h, F_CENADET);
                        z4writeDouble(p.gross, h, F_CENADETB);
                    }
                }
                if (z4refusedWrites() != refusedBefore) {
                    z4writeRecord(before, h);
                    ++notRepriced;
                }
            },
            [&](int n) {
                ib7showWait(text + QStringLiteral("\r\n\r\nPrzeceniono ") + QString::number(n)
                            + QStringLiteral(" pozycji..."));
            });
        // No further move is certain to follow the last visited record, so its write is pushed out
        // here while the lock still holds.
        z4flush(h);
        z4unlock(h);
    }
    if (notRepriced == 0)
        ib7showWait(QStringLiteral("Przecena towarów i usług\r\n\r\nObliczenia zakończone pomyślnie..."));
    tw_RefreshGrid();
    ib7close();
    if (notRepriced != 0)
        ib7show(
            48, QStringLiteral("Przecena towarów i usług zakończona: nie przeceniono %1 pozycji.").arg(notRepriced),
            QStringLiteral("Nowe ceny tych towarów nie mieszczą się w polach cen, więc zachowały dotychczasowe ceny. "
                           "Pozostałe towary zostały przecenione."));
    return 0;
}
