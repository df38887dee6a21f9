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
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/opendok.h"

#include <QDate>
#include <QStringList>
#include <QLocale>
#include <algorithm>
#include <cstdlib>

namespace {
QString g_branch;
std::int32_t g_goods = -2, g_warehouse = 0, g_shown = -2;
bool g_editing = false;
int g_percent = -1;
bool g_progress = false, g_infoWasVisible = false;

QString sp(int n) { return QString(n, QLatin1Char(' ')); }
QString moneyText(Money m) { return fm4money(fmValue(m)); }
QString qty(Money m, int decimals) { return QLocale::c().toString(m.toDouble(), 'f', decimals); }
const QString crlf = QStringLiteral("\r\n");
} // namespace

QString app_GoodsMargin(Money cena, Money lastPrice)
{
    if (cena.isZero()) return QString();
    const __int128 tenths = money::divRoundHalfEven(__int128(cena.units() - lastPrice.units()) * 1000, cena.units());
    const long long t = static_cast<long long>(tenths);
    QString text = QString::number(t / 10);
    if (t % 10 != 0) {
        if (t < 0 && t / 10 == 0) text = QStringLiteral("-0");
        text += QLocale().decimalPoint() + QString::number(std::abs(t % 10));
    }
    return text;
}

QString app_GoodsPanelText(const DokGoodsFacts& g)
{
    QString t;
    auto line = [&t](const QString& s) { t += s + crlf; };
    if (!g.name2Caption.isEmpty()) line(sp(qRound(1.3 * g.name2Caption.size())) + g.name2);
    line(sp(9) + g.group);
    line(sp(15) + g.producer + (g.year.isEmpty() ? QString() : QStringLiteral("  (") + g.year + QStringLiteral(")")));
    line(sp(8) + g.vatText.rightJustified(5) + sp(16) + g.sww);
    if (g.service)
        line(sp(13) + sp(6) + sp(12));
    else
        line(sp(13) + (g.perPack.isZero() ? QString() : qty(g.perPack, 0)).leftJustified(6) + sp(12)
             + (g.weight.isZero() ? QString() : g.weight.toText()));
    line(sp(14) + g.barcode);
    line(sp(9) + g.location);
    QString stock;
    if (g.noStockControl)
        stock = QStringLiteral("(bez kontroli)  ") + g.unit;
    else if (g.service)
        stock = QStringLiteral("(usługa)  ") + g.unit;
    else {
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
        if (g.receiptOpen && !g.cena.isZero() && !g.lastPrice.isZero())
            q += QStringLiteral(",  marża ") + app_GoodsMargin(g.cena, g.lastPrice) + QLatin1Char('%');
        line(q);
    }
    line(g.service ? QString() : sp(30) + moneyText(g.lastPrice));
    line(QString());
    line(sp(30) + moneyText(g.cena));
    line(sp(30) + moneyText(g.cenab));
    if (!g.retail) {
        line(sp(30) + moneyText(g.cenadet));
        line(sp(30) + moneyText(g.cenadetb));
    }
    return t;
}

std::int32_t app_TowPanelGoods() { return g_shown; }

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

void app_TowPanel(const QString& branchArg, std::int32_t goods, std::int32_t warehouse)
{
    if (!mainWindowExists() || !dokGoodsPanelShown || g_editing || goods == 0 || warehouse == 0) return;
    MVTblFrm& w = mainWindow();
    const bool empty = goods == -1000;
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{w.InfoButton[1], w.TowInfo, w.TowData, w.TowLabel, w.TowPic})
        c->setVisible(!empty);
    if (empty) {
        g_goods = -2;
        g_shown = -2;
        w.TowInfo->setCaption(QString());
        w.TowData->setCaption(QString());
        return;
    }
    const QString branch = branchArg.isEmpty() ? fl4.branchId : branchArg;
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
    g.group = str(hTowHurt, "GRUPA");
    g.unit = str(hTowHurt, "JEDNOSTKA");
    g.location = tm4Lokal(b, idm, idt);
    tm4Stan(b, idm, idt, g.available, g.physical);
    std::int32_t at = 0;
    g.history = sys4StateBefore(b, idm, idt, QDate::currentDate().toJulianDay() + 1, at);
    g.minimum = tm4StanMin(b, idm, idt);
    // The lot remainders by settlement kind come with the lot module's link into this
    // program (its load-order twin still stands in for it here).
    g.receiptOpen = OpenDok.RDOK == QLatin1String("P") || OpenDok.RDOK == QLatin1String("J");
    w.TowInfo->setCaption(g.name + crlf + QStringLiteral("Mag: (") + QString::number(g.warehouse) + QStringLiteral(") ")
                          + g.warehouseName);
    w.TowData->setCaption(app_GoodsPanelText(g));
}

void app_SetGoodsLabels()
{
    if (!mainWindowExists()) return;
    MVTblFrm& w = mainWindow();
    QStringList l = {QStringLiteral("Grupa"),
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

void app_ShowSums()
{
    if (!mainWindowExists()) return;
    MVTblFrm& w = mainWindow();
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
    const int net[4] = {3, 2, 1, 4}, grossRow[4] = {19, 18, 17, 20}, vat[4] = {35, 34, 33, 36};
    for (int i = 0; i < 4; ++i) {
        w.SumaN[i + 1]->setCaption(moneyText(vat4Sum(net[i], 0, Money())));
        w.SumaB[i + 1]->setCaption(moneyText(vat4Sum(grossRow[i], 0, Money())));
        w.WarVat[i + 1]->setCaption(moneyText(vat4Sum(vat[i], 0, Money())));
    }
    if (OpenDok.prof.weightView) {
        const Money m = dok__SumWaga();
        w.c7Label[23]->setCaption(m.isZero() ? QString() : m.toText());
    }
}

void app_ShowProgress(const QString& text, int percent)
{
    if (!mainWindowExists()) return;
    MVTblFrm& w = mainWindow();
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
    MVTblFrm& w = mainWindow();
    w.Panel[6]->setCaption(QString());
    g_percent = -1;
    if (g_progress && g_infoWasVisible)
        for (int i : {0, 2, 3, 4, 5}) w.InfoButton[i]->setVisible(true);
    g_progress = false;
}

int app_ProgressPercent() { return g_percent; }
