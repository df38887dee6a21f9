/*
 * Finds the records of a table whose ticked fields contain a typed text, ignoring case, and lists
 * them in a grid one batch at a time. The buttons and Enter lead to sk4Search, which fills the
 * rows through sk4ShowHit and leaves in the shared SeekState where the next scan begins. Events
 * are let through during the scan, so handlers can run in the middle of it; the running word keeps
 * them from starting a second one and carries the stop request. The profile must be set before
 * form() builds the window, because the constructor reads it.
 */
#include "trade/T_SEEKTH.h"

#include "trade/T3_TM.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/engine/c4.h"
#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QPointer>

#include <algorithm>

namespace seekth {

// Hits per scan. The grid has one row more for the headings, and the number is also appended to
// the caption of the continue button.
constexpr int kBatch = 20;

// Outlives the window: the form can be deleted and made anew while the options, the placement and
// the last search stay here.
struct SeekState {
    bool open = false;
    int running = 0;
    std::int32_t next = 1;
    // Running number of the last hit. It goes on across continuations and returns to 0 with a new
    // text, so the second full batch is numbered 21 to 40.
    int hit = 0;
    QString lastText;
    int lastOptions = 0;
    // The -1 values mean that no placement is known yet; onLoad then leaves the window where the
    // constructor put it.
    int left = -1, top = 300, width = -1, height = -1;
    int options = 0;
    bool onePrice = false;
    std::function<int()> delay;
    std::function<void(std::int32_t)> onRecord;
    SeekProfile prof;
};

SeekState& st()
{
    static SeekState s;
    return s;
}

// Becomes null by itself when the window is deleted, which is how sk4Search notices a deletion
// that happened while it let events through.
QPointer<SeekTh> g_form;

const SeekProfile& prof() { return st().prof; }
// The handle is read through the profile's pointer at each call, so a table opened after the
// profile was chosen is picked up.
dbHndl table() { return prof().table ? *prof().table : hTowHurt; }

// Gives 0 while the table is not open; callers that can do without a field test for a number above
// 0.
int fieldOf(const char* name) { return table() ? z4fieldNumber(table(), QString::fromLatin1(name)) : 0; }

QString countCaption()
{
    return prof().caption + QStringLiteral(" (") + QString::number(table() ? z4recCount(table()) : 0)
        + QStringLiteral(" pozycji)");
}

// An empty result means the optional field is not defined, and sk4InitGrid hides the field's box
// on it.
QString extraCaption(const char* name)
{
    QString caption;
    if (const int n = fl4extraFind(QString::fromLatin1(name))) {
        std::int16_t len = 0, index = 0;
        fl4extraField(n, caption, len, index);
    }
    return caption;
}

// The six boxes' bits.
constexpr int kBits[13] = {1, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 64, 128};

// Field boxes count only while visible, the stock and price boxes only in a goods profile. Boxes 0
// and 11 ticked, for example, give 1 + 64 = 65.
int boxOptions(const SeekTh& f)
{
    int o = 0;
    for (int i : {0, 1, 2, 3, 11, 12})
        if (f.SeekCheck[size_t(i)]->value() == 1 && (i < 4 ? f.SeekCheck[size_t(i)]->visible() : prof().goods))
            o |= kBits[i];
    return o;
}

void enableSearch(SeekTh& f)
{
    // During a scan the same button is the stop button and has to stay enabled whatever the text
    // and the boxes say.
    if (st().running) return;
    bool field = false;
    for (int i = 0; i < 4; ++i)
        if (f.SeekCheck[size_t(i)]->visible() && f.SeekCheck[size_t(i)]->value() == 1) field = true;
    // Needs at least one visible, ticked field box and a text that is not just blanks.
    f.Key[1]->setEnabled(field && !f.Text1->text().trimmed().isEmpty());
}

constexpr int kNumberLeast = 600; // the number column in a narrow window
constexpr int kNamesLeast = 1800; // what the name (and the address) columns keep at least

// The number column as wide as the number field holds: its length in digits of the
// grid's font with the cell's margins (kNumberLeast while the table is not open).
int numberWidth(const forms::Grid& g)
{
    // The goods table and the contractors' table keep the number in differently named fields.
    const int n = fieldOf(prof().goods ? "NRT" : "INDEKS");
    if (n <= 0) return kNumberLeast;
    const int len = ::f4len(::d4fieldJVB(dbData(table()), n));
    const QFontMetrics fm(g.widget()->font());
    return forms::Screen::toTwipsX(fm.horizontalAdvance(QString(std::max(0, len), QLatin1Char('0'))) + 8);
}

void resize(SeekTh& f)
{
    // Setting the width or height below can raise onResize again; the sizing flag cuts that
    // recursion. State 1 is the minimised window, which has no layout to work out.
    if (f.windowState() == 1 || f.sizing) return;
    f.sizing = true;
    if (f.width() < prof().minWidth) f.setWidth(prof().minWidth);
    if (f.height() < 3000) f.setHeight(3000);
    const int w = f.scaleWidth(), h = f.scaleHeight();
    if (prof().compact) {
        // A narrow window: the search button beside the text, the boxes in two columns across,
        // the bar, "Następne" and the close button along the bottom.
        const int key = 1300;
        f.Key[1]->move(w - 75 - key, 60, key, 375);
        f.Text1->move(f.Text1->left(), 90, std::max(900, w - 75 - key - 120 - f.Text1->left()), 315);
        const int half = w / 2;
        for (int i : {0, 1, 2, 3, 11, 12}) {
            const bool right = i == 1 || i == 3 || i == 12;
            // Boxes 0 to 3 fill rows 0 and 1 in pairs, boxes 11 and 12 share row 2. Box 3 gives
            // row 1 on the right, top 720; box 11 gives row 2 on the left, top 960.
            const int row = i < 4 ? i / 2 : 2;
            f.SeekCheck[size_t(i)]->move(right ? half : 120, 480 + 240 * row, right ? w - half - 120 : half - 180, 240);
        }
        f.Key[3]->move(w - 75 - key, h - 330, key, 300);
        f.Key[2]->move(w - 75 - 2 * key - 60, h - 330, key, 300);
        f.Panel0->move(75, h - 330, std::max(300, w - 75 - 2 * key - 60 - 60 - 75), 300);
        // Top and height both come from gridLess, so the grid ends at h - 410, just above the bar
        // at h - 330. With 1700 it starts at 1290, with 1410 at 1000.
        f.DTable->move(75, prof().gridLess - 410, std::max(600, w - 150), std::max(600, h - prof().gridLess));
    } else {
        const int keyWidth = f.Key[2]->width();
        f.Key[2]->move(w - 75 - keyWidth, h - 330);
        // The buttons at the right edge, the text box and the boxes' second column between.
        for (int i : {1, 3}) f.Key[size_t(i)]->setLeft(w - 75 - keyWidth);
        f.Text1->setWidth(std::max(900, w - 75 - keyWidth - 120 - f.Text1->left()));
        const int half = std::max(2300, (w - 75 - keyWidth - 120) / 2);
        for (int i : {1, 3, 12})
            f.SeekCheck[size_t(i)]->move(half, f.SeekCheck[size_t(i)]->top(),
                                         std::max(900, w - 75 - keyWidth - 120 - half), 240);
        for (int i : {0, 2, 11}) f.SeekCheck[size_t(i)]->setWidth(half - 180);
        f.Panel0->move(75, h - 330, std::max(300, w - 150 - keyWidth - 60), f.Panel0->height());
        // The top stays where the constructor put it, 1290; a profile with another gridLess moves
        // only the lower edge in this layout.
        f.DTable->move(75, f.DTable->top(), std::max(600, w - 150), std::max(600, h - prof().gridLess));
    }
    forms::Grid& g = *f.DTable;
    // What the columns leave of the grid keeps room for its vertical scroll bar.
    const int edge
        = std::max(150, forms::Screen::toTwipsX(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8));
    // The room of the number and the name (and the address) columns: the number column
    // widens up to its whole number as far as the names keep their least width, and the
    // names take what is left.
    const bool split = prof().splitNameAddress;
    // Column 4 is subtracted only when it has a fixed width (the price); in a split layout it is
    // one of the columns that share the room.
    const int room = g.width() - g.colWidth(0) - g.colWidth(3) - (split ? 0 : g.colWidth(4)) - edge;
    // With room 3000 and a number 1500 wide the column gets 3000 - 1800 = 1200 and the names 1800;
    // with room 2000 it gets its least 600. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp requires.
    const int number = std::clamp(room - kNamesLeast, kNumberLeast, std::max(kNumberLeast, numberWidth(g)));
    g.setColWidth(1, number);
    const int rest = room - number;
    if (split) {
        // Half to the name, half to the address.
        if (rest > 30) {
            g.setColWidth(2, rest / 2);
            // Subtracting the half instead of halving twice keeps the odd unit: a rest of 1001
            // becomes 500 and 501.
            g.setColWidth(4, rest - rest / 2);
        }
    } else if (rest > 0) {
        g.setColWidth(2, rest);
    }
    // Also replaces the progress text that a scan puts in the caption of a minimised window.
    f.setCaption(countCaption());
    f.sizing = false;
}

void clearRows(SeekTh& f)
{
    // Shrinking to the heading row first drops the old hits; the grid then grows back to a full
    // batch of empty rows.
    forms::Grid& g = *f.DTable;
    g.setRows(1);
    g.setRows(kBatch + 1);
    g.setFixedRows(1);
}

// The hit under the grid's current row: its goods number queued for the program.
void follow(SeekTh& f)
{
    SeekState& s = st();
    // sk4ShowHit moves the current cell as it writes, which raises the row handler for each cell;
    // the running test keeps those moves from queueing anything.
    if (s.running || f.following || !prof().follow) return;
    f.following = true;
    forms::Grid& g = *f.DTable;
    // Column 1 holds the goods number. It is empty in rows the batch did not fill, and then
    // nothing is queued and an earlier action stays queued.
    const QString number = g.row() > 0 ? g.cellText(g.row(), 1).trimmed() : QString();
    if (!number.isEmpty()) {
        const int delay = s.delay ? s.delay() : 750;
        // Actions still waiting are removed until none is left, so quick movement through the rows
        // positions the program only on the last one. The delay is 750 when no source is set.
        while (tim7delAction(QStringLiteral("SEEK_NRT")) > 0) { }
        tim7putDelayed(QStringLiteral("SEEK_NRT,") + number, delay);
    }
    f.following = false;
}

// The close button and F12: a program ends keeping the boxes, the goods program hides
// its window.
void endOrClose(bool keep)
{
    if (!prof().end) {
        sk4Close();
        return;
    }
    // The boxes are read while the window still exists, before the end callback takes over.
    if (keep) sk4KeepBoxes();
    prof().end(keep);
}

// Creates the window on first use. g_form has to be assigned before load(), because the onLoad
// handler calls sk4InitGrid, which returns at once while g_form is null.
SeekTh& form()
{
    if (!g_form) {
        g_form = new SeekTh();
        g_form->load();
    }
    return *g_form;
}

} // namespace seekth

// Builds the controls from the profile current at this moment. The positions are only a start:
// resize() lays the window out again from its real size.
SeekTh::SeekTh() : Form(seekth::prof().formName)
{
    using namespace seekth;
    const SeekProfile& p = prof();
    setCaption(p.caption);
    setKeyPreview(true);
    Label1 = add<forms::Label>(QStringLiteral("Label1"));
    Label1->setCaption(QStringLiteral("Szukany &tekst"));
    Label1->move(120, 135, 1300, 255);
    Text1 = add<forms::TextBox>(QStringLiteral("Text1"));
    Text1->move(1440, 90, 2900, 315);
    // The profile's nextCaption ends in an ampersand, so the appended batch size becomes "&20" and
    // its first digit the access key.
    const QString captions[4]
        = {QString(), QStringLiteral("&Szukaj"), p.nextCaption + QString::number(kBatch), p.closeCaption};
    for (int i = 1; i <= 3; ++i) {
        Key[size_t(i)] = add<forms::CommandButton>(QStringLiteral("Key"), i);
        Key[size_t(i)]->setCaption(captions[i]);
    }
    Key[1]->move(4440, 60, 1900, 375);
    Key[3]->move(4440, 480, 1900, 375);
    Key[2]->move(4440, 2970, 1900, 330);
    // Indexed by box number; the empty entries belong to numbers 4 to 10, for which no box is
    // made.
    const QPoint places[13]
        = {{120, 480}, {2300, 480}, {120, 720}, {2300, 720}, {}, {}, {}, {}, {}, {}, {}, {120, 960}, {2300, 960}};
    for (int i : {0, 1, 2, 3, 11, 12}) {
        SeekCheck[size_t(i)] = add<forms::CheckBox>(QStringLiteral("SeekCheck"), i);
        SeekCheck[size_t(i)]->move(places[i].x(), places[i].y(), 2100, 240);
    }
    // Boxes 1 to 3 with an empty caption in the profile get theirs in sk4InitGrid, or are hidden
    // there.
    for (int i = 0; i < 4; ++i) SeekCheck[size_t(i)]->setCaption(p.boxes[size_t(i)]);
    SeekCheck[11]->setCaption(QStringLiteral("Tylko gdy &stan >0"));
    SeekCheck[12]->setCaption(p.retailCaption);
    SeekCheck[11]->setVisible(p.goods);
    SeekCheck[12]->setVisible(p.goods);
    DTable = add<forms::Grid>(QStringLiteral("DTable"));
    DTable->move(75, 1290, 6360, 1600);
    Panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel0->move(75, 2970, 4300, 300);
    Panel0->setFloodType(1);
    Panel0->setFloodShowPct(true);
    Panel0->setBevelOuter(1);
    fr7setupForm(*this, 0);
    move(0, 0, 6510, 3300);

    Key[1]->onClick = [this] {
        SeekState& s = st();
        // A click during a scan arrives through the scan's own processEvents call, so it may only
        // set the word; the scan loop sees the 2 and ends after the current record.
        if (s.running == 1) {
            s.running = 2;
        } else if (s.running == 0) {
            sk4Search(Text1->text(), boxOptions(*this));
        }
        DTable->setFocus();
    };
    Key[2]->onClick = [this] {
        // The empty text marks a continuation. sk4Search then uses the stored text and options, so
        // boxes changed since the search began have no effect on it.
        if (st().running == 0) sk4Search(QString(), st().lastOptions);
        DTable->setFocus();
    };
    Key[3]->onClick = [] { endOrClose(true); };
    Text1->onChange = [this] { enableSearch(*this); };
    Text1->onKeyDown = [this](int& key, int& shift) {
        // Enter acts as the button does, so during a scan it asks for a stop. Clearing the key
        // marks it as used.
        if (key == 13 && shift == 0 && Key[1]->enabled()) {
            key = 0;
            Key[1]->onClick();
        }
    };
    for (int i : {0, 1, 2, 3, 11, 12}) SeekCheck[size_t(i)]->onClick = [this] { enableSearch(*this); };
    DTable->onRowColChange = [this] { follow(*this); };
    {
        // The handler already installed is kept and called for the keys not taken here; replacing
        // it outright would lose its keys.
        auto old = onKeyDown;
        onKeyDown = [this, old](int& key, int& shift) {
            if (key == 27 && shift == 0) { // Esc: back to the main window
                key = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != window() && w->isVisible() && w->inherits("QMainWindow")) {
                        w->activateWindow();
                        break;
                    }
                return;
            }
            // In a profile with f12OnRelease the press is not taken here, and onKeyUp ends the
            // program when the key is released.
            if (key == 123 && shift == 0 && !prof().f12OnRelease) { // F12
                key = 0;
                sk4Close();
                return;
            }
            if ((key == 39 || key == 37) && shift == 2) { // Ctrl+Right, Ctrl+Left
                forms::Grid& g = *DTable;
                const int c = g.col();
                // Steps of 30, never narrower than 60. The widths that resize() works out itself
                // are set again at the next resize.
                g.setColWidth(c, key == 39 ? g.colWidth(c) + 30 : std::max(60, g.colWidth(c) - 30));
                key = 0;
                return;
            }
            if (old) old(key, shift);
        };
        auto oldUp = onKeyUp;
        onKeyUp = [oldUp](int& key, int& shift) {
            if (key == 123 && shift == 0 && prof().f12OnRelease) {
                key = 0;
                endOrClose(true);
                return;
            }
            if (oldUp) oldUp(key, shift);
        };
    }
    onLoad = [this] {
        SeekState& s = st();
        // The stored placement is applied only here, so sk4ReadIni has to run before the window is
        // first made.
        if (s.left >= 0 && s.width > 0) move(s.left, s.top, s.width, s.height);
        sk4InitGrid();
    };
    auto activated = onActivate;
    onActivate = [this, activated] {
        if (activated) activated();
        Text1->setFocus();
    };
    onResize = [this] { resize(*this); };
    // The window's close box passes false to the program's end, so the boxes are not copied into
    // the options word on this path.
    onUnload = [](int&) {
        if (prof().end)
            prof().end(false);
        else
            sk4Close();
    };
}

// Fits boxes, headings and widths to the profile and the optional fields defined now, and sets the
// resume point back to record 1. Does nothing before the window exists.
void sk4InitGrid()
{
    using namespace seekth;
    SeekTh* f = g_form;
    if (!f) return;
    const SeekProfile& p = prof();
    for (int i = 1; i <= 3; ++i) {
        // A caption fixed by the profile stays, and with it the box's visibility.
        if (!p.boxes[size_t(i)].isEmpty()) continue;
        const QString caption = extraCaption(p.fields[size_t(i)]);
        forms::CheckBox* box = f->SeekCheck[size_t(i)];
        box->setCaption(caption.isEmpty() ? QString()
                                          : QStringLiteral("Szukaj w &polu '") + caption + QLatin1Char('\''));
        box->setVisible(!caption.isEmpty());
    }
    forms::Grid& g = *f->DTable;
    g.setCols(5);
    g.setRows(kBatch + 1);
    g.setFixedRows(1);
    g.setFixedCols(0);
    const QString name2 = p.goods ? extraCaption("NAZWA2") : QString();
    std::array<QString, 5> heads = p.heads;
    if (heads[3].isEmpty()) heads[3] = name2;
    for (int c = 0; c < 5; ++c) {
        g.setRow(0);
        g.setCol(c);
        g.setText(heads[size_t(c)]);
        if (c < 4 || !p.goods) g.setFixedAlignment(c, 2);
    }
    if (p.goods) g.setColAlignment(4, 1);
    g.setColWidth(0, p.firstWidth);
    g.setColWidth(1, 600);
    if (p.goods) {
        // Without a caption for NAZWA2 the column stays in place at width 1, so the price remains
        // column 4 for the code that fills the rows.
        g.setColWidth(3, name2.isEmpty() ? 1 : 1210);
        g.setColWidth(4, 1020);
        g.setColWidth(2, std::max(600, g.width() - p.firstWidth - 600 - g.colWidth(3) - 1020 - 150));
    } else {
        g.setColWidth(3, 900);
        const int rest = std::max(1200, g.width() - p.firstWidth - 600 - 900 - 150);
        g.setColWidth(2, rest / 2);
        g.setColWidth(4, rest - rest / 2);
    }
    st().next = 1;
    f->SeekCheck[11]->setValue((p.goods && (st().options & 64)) ? 1 : 0);
    if (!p.goods) {
        f->SeekCheck[12]->setValue(0);
    } else if (st().onePrice) {
        // boxOptions does not look at the visibility of this box, so its value must be cleared as
        // well; otherwise a hidden tick would still choose retail prices.
        f->SeekCheck[12]->setValue(0);
        f->SeekCheck[12]->setVisible(false);
    } else {
        f->SeekCheck[12]->setValue((st().options & 128) ? 1 : 0);
    }
}

// A window already on screen is only brought up again, its boxes untouched. Otherwise the field
// boxes are set from the options word, which sk4Close had filled from them.
void sk4Show()
{
    using namespace seekth;
    SeekState& s = st();
    SeekTh& f = form();
    if (s.open && f.visible()) {
        f.show(0);
        f.Text1->setFocus();
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (f.SeekCheck[size_t(i)]->visible()) f.SeekCheck[size_t(i)]->setValue((s.options & kBits[i]) ? 1 : 0);
    enableSearch(f);
    f.show(0);
    s.open = true;
    resize(f);
}

// sk4InitGrid comes first because it decides which boxes are visible, and the loop after it sets
// only those. The open flag is not raised here, so sk4Close returns early for a window that was
// never shown through sk4Show.
void sk4Ready()
{
    using namespace seekth;
    SeekTh& f = form();
    sk4InitGrid();
    for (int i = 0; i < 4; ++i)
        if (f.SeekCheck[size_t(i)]->visible()) f.SeekCheck[size_t(i)]->setValue((st().options & kBits[i]) ? 1 : 0);
    f.Text1->setText(QString());
    enableSearch(f);
    resize(f);
    f.Text1->setFocus();
}

// Only hides the window, so its text and hits are there when it is shown again.
void sk4Close()
{
    using namespace seekth;
    SeekState& s = st();
    SeekTh* f = g_form;
    if (!s.open || !f) return;
    // Placement is taken in the normal state only; that of a minimised or maximised window must
    // not replace it.
    if (f->windowState() == 0) {
        s.left = f->left();
        s.top = f->top();
        s.width = f->width();
        s.height = f->height();
    }
    s.options = boxOptions(*f);
    // A scan still going on is told to stop; it ends itself once control is back in its loop.
    if (s.running) s.running = 2;
    f->hide();
    s.open = false;
}

void sk4ReadIni(const QString& file, const QString& section)
{
    using namespace seekth;
    SeekState& s = st();
    // Values go through text both ways. Two of the keys contain Polish letters, hence fromUtf8
    // here and in sk4WriteIni.
    auto get = [&](const char* key, int def) {
        return int(ut7val(ut7iniGet(section, QString::fromUtf8(key), QString::number(def), file)));
    };
    s.left = get("StPozycjaX", forms::Screen::width() / 8);
    s.top = get("StPozycjaY", 300);
    s.width = get("StSzerokość", forms::Screen::width() / 3);
    s.height = get("StWysokość", forms::Screen::height() / 4);
    s.options = get("StOpcje", 0);
}

void sk4WriteIni(const QString& file, const QString& section)
{
    using namespace seekth;
    // Closing first brings the placement and the options word up to date from a window that is
    // still open.
    sk4Close();
    const SeekState& s = st();
    if (s.width <= 0) return; // never read nor shown
    auto put = [&](const char* key, int v) { ut7iniPut(section, QString::fromUtf8(key), QString::number(v), file); };
    put("StPozycjaX", s.left);
    put("StPozycjaY", s.top);
    put("StSzerokość", s.width);
    put("StWysokość", s.height);
    put("StOpcje", s.options);
}

namespace seekth {

// A contractor's hit row: its number, index, name, short name and address.
void showParty(forms::Grid& g, int row, dbHndl h)
{
    const QString street = z4readStr(h, fieldOf("ULNR"));
    const QString town = z4readStr(h, fieldOf("KODMIASTO"));
    const QString cells[5]
        = {QString::number(st().hit), z4readText(h, fieldOf("INDEKS")), z4readText(h, fieldOf("NAZWA")),
           z4readText(h, fieldOf("NAZWASK")), town + QStringLiteral(", ") + street};
    for (int c = 0; c < 5; ++c) {
        g.setRow(row);
        g.setCol(c);
        g.setText(cells[c]);
    }
}

// The field's stored characters, trailing blanks cut and upper-cased, hold the needle.
bool holds(FIELD4* field, const QByteArray& needle, std::string& buffer)
{
    const char* raw = ::f4ptr(field);
    std::size_t len = std::size_t(std::max(0, ::f4len(field)));
    if (!raw) return false;
    while (len > 0 && (raw[len - 1] == ' ' || raw[len - 1] == '\0')) --len;
    // A needle longer than the trimmed content cannot occur in it, so the copy is skipped.
    if (len < std::size_t(needle.size())) return false;
    // Upper-casing works on a copy, because raw points into the record buffer, which must not
    // change. The needle must already be upper-cased cp1250, as sk4Search prepares it.
    buffer.assign(raw, len);
    cp1250::upperInPlace(buffer.data(), len);
    return std::string_view(buffer).find(std::string_view(needle.constData(), std::size_t(needle.size())))
        != std::string_view::npos;
}

// A null field counts as blank, and so does one holding only spaces and zero bytes.
bool blank(FIELD4* field)
{
    const char* raw = field ? ::f4ptr(field) : nullptr;
    if (!raw) return true;
    for (int i = 0, n = ::f4len(field); i < n; ++i)
        if (raw[i] != ' ' && raw[i] != '\0') return false;
    return true;
}

} // namespace seekth

// Writes the table's current record into the row, so the caller must have positioned it. Row 0,
// the headings, and rows past the grid are refused.
void sk4ShowHit(int row, Money stock, int options)
{
    using namespace seekth;
    SeekTh* f = g_form;
    const dbHndl h = table();
    if (!f || !h) return;
    forms::Grid& g = *f->DTable;
    if (row < 1 || row >= g.rows()) return;
    if (!prof().goods) {
        showParty(g, row, h);
        return;
    }
    QString name = z4readStr(h, fieldOf("NAZWA"));
    // Stock is shown in brackets after the name only when above zero; a search without the stock
    // box passes zero and shows none.
    if (stock > Money()) name += QStringLiteral("  (") + fm4formatMask(stock, {}) + QLatin1Char(')');
    const int name2 = fieldOf("NAZWA2");
    const double price = z4readDouble(h, fieldOf((options & 128) ? "CENADETB" : "CENAB"));
    const QString cells[5] = {QString::number(st().hit), z4readStr(h, fieldOf("NRT")), name,
                              name2 > 0 ? z4readStr(h, name2) : QString(), fm4money(fmValue(price))};
    for (int c = 0; c < 5; ++c) {
        g.setRow(row);
        g.setCol(c);
        g.setText(cells[c]);
    }
}

void sk4Search(const QString& textIn, int optionsIn)
{
    using namespace seekth;
    SeekState& s = st();
    SeekTh* f = g_form;
    const SeekProfile& p = prof();
    const dbHndl h = table();
    // Refuses a second scan while one runs; events let through below could otherwise start one
    // over the same table position.
    if (s.running || !f || !h) return;
    const QString text = textIn.trimmed();
    // Text of blanks only is trimmed to nothing and therefore counts as a continuation.
    if (!text.isEmpty()) {
        f->Panel0->setFloodPercent(0);
        s.next = 1;
        s.hit = 0;
        s.lastText = cp1250::upperText(text);
        s.lastOptions = optionsIn;
    }
    if (s.lastText.isEmpty()) return;
    const std::int32_t n = z4recCount(h);
    // Without pastEndNothing a continuation from beyond the end goes on: the rows are cleared, the
    // loop runs zero times and next keeps its value.
    if (n <= 0 || (p.pastEndNothing && s.next > n)) {
        if (n <= 0 && p.emptyTableEnds) {
            f->Panel0->setFloodPercent(100);
            suiteBeep();
        }
        return;
    }
    const int options = s.lastOptions;
    // The comparison is made on bytes, so the needle is brought to the code page and case in which
    // holds() compares the fields.
    const QByteArray needle = cp1250::upper(cp1250::fromUnicode(s.lastText));
    forms::WaitCursor hourglass;
    f->Key[1]->setCaption(QStringLiteral("&Stop"));
    f->Key[1]->setEnabled(true);
    f->Key[2]->setEnabled(false);
    // Set before the rows are cleared, so that row changes in the grid are not taken for the
    // user's movement.
    s.running = 1;
    clearRows(*f);
    DATA4* data = dbData(h);
    std::array<FIELD4*, 4> fields{};
    // Fields are looked up once per scan. A ticked box whose field the table lacks leaves a null
    // entry, which the loop passes over.
    for (int i = 0; i < 4; ++i)
        if (options & kBits[i])
            if (const int number = fieldOf(p.fields[size_t(i)]); number > 0)
                fields[size_t(i)] = ::d4fieldJVB(data, number);
    FIELD4* old = p.skipOld && fieldOf("OLD") > 0 ? ::d4fieldJVB(data, fieldOf("OLD")) : nullptr;
    const int idlan = fieldOf("IDLAN"), idt = fieldOf("IDT");
    // Records between two updates of the bar. For 250 records and divisor 100 the rounded form
    // gives (250 + 50) / 100 = 3, the plain one 2. The least value 1 keeps the modulo below from
    // dividing by zero in small tables.
    const std::int32_t every = std::max<std::int32_t>(
        1, p.stepRounded ? std::int32_t((n + p.stepDivisor / 2) / p.stepDivisor) : n / p.stepDivisor);
    int batch = 0;
    bool positioned = true;
    std::string buffer;
    std::int32_t rec = s.next;
    std::int32_t last = s.next - 1;
    for (; rec <= n; ++rec) {
        last = rec;
        if (z4go(h, rec) != 0) {
            // A record that cannot be reached is passed over and the scan goes on; the flag only
            // causes a beep at the end.
            positioned = false;
        } else if (z4deleted(h) == 0 && (!old || blank(old))) {
            bool hit = false;
            for (int i = 0; i < 4 && !hit; ++i)
                if (fields[size_t(i)] && holds(fields[size_t(i)], needle, buffer)) hit = true;
            Money stock;
            if (hit && p.goods && (options & 64)) {
                Money available;
                // A hit is dropped only when the look-up returns 0 and the stock is zero or less.
                // With another result the hit stays, and a negative stock is set to zero so that
                // it is not displayed.
                if (tm4StanAll(z4readStr(h, idlan), z4readLong(h, idt), available, stock) == 0 && stock <= Money())
                    hit = false;
                else if (stock < Money())
                    stock = Money();
                // Returns to the scanned record, since sk4ShowHit reads the current one and the
                // stock look-up may have moved the table.
                z4go(h, rec);
            }
            if (hit) {
                ++batch;
                ++s.hit;
                sk4ShowHit(batch, stock, options);
            }
        }
        // Comes before the stop test, so a stop asked for inside the callback ends the scan on
        // this very record.
        if (s.onRecord) s.onRecord(rec);
        if (rec % every == 0) {
            // The product is formed in 64 bits; in 32 bits it would overflow above 21,474,836
            // records.
            const int pct = int(std::min<std::int64_t>(100, std::int64_t(rec) * 100 / n));
            f->Panel0->setFloodPercent(pct);
            if (f->windowState() == 1) f->setCaption(QStringLiteral("Szukam - %1%").arg(pct));
        }
        // Lets clicks, repainting and closing through. The stop word and g_form can change here,
        // which is why both are tested right after.
        if (rec % p.yieldEvery == 0) QApplication::processEvents();
        if (s.running == 2 || batch >= kBatch || !g_form) break;
    }
    // The window was deleted during the scan, so f no longer points to anything and nothing below
    // may use it.
    if (!g_form) return;
    // Goes on after the last record examined: a batch filled at record 137 resumes at 138, and a
    // scan that reached the end leaves n + 1.
    s.next = last + 1;
    if (p.unlockAfter) z4unlock(h);
    const bool atEnd = s.next > n;
    if (batch >= kBatch || !positioned || (p.beepAtEnd && atEnd)) suiteBeep();
    f->Key[1]->setCaption(QStringLiteral("&Szukaj"));
    f->DTable->setRow(1);
    f->DTable->setCol(p.hitColumn);
    if (atEnd) {
        f->Panel0->setFloodPercent(100);
        if (f->windowState() == 1) f->setCaption(QStringLiteral("Szukam - 100%"));
    }
    f->Key[2]->setEnabled(!(atEnd && p.nextOffAtEnd));
    // Cleared only after the current row was set to the first hit, so that this move queues no
    // action. It has to precede enableSearch, which does nothing while a scan runs.
    s.running = 0;
    enableSearch(*f);
}

void sk4ReadOptions(const QString& file, const QString& section)
{
    seekth::st().options = int(ut7val(ut7iniGet(section, QStringLiteral("StOpcje"), QStringLiteral("1"), file)));
}

// Writes the word as it stands; ticks changed in the window reach it only through sk4KeepBoxes or
// sk4Close.
void sk4WriteOptions(const QString& file, const QString& section)
{
    ut7iniPut(section, QStringLiteral("StOpcje"), QString::number(seekth::st().options), file);
}

void sk4KeepBoxes()
{
    if (seekth::g_form) seekth::st().options = seekth::boxOptions(*seekth::g_form);
}

SeekProfile sk4goodsProgram(std::function<void(bool)> end)
{
    SeekProfile p;
    p.formName = QStringLiteral("SeekForm");
    p.table = &hTowHurt;
    p.nextCaption = QStringLiteral("&Następne &");
    p.closeCaption = QStringLiteral("&Zamknij  (F12)");
    p.retailCaption = QStringLiteral("ceny detaliczne");
    p.firstWidth = 360;
    p.compact = true;
    p.stepRounded = true;
    p.yieldEvery = 7;
    // Moving through the hits queues nothing in a search program.
    p.follow = false;
    p.nextOffAtEnd = false;
    p.beepAtEnd = true;
    p.hitColumn = 0;
    p.f12OnRelease = true;
    p.end = std::move(end);
    return p;
}

// Starts from the goods program's profile, so a change made there also reaches this one unless it
// is overridden below.
SeekProfile sk4partyProgram(std::function<void(bool)> end)
{
    SeekProfile p = sk4goodsProgram(std::move(end));
    p.caption = QStringLiteral("Przeszukiwanie kontrahentów");
    p.table = &hOsoby;
    p.fields = {"NAZWA", "NAZWASK", "ULNR", "KODMIASTO"};
    p.boxes = {QStringLiteral("Szukaj w &nazwach"), QStringLiteral("Szukaj w s&krótach"),
               QStringLiteral("Szukaj w &ulicach"), QStringLiteral("Szukaj w &miastach")};
    p.goods = false;
    p.nextCaption = QStringLiteral("Następne &");
    p.closeCaption = QStringLiteral("&Zamknij");
    p.heads = {QStringLiteral("Lp"), QStringLiteral("Numer"), QStringLiteral("Nazwa"), QStringLiteral("Skrót"),
               QStringLiteral("Adres")};
    p.minWidth = 4885;
    // Smaller than the default because the row of stock and price boxes is absent; in the compact
    // layout the grid moves up into its place.
    p.gridLess = 1410;
    p.splitNameAddress = true;
    p.stepDivisor = 50;
    p.skipOld = true;
    // The continue button stays enabled at the end of the table in this profile, and this rule
    // makes a further press leave the listed hits alone.
    p.pastEndNothing = true;
    p.emptyTableEnds = true;
    p.unlockAfter = true;
    return p;
}

// Deletes an existing window, so the next form() builds one from the new profile. Call it before
// sk4ReadOptions: a profile without goods sets the options word to 3 and would overwrite what was
// read.
void sk4setProfile(const SeekProfile& profile)
{
    auto& s = seekth::st();
    s.prof = profile;
    // The contractors' boxes start as designed: names and short names.
    if (!profile.goods) s.options = 3;
    if (seekth::g_form) {
        seekth::g_form->hide();
        delete seekth::g_form.data();
    }
}

const SeekProfile& sk4profile() { return seekth::prof(); }

// Takes effect when sk4InitGrid next runs; a window already set up does not change at once.
void sk4setOnePrice(bool on) { seekth::st().onePrice = on; }
// The source is asked at each row change, so a changed preference applies to the next hit.
void sk4setDelaySource(std::function<int()> delay) { seekth::st().delay = std::move(delay); }
SeekTh* sk4Form() { return seekth::g_form; }
int sk4Options() { return seekth::st().options; }
int sk4Running() { return seekth::st().running; }
std::int32_t sk4Resume() { return seekth::st().next; }

namespace sk4seam {
void onRecord(std::function<void(std::int32_t)> look) { seekth::st().onRecord = std::move(look); }
// Puts all state back to its defaults, the profile and the record callback included, but keeps the
// one-price switch and the delay source.
void resetForTests()
{
    auto& s = seekth::st();
    const bool onePrice = s.onePrice;
    auto delay = s.delay;
    s = seekth::SeekState();
    s.onePrice = onePrice;
    s.delay = delay;
    if (seekth::g_form) {
        seekth::g_form->hide();
        delete seekth::g_form.data();
    }
}
} // namespace sk4seam
