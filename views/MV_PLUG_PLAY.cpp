/*
 * Runs the delayed follow-up steps of live tables and keeps the relations defined per table.
 * rel7install plugs the code into the grid layer's hooks and the delayed-action queue, so it has
 * to run before a step can arrive. From then on rel7follow queues an action, and when it falls due
 * rel7runStep repaints, sends or receives for the table that is active at that moment. The delays,
 * the relations and the running mark share one state object. A relation has to be defined after
 * its table exists, since its label is created on the table's form.
 */
#include "views/MV_PLUG_PLAY.h"

#include "data/BQ_FILE.h"
#include "data/CB_HOOKS.h"
#include "data/CB_Z4NAV.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/screen.h"

#include <QPointer>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// Indexed by step minus 1: skip bar move, send, receive. The key names in rel7loadDelays follow
// the same order.
constexpr std::array<std::int32_t, 3> kDefaultDelays{300, 750, 1500};

// Both vectors are parallel and grow together in rel7define. A line turns null when its label is
// destroyed, so test it before use.
struct Relations {
    std::vector<rel7Relation> list; // index 0 is relation 1
    std::vector<QPointer<forms::Label>> lines;
};

// Relations are active only with the switch on; nothing in the suite turns it on, so
// no relation label is linked and no received value is followed.
constexpr bool kRelationsOn = false;

struct State {
    std::array<std::int32_t, 3> delays = kDefaultDelays;
    bool preferred = false; // the window preferences gave the delays
    std::array<std::int32_t, 3> preferredDelays = kDefaultDelays;
    // Indexed directly by table handle; entry 0 stays unused because handles start at 1.
    std::array<Relations, g4maxLive + 1> relations;
    bool stepRunning = false;
    // Holds one value, so a second notification before step 3 runs replaces the first.
    int followIndex = 0; // the relation of the last relation notification
};

State& st()
{
    static State s;
    return s;
}

// The active table of the active table window: the live table whose grid has the focus
// there, else the first live table shown on that window.
g4tHandle activeTable()
{
    forms::Form* form = forms::Screen::activeForm();
    if (!form) return 0;
    g4tHandle first = 0;
    for (g4tHandle t = 1; t <= g4maxLive; ++t) {
        LiveTbl* l = g4tbl(t);
        if (!l || l->db == 0 || l->form != form) continue;
        if (l->grid && form->activeControl() == l->grid.data()) return t;
        if (first == 0) first = t;
    }
    return first;
}

void showSpy(g4tHandle t, const QString& text)
{
    LiveTbl* l = g4tbl(t);
    if (!l || !l->form) return;
    if (auto* spy = l->form->get<forms::Label>(QStringLiteral("Spy"))) spy->setCaption(text);
}

// Clears the mark in the destructor, so it is reset however the step ends.
struct StepMarker {
    StepMarker() { st().stepRunning = true; }
    ~StepMarker() { st().stepRunning = false; }
};

} // namespace

void rel7install()
{
    G4Hooks& h = g4hooks();
    h.resetFollowDelays = [] { rel7loadDelays(); };
    h.relationActive = [] { return rel7switch(); };
    h.followDelay = [](int step) { return int(rel7delay(std::int16_t(step))); };
    h.clearFirstStep = [] { st().stepRunning = false; };
    h.setFollowIndex = [](int index) { st().followIndex = index; };
    tim7setRunner(QStringLiteral("G4"), [](const QString& action) { rel7runStep(action); });
}

bool rel7switch() { return kRelationsOn; }
bool rel7stepRunning() { return st().stepRunning; }

void rel7follow(std::int16_t step)
{
    // A new request replaces the waiting one whatever its step: asking for step 2 while step 1
    // waits drops step 1.
    tim7delAction(QStringLiteral("G4"));
    // A delay of 0 would leave an empty slot in the queue: at least 1 ms.
    tim7putAction(QStringLiteral("G4,%1").arg(step), std::max<std::int32_t>(rel7delay(step), 1));
}

std::int16_t rel7setDelay(std::int16_t step, std::int32_t delayMs)
{
    if (step >= 1 && step <= 3) st().delays[size_t(step - 1)] = delayMs;
    return 0;
}

// A step outside 1 to 3 gives 0, which rel7follow raises to 1 ms.
std::int32_t rel7delay(std::int16_t step) { return step >= 1 && step <= 3 ? st().delays[size_t(step - 1)] : 0; }

void rel7preferDelays(std::int32_t scrollMs, std::int32_t sendMs, std::int32_t acceptMs)
{
    // The delays in force do not change here; the next rel7loadDelays copies these over.
    st().preferred = true;
    st().preferredDelays = {scrollMs, sendMs, acceptMs};
}

void rel7loadDelays()
{
    if (st().preferred) {
        for (int i = 0; i < 3; ++i) rel7setDelay(std::int16_t(i + 1), st().preferredDelays[size_t(i)]);
        return;
    }
    static const char16_t* keys[] = {u"OpóźnieniePrzewijania", u"OpóźnienieWysłaniaDDE", u"OpóźnieniePrzyjęciaDDE"};
    for (int i = 0; i < 3; ++i) {
        const QString def = QString::number(kDefaultDelays[size_t(i)]);
        const QString value
            = fl4.iniPath.isEmpty() ? def : ut7iniGet(fl4.ownSection, QString::fromUtf16(keys[i]), def, fl4.iniPath);
        bool ok = false;
        // For step 2, "900" gives 900 and "0" is kept, while "abc" or "-5" falls back to 750.
        const std::int32_t ms = value.toInt(&ok);
        // A value that is no number of milliseconds keeps the default.
        rel7setDelay(std::int16_t(i + 1), ok && ms >= 0 ? ms : kDefaultDelays[size_t(i)]);
    }
}

void rel7runStep(const QString& action)
{
    // The action carries no table handle, so the step goes to whichever table is active now, not
    // necessarily the one that asked for it.
    const g4tHandle t = activeTable();
    LiveTbl* l = g4tbl(t);
    if (!l || l->db == 0) return;
    StepMarker marker;
    bool ok = false;
    // "G4,2" gives 2; a missing or unreadable number becomes 0, which matches no case and does
    // nothing.
    int step = action.section(QLatin1Char(','), 1, 1).trimmed().toInt(&ok);
    if (!ok) step = 0;
    switch (step) {
        case 1: {
            g4skipBarMoved(t, l->skip.data());
            // With 10 rows, a current row of 7 moves on to 8; other rows stay put.
            if (forms::Grid* g = l->grid.data(); g && g->row() == g->rows() - 3) g->setRow(g->rows() - 2);
            break;
        }
        case 2: {
            forms::Form* form = forms::Screen::activeForm();
            // Remembered before sending so that the focus can be put back; the guarded pointer
            // turns null if the control is destroyed meanwhile.
            QPointer<forms::Control> control = form ? form->activeControl() : nullptr;
            rel7send(t);
            if (control) {
                control->setFocus();
                if (ut7tagPrefix(control->tag()) == QLatin1String("T")) g4selectRow(t);
            }
            break;
        }
        case 3:
            rel7receive(t, std::int16_t(st().followIndex));
            g4selectRow(t);
            break;
        default: break;
    }
}

const rel7Relation* rel7relation(g4tHandle t, std::int16_t index)
{
    // Index 1 is list entry 0. Defining relation 3 first also creates 1 and 2 with flags 0, and
    // those return a pointer rather than null. The pointer is valid only until a later definition
    // enlarges the list.
    if (t < 1 || t > g4maxLive || index < 1) return nullptr;
    const Relations& r = st().relations[size_t(t)];
    return size_t(index) <= r.list.size() ? &r.list[size_t(index - 1)] : nullptr;
}

void rel7define(g4tHandle t, std::int16_t index, const QString& item, std::int16_t flags, const QString& text,
                std::int16_t key)
{
    LiveTbl* l = g4tbl(t);
    if (!l || l->db == 0) {
        ib7error(0, QString::fromUtf16(rel7DefineTooEarly), QString::fromUtf16(rel7DefineCaption));
        return;
    }
    // Reported but not refused: the relation is still stored, with flags 0.
    if (flags == 0) ib7error(3003, QString::fromUtf16(rel7DefineNoKind), QString::fromUtf16(rel7DefineCaption));
    if (index < 1) return;
    Relations& r = st().relations[size_t(t)];
    if (r.list.size() < size_t(index)) {
        r.list.resize(size_t(index));
        r.lines.resize(size_t(index));
    }
    rel7Relation& rel = r.list[size_t(index - 1)];
    // Runs while the entry has no kind yet, so redefining a relation keeps its label. A label
    // already on the form under this index is reused.
    if (rel.flags == 0 && l->form) {
        auto* line = l->form->get<forms::Label>(QStringLiteral("RelLine"), index);
        if (!line) line = l->form->add<forms::Label>(QStringLiteral("RelLine"), index);
        line->setVisible(false);
        r.lines[size_t(index - 1)] = line;
    }
    rel.flags = flags;
    rel.text = text;
    rel.key = key;
    rel.item = item;
}

void rel7send(g4tHandle t)
{
    LiveTbl* l = g4tbl(t);
    if (!l || l->db == 0 || !l->grid) return;
    const std::int32_t rec = g4rowRecNo(t, l->grid->row());
    if (rec == 0) return;
    // The table is moved to the record of the grid's current row first, because the texts sent
    // below are built from it.
    z4go(l->db, rec);
    Relations& r = st().relations[size_t(t)];
    for (size_t i = 0; i < r.list.size(); ++i)
        if ((r.list[i].flags & 0x10) && r.lines[i])
            pl7poke(*r.lines[i], xr7relLineText(l->db, QString::number(r.list[i].key)));
}

bool rel7receive(g4tHandle t, std::int16_t index)
{
    Q_UNUSED(index);
    showSpy(t, QStringLiteral("*"));
    // Following another program's value needs the relation switch, which stays off.
    return kRelationsOn;
}

bool rel7refresh(g4tHandle t)
{
    Q_UNUSED(t);
    // Re-reading through relation 1 needs the relation switch, which stays off.
    return kRelationsOn;
}

void rel7resetForTests()
{
    for (Relations& r : st().relations) {
        r.list.clear();
        r.lines.clear();
    }
    // Delays, preferences and marks return to their defaults; the hooks and the runner stay
    // installed.
    st() = State{};
}
