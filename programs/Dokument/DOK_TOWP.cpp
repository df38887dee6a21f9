/*
 * Fills the parts of the main document window that show the chosen goods item, the document's
 * totals and the progress text, and runs the window that adds or edits a goods card. A draw looks
 * up the item and its warehouse, gathers the facts into a DokGoodsFacts record and turns that into
 * text whose rows stand beside a separately set label column. File-level variables remember the
 * item last drawn, so a repeated request costs nothing and an edited card can be drawn again. The
 * last function asks for the receipt parameters and translates them to and from packed numbers.
 */
#include "programs/Dokument/DOK_TOWP.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/settings.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "data/CB_STATE.h"
#include "ui/MV_CR_KB.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/opendok.h"
#include "data/T3_DBUTL.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "platform/forms/grid.h"
#include "platform/system/sysclock.h"
#include "programs/Dokument/services6.h"
#include "uiext/settingsform.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWED.h"
#include "ui/MV_EVENT.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"

#include <QPointer>

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace {

// The caption of the optional goods field NAZWA2; "" when it is not defined.
QString name2Caption()
{
    QString caption;
    std::int16_t len = 0, indexLen = 0;
    const int n = fl4extraFind(QStringLiteral("NAZWA2"));
    if (n <= 0) return QString();
    fl4extraField(n, caption, len, indexLen);
    return caption.trimmed();
}
// The branch, goods and warehouse of the last real request are the key that app_TowPanel compares
// to skip a repeat. The goods id starts at -2, which no real item has, so the first request gets
// drawn.
QString g_branch;
std::int32_t g_goods = -2, g_warehouse = 0, g_shown = -2;
// Set while app_EditTow has its window open; app_TowPanel then returns at once, because its seeks
// would move the current record of the goods table being edited.
bool g_editing = false;
int g_percent = -1;
bool g_progress = false, g_infoWasVisible = false;

QString sp(int n) { return QString(n, QLatin1Char(' ')); }
QString moneyText(Money m) { return fm4money(fmValue(m)); }
// A quantity with its unit's decimals, as the document's lines show it.
QString qty(Money m, int decimals) { return pj4moneyText(m, decimals); }
const QString crlf = QStringLiteral("\r\n");
} // namespace

// The margin is a share of the sale price, not a markup on the purchase price. With cena 10.00 and
// lastPrice 8.75 the difference 1.25 gives 1.25 * 1000 / 10.00 = 125 tenths, shown as "12,5". A
// zero cena returns empty text, which also keeps the division from failing. The product is taken
// in 128 bits so that the factor 1000 can't overflow.
QString app_GoodsMargin(Money cena, Money lastPrice)
{
    if (cena.isZero()) return QString();
    const __int128 tenths = money::divRoundHalfEven(__int128(cena.units() - lastPrice.units()) * 1000, cena.units());
    // The percent to a tenth in the suite's number format ("12,5", "-0,5", "20").
    return fm4displayNumber(Money::fromUnits(std::int64_t(tenths) * (Money::Scale / 10)));
}

// Builds the value column as plain text, one row per label in app_SetGoodsLabels. The two sit in
// separate controls, so the rows must match in number and order: each branch for a service, a
// missing purchase or a missing minimum still writes its empty rows, or the values below would
// slip against their labels. The leading spaces push each value past its label, and several rows
// carry two values under one label line.
QString app_GoodsPanelText(const DokGoodsFacts& g)
{
    QString t;
    auto line = [&t](const QString& s) { t += s + crlf; };
    // This caption is user-defined, so its indent follows its length: 10 characters give 13
    // spaces. The row exists under the same condition as its label.
    if (!g.name2Caption.isEmpty()) line(sp(qRound(1.3 * g.name2Caption.size())) + g.name2);
    line(sp(9) + g.group);
    line(sp(15) + g.producer + (g.year.isEmpty() ? QString() : QStringLiteral("  (") + g.year + QStringLiteral(")")));
    line(sp(8) + g.vatText.rightJustified(5) + sp(16) + g.sww);
    if (g.service)
        line(sp(13) + sp(6) + sp(12));
    else
        line(sp(13) + (g.perPack.isZero() ? QString() : qty(g.perPack, 0)).leftJustified(6) + sp(12)
             + (g.weight.isZero() ? QString() : fm4formatMask(g.weight, {})));
    line(sp(14) + g.barcode);
    line(sp(9) + g.location);
    QString stock;
    if (g.noStockControl)
        stock = QStringLiteral("(bez kontroli)  ") + g.unit;
    else if (g.service)
        stock = QStringLiteral("(usługa)  ") + g.unit;
    else {
        // The available quantity appears in brackets when it differs from the physical one, and
        // the quantity computed from the history follows "!!!" when that differs. Physical 5,
        // available 3 and history 4 with unit "szt" and no decimals read "5 (3)  szt !!! 4".
        stock = qty(g.physical, g.decimals);
        if (g.available != g.physical)
            stock += QStringLiteral(" (") + qty(g.available, g.decimals) + QStringLiteral(")");
        stock += QStringLiteral("  ") + g.unit;
        if (g.history != g.physical) stock += QStringLiteral(" !!! ") + qty(g.history, g.decimals);
    }
    line(sp(16) + stock);
    if (g.service) {
        line(QString());
        line(QString());
        line(QString());
    } else {
        line(sp(22) + qty(g.restG, g.decimals) + QStringLiteral(" / ") + qty(g.restF, g.decimals)
             + QStringLiteral(" / ") + qty(g.restP, g.decimals));
        line(g.minimum > Money() ? sp(22) + qty(g.minimum, g.decimals) + QLatin1Char(' ') + g.unit : QString());
        line(sp(22) + moneyText(g.stockValue));
    }
    line(QString());
    if (g.service) {
        line(QString());
        line(QString());
        line(QString());
    } else if (!g.lastPurchase) {
        line(QStringLiteral("(brak danych)"));
        line(QString());
        line(QString());
    } else {
        line(g.lastNumber + QStringLiteral("  (") + g.lastDate + QStringLiteral(")"));
        line(g.lastSupplier);
        QString q = qty(g.lastQuantity, g.decimals) + QLatin1Char(' ') + g.unit;
        if (g.lastWarehouse > 0) q += QStringLiteral("   mag. ") + QString::number(g.lastWarehouse);
        // The margin compares the current cena with the last purchase price, so it needs both to
        // be nonzero and an open receipt.
        if (g.receiptOpen && !g.cena.isZero() && !g.lastPrice.isZero())
            q += QStringLiteral(",  marża ") + app_GoodsMargin(g.cena, g.lastPrice) + QLatin1Char('%');
        line(q);
    }
    line(g.service ? QString() : sp(30) + moneyText(g.lastPrice));
    line(QString());
    line(sp(30) + moneyText(g.cena));
    line(sp(30) + moneyText(g.cenab));
    // In retail mode the two extra price rows are dropped here and in app_SetGoodsLabels alike, so
    // both must see the same mode.
    if (!g.retail) {
        line(sp(30) + moneyText(g.cenadet));
        line(sp(30) + moneyText(g.cenadetb));
    }
    return t;
}

// The id taken by the last draw, or -2 after the panel was emptied or reset; app_EditTow uses it
// to know which card to open.
std::int32_t app_TowPanelGoods() { return g_shown; }

// The remembered button visibility needs no reset, since app_ShowProgress sets it again before
// app_HideProgress reads it.
void app_TowPanelResetForTests()
{
    g_branch.clear();
    g_goods = -2;
    g_warehouse = 0;
    g_shown = -2;
    g_editing = false;
    g_percent = -1;
    g_progress = false;
}

// The goods argument carries commands as well as ids: 0 is ignored, -1000 empties and hides the
// panel, another value below 1 draws the remembered item again, and a positive one is a new
// request. A warehouse of 0 is ignored in each of these cases, and an empty branch stands for the
// current one. A draw leaves the goods and warehouse tables on the records it found.
void app_TowPanel(const QString& branchArg, std::int32_t goods, std::int32_t warehouse)
{
    if (!mainWindowExists() || !dokGoodsPanelShown || g_editing || goods == 0 || warehouse == 0) return;
    DokTblFrm& w = mainWindow();
    const bool empty = goods == -1000;
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{w.InfoButton[1], w.TowInfo, w.TowData, w.TowLabel, w.TowPic})
        c->setVisible(!empty);
    if (empty) {
        // Forgetting the item lets the same goods be drawn when they are chosen again; otherwise
        // the key comparison below would skip them and leave the texts empty.
        g_goods = -2;
        g_shown = -2;
        w.TowInfo->setCaption(QString());
        w.TowData->setCaption(QString());
        return;
    }
    const QString branch = branchArg.isEmpty() ? fl4.branchId : branchArg;
    // The comparison covers the key alone, not the contents, so a changed card or stock level
    // shows up only through a redraw request with a negative id.
    if (branch == g_branch && goods == g_goods && warehouse == g_warehouse) return;
    QString b = branch;
    std::int32_t idt = goods, idm = warehouse;
    if (goods < 1) {
        b = g_branch;
        idt = g_goods;
        idm = g_warehouse;
    } else {
        g_branch = branch;
        g_goods = goods;
        g_warehouse = warehouse;
    }
    g_shown = idt;
    if (hTowHurt <= 0 || hMagazyny <= 0 || idt < 1) return;
    if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(b, idt)) != 0) return;
    if (z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(b, idm)) != 0) return;
    // Both readers look fields up by name and tolerate a table without the field: text comes back
    // empty and a number as zero, as does a number that doesn't fit Money.
    auto str = [](dbHndl h, const char* name) {
        const int n = z4fieldNumber(h, QString::fromLatin1(name));
        return n > 0 ? z4readStr(h, n) : QString();
    };
    auto num = [](dbHndl h, const char* name) {
        const int n = z4fieldNumber(h, QString::fromLatin1(name));
        return n > 0 ? Money::fromDouble(z4readDouble(h, n)).value_or(Money()) : Money();
    };
    DokGoodsFacts g;
    g.name = str(hTowHurt, "NAZWA");
    g.name2Caption = name2Caption();
    if (!g.name2Caption.isEmpty()) g.name2 = str(hTowHurt, "NAZWA2");
    g.warehouse = z4readLong(hMagazyny, z4fieldNumber(hMagazyny, QStringLiteral("INDEKS")));
    g.warehouseName = str(hMagazyny, "NAZWA");
    g.sww = str(hTowHurt, "SWW");
    g.year = str(hTowHurt, "ROK");
    g.barcode = str(hTowHurt, "KODPAS");
    g.perPack = num(hTowHurt, "JMOP");
    g.weight = num(hTowHurt, "WAGA");
    g.cena = num(hTowHurt, "CENA");
    g.cenab = num(hTowHurt, "CENAB");
    g.cenadet = num(hTowHurt, "CENADET");
    g.cenadetb = num(hTowHurt, "CENADETB");
    g.retail = dokRetail;
    // Group (dictionary group 7) and unit (group 3) with its decimals.
    const int groupNr = z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("GRUPA")));
    const int unitNr = z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("JEDNOSTKA")));
    g.group = slow4getText(b, 7, groupNr, 6).trimmed();
    g.service = tow__IsServiceGroup(groupNr);
    g.unit = slow4getText(b, 3, unitNr, 6).trimmed();
    // The number of decimals is text in the unit's dictionary entry. Empty or non-numeric text
    // counts as 0 and larger values are cut to 4, so "7" gives 4.
    g.decimals = std::clamp(slow4getText(b, 3, unitNr, 7).trimmed().toInt(), 0, 4);
    g.producer = app_TowFieldText(55).trimmed();
    g.vatText = vat4RateText(false, std::int16_t(z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("VAT")))));
    g.location = tm4Lokal(b, idm, idt);
    tm4Stan(b, idm, idt, g.available, g.physical);
    Money value;
    {
        // The stock and purchase lookups move these tables, which other parts of the window also
        // use, so their positions are kept for the length of this block. The last purchase has to
        // be read inside it, while the tables still stand on the records found.
        db4KeepState keepLots(hTowPz), keepLines(hTowDok), keepDocs(hDokument), keepParties(hOsoby);
        g.history = his4StateAct(b, idm, idt, value);
        g.stockValue = value;
        g.minimum = tm4StanMin(b, idm, idt);
        if (!g.service) roz4RestByTyp(b, idt, g.restG, g.restF, g.restP);
        // A result of 0 means a purchase was found, with its line, document and supplier current
        // in their tables; the reads below rely on that. Otherwise lastPurchase stays unset and
        // the text says there is no data.
        if (!g.service && roz4LastTow(1 | 2 | 4, b, idt) == 0) {
            g.lastPurchase = true;
            g.lastNumber = z4readStr(hDokument, z4fieldNumber(hDokument, QStringLiteral("NUMER"))).trimmed();
            g.lastDate = z4readDateText(hDokument, z4fieldNumber(hDokument, QStringLiteral("DATA")));
            // The supplier's short name is preferred; without one the full name is cut to 30
            // characters.
            const QString shortName = z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("NAZWASK"))).trimmed();
            g.lastSupplier = shortName.isEmpty()
                ? z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("NAZWA"))).trimmed().left(30)
                : shortName;
            g.lastQuantity = Money::fromDouble(z4readDouble(hTowDok, z4fieldNumber(hTowDok, QStringLiteral("ILOSC"))))
                                 .value_or(Money());
            g.lastPrice = Money::fromDouble(z4readDouble(hTowDok, z4fieldNumber(hTowDok, QStringLiteral("CENA"))))
                              .value_or(Money());
            const std::int32_t lastIdm = z4readLong(hTowDok, z4fieldNumber(hTowDok, QStringLiteral("IDM")));
            if (lastIdm > 0) {
                // The warehouse table still stands on the panel's own warehouse, so its position
                // is kept while the purchase's warehouse is looked up. The panel shows that
                // warehouse's INDEKS, not the internal id stored in the line.
                db4KeepState keepWarehouses(hMagazyny);
                if (z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(b, lastIdm)) == 0)
                    g.lastWarehouse = z4readLong(hMagazyny, z4fieldNumber(hMagazyny, QStringLiteral("INDEKS")));
            }
        }
    }
    g.receiptOpen = OpenDok.RDOK == QLatin1String("P") || OpenDok.RDOK == QLatin1String("J");
    w.TowInfo->setCaption(g.name + crlf + QStringLiteral("Mag: (") + QString::number(g.warehouse) + QStringLiteral(") ")
                          + g.warehouseName);
    w.TowData->setCaption(app_GoodsPanelText(g));
    // The goods item's picture and sound mark by the second digit of its FLAGS.
    const QString flags = str(hTowHurt, "FLAGS");
    // Text shorter than two characters, or a second character that is no digit, gives -1 and so no
    // picture. For example "03" picks cell 39, while "00" hides the control that was made visible
    // above.
    const int digit = flags.size() >= 2 ? flags.at(1).digitValue() : -1;
    const int cell = digit == 1 ? 40 : (digit == 2 || digit == 4) ? 38 : digit == 3 ? 39 : -1;
    w.TowPic->setPicture(cell > 0 ? kbfstripCell(10, cell) : QPixmap());
    w.TowPic->setVisible(cell > 0);
}

// Writes the label column that app_GoodsPanelText is laid out against; a row added or moved here
// needs the same change there. It also clears the old values, which may have been laid out for
// other labels.
void app_SetGoodsLabels()
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    QStringList l;
    const QString name2 = name2Caption();
    if (!name2.isEmpty()) l << name2;
    // The empty entries are rows too: three of them leave room for the number, supplier and
    // quantity of the last purchase under its heading, and the last one separates the sale prices.
    l << QStringList{QStringLiteral("Grupa"),
                     QStringLiteral("Producent"),
                     QStringLiteral("VAT                      SWW"),
                     QStringLiteral("JM/opak.              kg/JM"),
                     QStringLiteral("Kod kresk."),
                     QStringLiteral("Lokal."),
                     QStringLiteral("Stan (dysp.)"),
                     QStringLiteral(" Global. G / F / P"),
                     QStringLiteral("Stan minimalny"),
                     QStringLiteral("Wart. magazynu"),
                     QStringLiteral("Dane ostatniego zakupu (PZ/PC):"),
                     QString(),
                     QString(),
                     QString(),
                     QStringLiteral("Ost. cena zakupu netto"),
                     QString()};
    if (dokRetail)
        l << QStringLiteral("Cena sprzedaży netto") << QStringLiteral("Cena sprzedaży brutto");
    else
        l << QStringLiteral("Cena hurtowa netto") << QStringLiteral("Cena hurtowa brutto")
          << QStringLiteral("Cena detaliczna netto") << QStringLiteral("Cena detaliczna brutto");
    w.TowLabel->setCaption(l.join(crlf));
    w.TowInfo->setCaption(QString());
    w.TowData->setCaption(QString());
}

// Recomputes the document's VAT sums and then reads them out row by row, so dok__SumVat has to
// stay ahead of the vat4Sum calls. With the totals mode off, just the main total is blanked and
// the other boxes keep their text.
void app_ShowSums()
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    if (!OpenDok.prof.totalsMode) {
        w.DBLabel[1]->setCaption(QString());
        return;
    }
    dok__SumVat(false, false);
    const Money gross = vat4Sum(1011, 0, Money());
    w.DBLabel[1]->setCaption(moneyText(gross));
    w.SumaB[0]->setCaption(moneyText(gross));
    w.SumaN[0]->setCaption(moneyText(vat4Sum(1012, 0, Money())));
    w.WarVat[0]->setCaption(moneyText(vat4Sum(1013, 0, Money())));
    // Index 0 of each box array holds the grand total, so the rates go to boxes 1 to 4 in the
    // order 3, 2, 1, 4. For a rate slot n the net sum is row n, the gross n + 16 and the VAT n +
    // 32: slot 3 reads rows 3, 19 and 35.
    const int net[4] = {3, 2, 1, 4}, grossRow[4] = {19, 18, 17, 20}, vat[4] = {35, 34, 33, 36};
    for (int i = 0; i < 4; ++i) {
        w.SumaN[i + 1]->setCaption(moneyText(vat4Sum(net[i], 0, Money())));
        w.SumaB[i + 1]->setCaption(moneyText(vat4Sum(grossRow[i], 0, Money())));
        w.WarVat[i + 1]->setCaption(moneyText(vat4Sum(vat[i], 0, Money())));
    }
    QStringList rates;
    // The same slot order as the sums above; changing one without the other would put amounts
    // beside the wrong rate.
    for (std::int16_t slot : {3, 2, 1, 4}) rates << vat4RateText(false, slot);
    w.StawkiVat[0]->setCaption(rates.join(crlf));
    if (OpenDok.prof.weightView) {
        const Money m = dok__SumWaga();
        w.c7Label[23]->setCaption(m.isZero() ? QString() : fm4formatMask(m, {}));
    }
}

// The first call of a run hides the info buttons to make room and notes whether they were showing;
// later calls change just the text. A negative percent shows the text alone and leaves the stored
// percent as it was, while 130 is stored as 100.
void app_ShowProgress(const QString& text, int percent)
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    if (!g_progress) {
        g_progress = true;
        g_infoWasVisible = w.InfoButton[0]->visible();
        for (forms::Image* b : w.InfoButton) b->setVisible(false);
    }
    QString pct;
    if (percent >= 0) {
        g_percent = std::clamp(percent, 0, 100);
        pct = QString::number(g_percent) + QStringLiteral(" %");
    }
    w.Panel[6]->setCaption(sp(9) + text + QStringLiteral("...  ") + pct);
    w.Panel[6]->setAlignment(text.size() < 70 ? 0 : 1);
    w.Panel[6]->refresh();
}

void app_HideProgress()
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    w.Panel[6]->setCaption(QString());
    g_percent = -1;
    // The buttons come back if a run was in progress and they were visible before it, judged by
    // button 0 for the whole row. Button 1 is left out because app_TowPanel governs its visibility
    // along with the goods panel.
    if (g_progress && g_infoWasVisible)
        for (int i : {0, 2, 3, 4, 5}) w.InfoButton[i]->setVisible(true);
    g_progress = false;
}

// -1 when no percent has been given since the last app_HideProgress.
int app_ProgressPercent() { return g_percent; }

// --- The goods window and the receipt parameters -----------------------------------------

namespace {

// The number under which the c7 calls find this window's boxes; loading, reading, writing and
// clearing must all use the same one.
constexpr int kGoodsForm = 2;

// The goods window in its bare form: a box per bound field of the goods table, the
// virtual fields by number, under their labels.
class GoodsWindow : public SettingsForm {
public:
    GoodsWindow()
        : SettingsForm(QStringLiteral("NowyTow"), QStringLiteral("Nowy towar/usługa"), kGoodsForm,
                       "FB <C=OK> <M 3,0> <K KEY_RETURN,1>", "FB<C=ANULUJ> <M 3,1> <K KEY_ESCAPE,0>", 7320, 4500)
    {
        // The field is a column name or a three-digit virtual field number. A length of 0 sets no
        // limit, x and y are grid steps and w is the box width. "MARZA" at x 1, y 3 lands at left
        // 120 + 2460 = 2580 and top 120 + 3 * 510 = 1650, with its box 225 lower.
        struct Box {
            const char* label;
            const char* field;
            int length, x, y, w;
        };
        static const Box boxes[] = {
            {"&Nazwa", "NAZWA", 60, 0, 0, 7080},        {"N&umer", "NRT", 14, 0, 1, 2400},
            {"Kod kreskowy", "KODPAS", 20, 1, 1, 2400}, {"&Producent", "055", 0, 0, 2, 2400},
            {"&Rok prod.", "ROK", 4, 1, 2, 900},        {"&Grupa", "054", 0, 0, 3, 2400},
            {"Marża (%)", "MARZA", 5, 1, 3, 900},       {"&Jedn. miary", "036", 0, 0, 4, 2400},
            {"JM/opak.", "JMOP", 5, 1, 4, 900},         {"kg./JM", "WAGA", 0, 2, 4, 900},
            {"Stawka  &VAT", "038", 4, 0, 5, 900},      {"SWW", "SWW", 20, 1, 5, 2400},
            {"Księg. zakupu", "058", 20, 0, 6, 2400},   {"&Opis towaru", "OPIS", 0, 0, 7, 7080},
        };
        int i = 0;
        for (const Box& b : boxes) {
            const int left = 120 + b.x * 2460, top = 120 + b.y * 510;
            auto* l = add<forms::Label>(QStringLiteral("TowLabel"), i);
            l->setCaption(QString::fromUtf8(b.label));
            l->move(left, top, 2300, 225);
            auto* t = add<forms::TextBox>(QStringLiteral("DbText"), i);
            t->setDataField(QString::fromLatin1(b.field) + QStringLiteral(",TOW_HURT"));
            t->setTag(QStringLiteral("C7<P 0,2>"));
            if (b.length > 0) t->setMaxLength(b.length);
            t->move(left, top + 225, b.w, 285);
            ++i;
        }
        // The handler set by the base class is copied into the lambda before being replaced, so it
        // still runs, and runs first. Plain assignment would lose the base window's own setup.
        onLoad = [this, loaded = onLoad] {
            if (loaded) loaded();
            c7formLoad(*this);
        };
        onUnload = [this, unloading = onUnload](int& cancel) {
            if (unloading) unloading(cancel);
            c7clearConnections(kGoodsForm);
            c7formUnload(*this);
        };
    }
};

// Points to a window living on the stack of app_NewTow or app_EditTow; QPointer turns null by
// itself when that window is destroyed, so app_GoodsWindow returns null between uses.
QPointer<GoodsWindow> g_goodsWindow;

int thField(const char* name) { return z4fieldNumber(hTowHurt, QString::fromLatin1(name)); }

} // namespace

forms::Form* app_GoodsWindow() { return g_goodsWindow.data(); }

// Returns -1 when a card was stored and 0 when the right is missing, the user cancels or the write
// fails. The name and number passed in prefill the window; they are replaced by the stored values
// on success and otherwise stay as they were.
std::int16_t app_NewTow(QString& name, QString& number)
{
    if (!a4checkRight(10) || hTowHurt <= 0) return 0;
    std::int16_t result = 0;
    {
        GoodsWindow w;
        g_goodsWindow = &w;
        w.load();
        // Clearing comes before the defaults, which would be wiped by it, and editing starts once
        // they are all in place.
        c7clearRecord(kGoodsForm, hTowHurt);
        c7writeJ(name, kGoodsForm, hTowHurt, thField("NAZWA"));
        c7writeJ(number, kGoodsForm, hTowHurt, thField("NRT"));
        c7writeJ(appSettings.AutoSWW ? appSettings.OstatniSWW : appSettings.DomyslnySWW, kGoodsForm, hTowHurt,
                 thField("SWW"));
        c7writeJ(QString::number(sysclock::today().year()), kGoodsForm, hTowHurt, thField("ROK"));
        c7writeJ(vat4DefaultName(), kGoodsForm, hTowHurt, 38);
        // Pairs of virtual field and dictionary group: goods group, unit of measure and purchase
        // posting each start with their dictionary's default entry.
        const std::pair<int, int> defaults[] = {{54, 7}, {36, 3}, {58, 16}};
        for (const auto& [field, group] : defaults)
            c7writeJ(slow4defaultText(fl4.branchId, group, 0, 6).trimmed(), kGoodsForm, hTowHurt, field);
        c7startEdit(kGoodsForm, hTowHurt);
        w.setCaption(QStringLiteral("Nowy towar/usługa"));
        if (showSettingsForm(w) && c7writeRow(kGoodsForm, hTowHurt) == 0) {
            // Remembered as the suggestion for the next new card when AutoSWW is on; an empty
            // entry keeps the earlier one.
            const QString sww = z4readStr(hTowHurt, thField("SWW")).trimmed();
            if (!sww.isEmpty()) appSettings.OstatniSWW = sww;
            if (z4lockCurrent(hTowHurt) == 0) {
                // A number left blank is generated from the goods group, which is known for
                // certain only after the row is written. KSIEG gets 1 in place of 0.
                if (z4readStr(hTowHurt, thField("NRT")).trimmed().isEmpty())
                    z4writeStr(du4nextGoodsNr(fl4.branchId, z4readLong(hTowHurt, thField("GRUPA"))), hTowHurt,
                               thField("NRT"));
                if (z4readLong(hTowHurt, thField("KSIEG")) == 0) z4writeLong(1, hTowHurt, thField("KSIEG"));
            }
            z4flush(hTowHurt);
            // Read back from the table rather than the window, so the caller also receives a
            // generated number.
            name = z4readStr(hTowHurt, thField("NAZWA")).trimmed();
            number = z4readStr(hTowHurt, thField("NRT")).trimmed();
            result = -1;
        }
        w.unload();
    }
    return result;
}

// Edits the card of the item in the goods panel or, if there is none, of the current line in the
// document's grid; without a loaded document there is nothing to edit. The result is 0 in every
// case, so callers can't tell a saved edit from a cancelled one.
std::int16_t app_EditTow()
{
    std::int32_t goods = 0;
    if (dok__IsLoaded()) {
        goods = g_shown > 0 ? g_shown : 0;
        if (goods <= 0 && mainWindowExists() && dokLinesTable > 0) {
            const forms::Grid* g = mainWindow().DTable[1];
            goods = tow__CellText(30, g->row() - g->fixedRows() + 1, 0).toInt();
        }
    }
    if (goods <= 0 || hTowHurt <= 0) return 0;
    if (!a4checkRight(54)) return 0;
    if (z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) != 0) {
        suiteBeep();
        return 0;
    }
    const std::int32_t rec = z4recNo(hTowHurt);
    {
        GoodsWindow w;
        g_goodsWindow = &w;
        w.load();
        c7readRow(kGoodsForm, hTowHurt, rec);
        // The VAT rate, name and number of an existing card are shown but can't be changed here.
        for (int field : {38, thField("NAZWA"), thField("NRT")}) c7setEnabled(kGoodsForm, hTowHurt, field, false);
        g_editing = true;
        if (c7startEdit(kGoodsForm, hTowHurt) != 0) suiteBeep();
        w.setCaption(QStringLiteral("Edycja danych towaru/usługi"));
        const bool ok = showSettingsForm(w);
        // Has to be cleared before the redraw below, which app_TowPanel would otherwise refuse.
        g_editing = false;
        if (ok && c7writeRow(kGoodsForm, hTowHurt) == 0) {
            z4flush(hTowHurt);
            // A negative id is needed because the same goods id would match the remembered key and
            // be skipped.
            app_TowPanel(QString(), -1, g_warehouse); // the remembered item drawn again
            tow__RefreshFromCard(goods);
        }
        c7clearRecord(kGoodsForm, hTowHurt);
        w.unload();
    }
    return 0;
}

QString app_PzParamsText(std::int16_t flags, int priceFlags, Money margin)
{
    return AskPZ_Text(flags, priceFlags, margin);
}

// Modes 1 and 3 ask with the window's own values, and mode 2 first presets them from the open
// document. A cancelled window returns empty text and leaves group and netSalePrices untouched.
QString app_AskPzParams(std::int16_t mode, std::int32_t& group, std::int16_t& netSalePrices)
{
    auto answer = [&]() {
        std::int32_t flags = 0, price = 0;
        Money margin;
        AskPZ_Get(flags, price, margin);
        // The group sits above the lowest four bits, so flags 50 = 2 + 16 * 3 give group 3. Bit 0
        // of the price flags is inverted: a clear bit means net sale prices.
        group = flags / 16;
        netSalePrices = (price & 1) == 0 ? 1 : 0;
        return app_PzParamsText(std::int16_t(flags), price, margin);
    };
    if (mode == 1 || mode == 3) return AskPz_Show(mode) ? answer() : QString();
    if (mode == 2) {
        const OpenDokRecord& d = OpenDok;
        const QChar kind = d.rozlCode.isEmpty() ? QChar() : d.rozlCode.at(0);
        // The reverse of the unpacking in answer: kind "P" with pzParams 3 gives 2 + 48 = 50.
        const std::int32_t flags = std::int32_t((kind == QLatin1Char('P')       ? 2
                                                     : kind == QLatin1Char('F') ? 4
                                                                                : 0)
                                                + 16 * d.pzParams);
        // Reads the digit at a position counted from 1. A TYP that is too short gives 0, and a
        // space gives 32 - 48 = -16, which is why the uses below raise negative values to 0.
        auto typ = [&d](int position) { return d.TYP.size() >= position ? d.TYP.at(position - 1).unicode() - 48 : 0; };
        // The lowest bit of digit 6 is dropped because netSalePrices decides it, and digit 7 is
        // packed from 64 upwards. Digits 3 and 1 without net sale prices give 2, then 3, then 67.
        int price = std::max(0, typ(6)) & ~1;
        if (!d.netSalePrices) price |= 1;
        price += 64 * std::max(0, typ(7));
        AskPZ_Set(flags, price, d.RABAT);
        return AskPz_Show(2) ? answer() : QString();
    }
    // Any other mode shows the window without handing its answer back to the caller.
    AskPz_Show(0);
    return QString();
}
