/*
 * Lets the user pick a report definition for a table window's grid and sends its print or view
 * command to the report manager. Opening the panel stores the grid and the former focus in
 * file-level pointers and fills two parallel lists, one of paths and one of titles. Enter or a
 * mouse release on an entry closes the panel and sends the command, built from those pointers and
 * lists. The hooks must be installed first for keys and focus loss of "PL" controls to arrive
 * here; the controls themselves are added on opening where the form lacks them.
 */
#include "views/g4print.h"

#include "views/MV_G4.h"
#include "views/MV_G4EV.h"
#include "views/t2commands.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_HOOKS.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/screen.h"
#include "platform/text/winpath.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <memory>

std::int16_t g4printTable = 0;
// While this is 0 the flag test in listReports fails for each file, so the panel finds no reports;
// set it before the panel is opened.
std::int32_t g4reportMask = 0;
std::function<bool(const QString& path)> g4printOffered;

namespace {

constexpr std::int32_t kReportClass = 4;
constexpr int kMostRows = 14;

// Set by g4printPanel and read by g4printChosen after events have run, so it is a guarded pointer
// that turns null if the grid is destroyed in between.
QPointer<forms::Grid> g_printGrid;
// The control that had the focus when the panel opened (a list over the window's main
// area, say): it gets the focus back when the panel closes.
QPointer<forms::Control> g_returnFocus;
QString g_verb;
// Watches the token held by the installed key hook: it expires once that hook and its copies are
// gone, and g4printInstall may then wire the hooks again.
std::weak_ptr<int> g_installed;

// Gives null when the form has no such control, which g4printSetup uses to decide what to create;
// the index picks one member of a control array.
template <class T> T* part(forms::Form& f, const char* name, int index = -1)
{
    return f.get<T>(QString::fromLatin1(name), index);
}

forms::Grid* activeGrid(forms::Form& f) { return part<forms::Grid>(f, "DTable", t2activeTable(0)); }

// The focus back where it was before the panel opened; the window's current grid when
// that control is gone or can no longer take it.
void focusBack(forms::Form& f)
{
    // The remembered control may sit on another form or have been hidden or disabled since, so
    // each of these is tested before it gets the focus.
    forms::Control* c = g_returnFocus.data();
    if (c && &c->parentForm() == &f && c->visible() && c->enabled()) {
        c->setFocus();
        return;
    }
    if (forms::Grid* g = activeGrid(f)) g->setFocus();
}

void select(forms::ListBox& list, int index)
{
    G4Suppress s(845);
    list.setListIndex(index);
}

void letEventsRun()
{
    // Without an application object there is no event queue to run, so the call does nothing.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The reports folder: RAPORTY of the main folder.
QString reportsFolder() { return winpath::toPosix(fl4.mainFolder + QStringLiteral("RAPORTY\\")); }

// Every "*.vqr" of the reports folder meant for the program: paths sorted into
// PrintFileList, their titles at the same places of PrintList.
void listReports(forms::ListBox& files, forms::ListBox& titles)
{
    const QString folder = reportsFolder();
    QDir().mkpath(folder);
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.vqr"), QStringLiteral("*.VQR"), QStringLiteral("*.Vqr")},
                                            QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".vqr"), Qt::CaseInsensitive)) continue;
        const QString path = dir.filePath(name);
        std::int32_t flags = 0;
        QString title;
        if (!rp7readTitle(path, &flags, &title)) continue;
        // The class sits in the top byte and the program bits below it. With a mask of 1, flags
        // 0x04000001 pass, 0x04000002 fail on the bit and 0x05000001 fail on the class.
        if ((flags & g4reportMask) == 0 || ((std::uint32_t(flags) >> 24) & 0xFF) != std::uint32_t(kReportClass))
            continue;
        if (g4printOffered && !g4printOffered(path)) continue;
        files.addItem(path);
        // PrintFileList is sorted, so a new path may land in the middle; inserting the title at
        // newIndex keeps both lists in step. PrintList must therefore stay unsorted, or
        // g4printChosen would take the wrong path for a title.
        titles.addItem(title.isEmpty() ? path : title, files.newIndex());
    }
}

} // namespace

void g4printPanel(forms::Grid& grid, int left, int top)
{
    (void)left;
    // A nonzero answer from the program cancels the opening before anything is created or
    // remembered.
    if (raiseEvent(EVNT_PRINT_PANEL, EVSRC_GENERAL, 0) != 0) return;
    forms::Form& form = grid.parentForm();
    // Must come before the lookups below, whose pointers are used without a null test.
    g4printSetup(form);
    g_printGrid = &grid;
    {
        forms::Control* a = form.activeControl();
        // When the print list itself has the focus it is not remembered, since closing the panel
        // would hand the focus to a control being hidden; focusBack then falls back to the current
        // grid.
        g_returnFocus = a && ut7tagPrefix(a->tag()) != QLatin1String("PL") ? a : nullptr;
    }
    forms::WaitCursor hourglass;
    auto* panel = part<forms::Panel3D>(form, "PrintPanel");
    auto* list = part<forms::ListBox>(form, "PrintList");
    auto* files = part<forms::ListBox>(form, "PrintFileList");
    auto* caption = part<forms::Label>(form, "PrintCaption");
    const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();

    // Place.
    int x = 2 * px;
    if (forms::Control* icons = part<forms::Control>(form, "IconBox")) x += icons->left() + icons->width();
    // Keeps the panel on the screen when the form hangs over its left edge: a form at -300 needs x
    // to be at least 300.
    x = std::max(x, -form.left());
    // The panel is 6000 wide where that fits, otherwise it takes what is left. With a form 5000
    // wide, x at 30 and px at 15 it becomes 4940.
    const int width = x + 6000 < form.scaleWidth() ? 6000 : form.scaleWidth() - x - 2 * px;
    panel->move(x, top, width);
    list->setWidth(std::max(0, width - 120));
    caption->setWidth(std::max(0, width - 120));

    // Fill.
    {
        G4Suppress s(845);
        list->clear();
        files->clear();
    }
    listReports(*files, *list);
    const int count = list->listCount();
    if (count == 0) {
        suiteBeep();
        // The command would otherwise do nothing visible: the user is told why.
        ib7show(64, QStringLiteral("Brak definicji wydruków dla tego programu."),
                QStringLiteral("W katalogu raportów ") + reportsFolder()
                    + QStringLiteral(" nie ma żadnego pliku definicji wydruku (*.vqr) przeznaczonego dla tego "
                                     "programu."));
        if (grid.visible()) grid.setFocus();
        return;
    }
    // Numbering waits until the list is complete, because each sorted insertion may shift the
    // entries after it.
    for (int i = 0; i < count; ++i) list->setList(i, QStringLiteral("%1. ").arg(i + 1, 2) + list->list(i));

    // Size.
    int listHeight = std::min(count, kMostRows) * 210 + 60;
    int panelHeight = listHeight + 360;
    int panelTop = top;
    if (forms::Control* p1 = part<forms::Control>(form, "Panel", 1)) {
        const int bottom = p1->top() + p1->height();
        // A panel reaching below Panel(1) is moved up, or shrunk if it is not lower than Panel(1).
        // With that control at 500 and 3000 high, a panel of 1050 asked for at 3000 moves to 2420
        // (py 15), while one of 3360 starts at 500 with a list of 2630 and a height of 3000.
        if (panelTop + panelHeight > bottom) {
            if (panelHeight < p1->height()) {
                panelTop = bottom - 2 * py - panelHeight;
            } else {
                panelTop = p1->top();
                listHeight = p1->height() - 370;
                panelHeight = listHeight + 370;
            }
        }
    }
    panel->move(x, panelTop, width, panelHeight);
    caption->move(60, 45, width - 120, 240);
    list->move(60, 300, width - 120, std::max(0, listHeight));

    // Show.
    panel->zOrder(0);
    panel->setVisible(true);
    select(*list, 0);
    list->setFocus();
}

// Each handled key is set to 0 so that the caller sees it as used up; other keys pass through
// unchanged. The mouse release handler calls this with key 13, so both ways of choosing share one
// path.
void g4evPrintListKey(forms::Form& form, int& keyCode, int shift)
{
    (void)shift;
    auto* list = part<forms::ListBox>(form, "PrintList");
    auto* panel = part<forms::Panel3D>(form, "PrintPanel");
    if (!list || !panel) return;
    const int n = list->listCount(), i = list->listIndex();
    switch (keyCode) {
        case 13:
            keyCode = 0;
            if (i < 0 && n > 0) select(*list, 0);
            // The focus leaves the list before the panel is hidden. Events then run so that the
            // panel is off the screen before the command goes out; the hidden list keeps its index
            // for g4printChosen.
            focusBack(form);
            panel->setVisible(false);
            letEventsRun();
            g4printChosen();
            letEventsRun();
            break;
        case 27:
            keyCode = 0;
            focusBack(form);
            panel->setVisible(false);
            break;
        case 33:
            keyCode = 0;
            if (n > 0) select(*list, 0);
            break;
        case 34:
            keyCode = 0;
            if (n > 0) select(*list, n - 1);
            break;
        case 38:
            keyCode = 0;
            if (i > 0) select(*list, i - 1);
            break;
        case 40:
            keyCode = 0;
            // With no entry selected i is -1, so the down key goes to the first entry; in an empty
            // list n - 1 is also -1 and nothing happens.
            if (i < n - 1) select(*list, i + 1);
            break;
        default: break;
    }
}

void g4evPrintListLostFocus(forms::Form& form)
{
    forms::Control* a = form.activeControl();
    // If the active control still carries the "PL" tag, the focus has not really left the list and
    // the panel stays open.
    if (a && ut7tagPrefix(a->tag()) == QLatin1String("PL")) return;
    auto* panel = part<forms::Panel3D>(form, "PrintPanel");
    // The key handler moves the focus and hides the panel too, so a panel already hidden is left
    // alone and the grid is not refreshed again.
    if (!panel || !panel->visible()) return;
    panel->setVisible(false);
    if (forms::Grid* g = activeGrid(form)) g->refresh();
}

namespace {

// Names are made of ASCII letters, digits and underscores, and a digit cannot begin one; other
// letters are copied as plain characters.
bool identStart(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool identChar(QChar c) { return identStart(c) || (c >= u'0' && c <= u'9'); }

// Whether a logical word (".AND.", ".T.") begins at the place.
bool logicalWordAt(const QString& text, qsizetype at)
{
    for (const char* w : {".AND.", ".OR.", ".NOT.", ".T.", ".F.", ".TRUE.", ".FALSE.", ".Y.", ".N."})
        if (text.mid(at, qsizetype(std::strlen(w))).compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The filter as the report manager's copy of the table reads it: that copy goes by its
// file's name, not by the alias the program gave the window's table, so the alias before a
// field ("MG->IDM", "MG.IDM") is dropped; quoted texts and dates stay as written.
QString withoutOwnAlias(const QString& filter, const QString& alias)
{
    if (alias.isEmpty()) return filter;
    QString out;
    const qsizetype n = filter.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = filter[i];
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'{') {
            const QChar close = c == u'[' ? QChar(u']') : c == u'{' ? QChar(u'}') : c;
            // A quote or bracket that is never closed takes the rest of the filter with it,
            // unchanged.
            const qsizetype end = filter.indexOf(close, i + 1);
            const qsizetype next = end < 0 ? n : end + 1;
            out += filter.mid(i, next - i);
            i = next;
            continue;
        }
        // The word is copied whole with both dots, so the letters between them are not weighed as
        // an alias.
        if (c == u'.' && logicalWordAt(filter, i)) {
            const qsizetype end = filter.indexOf(u'.', i + 1) + 1;
            out += filter.mid(i, end - i);
            i = end;
            continue;
        }
        // A letter right after a digit, as in "2MG", continues a token and does not start a name,
        // so it cannot match the alias.
        if (!identStart(c) || (i > 0 && identChar(filter[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && identChar(filter[end])) ++end;
        qsizetype p = end;
        while (p < n && filter[p] == u' ') ++p;
        if (filter.mid(i, end - i).compare(alias, Qt::CaseInsensitive) == 0 && p + 1 < n) {
            if (filter[p] == u'-' && filter[p + 1] == u'>') {
                i = p + 2;
                while (i < n && filter[i] == u' ') ++i;
                continue;
            }
            // A field named like the alias may stand directly before an operator: in "MG.AND.X"
            // the dot opens .AND., so MG is kept.
            if (filter[p] == u'.' && identStart(filter[p + 1]) && !logicalWordAt(filter, p)) {
                i = p + 1;
                continue;
            }
        }
        out += filter.mid(i, end - i);
        i = end;
    }
    return out;
}

} // namespace

Rp7Selection g4printSelection(dbHndl table)
{
    Rp7Selection s;
    // The handle indexes dbRanges, so it is checked first; a bad or closed table gives an empty
    // selection.
    if (table < 1 || table > maxDatabases || dbData(table) == nullptr) return s;
    const dbRange& r = dbRanges[table];
    // The order the table is walked in: its selected tag (a program may select it without a
    // range); the range's keys belong to the range's tag.
    TAG4* selected = cb::d4tagSelected(dbData(table));
    s.tag = selected ? cb::t4alias(selected).trimmed() : QString();
    // The range is passed on only if its tag is the selected one and at least one end is set, as
    // its keys would mean nothing in another order.
    if (r.mode != RANGE_NONE && !r.tag.isEmpty() && r.tag.compare(s.tag, Qt::CaseInsensitive) == 0
        && (!r.from.isEmpty() || !r.to.isEmpty())) {
        s.from = r.from;
        s.upper = r.upper;
    }
    // The filter as it is evaluated (its macros answered for the current record).
    s.filter = z4getFilterExpr(table);
    if (!s.filter.isEmpty()) {
        // Macros are expanded before the alias is dropped, so an alias that comes in through a
        // macro is removed as well.
        prs4expandText(table, s.filter, 2);
        s.filter = withoutOwnAlias(s.filter, cb::d4alias(dbData(table)).trimmed());
    }
    return s;
}

void g4printChosen()
{
    forms::Grid* grid = g_printGrid;
    if (!grid) return;
    forms::Form& form = grid->parentForm();
    auto* list = part<forms::ListBox>(form, "PrintList");
    auto* files = part<forms::ListBox>(form, "PrintFileList");
    auto* preview = part<forms::CheckBox>(form, "PreviewCheck");
    auto* line = part<forms::Label>(form, "PrintLine");
    if (!list || !files || !line || list->listIndex() < 0) return;
    // Both lists share their positions, so the title's index finds the path.
    const QString report = files->list(list->listIndex());
    g_verb = preview && preview->value() != 0 ? QStringLiteral("RP7VIEW") : QStringLiteral("RP7PRINT");
    int16 table = 0;
    std::int32_t record = 0;
    if (g4printTable != 0) {
        table = g4printTable;
        record = z4recNo(table);
    } else {
        const g4tHandle t = g4tblOfGridAt(grid->index());
        table = g4tableDb(t);
        record = g4rowRecNo(t, 0);
    }
    // The shared event slots carry the command to the program's handler, and the verb, topic,
    // report, extra text and record are read back from them below. What a handler changes there is
    // what gets sent, and a nonzero result stops the command.
    evntS[0] = g_verb;
    evntS[1] = QStringLiteral("reportdesk");
    evntS[2] = report;
    evntS[3] = QString();
    evntL[1] = record;
    int16 code = EVNT_PRINT, source = EVSRC_GENERAL, result = 0;
    mirvaEvent(code, source, table, result);
    if (result != 0) return;
    if (!line || !rp7connect(evntS[1], *line, 255)) return;
    // A list walks the grid's table in the window's order, range and filter (a program that
    // names its table prints that table's current record: no list).
    rp7send(*line, evntS[0], evntS[2], dbTableName(table), evntL[1],
            g4printTable != 0 ? evntS[3] : evntS[3] + rp7selectionText(g4printSelection(table)));
}

void g4printSetup(forms::Form& form)
{
    auto* panel = part<forms::Panel3D>(form, "PrintPanel");
    if (!panel) {
        panel = form.add<forms::Panel3D>(QStringLiteral("PrintPanel"));
        panel->setBevelOuter(2);
        panel->setVisible(false);
    }
    if (!part<forms::Label>(form, "PrintCaption")) {
        auto* c = form.add<forms::Label>(QStringLiteral("PrintCaption"), panel);
        c->setFontBold(true);
    }
    if (!part<forms::ListBox>(form, "PrintFileList")) {
        auto* f = form.add<forms::ListBox>(QStringLiteral("PrintFileList"), panel);
        f->setSorted(true);
        f->setVisible(false);
    }
    if (!part<forms::CheckBox>(form, "PreviewCheck"))
        form.add<forms::CheckBox>(QStringLiteral("PreviewCheck"), panel)->setVisible(false);
    if (!part<forms::Label>(form, "PrintLine")) form.add<forms::Label>(QStringLiteral("PrintLine"))->setVisible(false);
    // The wiring below runs just when the list is created here, so repeated openings do not stack
    // mouse handlers on it.
    if (part<forms::ListBox>(form, "PrintList")) return;
    auto* list = form.add<forms::ListBox>(QStringLiteral("PrintList"), panel);
    list->setTag(QStringLiteral("PL"));
    fr7wireControl(*list);
    // The left button released on an entry is the list's click: Enter on the form.
    QPointer<forms::ListBox> p(list);
    // The handler already on the list is kept and called first; the guarded pointer is tested
    // after it, in case that call destroyed the list.
    auto up = list->onMouseUp;
    list->onMouseUp = [p, up](int button, int shift, double x, double y) {
        if (up) up(button, shift, x, y);
        // Needs button 1, a selected entry and a release within the list's height, so dragging
        // above or below the list before letting go chooses nothing.
        if (!p || button != 1 || p->listIndex() < 0 || y < 0 || y >= p->height()) return;
        int key = 13, noShift = 0;
        g4evPrintListKey(p->parentForm(), key, noShift);
    };
}

void g4printInstall()
{
    if (!g_installed.expired()) return;
    auto token = std::make_shared<int>(0);
    g_installed = token;
    Fr7Modules& m = fr7modules();
    const QString PL = QStringLiteral("PL");
    {
        auto prev = m.gridKeyDown;
        // This hook alone holds the token. Each hook passes other tag prefixes on to the one it
        // replaced, so handlers installed earlier keep working.
        m.gridKeyDown = [prev, PL, token](forms::Control& c, const QString& p, int& k, int& s) {
            if (p == PL)
                g4evPrintListKey(c.parentForm(), k, s);
            else if (prev)
                prev(c, p, k, s);
        };
    }
    {
        // The list reports a change of its entry as a click; its real click is the button
        // release wired above.
        auto prev = m.gridClick;
        m.gridClick = [prev, PL](forms::Control& c, const QString& p) {
            if (p != PL && prev) prev(c, p);
        };
    }
    {
        auto prev = m.gridLostFocus;
        m.gridLostFocus = [prev, PL](forms::Control& c, const QString& p) {
            if (p == PL)
                g4evPrintListLostFocus(c.parentForm());
            else if (prev)
                prev(c, p);
        };
    }
}

// Clears the settings and remembered controls but leaves the installed hooks and their token in
// place.
void g4printResetForTests()
{
    g4printTable = 0;
    g4reportMask = 0;
    g4printOffered = nullptr;
    g_printGrid = nullptr;
    g_returnFocus = nullptr;
    g_verb.clear();
}
