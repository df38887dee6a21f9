/*
 * Builds the window that asks for an inserted column's parameters and keeps its layout. The
 * constructor makes the controls once and sets the handlers, while each load refills the warehouse
 * list. Activation and resizing go through arrangePanels, which stacks the visible panels and then
 * calls fitTitleWidth, as the width bar does directly. A changed period box or warehouse is
 * reported through onParamsChanged, and chosenWarehouse turns the selected row into an id.
 */
#include "programs/towary/AddColParam.h"

#include "programs/towary/TowSel.h"

#include "trade/T3_MAG.h"

#include "data/BQ_FILE.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

namespace {

constexpr int kAddColParamNumber = 7;

} // namespace

AddColParam::AddColParam() : Form(QStringLiteral("AddColParam"))
{
    setCaption(QStringLiteral("Parametry wstawianej kolumny"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    setControlBox(false);
    setKeyPreview(true);
    Panel[0] = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel[0]->move(0, 0, 4200, 2610);
    for (int i = 1; i <= 3; ++i) Panel[size_t(i)] = add<forms::Panel3D>(QStringLiteral("Panel"), i, Panel[0]);
    Panel[1]->move(60, 75, 4080, 780);
    Panel[2]->move(60, 885, 4080, 420);
    Panel[3]->move(60, 1335, 4080, 1140);
    auto label = [&](int i, forms::Control* in, const char* text, int x, int y, int w) {
        Label1[size_t(i)] = add<forms::Label>(QStringLiteral("Label1"), i, in);
        Label1[size_t(i)]->setCaption(QString::fromUtf8(text));
        Label1[size_t(i)]->move(x, y, w, 255);
    };
    label(0, Panel[1], "za okres od:", 60, 90, 1260);
    Label1[0]->setAlignment(1);
    label(4, Panel[1], "do:", 960, 450, 360);
    Label1[4]->setAlignment(1);
    // The empty middle entry only keeps the tags at the indexes of their boxes, 0 and 2.
    const char* serTags[] = {"I7 <P 0,1> <C 1,0,5,2,0,2><H 192>", "", "I7 <P 0,1> <C 2,0,5,5,1,0><H 193>"};
    for (int i : {0, 2}) {
        SerText[size_t(i)] = add<forms::TextBox>(QStringLiteral("SerText"), i, Panel[1]);
        SerText[size_t(i)]->setText(QStringLiteral("1"));
        SerText[size_t(i)]->setTag(QString::fromLatin1(serTags[i]));
        SerText[size_t(i)]->move(1380, i == 0 ? 60 : 420, 1300, 300);
    }
    label(6, Panel[2], "&Magazyn:", 60, 90, 900);
    MagCombo = add<forms::ComboBox>(QStringLiteral("MagCombo"), -1, Panel[2]);
    MagCombo->setStyle(2);
    MagCombo->setTag(QStringLiteral("<P 0,2><H 197>"));
    MagCombo->move(1020, 60, 2980, 300);
    label(2, Panel[3], "&Opis kolumny:", 60, 90, 1500);
    AddOpis = add<forms::TextBox>(QStringLiteral("AddOpis"), -1, Panel[3]);
    AddOpis->setMultiLine(true);
    AddOpis->setScrollBars(2);
    AddOpis->setTag(QStringLiteral("<P 0,3><C 7,0,0,0,0,0><H 199>"));
    AddOpis->move(1620, 60, 2385, 600);
    label(10, Panel[3], "Szerokość:", 60, 780, 1000);
    AddScroll = add<forms::HScrollBar>(QStringLiteral("AddScroll"), -1, Panel[3]);
    AddScroll->setMin(1);
    AddScroll->setMax(500);
    AddScroll->setSmallChange(5);
    AddScroll->setLargeChange(50);
    AddScroll->setValue(60);
    AddScroll->setTag(QStringLiteral("<P 0,3><H 200>"));
    AddScroll->move(1620, 750, 2385, 255);
    tw_AddCloseButtons(*this, QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 1,0><H 190><- 191>"),
                       QStringLiteral("FB<C=ANULUJ><K KEY_ESCAPE,0><M 1,1><H 111><- 111>"), msgFBut, msgFBut1, RetKey,
                       KeyCode);
    auto* stack = add<forms::Label>(QStringLiteral("ft7stackCtrl"));
    stack->setCaption(QStringLiteral("191,191"));
    stack->setVisible(false);
    auto* exception = add<forms::Label>(QStringLiteral("ft7exeptionCtrl"));
    exception->setCaption(QStringLiteral("ADDCOLPARAM"));
    exception->setVisible(false);
    fr7setupForm(*this, kAddColParamNumber);
    move(0, 0, 5640, 2610);
    // Sends key 13 down and up through the form's key handling, so the button acts as the Enter
    // key would.
    RetKey->onClick = [this] {
        int key = 13, shift = 0;
        fr7keyDown(*this, key, shift);
        fr7keyUp(*this, key, shift);
    };
    // Calling an empty std::function throws, hence the test for a caller that set none. A nonzero
    // evntSuppress holds the report back, so boxes can be filled without triggering it.
    auto changed = [this] {
        if (evntSuppress == 0 && onParamsChanged) onParamsChanged();
    };
    MagCombo->onClick = changed;
    for (int i : {0, 2}) {
        forms::TextBox* t = SerText[size_t(i)];
        t->onChange = changed;
        t->onGotFocus = [t] {
            t->setSelStart(0);
            t->setSelLength(int(t->text().size()));
        };
    }
    AddOpis->onGotFocus = [this] {
        AddOpis->setSelStart(0);
        AddOpis->setSelLength(int(AddOpis->text().size()));
    };
    AddScroll->onChange = [this] { fitTitleWidth(); };
    onLoad = [this] {
        forms::WaitCursor hourglass;
        kb7formLoad(*this);
        cr7formLoad(*this);
        ft7formLoad(*this);
        // The warehouses afresh from the list of this load.
        mag4SetOrder(true);
        // Rows of an earlier load go first, or they would be listed twice. Row 0 must stay the
        // entry for all warehouses, as chosenWarehouse relies on it.
        MagCombo->clear();
        MagCombo->addItem(QStringLiteral("(wyszystkie magazyny)"));
        int cursor = 1;
        for (QString text = mag4NextText(cursor, 2); !text.isEmpty(); text = mag4NextText(cursor, 2))
            MagCombo->addItem(text);
        // Preselects row 1, the first real warehouse; with no warehouses the list holds row 0
        // alone and nothing is selected here.
        if (MagCombo->listCount() > 1) MagCombo->setListIndex(1);
        kbfshowButton(*msgFBut);
        kbfshowButton(*msgFBut1);
    };
    // The handler set so far is copied before it is replaced; calling onActivate by name from
    // inside the new one would call itself without end.
    auto activated = onActivate;
    onActivate = [this, activated] {
        if (!visible()) return;
        if (activated) activated();
        arrangePanels();
        ut7topmostQuiet(*this);
    };
    onResize = [this] { arrangePanels(); };
    // Unloaded while active: its balloon goes with it, before the framework's own unload.
    auto unloaded = onUnload;
    onUnload = [this, unloaded](int& cancel) {
        fr7deactivate(*this);
        if (unloaded) unloaded(cancel);
    };
    auto moved = onMouseMove;
    onMouseMove = [moved](int button, int shift, double x, double y) {
        if (moved) moved(button, shift, x, y);
        fh7hideLater();
    };
}

void AddColParam::arrangePanels()
{
    // Setting the height and width below can raise onResize, which calls this method again; the
    // flag stops that inner run.
    if (reentry) return;
    reentry = true;
    const int p = forms::Screen::twipsPerPixelY();
    int y = 75;
    // Hidden panels take no room. With 15 twips to a pixel the tops come out as 75, 75 + 780 + 30
    // = 885 and 885 + 420 + 30 = 1335; with panel 2 hidden, panel 3 moves up to 885.
    for (int i = 1; i <= 3; ++i) {
        forms::Panel3D* panel = Panel[size_t(i)];
        if (!panel->visible()) continue;
        panel->setTop(y);
        y += panel->height() + 2 * p;
    }
    const int px = forms::Screen::twipsPerPixelX();
    msgFBut->move(Panel[0]->width() - px, 60);
    msgFBut1->move(Panel[0]->width() - px, 60 + msgFBut->height() + 60);
    Panel[0]->setHeight(std::max(y + 3 * p, msgFBut1->top() + msgFBut1->height() + 3 * p));
    setHeight(Panel[0]->height() + height() - scaleHeight());
    // Needs the new height, so it must follow the line above. A window at 7000 and 3000 high that
    // does not fit goes to 7000 - 3000 - 240 = 3760, which puts its bottom 240 above the old top.
    if (top() + height() > forms::Screen::height()) setTop(top() - height() - 240);
    setWidth(Panel[0]->width() + msgFBut->width() + width() - scaleWidth());
    reentry = false;
    fitTitleWidth();
}

void AddColParam::fitTitleWidth()
{
    const int w = AddScroll->value() * forms::Screen::twipsPerPixelY();
    // At 15 twips to a pixel the starting value 60 gives 900 + 210 = 1110. From 145 on (2175) the
    // box stays at 2385, where both branches meet, so its width does not jump.
    AddOpis->setWidth(w < 2175 ? w + 210 : 2385);
}

std::int32_t AddColParam::chosenWarehouse() const
{
    if (MagCombo->listIndex() <= 0) return 0;
    std::int32_t idm = 0;
    // The rows carry no id, so the warehouse number is read back from the row's text and looked up
    // for the current branch. A failed lookup gives -1, which callers must keep apart from 0 for
    // all warehouses.
    std::int32_t number = std::int32_t(ut7val(MagCombo->text()));
    QString name;
    return mag4Find(fl4.branchId, idm, number, name) == 0 ? idm : -1;
}
