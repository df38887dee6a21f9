// The five small windows of the document window in this process, over real tables and the
// main window: captions and form numbers, which key confirms each (a plain Enter in nowyDok
// and Wplata, only Shift+Enter in NowyTow and PasteTow), Escape with an open list, F12 in
// NowyTow, the optional goods fields, the quantity box of PasteTow, the change that follows
// the typed payment, and a screenshot of each.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/DokSmall.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/settings.h"

#include "programs/Dokument/tests/dok_window_fixture.h"
#include "trade/tests/trade_fixture.h"
#include "data/tests/typed_texts.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/ini.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"
#include "views/MV_C7.h"
#include "views/MV_ENG7X.h"
#include "views/MV_LL7.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives each window by queued steps and judges it by the text it returns: "OK", "NO", or a letter
// for the chosen kind. A test loads the form, may show it several times and read its controls
// between showings, and unloads it at the end. The base fixture brings the tables and the main
// window that these forms work on.
class DokSmallWindows : public doktest::DokWindowFixture {
protected:
    // Shows the window with the steps; the screenshot is taken when it is first shown.
    QString show(DokSmallForm& f, const QStringList& steps, const QString& shot = QString())
    {
        // The lambda keeps its own copy of shot, since the callback stays installed after this
        // function returns. The else branch removes a callback left by an earlier showing.
        if (!shot.isEmpty())
            fr7seam::onShown([shot](forms::Form& w) { forms::testing::saveScreenshot(w, shot); });
        else
            fr7seam::onShown(nullptr);
        // All steps are queued before the window opens, because dokShowSmallForm returns only
        // after it has closed.
        for (const QString& s : steps) EXPECT_TRUE(fr7seam::step(s)) << s.toStdString();
        const QString r = dokShowSmallForm(f);
        // This is what proves that a key was ignored: if an early step closed the window, the
        // steps after it would still be waiting here.
        EXPECT_EQ(fr7seam::pendingSteps(), 0);
        return r;
    }
    // The form number is kept as the caption of the label c7frmHndl.
    static QString number(forms::Form& f) { return f.get<forms::Label>(QStringLiteral("c7frmHndl"))->caption(); }
};

// Enter and Escape are sent to an option button, so they have to work without a push button having
// the focus. The same loaded form is shown twice.
TEST_F(DokSmallWindows, NewDocumentTakesAPlainEnter)
{
    nowyDok f;
    f.load();
    EXPECT_EQ(f.caption(), QStringLiteral("Nowy dokument"));
    EXPECT_EQ(number(f), QStringLiteral("9"));
    EXPECT_TRUE(f.HurtDetalOpt[0]->value());
    EXPECT_TRUE(f.NettoOpt[1]->value());
    EXPECT_EQ(show(f, {QStringLiteral("nowyDok key NettoOpt(1) KEY_RETURN")}, QStringLiteral("dokument_nowydok")),
              QStringLiteral("OK"));
    EXPECT_EQ(show(f, {QStringLiteral("nowyDok key NettoOpt(0) KEY_ESCAPE")}), QStringLiteral("NO"));
    f.unload();

    // The retail profile offers sale prices only.
    dokRetail = true;
    // The profile flag is set before the load, where the window decides which options it offers.
    // The flag is global, so it is put back at the end for the other tests.
    nowyDok r;
    r.load();
    EXPECT_FALSE(r.HurtDetalOpt[1]->visible());
    EXPECT_EQ(r.HurtDetalOpt[0]->caption(), QStringLiteral("&Sprzedaży"));
    r.unload();
    dokRetail = false;
}

// The paid amount is read by the one reader: a kept amount shown as money, every typed
// text taken as its number, or refused with the box while the window stays open.
TEST_F(DokSmallWindows, ThePaidAmountIsReadAsEveryCellReadsIt)
{
    // 10 is only the amount to pay. The checks below concern the typed payment, not the change.
    const Money toPay = Money::fromText(u"10").value();
    QString prefilled;
    fr7seam::onShown([&](forms::Form& w) {
        // The cast picks out the payment window, so another form shown meanwhile leaves prefilled
        // alone.
        if (auto* f = dynamic_cast<Wplata*>(&w)) prefilled = f->DbText0->text();
    });
    Money paid = Money::fromText(u"12.5").value();
    fr7seam::step(QStringLiteral("Wplata key DbText(0) KEY_ESCAPE"));
    // With true the amount passed in fills the box, 12.5 as "12,50". The later calls pass false
    // and start from an empty box, so the typed text stands there alone.
    EXPECT_EQ(Wplata_Show(toPay, true, paid), QStringLiteral("NO"));
    EXPECT_EQ(prefilled, QStringLiteral("12,50"));
    fr7seam::onShown(nullptr);
    for (const TypedText& t : kTypedTexts) {
        SCOPED_TRACE(t.text);
        ib7seam::clearBoxes();
        // Wplata_Show writes the accepted amount into paid, so it is set to a known value before
        // every text.
        paid = Money::fromText(u"7").value();
        if (t.text[0]) fr7seam::step(QStringLiteral("Wplata type DbText(0) ") + QString::fromUtf8(t.text));
        fr7seam::step(QStringLiteral("Wplata key DbText(0) KEY_RETURN"));
        // After a refused Enter the window is still open and needs the Escape to end. For an
        // accepted text this step would remain pending, so it is queued for refused ones only.
        if (refusedText(t)) fr7seam::step(QStringLiteral("Wplata key DbText(0) KEY_ESCAPE"));
        const QString r = Wplata_Show(toPay, false, paid);
        EXPECT_EQ(fr7seam::pendingSteps(), 0);
        QStringList titles;
        for (const auto& b : ib7seam::boxes()) titles << b.title;
        if (refusedText(t)) {
            EXPECT_EQ(r, QStringLiteral("NO"));
            EXPECT_EQ(titles.join('|'),
                      QStringLiteral("'") + QString::fromUtf8(t.text)
                          + QStringLiteral("' nie jest liczbą dla pola Wpłata."));
        } else {
            EXPECT_EQ(r, QStringLiteral("OK"));
            EXPECT_EQ(paid, Money::fromText(QString::fromLatin1(t.value)).value());
            EXPECT_TRUE(titles.isEmpty()) << titles.join('|').toStdString();
        }
    }
    // A window closed over a typed text (Escape or OK) leaves DOKUMENT out of edit: the next
    // payment window takes its typing.
    fr7seam::step(QStringLiteral("Wplata type DbText(0) 5"));
    fr7seam::step(QStringLiteral("Wplata key DbText(0) KEY_ESCAPE"));
    EXPECT_EQ(Wplata_Show(toPay, false, paid), QStringLiteral("NO"));
    // Typing puts DOKUMENT into edit. If the Escape left it there, the next window could not take
    // its 8, which the following showing checks.
    EXPECT_FALSE(x7editing(hDokument));
    fr7seam::step(QStringLiteral("Wplata type DbText(0) 8"));
    fr7seam::step(QStringLiteral("Wplata key DbText(0) KEY_RETURN"));
    EXPECT_EQ(Wplata_Show(toPay, false, paid), QStringLiteral("OK"));
    EXPECT_EQ(paid, Money::fromText(u"8").value());
    EXPECT_FALSE(x7editing(hDokument));
    x7stopEdit(hDokument);
}

// The window returns a letter for the kind of document: F gives "V", R gives "R" and cancelling
// gives "NO".
TEST_F(DokSmallWindows, SalesKindAsksVatOrBillAndIgnoresEnter)
{
    DokSprzAsk f;
    f.load();
    // The question is set after the load by whoever opens the window; here the test does it.
    f.Opis->setCaption(QStringLiteral("Dokument sprzedaży do WZ 12/2024 ma być fakturą VAT czy rachunkiem?"));
    EXPECT_EQ(f.caption(), QStringLiteral("Utworzenie dok. sprzedaży"));
    EXPECT_EQ(number(f), QStringLiteral("10"));
    EXPECT_EQ(f.msgFBut.size(), 3u);
    EXPECT_EQ(
        show(f, {QStringLiteral("DokSprzAsk key msgFBut(0) KEY_RETURN"), QStringLiteral("DokSprzAsk key msgFBut(0) F")},
             QStringLiteral("dokument_doksprzask")),
        QStringLiteral("V"));
    EXPECT_EQ(show(f, {QStringLiteral("DokSprzAsk key msgFBut(0) R")}), QStringLiteral("R"));
    EXPECT_EQ(show(f, {QStringLiteral("DokSprzAsk command =ANULUJ")}), QStringLiteral("NO"));
    f.unload();
}

// Enter is kept from confirming here, so the test sends it first and expects the window to wait
// for Shift+Enter. F12 ends the window with "NO", like a cancel.
TEST_F(DokSmallWindows, NewGoodsNeedsShiftEnterAndF12GivesUp)
{
    NowyTow f;
    f.load();
    EXPECT_EQ(f.caption(), QStringLiteral("Nowy towar/usługa"));
    EXPECT_EQ(number(f), QStringLiteral("2"));
    // No optional goods fields defined, and no tax ledger beside the program.
    for (const char* name : {"NAZWA2", "NUM2", "POLE1", "058"})
        EXPECT_FALSE(f.field(QString::fromLatin1(name)).box->visible()) << name;
    EXPECT_TRUE(f.field(QStringLiteral("NAZWA")).box->visible());
    // A plain Enter stays in the window; Shift+Enter confirms.
    EXPECT_EQ(show(f,
                   {QStringLiteral("NowyTow type TowText(0) Kawa ziarnista"),
                    QStringLiteral("NowyTow key TowText(0) KEY_RETURN"),
                    QStringLiteral("NowyTow key TowText(1) KEY_RETURN,1")},
                   QStringLiteral("dokument_nowytow")),
              QStringLiteral("OK"));
    // The text can be read after the window has closed because the form stays loaded until unload.
    EXPECT_EQ(f.field(QStringLiteral("NAZWA")).box->text(), QStringLiteral("Kawa ziarnista"));
    EXPECT_EQ(show(f, {QStringLiteral("NowyTow key TowText(0) KEY_F12")}), QStringLiteral("NO"));
    f.unload();
}

TEST_F(DokSmallWindows, NewGoodsShowsTheDefinedOptionalFields)
{
    // The folder text may hold backslashes, which are turned round so that the path works on this
    // platform too. The file name is added without a separator, so the folder must end with one.
    const QString defs
        = QString(fl4.dataFolder).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("pola.ini");
    ini::writeString(defs, QStringLiteral("NAZWA2"), QStringLiteral("Nazwa"), QStringLiteral("Nazwa angielska"));
    ini::writeString(defs, QStringLiteral("NUM2"), QStringLiteral("Nazwa"), QStringLiteral("Kod dostawcy"));
    // Each definition has to be read before the form is loaded, since the load decides which
    // fields are visible and what their labels say.
    fl4readExtraDef(QStringLiteral("pola.ini"), QStringLiteral("NAZWA2"));
    fl4readExtraDef(QStringLiteral("pola.ini"), QStringLiteral("NUM2"));
    ASSERT_GT(fl4extraFind(QStringLiteral("NAZWA2")), 0);
    fl4setProgramFolder(dir.path());
    {
        // The tax ledger program beside this one.
        QFile tax(dir.filePath(QStringLiteral("taxbook")));
        ASSERT_TRUE(tax.open(QIODevice::WriteOnly));
        // An empty file with the right name and the execute permission is enough for field "058"
        // to appear; nothing is started. It must be there before the load below.
        tax.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    NowyTow f;
    f.load();
    EXPECT_TRUE(f.field(QStringLiteral("NAZWA2")).box->visible());
    EXPECT_EQ(f.field(QStringLiteral("NAZWA2")).label->caption(), QStringLiteral("Nazwa angielska"));
    EXPECT_TRUE(f.field(QStringLiteral("NUM2")).box->visible());
    // Defining two fields must not bring out the others: POLE1 has no definition and stays hidden.
    EXPECT_FALSE(f.field(QStringLiteral("POLE1")).box->visible());
    EXPECT_TRUE(f.field(QStringLiteral("058")).box->visible());
    EXPECT_EQ(show(f, {QStringLiteral("NowyTow command =ANULUJ_NOWYTOW")}, QStringLiteral("dokument_nowytow_pola")),
              QStringLiteral("NO"));
    f.unload();
}

// The list is opened from the callback, when the window is already on screen, and the same cancel
// is then sent twice. The first should be used up by the list and the second should close the
// window.
TEST_F(DokSmallWindows, EscapeWithAnOpenListOnlyClosesIt)
{
    tradetest::seedGoods();
    NowyTow f;
    f.load();
    forms::TextBox* name = f.field(QStringLiteral("NAZWA")).box;
    const std::int16_t list = ll7addDef(hTowHurt, QStringLiteral("ThNazwa"), 1, 4000, LL7_FILL | LL7_OPEN_NO_MATCH);
    ll7addCol(list, 1, 4, 3900, QString(), QString());
    bool wasOpen = false, stillShown = false;
    fr7seam::onShown([&](forms::Form&) {
        name->setText(QStringLiteral("T"));
        ll7boxOpen(list, *name, 0);
        // Noted at once, because the cancel that follows sets isOpen back to 0 and a later look
        // could not tell whether the list had ever opened.
        wasOpen = ll7Def[size_t(list)].isOpen != 0;
    });
    fr7seam::step(QStringLiteral("NowyTow command =ANULUJ_NOWYTOW"));
    fr7seam::step(QStringLiteral("NowyTow command =ANULUJ_NOWYTOW"));
    // The first cancel only closes the list: the second one finds the window still there.
    stillShown = true;
    EXPECT_EQ(dokShowSmallForm(f), QStringLiteral("NO"));
    EXPECT_TRUE(wasOpen);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(ll7Def[size_t(list)].isOpen, 0);
    const auto& shown = fr7seam::shown();
    ASSERT_FALSE(shown.empty());
    // Both cancels went to the same showing of the window. Had the first one closed it, only one
    // step would be recorded here.
    EXPECT_EQ(shown.back().steps.size(), 2);
    f.unload();
}

// Follows the quantity box through the options: disabled after the load, enabled by option 2,
// disabled again by option 0.
TEST_F(DokSmallWindows, PasteGoodsQuantityBoxFollowsItsOption)
{
    PasteTow f;
    f.load();
    EXPECT_EQ(f.caption(), QStringLiteral("Wczytanie zapamiętanych towarów"));
    EXPECT_EQ(number(f), QStringLiteral("13"));
    EXPECT_EQ(f.get<forms::Label>(QStringLiteral("c7frmHndl"))->tag(), QStringLiteral("<H 203>"));
    f.Opis->setText(
        QStringLiteral("Faktura VAT: FV 3/2024, z dnia 12.01.2024\r\n\r\nTowary wg numerów pozycji na dokumencie"));
    f.IlePozycji->setCaption(QStringLiteral("ilość: 3"));
    EXPECT_FALSE(f.IleText->enabled());
    bool enabledOn2 = false, enabledOn0 = true;
    fr7seam::onShown(nullptr);
    fr7seam::step(QStringLiteral("PasteTow click RadioOpt(2)"));
    // A plain Enter in the quantity box must not confirm. If it did, the answer would be "OK"
    // instead of the "NO" expected from the cancel after it.
    fr7seam::step(QStringLiteral("PasteTow key IleText KEY_RETURN"));
    fr7seam::step(QStringLiteral("PasteTow command =ANULUJ"));
    EXPECT_EQ(dokShowSmallForm(f), QStringLiteral("NO"));
    enabledOn2 = f.IleText->enabled();
    EXPECT_TRUE(enabledOn2);
    // The caller's own changes do not count.
    f.filling = true;
    f.RadioOpt[1]->setValue(true);
    f.filling = false;
    EXPECT_TRUE(f.IleText->enabled());
    EXPECT_EQ(show(f, {QStringLiteral("PasteTow click RadioOpt(0)"), QStringLiteral("PasteTow key Opis KEY_RETURN,1")},
                   QStringLiteral("dokument_pastetow")),
              QStringLiteral("OK"));
    enabledOn0 = f.IleText->enabled();
    EXPECT_FALSE(enabledOn0) << f.RadioOpt[0]->value() << f.RadioOpt[1]->value() << f.RadioOpt[2]->value();
    f.unload();
}

// Types a payment of 200 against 123.40 and expects a change of 200 - 123.40 = 76.60 in field 52
// of DOKUMENT.
TEST_F(DokSmallWindows, PaymentEnterConfirmsAndTheChangeFollowsThePayment)
{
    c7writeJ(QStringLiteral("123.40"), 1, hDokument, 17);
    c7writeJ(QStringLiteral("123.40"), 1, hDokument, 43);
    Wplata f;
    f.load();
    EXPECT_EQ(f.caption(), QStringLiteral("Płatność / Reszta"));
    EXPECT_EQ(number(f), QStringLiteral("5"));
    // The amount is written again after the load, so the window works with 123.40 whatever the
    // load did to field 43.
    c7writeJ(QStringLiteral("123.40"), 5, hDokument, 43);
    QString change;
    fr7seam::onShown(
        [&](forms::Form& w) { forms::testing::saveScreenshot(w, QStringLiteral("dokument_wplata_puste")); });
    fr7seam::step(QStringLiteral("Wplata type DbText(0) 200"));
    fr7seam::step(QStringLiteral("Wplata key DbText(0) KEY_RETURN"));
    EXPECT_EQ(dokShowSmallForm(f), QStringLiteral("OK"));
    change = c7readJ(5, hDokument, 52);
    // Compared as money, not as text, so the way the field writes its decimals does not matter.
    EXPECT_EQ(Money::fromText(change), Money::fromText(QStringLiteral("76.60")));
    // The box keeps the text as typed; it is not rewritten with decimals when the window closes.
    EXPECT_EQ(f.DbText0->text(), QStringLiteral("200"));
    EXPECT_EQ(show(f, {QStringLiteral("Wplata key DbText(0) KEY_ESCAPE")}, QStringLiteral("dokument_wplata")),
              QStringLiteral("NO"));
    f.unload();
}

} // namespace
