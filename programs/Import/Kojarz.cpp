/*
 * Ties one imported goods line, held in imItem, to a goods record by asking the user. kojarzShow
 * builds the window, fills it from the line and puts a first search text in the box; from then on
 * each change of the box runs searchChanged, which moves hTowHurt to a matching record and has
 * im_ShowGoods describe it. The id of the shown record travels in the hidden label RetIdt, and the
 * buttons turn it into the form's result and hide the window, which ends the modal show. The
 * drop-down goods lists report back through kojarzEvent. The handlers find the window through
 * g_form, so it has to be set before the form loads.
 */
#include "programs/Import/Kojarz.h"

#include "programs/Import/matching.h"

#include "trade/T3_VAT.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_LL7.h"

#include <QPointer>

namespace {

constexpr int kFormNumber = 20;
constexpr ib7Flags kAskYesNo = 4 | 32;
const QString kCrLf = QStringLiteral("\r\n");

// Set for the length of kojarzShow and null otherwise. A QPointer also turns null by itself when
// the form is destroyed, which is why the functions here test it before they touch a control.
QPointer<Kojarz> g_form;

// A field the table does not define gives an empty text instead of a read with a bad number.
QString fieldText(dbHndl h, const char* field)
{
    const int n = z4fieldNumber(h, QString::fromLatin1(field));
    return n > 0 ? z4readStr(h, n) : QString();
}
// The field number is passed on untested, so name a field that the table surely has.
std::int32_t fieldLong(dbHndl h, const char* field)
{
    return z4readLong(h, z4fieldNumber(h, QString::fromLatin1(field)));
}

QString moneyText(Money m) { return fm4money(m); }

// The caption of an optional goods field with its value on a line of its own; empty when
// the field is not defined.
QString optionalLine(const char* field, const QString& value)
{
    const int n = fl4extraFind(QString::fromLatin1(field));
    // Without a defined field the whole line drops out, caption and line break included, so the
    // imported line's panel and the record's panel lose the same row and stay comparable.
    if (n <= 0) return QString();
    QString caption;
    std::int16_t len = 0, index = 0;
    fl4extraField(n, caption, len, index);
    return caption + QStringLiteral(": ") + value + kCrLf;
}

// The short name wins and the full name stands in when it is empty. The seek moves hOsoby, so its
// state is kept and put back; the text is read before that happens.
QString producerName(std::int32_t id)
{
    if (id <= 0 || hOsoby == 0) return QString();
    db4KeepState keep(hOsoby);
    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, id)) != 0) return QString();
    const QString shortName = fieldText(hOsoby, "NAZWASK");
    return shortName.isEmpty() ? fieldText(hOsoby, "NAZWA") : shortName;
}

// The "0" in RetIdt is what makes accept refuse, so a search without a hit must end here, or the
// id of the record shown before could still be accepted.
void showNothing()
{
    Kojarz* f = g_form;
    if (!f) return;
    f->TowInfo[2]->setCaption(QString());
    f->TowInfo[3]->setCaption(kCrLf + kCrLf + QStringLiteral(" (brak danych)"));
    f->RetIdt->setCaption(QStringLiteral("0"));
}

// The list open under the search box, 0 when none.
std::int16_t openList()
{
    // A list number is tested against 1 and the size of ll7Def before it is used as an index,
    // because a list that is not set up has no entry there.
    for (std::int16_t l : {im_NameList(), im_NumberList()})
        if (l > 0 && size_t(l) < ll7Def.size() && ll7Def[size_t(l)].isOpen != 0) return l;
    return 0;
}

void closeList()
{
    Kojarz* f = g_form;
    if (!f) return;
    if (const std::int16_t l = openList()) ll7boxClose(l, *f->Search);
}

// The name list and the number list share one search box, so the other one is closed first and the
// two are not open together.
void openListOf(std::int16_t list)
{
    Kojarz* f = g_form;
    if (!f || list <= 0) return;
    const std::int16_t other = list == im_NameList() ? im_NumberList() : im_NameList();
    if (other > 0 && size_t(other) < ll7Def.size() && ll7Def[size_t(other)].isOpen != 0) ll7boxClose(other, *f->Search);
    ll7boxOpen(list, *f->Search, 0);
}

// The search box changed: the record its text names, and the list that goes with it.
void searchChanged()
{
    Kojarz* f = g_form;
    if (!f || hTowHurt == 0) return;
    // The flag is taken and cleared at once, so it counts for one change. A later text set by the
    // program then opens no list.
    const bool fromUser = f->typed;
    f->typed = false;
    const QString text = f->Search->text().trimmed();
    if (text.isEmpty()) {
        showNothing();
        if (fromUser) openListOf(im_NameList());
        return;
    }
    // The number is tried before the bar code, and the first hit ends the test with hTowHurt
    // standing on the found record, from which im_ShowGoods reads. pj4pad6 brings the typed code
    // to the form the bar code tag is searched with.
    bool found = im_SeekGoods("ThNRT", "NRT", text) != 0 || im_SeekGoods("ThKODPAS", "KODPAS", pj4pad6(text)) != 0;
    bool nameHit = false;
    // The name is the last resort, searched in capitals and cut to 40 characters; z4seek answers 0
    // for a hit. The hit is remembered apart, since it decides which list opens below.
    if (!found) nameHit = found = z4seek(hTowHurt, QStringLiteral("ThNAZWA"), cp1250::upperText(text).left(40)) == 0;
    if (found)
        im_ShowGoods();
    else
        showNothing();
    // A text that the program put there (the first one, a row taken from a list) opens none.
    if (!fromUser) return;
    if (nameHit) {
        openListOf(im_NameList());
        return;
    }
    // This seek just chooses the list. The guard brings hTowHurt back to the record already shown,
    // which would otherwise be lost. A text that is no number, such as a bar code, closes the
    // list.
    db4KeepState keep(hTowHurt);
    if (z4seek(hTowHurt, QStringLiteral("ThNRT"), cp1250::upperText(text)) == 0)
        openListOf(im_NumberList());
    else
        closeList();
}

void accept()
{
    Kojarz* f = g_form;
    if (!f) return;
    // An open list gets Enter before RetIdt is read: a row it reports as chosen comes back through
    // kojarzEvent, which shows that record and so renews RetIdt. A list still open afterwards is
    // closed.
    if (const std::int16_t l = openList()) {
        forms::Control* active = f->Search;
        int key = forms::vbKey::Return, shift = 0;
        ll7boxKeyDown(l, active, key, shift);
        if (f && openList() != 0) closeList();
    }
    if (!f) return;
    // An id above 0 is the proof that a record is shown. Without one the window beeps and stays
    // open for another search.
    if (ut7val(f->RetIdt->caption()) > 0) {
        f->result = std::int32_t(ut7val(f->RetIdt->caption()));
        f->hide();
        return;
    }
    suiteBeep();
}

void addNew()
{
    Kojarz* f = g_form;
    if (!f) return;
    closeList();
    // An id of 0 or less means no goods were added; the window then stays as it was and the user
    // may still search or cancel.
    const std::int32_t id = im_AddGoods();
    if (id > 0 && f) {
        f->result = id;
        f->hide();
    }
}

void cancel()
{
    Kojarz* f = g_form;
    if (!f) return;
    closeList();
    // Any answer but yes leaves the window open with its search text, though the list has already
    // been closed.
    if (ib7ask(QStringLiteral("Anulowanie kojarzenia przerywa import. Czy anulować?"), kAskYesNo) != IB7_YES) return;
    if (!f) return;
    f->result = 0;
    f->hide();
}

// The first search text: the symbol number when goods carry it, else the name of the goods
// found by bar code or second number, else the imported name.
QString firstText()
{
    const ImpItem& it = imItem;
    // The seeks below are trials to find a good starting text. The guard puts hTowHurt back, and
    // searchChanged finds the record again from the text itself.
    db4KeepState keep(hTowHurt);
    if (!it.symbolNumber.isEmpty() && im_SeekGoods("ThNRT", "NRT", it.symbolNumber) != 0) return it.symbolNumber;
    if (!it.barcode.isEmpty() && im_SeekGoods("ThKODPAS", "KODPAS", pj4pad6(it.barcode)) != 0)
        return fieldText(hTowHurt, "NAZWA");
    // The second number can be searched just when the goods table has a tag for it, so that is
    // asked before the seek.
    if (im_HasNum2Tag() && !it.number2.isEmpty() && im_SeekGoods("ThNUM2", "NUM2", it.number2) != 0)
        return fieldText(hTowHurt, "NAZWA");
    return it.name;
}

// The rows follow the order im_ShowGoods uses for the record, so the user can compare the two
// panels row by row. A row changed here should be changed there too.
QString lineDescription()
{
    const ImpItem& it = imItem;
    return optionalLine("NAZWA2", it.name2) + optionalLine("NUM2", it.number2) + QStringLiteral("Producent : ")
        + it.producer + kCrLf + QStringLiteral("Rok prod. : ") + it.year + kCrLf + QStringLiteral("Stawka Vat: ")
        + it.vatText + kCrLf + QStringLiteral("SWW       : ") + it.sww + kCrLf + QStringLiteral("Jednostka : ")
        + it.unit + kCrLf + kCrLf + QStringLiteral("Importowana ilość   ") + fm4formatMask(it.quantity, {}) + kCrLf
        + QStringLiteral("Importowana cena   ") + moneyText(it.price);
}

} // namespace

Kojarz::Kojarz() : forms::Form(QStringLiteral("Kojarz"))
{
    setCaption(QStringLiteral("Ręczne kojarzenie towarów..."));
    setBorderStyle(forms::borderStyle::FixedDialog);
    // The line and the file's data above, the buttons beside them; the search box across
    // the window with the goods found below it, where the lists drop down.
    const struct {
        // Panel 3 (number and name of the found goods) sits left of panel 2 (their details): 120 +
        // 3300 ends at 3420, and panel 2 starts at 3540, a gap of 120.
        int index, left, top, width, height;
    } info[] = {
        {0, 120, 120, 4700, 540}, {1, 120, 720, 4700, 2460}, {3, 120, 3960, 3300, 2160}, {2, 3540, 3960, 3600, 2160}};
    for (const auto& i : info) {
        TowInfo[i.index] = add<forms::Label>(QStringLiteral("TowInfo"), i.index);
        TowInfo[i.index]->move(i.left, i.top, i.width, i.height);
    }
    SearchLabel = add<forms::Label>(QStringLiteral("SearchLabel"));
    SearchLabel->setCaption(QStringLiteral("&Nazwa  / numer / kod kreskowy:"));
    SearchLabel->move(120, 3240, 7020, 240);
    Search = add<forms::TextBox>(QStringLiteral("Search"));
    Search->move(120, 3480, 7020, 315);
    // The tag prefix "X" marks this box for the Insert key below and for the lost-focus branch of
    // kojarzEvent.
    Search->setTag(QStringLiteral("X"));
    RetIdt = add<forms::Label>(QStringLiteral("RetIdt"));
    RetIdt->setVisible(false);
    Accept = add<forms::CommandButton>(QStringLiteral("Accept"));
    Accept->setCaption(QStringLiteral("&Akceptuj dopasowanie"));
    AddNew = add<forms::CommandButton>(QStringLiteral("AddNew"));
    AddNew->setCaption(QStringLiteral("&Dopisz nowy"));
    Cancel = add<forms::CommandButton>(QStringLiteral("Cancel"));
    Cancel->setCaption(QStringLiteral("Anuluj"));
    Accept->move(4980, 120, 2160, 420);
    AddNew->move(4980, 600, 2160, 420);
    Cancel->move(4980, 1080, 2160, 420);
    ll7addPanel(*this, 0);
    fr7setupForm(*this, kFormNumber);

    Accept->onClick = [] { accept(); };
    AddNew->onClick = [] { addNew(); };
    Cancel->onClick = [] { cancel(); };
    // A handler that is already on the box is kept and called first; the other chained handlers
    // below keep theirs as well. Assigning without this would cut off what the set-up calls above
    // may have attached.
    auto changed = Search->onChange;
    Search->onChange = [changed] {
        if (changed) changed();
        searchChanged();
    };
    auto pressed = Search->onKeyPress;
    Search->onKeyPress = [this, pressed](int& k) {
        // Set before the earlier handler runs, so that a change of text made in there already
        // counts as typing.
        typed = true;
        if (pressed) pressed(k);
    };
    auto down = onKeyDown;
    onKeyDown = [this, down](int& k, int& s) {
        // Back and Delete change the text as typing does.
        if (k == forms::vbKey::Back || k == forms::vbKey::Delete) typed = true;
        forms::Control* active = forms::Screen::activeControl();
        if (k == forms::vbKey::Insert && active && ut7tagPrefix(active->tag()) == QLatin1String("X")) {
            openListOf(im_NameList());
            // The key is set to 0 so that nothing after this handler treats Insert again.
            k = 0;
            return;
        }
        if (down) down(k, s);
    };
    auto unloading = onQueryUnload;
    onQueryUnload = [this, unloading](int& cancelIt, int mode) {
        if (unloading) unloading(cancelIt, mode);
        // Other ways of unloading pass untouched, as the unload() in kojarzShow must. The close
        // box is refused and handled by cancel, which merely hides the form, so kojarzShow can
        // still read the result from it.
        if (cancelIt != 0 || mode != forms::unloadMode::ControlMenu) return;
        // The window's close box asks as "Anuluj" does.
        cancelIt = 1;
        cancel();
    };
    move(0, 0, 7380, 6600);
}

Kojarz* kojarzForm() { return g_form; }

std::int32_t kojarzShow(bool canAdd)
{
    auto* f = new Kojarz();
    g_form = f;
    f->load();
    f->move((forms::Screen::width() - f->width()) / 2, (forms::Screen::height() - f->height()) / 3);
    // Goods are added with right 10 alone; a stocktake adds none.
    f->AddNew->setVisible(canAdd && a4hasRight(10));
    const ImpItem& it = imItem;
    f->TowInfo[0]->setCaption(it.symbolNumber + kCrLf + it.name);
    f->TowInfo[1]->setCaption(lineDescription());
    showNothing();
    const QString first = firstText();
    f->typed = false;
    f->Search->setText(first);
    // Run by hand because an empty first text does not change the empty box. If the box has
    // already raised its change, the second run shows the same record and, with typed false, opens
    // no list.
    if (f->Search->text() == first) searchChanged();
    f->Search->setSelStart(int(f->Search->text().size()));
    // Returns once a handler has hidden the form. The result has to be fetched before unload, and
    // deleteLater leaves the object alive until the event loop runs again.
    ut7showForm(*f, 1);
    std::int32_t result = 0;
    if (g_form) {
        result = g_form->result;
        closeList();
        g_form->unload();
        g_form->deleteLater();
    }
    g_form = nullptr;
    forms::Screen::setMousePointer(forms::mousePointer::Default);
    return result;
}

// Describes the record on which hTowHurt stands, so the caller must have placed it first. It does
// nothing while no window is shown or the table is closed.
void im_ShowGoods()
{
    Kojarz* f = g_form;
    const dbHndl h = hTowHurt;
    if (!f || h == 0) return;
    const QString branch = fl4.branchId;
    f->TowInfo[3]->setCaption(fieldText(h, "NRT") + kCrLf + fieldText(h, "NAZWA"));
    const auto price = [&](const char* field) {
        // A stored number that does not fit the money type is shown as zero.
        return moneyText(
            Money::fromDouble(z4readDouble(h, z4fieldNumber(h, QString::fromLatin1(field)))).value_or(Money{}));
    };
    f->TowInfo[2]->setCaption(
        optionalLine("NAZWA2", fieldText(h, "NAZWA2")) + optionalLine("NUM2", fieldText(h, "NUM2"))
        + QStringLiteral("Producent : ") + producerName(fieldLong(h, "PROD")) + kCrLf + QStringLiteral("Rok prod. : ")
        + fieldText(h, "ROK") + kCrLf + QStringLiteral("Stawka Vat: ")
        + vat4RateText(false, std::int16_t(fieldLong(h, "VAT"))) + kCrLf + QStringLiteral("SWW       : ")
        + fieldText(h, "SWW") + kCrLf + QStringLiteral("Jednostka : ")
        + slow4getText(branch, 3, fieldLong(h, "JEDNOSTKA"), 6) + kCrLf + kCrLf + QStringLiteral("Cena netto : ")
        + price("CENA") + kCrLf + QStringLiteral("Cena brutto: ") + price("CENAB"));
    // This id is what accept will return.
    f->RetIdt->setCaption(QString::number(fieldLong(h, "IDT")));
}

bool kojarzEvent(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    switch (code) {
        case EVNT_VFIELD_READ:
            if (hTowHurt == 0 || handle != hTowHurt || evntI[2] != 56) return false;
            {
                QString text = fieldText(hTowHurt, "NRT");
                if (const std::int32_t prod = fieldLong(hTowHurt, "PROD"); prod != 0 && hOsoby != 0) {
                    db4KeepState keep(hOsoby);
                    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, prod)) == 0)
                        text += QStringLiteral("\r\n (") + fieldText(hOsoby, "NAZWASK") + QLatin1Char(')');
                }
                // Set last: the contractors' state put back may raise events of its own.
                evntS[1] = text;
                result = 0;
            }
            return true;
        case EVNT_LIST_CHOSEN:
            // The test for a number above 0 comes first, as a list that is not set up may also be
            // numbered 0 and would match an event without a list.
            if (evntI[5] <= 0 || (evntI[5] != im_NameList() && evntI[5] != im_NumberList())) return false;
            // The list hands over the record number of the chosen row, and the goods table must
            // stand there before the description is painted.
            z4go(hTowHurt, evntL[0]);
            im_ShowGoods();
            result = 0;
            return true;
        case EVNT_LOST_FOCUS: {
            auto* c = qobject_cast<forms::Control*>(evntO[0]);
            // The plain "X" set by the constructor does not qualify; the tag must also carry "<L".
            // Other controls' events are left to the rest of the program.
            if (!c || ut7tagPrefix(c->tag()) != QLatin1String("X") || !c->tag().contains(QLatin1String("<L")))
                return false;
            ll7boxClose(0, *c);
            return true;
        }
        default: return false;
    }
}
