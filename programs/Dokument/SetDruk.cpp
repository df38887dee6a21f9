/*
 * Edits how documents are printed: the print switches, the table of print files and printers, and
 * the fiscal device. The table is edited in printTab, a working copy that PrintTab_Load takes from
 * the settings when the window loads and PrintTab_Save writes back on confirmation. app_SetupPrint
 * moves the switches between the settings and the boxes around the modal window, while the fiscal
 * tab acts on the device at once through the fis__ calls. The loading flag silences the handlers
 * while code, not the user, sets the controls.
 */
#include "programs/Dokument/SetDruk.h"

#include "trade/DOK_FISKAL.h"
#include "programs/Dokument/settings.h"
#include "trade/opendok.h"

#include "data/T3_DEF.h"
#include "platform/forms/colors.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <QPointer>
#include <QPrinterInfo>

// One text per slot, in the form "file, printer, copy printer", where the printers may be missing.
// A missing printer stands for the default one. Slot 0 is copied in by PrintTab_Load but not saved
// back.
std::array<QString, kPrintSlots + 1> printTab;

namespace {

QPointer<SetDruk> g_setDruk;

// The location reported by Qt fills the port field, which printerText shows in brackets after the
// name.
std::vector<InstalledPrinter> systemPrinters()
{
    std::vector<InstalledPrinter> out;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters()) out.push_back({p.printerName(), p.location()});
    return out;
}

// The function-local static is made at the first call, so the provider is usable whatever the
// order in which other static objects are set up.
std::function<std::vector<InstalledPrinter>()>& prnProvider()
{
    static std::function<std::vector<InstalledPrinter>()> p = systemPrinters;
    return p;
}

// The print switches: the box, and the print flag it stands for (0: a setting of its own).
struct PrintSwitch {
    int box;
    const char* caption;
    int flag;
};
// Boxes 1 and 2 have flag 0 because they are kept in SzybkiDruk and PodgladWydruku. There is no
// box 3, so code that walks the switches goes through this table and not through a run of numbers.
const PrintSwitch kPrintSwitches[] = {
    {0, "&Automatyczny wydruk przy zatwierdzaniu dokumentu", 1},
    {1, "Wydruk szybki  (&tekstowy)", 0},
    {2, "&Podgląd przed wydrukiem ", 0},
    {4, "Wy&druk Poleceń przelewu lub Bankwych dowodów wpłaty dla dokumentów niegotówkowych", 4},
    {5, "&Osobny wydruk kopia-oryginał  (VAT, Rach, korekty)", 8},
    {6, "Automatyczny wydruk Polecenia Wydania do dok. MR", 512},
    {7, "Wydruk &klienta upoważnionego do podpisywania dok. sprz.", 32},
    {8, "Pot&wierdzenie automatycznego wydruku dokumentu", 64},
    {9, "Automatyczny wydruk Polecenia Wydania do dok. sprzedaży", 256},
    {10, "Wydruk &użytkownika wystawiającego dokumenty", 128},
};

// The rows of the print-file table, in order: the kind, printed with a copy, its second
// setting.
struct PrintRow {
    const char* kind;
    bool copy;
    bool second;
};
// Kinds S and F come twice: the second row asks app_PrintIndex for setting 2 and is shown with
// "(global)" after its name.
const PrintRow kPrintRows[] = {
    {"V", true, false},  {"A", true, false},    {"R", true, false},    {"C", true, false},     {"G", false, false},
    {"B", true, false},  {"P", false, false},   {"J", false, false},   {"S", false, false},    {"S", false, true},
    {"F", false, false}, {"F", false, true},    {"O", false, false},   {"Y", false, false},    {"N", false, false},
    {"E", false, false}, {"W", false, false},   {"Z", false, false},   {"H", false, false},    {"9", false, false},
    {"K", false, false}, {"M", false, false},   {"L", false, false},   {"U", false, false},    {"X", false, false},
    {"Q", false, false}, {"wyd", false, false}, {"prz", false, false}, {"gwar", false, false},
};

// Item 1 is the print file, item 2 the printer for the original and item 3 the printer for the
// copy.
QString prnItem(const QString& slot, int n) { return ut7item(slot, n).trimmed(); }

// The slot number of a grid row's first cell ("9", or "1x" for a kind printed with a copy).
int slotOfCell(const QString& cell)
{
    QString digits = cell.trimmed();
    if (digits.endsWith(QLatin1Char('x'))) digits.chop(1);
    // "12x" gives 12. Text that is no number gives 0, which the callers treat as no slot.
    return digits.toInt();
}

QString printerText(const InstalledPrinter& p)
{
    return p.port.isEmpty() ? p.device : p.device + QStringLiteral(" (") + p.port + QStringLiteral(")");
}

// The default entry and every installed printer; the one named chosen, else the default.
void fillPrinters(forms::ComboBox& list, const std::vector<InstalledPrinter>& printers, const QString& named)
{
    list.clear();
    list.addItem(QStringLiteral("(domyślna z windows)"));
    int chosen = 0;
    const QString want = named.trimmed().toUpper();
    for (const InstalledPrinter& p : printers) {
        // listCount is read before the item is added, so it is the index this printer is about to
        // get. Names are compared without regard to case or outer spaces; if two match, the later
        // one wins, and a printer no longer installed falls back to entry 0.
        if (!want.isEmpty() && p.device.trimmed().toUpper() == want) chosen = list.listCount();
        list.addItem(printerText(p));
    }
    list.setListIndex(chosen);
}

} // namespace

// An empty function puts the system's printer list back.
void prn__SetProvider(std::function<std::vector<InstalledPrinter>()> p)
{
    prnProvider() = p ? std::move(p) : systemPrinters;
}

std::vector<InstalledPrinter> prn__Installed() { return prnProvider()(); }

void PrintTab_Load()
{
    for (int i = 0; i <= kPrintSlots; ++i) printTab[size_t(i)] = appSettings.Wydruk[size_t(i)];
}

// Copies only slots that differ, and raises printSlotsChanged when it does. An empty working slot
// does not wipe the stored text.
void PrintTab_Save()
{
    for (int i = 1; i <= kPrintSlots; ++i) {
        const QString& v = printTab[size_t(i)];
        if (v.isEmpty() || appSettings.Wydruk[size_t(i)] == v) continue;
        appSettings.Wydruk[size_t(i)] = v;
        appSettings.printSlotsChanged = true;
    }
}

// --- SetDrukFile ------------------------------------------------------------------------

SetDrukFile::SetDrukFile()
    : SettingsForm(QStringLiteral("SetDrukFile"), QStringLiteral("Ustawienia wydruku dokumentu"), kSetDrukFileForm,
                   "FB <C=OK>  <M 3,0> <K KEY_RETURN,1><H 220>", "FB<C=ANULUJ> <M 3,1> <K KEY_ESCAPE,0><H 221>", 5400,
                   2400)
{
    FileLabel = add<forms::Label>(QStringLiteral("FileLabel"));
    FileLabel->setCaption(QStringLiteral("&Plik z definicją wydruku"));
    FileLabel->move(180, 150, 5100, 255);
    RapFile = add<forms::TextBox>(QStringLiteral("RapFile"));
    RapFile->move(180, 420, 2400, 315);
    const char* labels[2] = {"Drukarka dla wydruku &oryginału", "Drukarka dla wydruku &kopii"};
    for (int i = 0; i < 2; ++i) {
        PrintLabel[i] = add<forms::Label>(QStringLiteral("PrintLabel"), i);
        PrintLabel[i]->setCaption(QString::fromUtf8(labels[i]));
        PrintLabel[i]->move(180, 870 + i * 630, 5100, 255);
        PrintCombo[i] = add<forms::ComboBox>(QStringLiteral("PrintCombo"), i);
        PrintCombo[i]->setStyle(2);
        PrintCombo[i]->move(180, 1140 + i * 630, 5100, 315);
    }
}

// --- SetDruk ------------------------------------------------------------------------------

SetDruk::SetDruk()
    : SettingsForm(QStringLiteral("SetDruk"), QStringLiteral("Parametry drukowania dokumentów"), kSetDrukForm,
                   "FB <C=OK> <H 190> <M 3,0> <K KEY_RETURN,1><-191>",
                   "FB<C=ANULUJ> <H 191> <M 3,1> <K KEY_ESCAPE,0><-191>", 7860, 5220)
{
    // Set already in the constructor, so setDrukShown finds the window before it is loaded; the
    // QPointer clears itself when the window is deleted.
    g_setDruk = this;
    Panel = add<forms::TabControl>(QStringLiteral("Panel"), 0);
    Panel->move(120, 120, 7620, 4980);
    Panel->setTabs(3);
    Panel->setTabCaption(0, QStringLiteral("Opcje wydruku"));
    Panel->setTabCaption(1, QStringLiteral("Pliki wydruków"));
    Panel->setTabCaption(2, QStringLiteral("Urządzenie fiskalne"));
    // The controls land on the tab current as they are made.
    Panel->setTab(0);
    // Nulls the boxes first, as the table below does not fill every number.
    for (forms::CheckBox*& b : DrukOpt) b = nullptr;
    int top = 180;
    for (const PrintSwitch& s : kPrintSwitches) {
        DrukOpt[s.box] = add<forms::CheckBox>(QStringLiteral("DrukOpt"), s.box, Panel);
        DrukOpt[s.box]->setCaption(QString::fromUtf8(s.caption));
        // The short captions get a box of their length.
        DrukOpt[s.box]->move(180, top, s.box == 1 || s.box == 2 ? 3300 : 7260, 255);
        DrukOpt[s.box]->onClick = [this] { applyRules(); };
        top += 390;
    }
    Panel->setTab(1);
    PrintTab = add<forms::Grid>(QStringLiteral("PrintTab"), -1, Panel);
    PrintTab->move(120, 120, 7380, 4020);
    PrintTab->onKeyDown = [this](int& keyCode, int&) {
        // This key does the same as a double click or the first button. The code is set to zero
        // before the edit window opens, so the key counts as used.
        if (keyCode == 45) {
            keyCode = 0;
            changeCurrent();
        }
    };
    PrintTab->onDblClick = [this] { changeCurrent(); };
    const char* keys[2] = {"&Zmień...", "&Przywróć domyślne"};
    for (int i = 0; i < 2; ++i) {
        Key[i] = add<forms::CommandButton>(QStringLiteral("Key"), i, Panel);
        Key[i]->setCaption(QString::fromUtf8(keys[i]));
        Key[i]->move(120 + i * 2100, 4260, 1980, 375);
    }
    Key[0]->onClick = [this] { changeCurrent(); };
    Key[1]->onClick = [this] { restoreDefaults(); };
    Panel->setTab(2);
    FisActive = add<forms::CheckBox>(QStringLiteral("FisActive"), -1, Panel);
    FisActive->setCaption(QStringLiteral("Urządzenie fiskalne &aktywne"));
    FisActive->move(180, 240, 4200, 285);
    const char* listLabels[2] = {"Używane &urządzenie fiskalne:", "Numer &portu COM"};
    for (int i = 0; i < 2; ++i) {
        ListaLabel[i] = add<forms::Label>(QStringLiteral("ListaLabel"), i, Panel);
        ListaLabel[i]->setCaption(QString::fromUtf8(listLabels[i]));
        ListaLabel[i]->move(180, 720 + i * 720, 4200, 255);
    }
    // The lists are numbered from 1: the device type and the port. Entry 0 stays null.
    Lista[0] = nullptr;
    for (int i = 1; i <= 2; ++i) {
        Lista[i] = add<forms::ComboBox>(QStringLiteral("Lista"), i, Panel);
        Lista[i]->setStyle(2);
        Lista[i]->move(180, 990 + (i - 1) * 720, i == 1 ? 4500 : 1800, 315);
    }
    for (const char* d : {"Drukarka PosNet DF301 (lub zgodna)", "Drukarka Elzab FP-600 (lub zgodna)"})
        Lista[1]->addItem(QString::fromUtf8(d));
    for (int p = 1; p <= 4; ++p) Lista[2]->addItem(QStringLiteral("Com %1").arg(p));
    const char* options[2] = {"&Wymagane potwierdzenie fiskalizacji", "Automatyczne otwieranie &szuflady"};
    for (int i = 0; i < 2; ++i) {
        FisOpt[i] = add<forms::CheckBox>(QStringLiteral("FisOpt"), i, Panel);
        FisOpt[i]->setCaption(QString::fromUtf8(options[i]));
        FisOpt[i]->move(180, 2280 + i * 360, 5400, 285);
    }
    FisFlag = add<forms::Label>(QStringLiteral("FisFlag"), -1, Panel);
    FisFlag->setAlignment(2);
    FisFlag->move(4560, 240, 2220, 315);
    FisFlag->setVisible(false);
    FisSpecial = add<forms::CommandButton>(QStringLiteral("FisSpecial"), -1, Panel);
    FisSpecial->setCaption(QStringLiteral("&Funkcje specjalne dla urządzenia"));
    FisSpecial->setTag(QStringLiteral("FB<C=FISSPECIAL><P 0><H 214>"));
    FisSpecial->move(180, 3480, 4200, 405);
    FisSpecial->onClick = [] { fis__SpecialMenu(); };
    Panel->setTab(0);

    // Switching the device on tests the port straight away, switching it off closes the port and
    // hides the result. The device type can be changed only while the device is off, hence the
    // list is disabled in the other case.
    FisActive->onClick = [this] {
        if (loading) return;
        if (FisActive->value() != 0) {
            testDevice();
        } else {
            fis__ClosePort();
            FisFlag->setVisible(false);
        }
        Lista[1]->setEnabled(FisActive->value() == 0);
    };
    // Another port is tried at once, but only for an active device; otherwise the choice just
    // waits.
    Lista[2]->onClick = [this] {
        if (!loading && FisActive->value() != 0) testDevice();
    };
    Lista[1]->onClick = [this] {
        if (loading) return;
        // Device types count from 1 and list rows from 0, so row 1 selects type 2.
        fis__SetDevice(static_cast<std::int16_t>(Lista[1]->listIndex() + 1));
        fis__SetComm(nullptr); // the driver takes the program's one serial port
    };
    // Opening the fiscal tab refreshes the connection flag, so it reflects the device now and not
    // at the last visit.
    Panel->onSwitch = [this](int) {
        if (loading || Panel->tab() != 2) return;
        if (FisActive->value() != 0)
            testDevice();
        else
            FisFlag->setVisible(false);
    };

    // Keeps the load step set by the base class and runs it first; assigning onLoad alone would
    // drop it.
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        // Raised before the tab and lists are set, so that choosing a row does not set a device or
        // test a port.
        loading = true;
        Panel->setTab(0);
        const int type = fis__SetDevice(0);
        // Types 1 and 2 select rows 0 and 1; another answer falls back to row 0.
        Lista[1]->setListIndex(type >= 1 && type <= 2 ? type - 1 : 0);
        Lista[2]->setListIndex(0);
        // The fiscal tab opens only to users holding right 16.
        Panel->setTabEnabled(2, a4hasRight(16));
        // Has to come before the fill, since addRow takes its texts from printTab.
        PrintTab_Load();
        PrintTab_Fill();
        loading = false;
    };
}

// Builds one grid row from a slot's text. For a slot holding "F, A, B" the file cell is "F" and
// the printer cell "A / B"; without printers the latter shows "(domyślna)". A kind without a slot
// gets number 0 and empty items, and changeCurrent will not open it.
void SetDruk::addRow(const QString& kind, bool copy, bool second)
{
    const int slot = app_PrintIndex(kind, second ? 2 : 1);
    QString name = df4kindText(kind, 0).trimmed();
    if (second) name += QStringLiteral(" (global)");
    const QString s = slot > 0 ? printTab[size_t(slot)] : QString();
    const QString main = prnItem(s, 2), copyPrinter = prnItem(s, 3);
    QString printers = (main.isEmpty() ? QStringLiteral("(domyślna)") : main) + QLatin1Char(' ');
    if (!copyPrinter.isEmpty()) printers += QStringLiteral("/ ") + copyPrinter;
    // Tabs separate the cells. The first cell carries the slot number, with "x" for a kind that
    // has a copy printer; changeCurrent reads it back from there, so its form must match
    // slotOfCell.
    PrintTab->addItem(QString::number(slot) + (copy ? QStringLiteral("x") : QString()) + QLatin1Char('\t') + name
                      + QLatin1Char('\t') + prnItem(s, 1) + QLatin1Char('\t') + printers);
}

// Rebuilds the whole table from printTab. It starts from a heading and one blank row, appends the
// kinds after them and ends on the first data row, so a caller that wants its old position has to
// restore it.
void SetDruk::PrintTab_Fill()
{
    forms::Grid& g = *PrintTab;
    g.setRedraw(false);
    g.setRows(2);
    g.setCols(4);
    g.setFixedRows(1);
    g.setFixedCols(0);
    // The slot column is kept one unit wide: its text is needed by the code, not by the user.
    const int widths[4] = {1, 1500, 900, 3900};
    const char* heads[4] = {"", " Dokument", " Plik", " Drukarka"};
    for (int c = 0; c < 4; ++c) {
        g.setColWidth(c, widths[c]);
        g.setRow(0);
        g.setCol(c);
        g.setText(QString::fromLatin1(heads[c]));
        g.setRow(1);
        g.setText(QString());
    }
    for (const PrintRow& r : kPrintRows) addRow(QString::fromLatin1(r.kind), r.copy, r.second);
    // The blank row under the heading goes only now, when real rows stand behind it.
    g.removeItem(1);
    g.setRow(1);
    g.setCol(1);
    g.setRedraw(true);
}

// Edits one slot in a window of its own and returns 0 when it was changed, 1 when the user
// cancelled and 2 when the slot number or the file name was refused. The slot's text is replaced
// only in the first case.
int SetDruk::PrintTab_Edit(const QString& slotCell, const QString& kindName)
{
    const int slot = slotOfCell(slotCell);
    if (slot <= 0 || slot > kPrintSlots) return 2;
    const bool copy = slotCell.contains(QLatin1Char('x'));
    QString& s = printTab[size_t(slot)];
    // The list is fetched once and serves both for filling the boxes and for reading the choice,
    // so the indexes keep pointing at the same printers.
    const std::vector<InstalledPrinter> printers = prn__Installed();
    SetDrukFile f;
    f.setCaption(QStringLiteral("Ustawiena wydruku (") + kindName + QStringLiteral(")"));
    f.load();
    fillPrinters(*f.PrintCombo[0], printers, prnItem(s, 2));
    if (copy) fillPrinters(*f.PrintCombo[1], printers, prnItem(s, 3));
    f.PrintCombo[1]->setVisible(copy);
    f.PrintLabel[1]->setVisible(copy);
    f.RapFile->setText(prnItem(s, 1));
    int result = 1;
    if (showSettingsForm(f)) {
        const QString file = f.RapFile->text().trimmed();
        if (file.isEmpty()) {
            ib7msg(QStringLiteral("Niepoprawna nazwa pliku. Zmiany nie zostały przyjęte..."), 48);
            result = 2;
        } else {
            // Entry 0 is the default printer and gives an empty name; entry i stands for
            // printers[i - 1].
            auto chosen = [&printers](forms::ComboBox& list) {
                const int i = list.listIndex();
                return i >= 1 && i <= int(printers.size()) ? printers[size_t(i - 1)].device.trimmed() : QString();
            };
            const QString main = chosen(*f.PrintCombo[0]);
            const QString copyPrinter = copy ? chosen(*f.PrintCombo[1]) : QString();
            QString v = file;
            if (!main.isEmpty()) v += QStringLiteral(", ") + main;
            // A copy printer without a main one needs an empty second item, or it would be read
            // back as the main printer: "F, , B" keeps B in third place, while with main printer A
            // the text is "F, A, B".
            if (!copyPrinter.isEmpty())
                v += (main.isEmpty() ? QStringLiteral(", , ") : QStringLiteral(", ")) + copyPrinter;
            s = v;
            appSettings.printSlotsChanged = true;
            result = 0;
        }
    }
    f.unload();
    return result;
}

// Opens the current row for editing. Reading a cell means moving the grid's current column, so the
// user's column is put back before the edit window appears.
void SetDruk::changeCurrent()
{
    forms::Grid& g = *PrintTab;
    const int row = g.row(), col = g.col();
    // Row 0 is the heading and has no slot.
    if (row < 1 || row >= g.rows()) return;
    g.setCol(0);
    const QString slotCell = g.text();
    g.setCol(1);
    const QString kindName = g.text();
    g.setCol(col);
    if (slotOfCell(slotCell) != 0 && PrintTab_Edit(slotCell, kindName) == 0) {
        // The refill moves the current cell to the first data row, so the row, column and
        // selection are set again afterwards.
        PrintTab_Fill();
        g.setRow(row);
        g.setCol(col);
        g.setSelStartRow(row);
        g.setSelEndRow(row);
        g.setSelStartCol(col);
        g.setSelEndCol(col);
    }
    g.setFocus();
}

// Puts the default files into the working table only; appSettings.Wydruk takes them over in
// PrintTab_Save when the window is confirmed.
void SetDruk::restoreDefaults()
{
    app_DefaultPrintFiles(printTab);
    PrintTab_Fill();
    appSettings.printSlotsChanged = true;
    PrintTab->setFocus();
}

// Box 8, the confirmation of automatic printing, is open only with box 0 on, and box 5, the
// separate original and copy, only with the preview in box 2 off. Disabling does not clear a box,
// so its value is still stored.
void SetDruk::applyRules()
{
    if (loading) return;
    DrukOpt[8]->setEnabled(DrukOpt[0]->value() != 0);
    DrukOpt[5]->setEnabled(DrukOpt[2]->value() == 0);
}

// Shows the outcome of a port test: green for a device that answers, grey for none.
void SetDruk::FisFlag_Show(bool answers)
{
    if (answers) {
        FisFlag->setBackColor(forms::rgb(0, 255, 0));
        FisFlag->setCaption(QStringLiteral("Urządzenie aktywne"));
    } else {
        FisFlag->setBackColor(forms::rgb(192, 192, 192));
        FisFlag->setCaption(QStringLiteral("Brak połączenia"));
    }
    FisFlag->setVisible(true);
}

// List rows count from 0 and ports from 1, so "Com 1" in row 0 tests port 1.
void SetDruk::testDevice() { FisFlag_Show(fis__TestPort(Lista[2]->listIndex() + 1)); }

SetDruk* setDrukShown() { return g_setDruk; }

void app_SetupPrint()
{
    AppSettings& s = appSettings;
    auto* f = new SetDruk();
    f->load();
    // The load step ends by lowering the flag, so it is raised again here; otherwise each value
    // set below would run applyRules on half-filled boxes.
    f->loading = true;
    for (const PrintSwitch& sw : kPrintSwitches) {
        bool on = false;
        if (sw.box == 1)
            on = s.SzybkiDruk;
        else if (sw.box == 2)
            on = s.PodgladWydruku;
        else if (sw.box == 5)
            on = (s.ParamWydruku & 8) == 0;
        else
            on = (s.ParamWydruku & sw.flag) != 0;
        f->DrukOpt[sw.box]->setValue(on ? 1 : 0);
    }
    // applyRules was silent during the filling, so its two rules are applied by hand, from the
    // settings.
    f->DrukOpt[5]->setEnabled(!s.PodgladWydruku);
    f->DrukOpt[8]->setEnabled((s.ParamWydruku & 1) != 0);
    f->loading = false;
    fis__ToDialog(*f);
    // Comes after fis__ToDialog, so that it goes by the state of FisActive after that call.
    f->Lista[1]->setEnabled(f->FisActive->value() == 0);
    if (showSettingsForm(*f)) {
        int flags = 0;
        for (const PrintSwitch& sw : kPrintSwitches) {
            const bool on = f->DrukOpt[sw.box]->value() != 0;
            // Box 5 is stored the other way round, as in the reading above: bit 8 set means the
            // box is clear. With boxes 0 and 4 checked and box 5 clear, and no other flag, the
            // word is 1 + 4 + 8 = 13.
            if (sw.box == 5) {
                if (!on) flags |= 8;
            } else if (sw.flag != 0 && on) {
                flags |= sw.flag;
            }
        }
        // The flags add up to at most 1005, so the narrowing to 16 bits loses nothing.
        s.ParamWydruku = static_cast<std::int16_t>(flags);
        s.SzybkiDruk = f->DrukOpt[1]->value() != 0;
        s.PodgladWydruku = f->DrukOpt[2]->value() != 0;
        fis__FromDialog(*f);
        // The slots go into the settings before app_SettingsToEngine passes the settings on.
        PrintTab_Save();
        app_SettingsToEngine();
    }
    f->unload();
    delete f;
}
