/*
 * Creates the main document window control by control, restores its saved state, gives it its
 * pictures and keeps the single instance behind mainWindow(). The constructor follows a fixed
 * order: controls, menus, the window's own handlers, the framework's setup, and last the wrapping
 * of handlers which that setup may have installed. On load, loadSteps restores the size, the
 * options and the tab layout; app_LoadPictures later repeats the parts of the layout that depend
 * on picture sizes. Tags on the controls and menu entries carry commands as text, which the
 * framework's functions receive. app_ApplyRights hides or disables entries for missing rights, and
 * a separate small form starts repair operations.
 */
#include "programs/Dokument/MVTblFrm.h"

#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/settings.h"
#include "trade/opendok.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FP.h"
#include "ui/MV_FRM.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_C7.h"
#include "views/MV_G4EV.h"
#include "views/MV_LL7.h"

#include "data/BQ_FILE.h"
#include "programs/Dokument/services6.h"
#include "platform/forms/screen.h"

#include <algorithm>
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"

#include <QGuiApplication>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <QString>

using forms::Control;

namespace {
// The one main window. The pointer turns null by itself when the form is destroyed, so
// mainWindowExists stays correct whoever deletes it.
QPointer<DokTblFrm> g_window;

// One bound text box of the header: its index in DBText, the field and table it shows, the limit
// on typed text (0 sets none) and its tag.
struct HeaderField {
    int index;
    const char* field;
    int length;
    const char* tag;
};

// Rows are in order of creation, not of index: the first one makes DBText[1]. The indexes 0 to 14
// each occur once and must go on doing so, since the key handler loop in the constructor follows
// each pointer of the array without a test.
constexpr HeaderField kHeader[] = {
    {1, "NAZWA,OSOBY", 70, "C7<C 2, 15, 4, 4, 0, 14> <P 0,1> <H 54>"},
    {0, "NAZWASK,OSOBY", 20, "C7<C 4, 2, 9, 5, 0, 5><P 0,1><H 55>"},
    {8, "INDEKS,OSOBY", 6, "C7<C 14, 16, 11, 5, 2, 0> <P 0,1><H 62>"},
    {13, "035,OSOBY", 0, "C7<C 5, 2, 6, 11, 4,11> <P 0,1> <H 56>"},
    {7, "NIP,OSOBY", 0, "C7<C 11, 14, 6, 9, 5, 0><P 0,1> <H 61>"},
    {3, "KODMIASTO,OSOBY", 30, "C7<C 9, 4, 7, 6, 0, 6><P 0,1> <H 58>"},
    {2, "ULNR,OSOBY", 32, "C7<C 6, 5, 10, 7, 9, 0><P 0,1> <H 57>"},
    {4, "TEL,OSOBY", 40, "C7<C 7, 9, 12, 10, 0, 10><P 0,1> <H 59>"},
    {5, "FAX,OSOBY", 20, "C7<C 10, 6, 18, 12, 7, 0><P 0,1> <H 60>"},
    {12, "NUMER2,DOKUMENT", 20, "C7<C 15, 3, 2, 16, 0, 16> <P 0,1> <H 52>"},
    {10, "037,DOKUMENT", 0, "C7<C 12, 7, 30, 13, 0, 13> <P 0,1> <H 63>"},
    {14, "044,DOKUMENT", 0, "C7<C 18, 10, 30, 19, 13, 0><P 0,1><H 65>"},
    {11, "047,DOKUMENT", 0, "C7<C 21, 30, 3,30, 20, 0 ><P 0,1> <H 71>"},
    {9, "048,DOKUMENT", 0, "C7<C 19, 30, 20,30, 0,0 ><P 0,1,3><H 66>"},
    {6, "OPIS,DOKUMENT", 0, "C7<C 20, 19, 0,30, 0,21 ><P 0,1,3> <H 72>"},
};

// The label beside each header field, by the label's index and its design caption.
struct LabelText {
    int index;
    const char* text;
};
// Labels 21 and 23 have no row here and start without a caption; 21 is bound to a document field
// in the constructor.
constexpr LabelText kLabels[] = {
    {0, " Kupujący"},
    {1, " Skrót"},
    {3, "Miasto"},
    {4, " TEL."},
    {5, " FAX"},
    {6, " Ulica"},
    {8, " NIP"},
    {9, "  &Forma płat."},
    {10, "Termin płat."},
    {11, " Nr. faktury dost."},
    {12, "Data dok."},
    {2, " Śr. trans."},
    {13, " &Mag:"},
    {14, " Data wyst."},
    {15, " Grupa"},
    {16, "Rabat dla cen netto  "},
    {17, "Numer"},
    {18, "Suma"},
    {19, "Faktura VAT"},
    {20, "Zapłacono"},
    {22, "Masa cał.                         kg."},
    {7, " &Notatka"},
};

struct PocketTag {
    const char* tag;
};
// The position is the pocket number. Pocket n carries the command S followed by n + 1, and pockets
// 1 to 5 also name the keys F1 to F5 with modifier 4; pocket 0 has no key.
constexpr const char* kPocketTags[6] = {
    "FP <M 4,0> <P 4><C=S1>",
    "FP <M 4,1> <C=S2> <P 4><H 40><K KEY_F1,4> <* 1,SZUF1>",
    "FP <M 4,2> <C=S3> <P 4><H 41><K KEY_F2,4><* 1,SZUF2>",
    "FP <M 4,3> <C=S4> <P 4><H 42><K KEY_F3,4><* 1,SZUF3>",
    "FP <M 4,4> <C=S5> <P 4> <H 43><K KEY_F4,4><* 1,SZUF4>",
    "FP <M 4,5> <C=S6> <P 4> <H 44><K KEY_F5,4><* 1,SZUF5>",
};
// Tabs 1 to 9 carry the commands Z1 to Z9 and the keys F1 to F9 with modifier 2. Entry 0 belongs
// to a tab that is hidden at once, and 10 to 12 have neither command nor key.
constexpr const char* kTabTags[13] = {
    "<M 2, 0>",
    "FS <C=Z1><H 111><M 2, 2><K KEY_F1,2>",
    "FS <C=Z2><H 111><M 2, 2><K KEY_F2,2>",
    "FS <C=Z3><H 112><M 2, 3><K KEY_F3,2>",
    "FS <C=Z4><H 113> <M 2, 4><K KEY_F4,2>",
    "FS <C=Z5><H 114> <M 2, 4><K KEY_F5,2>",
    "FS <C=Z6><H 115> <M 2, 4><K KEY_F6,2>",
    "FS <C=Z7><K KEY_F7,2>",
    "FS <C=Z8><K KEY_F8,2>",
    "FS <C=Z9><K KEY_F9,2>",
    "FS",
    "FS",
    "FS",
};
// Entry 1 is for the button on the goods panel; the others stand in the status row. The
// constructor picks the parent by that same index, so the order matters.
constexpr const char* kInfoTags[6] = {
    "FB <C=DOKINFO> <H 33> <M 12,3> <P 0,6>",   "FB <C=EDITTOW> <H 17> <M 9,1><P 0,5>",
    "FB <C=SCROLL-> <H 30> <M 12,0> <P 0,6>",   "FB <C=SCROLL+> <H 31> <M 12,1> <P 0,6>",
    "FB <C=SCROLLEND> <H 32> <M 12,2> <P 0,6>", "FB <C=EDITMEMO> <H 34> <M 12,4> <P 0,6>",
};

} // namespace

DokTblFrm::DokTblFrm() : forms::Form(QStringLiteral("MVTblFrm"))
{
    setCaption(QStringLiteral("Dokumenty"));
    setBorderStyle(forms::borderStyle::Sizable);
    // Panel(0) is the main area: the goods panel, the document panel and the status row;
    // Panel(2) the strip of kind tabs, Panel(4) the pocket column.
    for (int i : {0, 2, 4}) Panel[i] = add<forms::Panel3D>(QStringLiteral("Panel"), i);
    // These three stand on Panel[0] and can be made only after it. Panel[3] follows later for the
    // same reason, as its parent is Panel[1].
    for (int i : {5, 1, 6}) Panel[i] = add<forms::Panel3D>(QStringLiteral("Panel"), i, Panel[0]);
    Panel[0]->move(540, 345, 11000, 7000);
    Panel[1]->move(600, 100, 9000, 6400);
    Panel[2]->move(540, 0, 11000, 360);
    Panel[4]->move(11500, 360, 600, 2400);
    Panel[5]->move(90, 105, 2985, 6400);
    Panel[6]->move(600, 6500, 9000, 360);
    Spy = add<forms::Label>(QStringLiteral("Spy"), Panel[6]);
    Spy->move(60, 30, 300, 285);
    IconBox = add<forms::PictureBox>(QStringLiteral("IconBox"));
    IconBox->move(0, 0, 540, 7200);
    FastIcon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, IconBox);
    FastIcon0->setTag(QStringLiteral("F<C=SEEK,600,0,4000><M 0,0><K KEY_F2>"));
    FastButton0 = add<forms::Image>(QStringLiteral("FastButton"), 0);
    FastButton0->setTag(QStringLiteral("FB <C=OK> <H 20><M 1, 0> <K KEY_RETURN,1>"));
    FastButton0->move(11500, 2800, 600, 420);

    // The header.
    Tlo = add<forms::Label>(QStringLiteral("Tlo"), Panel[1]);
    Tlo->setBorderStyle(1);
    Shape1 = add<forms::Label>(QStringLiteral("Shape1"), 0, Panel[1]);
    Shape1->setBorderStyle(1);
    for (int i = 0; i < 20; ++i) {
        c7frame[i] = add<forms::Frame>(QStringLiteral("c7frame"), i, Panel[1]);
        c7frame[i]->setVisible(false);
    }
    Panel[3] = add<forms::Panel3D>(QStringLiteral("Panel"), 3, Panel[1]);
    // The sum, the paid amount and the weight stand in the box Panel(3).
    for (int i = 0; i < 24; ++i) {
        const bool inBox = i == 7 || i == 16 || i == 18 || (i >= 20 && i <= 23);
        c7Label[i] = add<forms::Label>(QStringLiteral("c7Label"), i, inBox ? Panel[3] : Panel[1]);
    }
    for (const LabelText& l : kLabels) c7Label[l.index]->setCaption(QString::fromUtf8(l.text));
    for (const HeaderField& f : kHeader) {
        DBText[f.index] = add<forms::TextBox>(QStringLiteral("DBText"), f.index,
                                              f.index == 6 || f.index == 9 ? Panel[3] : Panel[1]);
        DBText[f.index]->setDataField(QString::fromUtf8(f.field));
        DBText[f.index]->setTag(QString::fromUtf8(f.tag));
        if (f.length > 0) DBText[f.index]->setMaxLength(f.length);
    }
    const char* const medTags[3]
        = {"C7<C 3, 0, 16, 15, 15, 0> <P 0,1> <H 51>", "C7<C 13, 7, 30, 18, 12, 18><P 0,1> <H 64>",
           "C7<C 16, 3, 2, 2, 15, 0> <P 0,1> <H 53>"};
    // The document's own date (the issue date, shown once the document has its number), the
    // payment date, and the date of the outside document whose number DBText(12) holds.
    const char* const medFields[3] = {"046,DOKUMENT", "040,DOKUMENT", "DATA2,DOKUMENT"};
    for (int i = 0; i < 3; ++i) {
        DBMEdit[i] = add<forms::MaskEdBox>(QStringLiteral("DBMEdit"), i, Panel[1]);
        DBMEdit[i]->setTag(QString::fromUtf8(medTags[i]));
        DBMEdit[i]->setDataField(QString::fromUtf8(medFields[i]));
    }
    // Only entries 1, 3 and 4 get a label below. Entries 0 and 2 stay null, so code that walks the
    // array has to test for that.
    for (int i = 0; i < 5; ++i) DBLabel[i] = nullptr;
    DBLabel[4] = add<forms::Label>(QStringLiteral("DBLabel"), 4, Panel[1]);
    DBLabel[4]->setDataField(QStringLiteral("NUMER,DOKUMENT"));
    DBLabel[4]->setTag(QStringLiteral(" <P 0,1> <H 50>"));
    DBLabel[4]->setFontSize(9.75);
    DBLabel[4]->setFontBold(true);
    // The document's warehouse by its number, in the status row: a double click changes it.
    DBLabel[3] = add<forms::Label>(QStringLiteral("DBLabel"), 3, Panel[1]);
    DBLabel[3]->setTag(QStringLiteral("<P 0,1> <H 71>"));
    DBLabel[3]->setBorderStyle(1);
    DBLabel[3]->setAlignment(2);
    DBLabel[1] = add<forms::Label>(QStringLiteral("DBLabel"), 1, Panel[3]);
    DBLabel[1]->setDataField(QStringLiteral("043,DOKUMENT"));
    DBLabel[1]->setFontSize(12);
    DBLabel[1]->setFontBold(true);
    DBLabel[1]->setAlignment(1);
    c7Label[21]->setDataField(QStringLiteral("SPLATA,DOKUMENT"));
    c7Label[21]->setAlignment(1);
    c7Label[23]->setAlignment(1);
    c7Label[19]->setFontBold(true);
    c7Label[19]->setFontSize(12);
    c7Image0 = add<forms::Image>(QStringLiteral("c7Image"), 0, Panel[1]);
    c7Image0->setVisible(false);
    PajakPic = add<forms::Image>(QStringLiteral("PajakPic"), Panel[1]);
    PajakPic->setVisible(false);
    DokStatus0 = add<forms::Label>(QStringLiteral("DokStatus"), 0, Panel[1]);
    DokStatus0->setTag(QStringLiteral("<P 0,1> <H 70>"));
    DokStatus0->setBorderStyle(1);

    // The lines.
    DTable[0] = nullptr;
    DTable[1] = add<forms::Grid>(QStringLiteral("DTable"), 1, Panel[1]);
    DTable[1]->setTag(QStringLiteral("T<C 30, 31, 19, 0, 0, 0><G><P 0,1> <H 250>"));
    DTable[2] = add<forms::Grid>(QStringLiteral("DTable"), 2, Panel[1]);
    DTable[2]->setTag(QStringLiteral("T<C 31, 12, 30, 0, 0, 0><G><P 0,1><H 320>"));
    DTable[2]->setVisible(false);
    for (int i = 0; i < 3; ++i) {
        KorygImage[i] = add<forms::Image>(QStringLiteral("KorygImage"), i, Panel[1]);
        KorygImage[i]->setVisible(false);
    }

    // The totals per VAT rate.
    SumPanel = add<forms::Panel3D>(QStringLiteral("SumPanel"), Panel[1]);
    for (int i = 0; i < 5; ++i) {
        SumaN[i] = add<forms::Label>(QStringLiteral("SumaN"), i, SumPanel);
        WarVat[i] = add<forms::Label>(QStringLiteral("WarVat"), i, SumPanel);
        SumaB[i] = add<forms::Label>(QStringLiteral("SumaB"), i, SumPanel);
        for (forms::Label* l : {SumaN[i], WarVat[i], SumaB[i]}) l->setAlignment(1);
    }
    // Row 0 of the three columns is the line of document totals: net and gross are bound to fields
    // of DOKUMENT, while the VAT label gets no field here.
    SumaN[0]->setDataField(QStringLiteral("SNETTO,DOKUMENT"));
    SumaB[0]->setDataField(QStringLiteral("SBRUTTO,DOKUMENT"));
    SumPanel->move(0, 0, 4500, 1440);
    SumHead[0] = add<forms::Label>(QStringLiteral("SumHead"), 0, SumPanel);
    SumHead[0]->setCaption(QStringLiteral("suma netto"));
    SumHead[1] = add<forms::Label>(QStringLiteral("SumHead"), 1, SumPanel);
    SumHead[1]->setCaption(QStringLiteral("   suma VAT        suma brutto "));
    for (forms::Label* h : SumHead) h->setAlignment(1);
    for (int i = 0; i < 2; ++i) {
        StawkiVat[i] = add<forms::Label>(QStringLiteral("StawkiVat"), i, SumPanel);
        StawkiVat[i]->setTag(QStringLiteral(" <H 42>"));
    }
    StawkiVat[1]->setCaption(QStringLiteral("Razem"));
    StawkiVat[1]->setFontBold(true);
    Panel[3]->move(0, 0, 6000, 1440);
    DBText[6]->setMultiLine(true);

    // The goods panel.
    TowInfo = add<forms::Label>(QStringLiteral("TowInfo"), Panel[5]);
    TowInfo->setTag(QStringLiteral("<P 0,5><H 18>"));
    TowInfo->setFontBold(true);
    TowInfo->setWordWrap(true);
    TowLabel = add<forms::Label>(QStringLiteral("TowLabel"), Panel[5]);
    TowData = add<forms::Label>(QStringLiteral("TowData"), Panel[5]);
    // The values stand after runs of spaces on the captions' lines: both columns in one
    // face of fixed pitch, so that the runs reach past the captions and the lines agree.
    for (forms::Label* l : {TowLabel, TowData}) {
        l->setFontName(QStringLiteral("Liberation Mono"));
        l->setFontSize(7.5);
    }
    TowData->setTag(QStringLiteral("<P 0,5><H 19>"));
    TowData->setBackStyle(0);
    TowPic = add<forms::Image>(QStringLiteral("TowPic"), Panel[5]);
    TowPic->setTag(QStringLiteral("<P 0,5><H 15>"));
    for (int i = 0; i < 6; ++i) {
        InfoButton[i] = add<forms::Image>(QStringLiteral("InfoButton"), i, i == 1 ? Panel[5] : Panel[6]);
        InfoButton[i]->setTag(QString::fromUtf8(kInfoTags[i]));
    }
    add<forms::Image>(QStringLiteral("Reklama"), Panel[5])->setVisible(false);

    // The pockets and the kind tabs.
    for (int i = 0; i < 6; ++i) {
        FunPocket[i] = add<forms::Image>(QStringLiteral("FunPocket"), i, Panel[4]);
        FunPocket[i]->setTag(QString::fromUtf8(kPocketTags[i]));
        // The pockets all start on the same spot. stackPockets lines them up on load and again
        // once their pictures have given them another size.
        FunPocket[i]->move(0, 0, 600, 390);
    }
    LeftWall = add<forms::Image>(QStringLiteral("LeftWall"), Panel[2]);
    RightWall = add<forms::Image>(QStringLiteral("RightWall"), Panel[2]);
    for (forms::Image* w : {LeftWall, RightWall}) {
        w->setTag(QStringLiteral("FS <C=Z1><H 110><M 2, 1>"));
        w->setEnabled(false);
        w->move(0, 0, 120, 345);
    }
    add<forms::Image>(QStringLiteral("RightWall_noTm"), Panel[2])->setVisible(false);
    for (int i = 0; i < 13; ++i) {
        funSel[i] = add<forms::Image>(QStringLiteral("funSel"), i, Panel[2]);
        funSel[i]->setTag(QString::fromUtf8(kTabTags[i]));
        // As with the pockets, this is only a starting place; placeTabs sets the row from left to
        // right.
        funSel[i]->move(0, 0, 1020, 345);
    }
    funSel[0]->setVisible(false);
    FSWork = add<forms::PictureBox>(QStringLiteral("FSWork"));
    FSWork->setVisible(false);

    // The lookup panels and the print panel.
    for (int n = 0; n <= 2; ++n) ll7addPanel(*this, n);
    // The goods list's search line above its list.
    auto* search = add<forms::TextBox>(QStringLiteral("LLEdit"), 1, control(QStringLiteral("LibPanel"), 1));
    search->move(0, 0, 2985, 315);
    search->onChange = [] { app_GoodsSearchChanged(); };
    // The framework's hidden labels.
    auto* dde = add<forms::Frame>(QStringLiteral("DDEVar"));
    dde->setVisible(false);
    for (const char* n : {"PrivatLine", "actID"}) add<forms::Label>(QString::fromLatin1(n), dde);
    HotLine = add<forms::Label>(QStringLiteral("HotLine"), dde);
    RelLine0 = add<forms::Label>(QStringLiteral("RelLine"), 0, dde);
    TUndo = add<forms::Label>(QStringLiteral("TUndo"));
    TUndo->setVisible(false);
    for (const char* n : {"TitleWork", "StatusLine"}) add<forms::Label>(QString::fromLatin1(n))->setVisible(false);
    auto* dm7 = add<forms::Label>(QStringLiteral("dm7ctrl"));
    dm7->setTag(QStringLiteral("<H 1>"));
    dm7->setVisible(false);
    FndSrc = add<forms::TextBox>(QStringLiteral("FndSrc"));
    FndSrc->setTag(QStringLiteral("CX <C 1, 3, 3, 3, 0, 0>"));
    // Placed above the visible area instead of being hidden, because a hidden control could not
    // take the focus. ESCBut and RetBut are put out of sight to the left in the same way.
    FndSrc->move(0, -500, 300, 285);
    ESCBut = add<forms::CommandButton>(QStringLiteral("ESCBut"));
    ESCBut->setCaption(QStringLiteral("ESC"));
    ESCBut->move(-2000, 0, 600, 300);
    RetBut = add<forms::CommandButton>(QStringLiteral("RetBut"));
    RetBut->setCaption(QStringLiteral("RETURN"));
    RetBut->move(-2000, 400, 600, 300);
    Timer1 = add<forms::Timer>(QStringLiteral("Timer1"));
    Timer1->setEnabled(false);
    Timer1->setInterval(500);

    // The menus.
    auto menu = [this](const char* name, const char* caption, forms::Menu* parent = nullptr) {
        auto* m = parent ? add<forms::Menu>(QString::fromLatin1(name), parent)
                         : add<forms::Menu>(QString::fromLatin1(name));
        m->setCaption(QString::fromUtf8(caption));
        return m;
    };
    // An entry that presses the first fast icon whose Tag holds `text`.
    auto icon = [this](forms::Menu* m, const char* text) {
        const QString t = QString::fromUtf8(text);
        // The icon is looked up at the click, not now, so the fast icons may be built or rebuilt
        // after the menus.
        m->onClick = [this, t] { fi7press(*this, t); };
    };
    // An entry run as a menu command through the hidden carrier.
    auto command = [this](forms::Menu* m, const char* tag, int help) {
        // The text is copied into the handler as a QString, because the handler runs long after
        // this call has returned.
        const QString t = QString::fromUtf8(tag);
        m->onClick = [this, t, help] { fr7menuCommand(*this, help, t); };
    };
    mnuAplikacja = menu("mnuAplikacja", "&Aplikacja");
    mnuView = menu("mnuView", "&Pokaż raport...    F8", mnuAplikacja);
    icon(mnuView, "=VIEW");
    mnuPrint = menu("mnuPrint", "&Drukuj raport...   F9", mnuAplikacja);
    icon(mnuPrint, "=PRINT");
    mnuLine1 = menu("mnuLine1", "-", mnuAplikacja);
    mnuO = menu("mnuO", "O programie ...", mnuAplikacja);
    mnuO->setVisible(false);
    mnuZamknij = menu("mnuZamknij", "&Zamknij             F12", mnuAplikacja);
    icon(mnuZamknij, "=CLOSE");

    mnuEdycja = menu("mnuEdycja", "&Edycja");
    mnuHistAddDok = menu("mnuHistAddDok", "Zapamiętaj &dokument    CTR++", mnuEdycja);
    command(mnuHistAddDok, "M<C HISTADD>", 0);
    mnuSaveTow = menu("mnuSaveTow", "&Zapamiętaj towary z dokumentu", mnuEdycja);
    command(mnuSaveTow, "M<C SAVETOW>", 0);
    mnuLoadTow = menu("mnuLoadTow", "&Wczytaj towary na dokument...", mnuEdycja);
    command(mnuLoadTow, "M<C LOADTOW>", 0);
    mnuAddTow = menu("mnuAddTow", "Dopisz &nowy towar        CTR+O", mnuEdycja);
    icon(mnuAddTow, "<7>");
    mnuEditTow = menu("mnuEditTow", "&Edytuj wskazywany towar...", mnuEdycja);
    command(mnuEditTow, "FB<C EDITTOW>", 0);
    mnuEdDelete = menu("mnuEdDelete", "&Skasuj/Odkasuj towar      F5", mnuEdycja);
    icon(mnuEdDelete, "<2>");

    mnuDane = menu("mnuDane", "Da&ne");
    mnuSeekDok = menu("mnuSeekDok", "&Wyszukiwanie dokumentów     F2", mnuDane);
    icon(mnuSeekDok, "<0>");
    mnuSeek = menu("mnuSeek", "Lista &dokumentów                    F3", mnuDane);
    icon(mnuSeek, "<8>");
    mnuTowInfo = menu("mnuTowInfo", "&Informacja o stanach ...            CTR+Y", mnuDane);
    command(mnuTowInfo, "M<C TOWINFO>", 0);
    mnuTowInfoPic = menu("mnuTowInfoPic", "&Obrazy i dzwięki...                     ALT+Y", mnuDane);
    command(mnuTowInfoPic, "M<C TOWINFOPIC>", 0);
    mnuOsInfo = menu("mnuOsInfo", "Informacja o &kontrahencie ...    CTR+I", mnuDane);
    icon(mnuOsInfo, "<3>");
    mnuEditInfo = menu("mnuEditInfo", "Informacja o &edycji dokumentu ...", mnuDane);
    command(mnuEditInfo, "M<C=DOKINFO>", 0);
    mnuGoodsFind = menu("mnuGoodsFind", "&Przeszukiwanie towarów...         CTR+V", mnuDane);
    command(mnuGoodsFind, "M<C GOODSFIND>", 0);
    mnuPartyFind = menu("mnuPartyFind", "Przeszukiwanie kontra&hentów... CTR+X", mnuDane);
    command(mnuPartyFind, "M<C PARTYFIND>", 0);

    mnuDokumenty = menu("mnuDokumenty", "&Dokumenty");
    mnuInneDok = menu("mnuInneDok", "Inne &dokumenty ...", mnuDokumenty);
    // A submenu that nothing fills: an empty entry would open onto nothing.
    mnuInneDok->setVisible(false);
    mnuArch = menu("mnuArch", "&Archiwalne...", mnuDokumenty);
    // Hides the whole submenu. Its two entries are still created and wired, so making this one
    // entry visible is enough to bring them back.
    mnuArch->setVisible(false);
    mnuArchNew = menu("mnuArchNew", "&Wystawienie nowego", mnuArch);
    command(mnuArchNew, "M<C MArchNew>", 200);
    mnuArchNum = menu("mnuArchNum", "&Nadanie numeru", mnuArch);
    command(mnuArchNum, "M<C MArchNum>", 201);
    mnuNoChckNew = menu("mnuNoChckNew", "Bez &rezerwacji...", mnuDokumenty);
    command(mnuNoChckNew, "M<C MNOCHCKNEW>", 202);
    mnuNoChckNew->setVisible(false);
    mnuPrzecNew = menu("mnuPrzecNew", "Globalna &przecena...", mnuDokumenty);
    command(mnuPrzecNew, "M<C PRZECENA>", 0);
    mnuPrintRep = menu("mnuPrintRep", "Powtórny &wydruk", mnuDokumenty);
    command(mnuPrintRep, "M<C MPRINTREP>", 0);
    mnuExport = menu("mnuExport", "&Eksport dokumentu", mnuDokumenty);
    command(mnuExport, "M<C EXPORT>", 0);
    mnuImport = menu("mnuImport", "&Import dokumentów", mnuDokumenty);
    command(mnuImport, "M<C IMPORT>", 0);
    mnuPZChange = menu("mnuPZChange", "&Zmiana parametrów przyjęcia PZ/PC", mnuDokumenty);
    command(mnuPZChange, "M<C ROZPZCHANGE>", 0);
    mnuPZDokChange = menu("mnuPZDokChange", "Zmi&ana dok. dostawcy na PZ/PC", mnuDokumenty);
    command(mnuPZDokChange, "M<C ROZPZDOKCHANGE>", 0);
    mnu_ParKlient = menu("mnu_ParKlient", "&Klient do paragonu...        CTR+L", mnuDokumenty);
    command(mnu_ParKlient, "M<C=PARKLIENT>", 0);
    mnuMChange = menu("mnuMChange", "Zmiana &magazynu            CTR+M", mnuDokumenty);
    command(mnuMChange, "M<C MCHANGE>", 205);
    mnuNoVat = menu("mnuNoVat", "Dokument &nievatowski...", mnuDokumenty);
    command(mnuNoVat, "M<C NOVAT>", 0);
    mnuGen = menu("mnuGen", "Generator...", mnuDokumenty);

    mnuOpcje = menu("mnuOpcje", "&Opcje");
    mnuSetupParams = menu("mnuSetupParams", "Parametry &dokumentów...", mnuOpcje);
    command(mnuSetupParams, "M<C DOKPARAMS>", 207);
    mnuSetupProg = menu("mnuSetupProg", "Parametry programu...", mnuOpcje);
    command(mnuSetupProg, "M<C APPPARAMS>", 207);
    mnuSetupDok = menu("mnuSetupDok", "&Tworzenie i rozliczanie dokumentów...", mnuOpcje);
    command(mnuSetupDok, "M<C SetupDok>", 204);
    mnuSetupPZ = menu("mnuSetupPZ", "Parametry prz&yjmowania towaru...", mnuOpcje);
    command(mnuSetupPZ, "M<C SetupPZ>", 0);
    mnuSetupPrint = menu("mnuSetupPrint", "&Drukowanie dokumentów...", mnuOpcje);
    command(mnuSetupPrint, "M<C SetupPrint>", 208);

    mnuPreferencje = menu("mnuPreferencje", "&Preferencje");
    mnu_ShowTow = menu("mnu_ShowTow", "Pokazuj &panel towarów        CTR+T", mnuPreferencje);
    command(mnu_ShowTow, "M<C=SHOWTABLE>", 213);
    // Only a default. loadSteps replaces this mark, and the one on mnuFION, with the saved
    // settings.
    mnu_ShowTow->setChecked(true);
    mnuShowDel = menu("mnuShowDel", "Pokazuj &skasowane towary", mnuPreferencje);
    mnuShowDel->setVisible(false);
    mnuShowDel->onClick = [this] {
        // The mark is flipped first and the table then gets the opposite value: checked passes 0
        // to z4hideDeleted, unchecked passes 1. With no table open only the mark changes.
        mnuShowDel->setChecked(!mnuShowDel->checked());
        if (hTowDok > 0) z4hideDeleted(hTowDok, mnuShowDel->checked() ? 0 : 1);
    };
    mnuFION = menu("mnuFION", "Pokazuj podręczne &ikony", mnuPreferencje);
    command(mnuFION, "M<C FION><% LAYOUT>", 212);
    mnuFION->setChecked(true);
    mnuSmall = menu("mnuSmall", "&Drobna czcionka w tabelach", mnuPreferencje);
    command(mnuSmall, "M<C SMALL_FONTS>", 215);

    // The handlers of the window's own.
    // The work of "Zmiana magazynu", while that item may be chosen.
    DBLabel[3]->onDblClick = [this] {
        if (mnuMChange->enabled()) app_Command(QStringLiteral("MCHANGE"));
    };
    TowPic->onClick = [this] { fr7menuCommand(*this, 0, QStringLiteral("M<C TOWINFOPIC>")); };
    ESCBut->onClick = [this] {
        // fr7keyDown takes both values by reference and may change them, so they need variables of
        // their own. 27 is Escape; the button below does the same with 13, Enter.
        int k = 27, s = 0;
        fr7keyDown(*this, k, s);
    };
    RetBut->onClick = [this] {
        int k = 13, s = 0;
        fr7keyDown(*this, k, s);
    };
    FndSrc->onGotFocus = [this] {
        Control* finder = control(QStringLiteral("LibPanel"), 2);
        // The box lies outside the visible area, so the focus is passed on to the first date box;
        // otherwise the user would type into something unseen. It may keep the focus while lookup
        // panel 2 is open or dokBusy is set.
        if ((finder && finder->visible()) || dokBusy) return;
        DBMEdit[0]->setFocus();
    };
    // The header's bound boxes tell the bound form of every change: it starts the edit of
    // the record and opens the field's lookup list as the user types.
    for (forms::TextBox* t : DBText)
        if (t) t->onChange = [t] { c7change(*t); };
    for (forms::MaskEdBox* m : DBMEdit)
        if (m) m->onChange = [m] { c7change(*m); };
    for (forms::TextBox* t : DBText) {
        // The handler in place is copied before the slot is replaced. Enter becomes 0 and never
        // reaches it, so no line break gets into the text; other characters are passed on
        // unchanged.
        std::function<void(int&)> old = t->onKeyPress;
        t->onKeyPress = [old](int& a) {
            if (a == 13) {
                a = 0;
                return;
            }
            if (old) old(a);
        };
    }
    for (forms::Label* l : c7Label)
        if (l) l->onClick = [this] { DBText[9]->setFocus(); };
    // A press on a pocket opens the pocket it means (the lower part of one means the next);
    // the click that the release of that press gives is then already done.
    auto pressed = std::make_shared<int>(-1);
    for (int n = 0; n < 6; ++n) {
        FunPocket[n]->onMouseDown = [this, n, pressed](int, int, double x, double y) {
            // The pocket opened may differ from the pocket pressed. What is remembered is n, the
            // pressed one, because the click that follows comes to the image which took the press.
            const int chosen = pocketForPress(n, x, y, fp7current());
            *pressed = n;
            fr7click(*FunPocket[chosen]);
        };
    }
    for (int i = 1; i <= 2; ++i) {
        forms::Grid* g = DTable[i];
        g->onKeyUp = [this, g](int& k, int& s) {
            if (k == 13 && s == 1) {
                // Shift+Enter released in a table also goes down the key-down path. Copies are
                // passed, so whatever that path does to them leaves k and s intact for the key-up
                // call that follows.
                int kk = k, ss = s;
                fr7keyDown(*this, kk, ss);
            }
            fr7keyUp(*this, k, s);
        };
    }
    onResize = [] { app_ArrangeWindow(); };
    // Has to stand before the next loop, which wraps the click handlers that the pockets have
    // after this setup.
    fr7setupForm(*this, kMainFormNumber);
    for (int n = 0; n < 6; ++n) {
        std::function<void()> click = FunPocket[n]->onClick;
        FunPocket[n]->onClick = [n, pressed, click] {
            // The mark is compared and then cleared, so one press swallows exactly one click. A
            // press on pocket 2 stores 2; its click finds 2, resets the mark to -1 and does
            // nothing more. A click that comes without a press runs the wrapped handler.
            const bool byPress = *pressed == n;
            *pressed = -1;
            if (!byPress && click) click();
        };
    }
    // The grids' cell editors, scroll bars, table labels, the fast list and the print
    // panel come from the grid layer.
    g4evSetupTableWindow(*this);
    TEdit[0] = nullptr;
    for (int i = 1; i <= 2; ++i) {
        // The cell editors are looked up, not added: they come from the call above and may be
        // null, hence the test before the tag is set.
        TEdit[i] = control(QStringLiteral("TEdit"), i);
        if (TEdit[i]) TEdit[i]->setTag(QString::fromUtf8(i == 1 ? "E<P 0,1><H 2>" : "E <P 0,1>"));
    }
    // The cast gives null both when there is no such control and when it is of another type, so
    // one test covers both cases.
    if (auto* sskip = dynamic_cast<forms::ScrollBar*>(control(QStringLiteral("SSkip"), 1))) {
        sskip->setMax(1000);
        sskip->setLargeChange(10);
        sskip->setTag(QStringLiteral("S"));
    }
    if (auto* list = control(QStringLiteral("PrintList"))) list->setTag(QStringLiteral("PL <H 13><R 29>"));
    fr7wireMainWindow(*this);
    // Taken after the last setup call, so loadSteps runs behind all load work attached so far and
    // has the final word on sizes and marks.
    std::function<void()> loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        loadSteps();
    };
}

// Restores the saved state in separate steps run one after another. Later steps rely on controls
// made in the constructor, not on the success of earlier steps, so one failure does not spoil the
// rest.
void DokTblFrm::loadSteps()
{
    // Every step is reported and skipped when it fails.
    auto step = [](const std::function<void()>& f) {
        // An exception leaves the rest of its own step undone and the next step still runs. The
        // text of the error is shown when it derives from std::exception; anything else gives the
        // bare prefix.
        try {
            f();
        } catch (const std::exception& e) {
            showPlainMessage(QStringLiteral("LOAD:5,") + QString::fromUtf8(e.what()));
        } catch (...) {
            showPlainMessage(QStringLiteral("LOAD:5,"));
        }
    };
    step([this] { gridTables.clear(); });
    step([this] {
        // With no usable saved size the window keeps the one it already has.
        if (fl4.winWidth <= 0 || fl4.winHeight <= 0) return;
        // A place saved on a larger screen (or a bad one) never makes the window start
        // larger than the screen or outside it.
        const int sw = forms::Screen::width(), sh = forms::Screen::height();
        int w = fl4.winWidth, h = fl4.winHeight, x = fl4.winX, y = fl4.winY;
        if (sw > 0 && sh > 0) {
            // The size must be cut before the position, because std::clamp needs an upper bound
            // that is not below the lower one, and sw - w would otherwise be negative. On a screen
            // 15000 wide a saved width of 20000 becomes 15000 with x = 0, while a width of 9000
            // saved at x = 8000 is moved back to 6000.
            w = std::min(w, sw);
            h = std::min(h, sh);
            x = std::clamp(x, 0, sw - w);
            y = std::clamp(y, 0, sh - h);
        }
        move(x, y, w, h);
    });
    // The window state it was left in: maximised comes back maximised, a minimised one
    // comes back normal.
    step([this] {
        if (fl4.winStyle != 1) setWindowState(fl4.winStyle == 2 ? 2 : 0);
    });
    step([this] {
        // One setting drives three things that have to agree: the goods list panel, the mark in
        // the menu and dokGoodsPanelShown. Change them together.
        if (Control* lib = control(QStringLiteral("LibPanel"), 1)) lib->setVisible(appSettings.TabelaTowarow);
        mnu_ShowTow->setChecked(appSettings.TabelaTowarow);
        IconBox->setVisible(appSettings.PodreczneIkony);
        mnuFION->setChecked(appSettings.PodreczneIkony);
        dokGoodsPanelShown = appSettings.TabelaTowarow;
    });
    step([this] {
        const QString title = QGuiApplication::applicationDisplayName();
        setCaption(title.isEmpty() ? QStringLiteral("Dokumenty") : title);
    });
    step([this] {
        for (forms::Image* b : InfoButton) fr7mouseUp(*b, 1, 0, 0, 0);
    });
    step([this] {
        for (forms::Label* l : {c7Label[19], DBLabel[4], DBLabel[1]}) l->setFontItalic(false);
    });
    step([this] {
        if (Control* dm7 = control(QStringLiteral("dm7ctrl"))) dm7->move(0, 0);
    });
    step([this] { stackPockets(); });
    step([this] {
        placeTabs();
        for (int i = 7; i <= 12; ++i) {
            // app_LoadPictures gives tabs 7 to 12 the same cell, 7 of strip 5, once the strips are
            // loaded; keep the two places in step.
            funSel[i]->setPicture(kbfstripCell(5, 7));
            funSel[i]->setEnabled(false);
        }
    });
    step([this] {
        mnuSmall->setChecked(appSettings.DrobnaCzcionka);
        // The setting works the other way round on the type: small print switched on means not
        // bold. The same holds for the labels below.
        for (int i = 1; i <= 2; ++i) DTable[i]->setFontBold(!appSettings.DrobnaCzcionka);
        for (forms::Label* l : {SumaN[0], WarVat[0], SumaB[0], DokStatus0}) l->setFontBold(!appSettings.DrobnaCzcionka);
    });
}

// Pocket 0 keeps its place and each following one starts where the one before it ends. Six pockets
// of 390 from top 0 end at 2340, which becomes the height of the column. Call it again whenever a
// pocket changes its height.
void DokTblFrm::stackPockets()
{
    for (int n = 1; n <= 5; ++n) FunPocket[n]->setTop(FunPocket[n - 1]->top() + FunPocket[n - 1]->height());
    Panel[4]->setHeight(FunPocket[5]->top() + FunPocket[5]->height());
}

// Lines up the tabs from the widths they have at the moment, so it must be called again after the
// tabs, the walls or the strip change size. Tab 0 takes no part.
void DokTblFrm::placeTabs()
{
    const int px = forms::Screen::twipsPerPixelX();
    // The work picture is two pixels wider and higher than a tab.
    FSWork->move(0, 0, funSel[1]->width() + 2 * px, funSel[1]->height() + 2 * px);
    // The first tab covers the last pixel of the left wall. With a wall 120 wide at 0 and 15 twips
    // to the pixel it starts at 105; tabs 1020 wide then put the second at 1125 and the third at
    // 2145.
    funSel[1]->setLeft(LeftWall->left() + LeftWall->width() - px);
    int x = funSel[1]->left() + funSel[1]->width();
    for (int i = 2; i <= 12; ++i) {
        funSel[i]->move(x, -15);
        x += funSel[i]->width();
    }
    // The right wall is measured from the panel's right edge, not from the last tab.
    RightWall->setLeft(Panel[2]->width() - RightWall->width());
}

// Finds the pocket meant by a press at x, y on pocket n while pocket open is the open one. Below
// 255 the press counts for the next pocket, except on the open pocket to the right of 105. With n
// = 2, y = 300 and open = 4 the answer is 3; with n = 3 open as well, x = 200 gives 3 and x = 50
// gives 4.
int DokTblFrm::pocketForPress(int n, double x, double y, int open)
{
    int chosen = n;
    if (y > 255 && n >= 1 && !(n == open && x > 105)) chosen = n + 1;
    // The answer stays within 1 to 5: the lower part of pocket 5 has no next one, and pocket 0
    // leads to 1 wherever it is pressed.
    if (chosen == 6) chosen = 5;
    if (chosen == 0) chosen = 1;
    return chosen;
}

void DokTblFrm::iconDrag(int index, int button, double y) { drag.move(*this, index, button, y); }

void DokTblFrm::iconDragEnd() { drag.end(); }

void DokTblFrm::wireFastIcons() { drag.wire(*this); }

// Follows the pointer without a test, so the window must have been created; ask mainWindowExists
// first where that is not certain.
DokTblFrm& mainWindow() { return *g_window; }
bool mainWindowExists() { return !g_window.isNull(); }

void mainWindowCreate()
{
    // A second call keeps the window that is already there, so it does no harm.
    if (!g_window) g_window = new DokTblFrm();
}

void mainWindowDestroyForTests()
{
    // Deleting a null pointer is allowed, so this may be called with no window.
    delete g_window.data();
    g_window = nullptr;
}

namespace {
constexpr int kKorygStrip = 13; // the correction markers' strip
} // namespace

// The strips are loaded even when there is no main window, because other windows draw their
// buttons from them too. Everything after the existence check fits the main window to the new
// pictures.
void app_LoadPictures()
{
    // Strip number, picture file and number of rows; each of these strips is cut into four
    // columns.
    struct OwnStrip {
        int strip;
        const char* file;
        int rows;
    };
    static const OwnStrip strips[] = {
        {0, "dok_icons.png", 10}, {1, "dok_buttons.png", 14}, {6, "dok_buttons2.png", 13},
        {7, "dok_settle.png", 2}, {9, "dok_goods.png", 2},    {12, "dok_status.png", 5},
    };
    for (const OwnStrip& s : strips) fbm7loadStrip(s.strip, QString::fromLatin1(s.file), s.rows, 4);
    // The OK and "Anuluj" buttons of the small and settings windows ("<M 3,0>", "<M 3,1>")
    // take the framework's button pictures: the program's own strip 1 holds none of them.
    fbm7loadStrip(3, QStringLiteral("buttons.png"), 6, 4);
    // The three correction markers side by side.
    fbm7loadStrip(kKorygStrip, QStringLiteral("dok_koryg.png"), 1, 3);
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    for (int i = 0; i < 3; ++i) {
        const QPixmap marker = kbfstripCell(kKorygStrip, i);
        // A cell that could not be had leaves the marker with its earlier picture and size.
        if (marker.isNull()) continue;
        w.KorygImage[i]->setPicture(marker);
        // Picture sizes are in pixels and control sizes in twips: a marker 20 pixels wide becomes
        // 300 at 15 twips to the pixel.
        w.KorygImage[i]->move(w.KorygImage[i]->left(), w.KorygImage[i]->top(),
                              marker.width() * forms::Screen::twipsPerPixelX(),
                              marker.height() * forms::Screen::twipsPerPixelY());
    }
    for (const char* name : {"FastButton", "FastIcon", "InfoButton", "FunPocket"})
        for (Control* c : w.controlArray(QString::fromLatin1(name))) kbfshowButton(*c);
    // The fast icons were lined up before they had their pictures' size: again.
    if (fi7count() > 0) fi7build(w);
    // The pockets and tabs take the size of their pictures: the column and the strip again.
    w.Panel[4]->setWidth(w.FunPocket[0]->width());
    w.stackPockets();
    const QPixmap tab = kbfstripCell(5, 7);
    if (!tab.isNull()) {
        const int tx = forms::Screen::twipsPerPixelX(), ty = forms::Screen::twipsPerPixelY();
        for (int i = 1; i <= 12; ++i) {
            // A tab picture of 68 by 23 pixels gives 1020 by 345 at 15 twips to the pixel, the
            // same size the constructor starts with.
            w.funSel[i]->setWidth(tab.width() * tx);
            w.funSel[i]->setHeight(tab.height() * ty);
            if (i >= 7) w.funSel[i]->setPicture(tab);
        }
        // Both walls are moved to the left edge here, so placeTabs has to follow: it sends the
        // right wall to its own end and measures the tabs and the left wall with their new sizes.
        for (forms::Image* wall : {w.LeftWall, w.RightWall}) wall->move(0, 0, 8 * tx, tab.height() * ty);
    }
    w.placeTabs();
}

// It only takes away: a missing right hides or disables an entry, while a right that is held
// changes nothing. Calling it again after rights have been widened therefore brings no entry back.
void app_ApplyRights()
{
    if (mainWindowExists()) {
        DokTblFrm& w = mainWindow();
        w.mnuGen->setVisible(false);
        if (!a4hasRight(43)) w.mnuSetupDok->setVisible(false);
        if (!a4hasRight(10)) w.mnuAddTow->setVisible(false);
        if (!a4hasRight(33)) w.mnuPrintRep->setVisible(false);
        if (!a4hasRight(91)) w.mnuPZDokChange->setVisible(false);
        // Both rights are needed; when either is missing the entry is disabled, not hidden.
        if (!a4hasRight(24) || !a4hasRight(25)) w.mnuInneDok->setEnabled(false);
        if (!a4hasRight(6)) {
            w.mnuView->setVisible(false);
            w.mnuPrint->setVisible(false);
            // The separator goes with the two report entries above it, or the menu would begin
            // with a line.
            w.mnuLine1->setVisible(false);
        }
    }
    // The two bits of the documents from re-pricings go together.
    if (appSettings.AutoDokument & (1024 | 2048)) appSettings.AutoDokument |= 1024 | 2048;
    app_SettingsToEngine();
    gp__ClearDokList();
}

// Builds the service window: a read-only text box for the document's data, a list of repair
// operations, a warning, and the buttons that run the chosen operation or close the window.
ServiceFrm::ServiceFrm() : forms::Form(QStringLiteral("ServiceFrm"))
{
    setCaption(QStringLiteral("Operacje serwisowe:"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    move(0, 0, 7200, 5400);
    DokInfo = add<forms::TextBox>(QStringLiteral("DokInfo"));
    DokInfo->setMultiLine(true);
    DokInfo->setScrollBars(2);
    DokInfo->setLocked(true);
    DokInfo->move(120, 120, 6840, 2700);
    Label1 = add<forms::Label>(QStringLiteral("Label1"));
    Label1->setCaption(QStringLiteral("&Operacje serwisowe:"));
    Label1->move(120, 2940, 3000, 255);
    OpList = add<forms::ComboBox>(QStringLiteral("OpList"));
    OpList->move(120, 3220, 6840, 315);
    // The position in the list is the operation number given to app_ServiceRepair, so the order of
    // these two entries must not change and a new one belongs at the end.
    OpList->addItem(QStringLiteral("Uaktualnienie obrotu, rozliczeń i stanów dla towarów z dokumentu"));
    OpList->addItem(QStringLiteral("Przeliczenie wartości dokumentu"));
    OpList->setListIndex(0);
    Label2 = add<forms::Label>(QStringLiteral("Label2"));
    Label2->setCaption(QStringLiteral("Uwaga !!!  Za nieodpowiedzialne skorzystanie z operacji serwisowych autorzy "
                                      "programu nie ponoszą żadnej odpowiedzialności !"));
    Label2->setWordWrap(true);
    Label2->setForeColor(forms::rgb(192, 0, 0));
    Label2->move(120, 3660, 6840, 555);
    for (int i = 0; i < 2; ++i) Key[i] = add<forms::CommandButton>(QStringLiteral("Key"), i);
    Key[1]->setCaption(QStringLiteral("&Wykonaj"));
    Key[1]->move(3720, 4380, 1500, 390);
    Key[0]->setCaption(QStringLiteral("&Zamknij"));
    Key[0]->move(5400, 4380, 1500, 390);
    // The window is only hidden, so its controls and the chosen operation are kept for the next
    // showing.
    Key[0]->onClick = [this] { hide(); };
    // The operation chosen in the list, by its index.
    Key[1]->onClick = [this] { app_ServiceRepair(std::max(0, OpList->listIndex())); };
}
