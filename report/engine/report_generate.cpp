// Generation: the run's tables, the walk over the main table and its details, the
// bands on the pages, the requests to the handler and the stop window.
#include "report/engine/report_engine_impl.h"

#include "platform/engine/index.h"
#include "platform/text/cp1250.h"
#include "report/values/vq_exception.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

std::string& programFolderSetting()
{
    static std::string folder;
    return folder;
}

std::string trimmedText(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string textOfVq(const vq_string& s)
{
    const char* p = s;
    return p ? std::string(p) : std::string();
}

// The end of a run before its walk is over: 10000 or 20000.
struct Stop {
    int code;
};

// Band kinds (rGroup.code).
enum Band { ReportHead = 1, PageHead = 2, Record = 3, GroupHead = 4, GroupFoot = 5, PageFoot = 6, ReportFoot = 7 };

constexpr int kPrevSlot = 20009; // the main table's previous record, for group feet

} // namespace

void CReportEngine::SetProgramFolder(const std::string& folder) { programFolderSetting() = folder; }

CODE4* CReportEngine::Impl::engineObject()
{
    if (!code) code = std::make_unique<engine::Engine>();
    return code.get();
}

CReportEngine::Impl::Slot* CReportEngine::Impl::slotOf(const std::string& alias)
{
    for (Slot& s : runTables)
        if (s.alias == alias) return &s;
    return nullptr;
}

rkfeed::Module* CReportEngine::Impl::module(const std::string& name, std::string* why)
{
    auto it = modules.find(name);
    if (it != modules.end()) return it->second.get();
    std::unique_ptr<rkfeed::Module> m;
    if (name == "cbfeed") {
        m = rkfeed::makeCbFeed(engineObject(), dbPath, idxPath, localPath);
    } else if (name == "tablefeed") {
        std::string folder = programFolderSetting();
        if (folder.empty()) folder = QCoreApplication::applicationDirPath().toStdString();
        m = rkfeed::loadLibrary(folder, name, why);
        if (!m) return nullptr;
    } else {
        if (why) *why = name;
        return nullptr;
    }
    return (modules[name] = std::move(m)).get();
}

bool CReportEngine::Impl::openSlot(Slot& s, std::string* why)
{
    if (s.table) return true;
    rkfeed::Module* m = module(s.module, why);
    if (!m) return false;
    s.table = m->open(s.source, s.database, why, s.kind, s.order);
    if (!s.table) return false;
    s.cb = s.module == "cbfeed" ? static_cast<rkfeed::CCbFeedTable*>(s.table) : nullptr;
    s.table->GoTop();
    return true;
}

void CReportEngine::Impl::closeRun()
{
    for (Slot& s : runTables)
        if (s.table) s.table->CloseTable(0); // ends the table inside its own library
    runTables.clear();
    modules.clear();
    defaultAlias.clear();
}

// ---- the language's host ----

rklang::Value CReportEngine::Impl::field(const std::string& alias, const std::string& name)
{
    const std::string a = alias.empty() ? defaultAlias : alias;
    if (a.empty()) throw rklang::LangError{6, name};
    Slot* s = slotOf(a);
    if (!s) throw rklang::LangError{17, a};
    std::string why;
    if (!openSlot(*s, &why)) throw rklang::LangError{25, a + ": " + why};
    vq_variant v;
    if (s->cb) {
        if (!s->cb->field(name, v)) throw rklang::LangError{alias.empty() ? 6 : 18, a + "->" + name};
    } else {
        v = s->table->GetFieldValue(vq_string(name.c_str()));
    }
    switch (v.GetType()) {
        case VQV_STRING: return rklang::Value::ofText(textOfVq(static_cast<vq_string>(v)));
        case VQV_NUMBER:
        case VQV_CURRENCY: return rklang::Value::ofNumber(static_cast<vq_number>(v));
        case VQV_LONG:
        case VQV_INT:
        case VQV_RAW:
            return rklang::Value::ofNumber(vq_number(static_cast<long long>(static_cast<long>(v)) * 10000, 10000, 4));
        case VQV_DATE: {
            const vq_date dt = static_cast<vq_date>(v);
            char buf[40];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", dt.GetYear(), dt.GetMonth() + 1, dt.GetDay());
            return rklang::Value::ofText(buf);
        }
        default: return rklang::Value::ofText("");
    }
}

rklang::Value CReportEngine::Impl::request(const std::string& text)
{
    if (!sink) return rklang::Value::ofText("");
    // Where the walk stands, so that the handler may move the tables without upsetting
    // it: of each table the walk is on, a dBASE table's record and tag (kept here, so
    // that requests inside requests keep theirs), a library's table in its remembered
    // positions 20000 to 20007 (20008 and 20009 belong to the group feet). A table the
    // walk is not on (one a report only looks records up in) stays where the handler
    // moved it, so the cells after the request read that record; so does a table the
    // handler opens itself.
    struct Held {
        bool held = false;
        long rec = 0;
        TAG4* tag = nullptr;
    };
    std::vector<Held> held(runTables.size());
    for (std::size_t i = 0; i < runTables.size(); ++i) {
        Slot& t = runTables[i];
        if (!t.table || t.walking == 0) continue;
        if (t.cb && t.cb->table()) {
            DATA4* d = t.cb->table();
            held[i] = {true, d->eof() ? 0 : d->recNo(), d->tagSelected()};
        } else if (i < 8) {
            t.table->RecNo(20000 + static_cast<int>(i));
            held[i].held = true;
        }
    }
    const bool outer = inRequest;
    const std::string outerAnswer = answer;
    const int outerType = answerType;
    inRequest = true;
    answer.clear();
    answerType = -1;
    sink(*self, text.c_str());
    const std::string got = answer;
    const int type = answerType;
    inRequest = outer;
    answer = outerAnswer;
    answerType = outerType;
    for (std::size_t i = 0; i < held.size() && i < runTables.size(); ++i) {
        Slot& t = runTables[i];
        if (!held[i].held || !t.table) continue;
        if (t.cb && t.cb->table()) {
            DATA4* d = t.cb->table();
            d->selectTag(held[i].tag);
            if (held[i].rec > 0)
                d->go(held[i].rec);
            else
                d->goEof();
        } else {
            t.table->Go(20000 + static_cast<int>(i));
        }
    }
    if (type == 3 || type == 14) {
        // A number in the plain form ("10.5") or in the local one ("10,5") is read whole.
        std::string plain = got;
        if (plain.find('.') == std::string::npos) {
            const std::size_t comma = plain.find(',');
            if (comma != std::string::npos) plain[comma] = '.';
        }
        return rklang::Value::ofNumber(rklang::numberOf(plain));
    }
    return rklang::Value::ofText(type == 0 ? got : std::string());
}

// ---- the stop window ----

void CReportEngine::Impl::showStopWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    auto* w = new QWidget(dlgParent.data(), Qt::Dialog);
    w->setObjectName(QStringLiteral("ReportStopWindow"));
    w->setWindowTitle(QStringLiteral("Menedżer raportów"));
    auto* layout = new QVBoxLayout(w);
    auto* label = new QLabel(QStringLiteral("Trwa przygotowywanie raportu..."), w);
    label->setObjectName(QStringLiteral("Info"));
    auto* button = new QPushButton(QStringLiteral("Przerwij"), w);
    button->setObjectName(QStringLiteral("Stop"));
    layout->addWidget(label);
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, w, [this] { stopRequested = true; });
    w->resize(320, 110);
    w->show();
    stopWindow = w;
    QCoreApplication::processEvents();
}

void CReportEngine::Impl::closeStopWindow()
{
    delete stopWindow;
    stopWindow = nullptr;
}

// ---- the run ----

namespace {

// Marks a table as one the walk is on while it lives.
class Walking {
public:
    explicit Walking(CReportEngine::Impl::Slot& s) : s_(s) { ++s_.walking; }
    ~Walking() { --s_.walking; }
    Walking(const Walking&) = delete;
    Walking& operator=(const Walking&) = delete;

private:
    CReportEngine::Impl::Slot& s_;
};

struct Runner {
    Runner(CReportEngine::Impl& impl, CReport& report, CPaper* page) : im(impl), r(report), paper(page) { }
    CReportEngine::Impl& im;
    CReport& r;
    CPaper* paper;
    long top = 0, bottom = 0, left = 0, footTop = 0;
    int pageNo = 1;
    long y = 0;
    bool pageHasBody = false;
    QElapsedTimer sinceEvents;

    struct Level {
        std::string expr;
        std::vector<int> heads, feet;
        std::string value;
    };
    std::vector<Level> levels;

    long toLogX(long v) const
    {
        std::int32_t x = static_cast<std::int32_t>(v);
        paper->HiMetricToLogX(x);
        return x;
    }
    long toLogY(long v) const
    {
        std::int32_t x = 0, yy = static_cast<std::int32_t>(v);
        paper->HiMetricToLog(x, yy);
        return yy;
    }

    std::vector<int> bands(int code) const
    {
        std::vector<int> out;
        for (int i = 0; i < r.groups.GetElementsNo(); ++i)
            if (r.groups[i].code == code) out.push_back(i);
        return out;
    }

    void checkStop()
    {
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 15) {
            QCoreApplication::processEvents();
            sinceEvents.start();
        }
        if (im.stopRequested) throw Stop{20000};
        if (im.ctx.broken()) throw Stop{10000};
    }

    void script(const vq_string& s)
    {
        const std::string t = textOfVq(s);
        if (trimmedText(t).empty()) return;
        im.ctx.run(t);
        if (im.ctx.broken()) throw Stop{10000};
    }

    long footHeight() const
    {
        long h = 0;
        for (int i : bands(PageFoot)) h += toLogY(r.groups[i].size1);
        return h;
    }

    void printBand(int gi)
    {
        checkStop();
        rGroup& g = r.groups[gi];
        script(g.expr2);
        struct Placed {
            int cell;
            std::string text;
            rect box;
        };
        std::vector<Placed> placed;
        long h = toLogY(static_cast<long>(g.size1));
        for (int ci = 0; ci < r.cells.GetElementsNo(); ++ci) {
            CXTextCell& c = r.cells[ci];
            if (c.GetGroupId() != gi || !c.GetVisible()) continue;
            std::string t = im.ctx.expand(textOfVq(c.GetExpr()));
            if (im.ctx.broken()) throw Stop{10000};
            const long x0 = left + toLogX(c.GetLeft());
            const long y0 = toLogY(c.GetTop());
            rect box(static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                     static_cast<std::int32_t>(x0 + toLogX(c.GetWidth())),
                     static_cast<std::int32_t>(y0 + toLogY(c.GetHeight())));
            vq_string measure(t.c_str());
            rect m = box;
            c.PrepareTextBox(paper, measure, m, 100, 100, 100, 0);
            // A growing cell with no text takes no more room than its own (a line printed only
            // where its condition holds takes none elsewhere, on every paper).
            const long cellBottom = c.IsCellLogicOn(CXTextCell::LogicGrow) && !t.empty()
                ? std::max<long>(m.bottom, box.bottom)
                : box.bottom;
            h = std::max(h, cellBottom);
            placed.push_back({ci, std::move(t), box});
        }
        const bool body = g.code != PageHead && g.code != PageFoot;
        if (body && pageHasBody && y + h > footTop) newPage();
        // A band taller than the room of a whole page: the lines of its growing cells
        // go on over the following pages, its other cells print on the first.
        while (body && y + h > footTop && footTop - y > 0) {
            std::vector<Placed> rest;
            for (Placed& p : placed) {
                CXTextCell& c = r.cells[p.cell];
                rect box = p.box;
                box.OffsetRect(0, static_cast<std::int32_t>(y));
                if (!c.IsCellLogicOn(CXTextCell::LogicGrow)) {
                    vq_string t(p.text.c_str());
                    c.DrawTextBox(paper, t, box, 100, 100, 100);
                    continue;
                }
                std::vector<std::string> lines;
                vq_string laid(p.text.c_str());
                rect m = box;
                c.PrepareTextBox(paper, laid, m, 100, 100, 100, 0);
                const std::string all = textOfVq(laid);
                std::string line;
                for (std::size_t i = 0; i < all.size(); ++i) {
                    const char ch = all[i];
                    if (ch != '\r' && ch != '\n') {
                        line += ch;
                        continue;
                    }
                    if (i + 1 < all.size() && (all[i + 1] == '\r' || all[i + 1] == '\n') && all[i + 1] != ch) ++i;
                    lines.push_back(line);
                    line.clear();
                }
                if (!line.empty()) lines.push_back(line);
                const rect& mg = c.GetScaledMargins();
                const long inner = static_cast<long>(m.GetHeight()) - mg.top - mg.bottom;
                const long perLine = lines.empty() ? 1 : std::max<long>(1, inner / static_cast<long>(lines.size()));
                const long room = footTop - box.top - mg.top - mg.bottom;
                const std::size_t fit = static_cast<std::size_t>(std::max<long>(1, room / perLine));
                std::string head, tail;
                for (std::size_t i = 0; i < lines.size(); ++i) (i < fit ? head : tail) += lines[i] + "\n";
                vq_string t(head.c_str());
                c.DrawTextBox(paper, t, box, 100, 100, 100);
                if (!tail.empty()) {
                    tail.pop_back();
                    rect next = p.box;
                    next.OffsetRect(0, -next.top);
                    rest.push_back({p.cell, tail, next});
                }
            }
            newPage();
            placed.swap(rest);
            h = 0;
            for (Placed& p : placed) {
                vq_string measure(p.text.c_str());
                rect m = p.box;
                r.cells[p.cell].PrepareTextBox(paper, measure, m, 100, 100, 100, 0);
                h = std::max<long>(h, std::max(m.bottom, p.box.bottom));
            }
        }
        for (Placed& p : placed) {
            rect box = p.box;
            box.OffsetRect(0, static_cast<std::int32_t>(y));
            vq_string t(p.text.c_str());
            r.cells[p.cell].DrawTextBox(paper, t, box, 100, 100, 100);
        }
        y += h;
        if (body) pageHasBody = true;
        script(g.text2);
    }

    void pageFoot()
    {
        const long saved = y;
        y = footTop;
        for (int i : bands(PageFoot)) printBand(i);
        y = saved;
    }

    void pageHead()
    {
        for (int i : bands(PageHead)) printBand(i);
    }

    void newPage()
    {
        pageFoot();
        paper->NextPage();
        ++pageNo;
        im.ctx.setVariable("PAGENO",
                           rklang::Value::ofNumber(vq_number(static_cast<long long>(pageNo) * 10000, 10000, 4)));
        y = top;
        pageHasBody = false;
        pageHead();
    }

    void recordBands(const std::string& alias, bool isMain)
    {
        for (int i : bands(Record)) {
            const std::string t = rklang::upperAscii(trimmedText(textOfVq(r.groups[i].text1)));
            if (t == alias || (t.empty() && isMain)) printBand(i);
        }
    }

    CReportEngine::Impl::Slot& open(const std::string& alias)
    {
        CReportEngine::Impl::Slot* s = im.slotOf(alias);
        if (!s) throw RunError{17, alias};
        std::string why;
        if (!im.openSlot(*s, &why)) throw RunError{25, alias + ": " + why};
        return *s;
    }

    rklang::Value valueWith(const std::string& alias, const vq_string& expr)
    {
        const std::string saved = im.defaultAlias;
        im.defaultAlias = alias;
        rklang::Value v = im.ctx.run(textOfVq(expr));
        im.defaultAlias = saved;
        return v;
    }

    std::string evalWith(const std::string& alias, const vq_string& expr) { return valueWith(alias, expr).toText(); }

    // -1, 0, 1 as a lies below, at or above b.
    static int order(const rklang::Value& a, const rklang::Value& b)
    {
        if (a.kind == rklang::Value::Number && b.kind == rklang::Value::Number)
            return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        const int c = a.toText().compare(b.toText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    // The report's range on the main table: whether the current record lies in it.
    struct Range {
        bool on = false, hasFrom = false, hasTo = false;
        rklang::Value from, to;
    };
    Range range;

    // No range for a run over one record of the main table.
    void prepareRange(bool oneRecord)
    {
        if (oneRecord || trimmedText(textOfVq(r.range.text1)).empty()) return;
        range.hasFrom = !trimmedText(textOfVq(r.range.fromExpr)).empty();
        range.hasTo = !trimmedText(textOfVq(r.range.toExpr)).empty();
        if (range.hasFrom) range.from = im.ctx.run(textOfVq(r.range.fromExpr));
        if (range.hasTo) range.to = im.ctx.run(textOfVq(r.range.toExpr));
        range.on = range.hasFrom || range.hasTo;
    }

    bool inRange(const std::string& alias)
    {
        if (!range.on) return true;
        const rklang::Value key = valueWith(alias, r.range.text1);
        if (range.hasFrom && order(key, range.from) < 0) return false;
        return !range.hasTo || order(key, range.to) <= 0;
    }

    // A range whose key is the expression of an unfiltered text tag of the dBASE main
    // table is found by that tag instead of a walk over the whole table: the records whose
    // key begins at or after the lower bound and whose key's beginning as long as the
    // upper bound does not pass it (bounds are key beginnings, as a seek takes them, in
    // upper case as keys compare), in the order the walk would meet them: the tag's own
    // where it is the main table's order, else record order. False when the range has no
    // such tag.
    bool rangeByTag(CReportEngine::Impl::Slot& main, std::vector<long>& records)
    {
        if (!range.on || !main.cb || !main.cb->table()) return false;
        TAG4* tag = main.cb->tagFor(trimmedText(textOfVq(r.range.text1)));
        if (!tag || tag->keyType() != 'C' || tag->filterExpr()) return false;
        DATA4* t = main.cb->table();
        TAG4* const selected = t->tagSelected();
        const std::string from = range.hasFrom ? rklang::upperAscii(range.from.toText()) : std::string();
        const std::string to = range.hasTo ? rklang::upperAscii(range.to.toText()) : std::string();
        t->selectTag(tag);
        int rc = t->seek(from);
        while (rc >= 0 && rc != engine::r4eof && !t->eof()) {
            checkStop();
            const char* key = reinterpret_cast<const char*>(tag->currentKey());
            if (range.hasTo && std::string(key, std::min<std::size_t>(to.size(), std::size_t(tag->keyLen()))) > to)
                break;
            records.push_back(t->recNo());
            rc = t->skip(1);
        }
        t->selectTag(selected);
        if (rc < 0) throw RunError{29, main.alias};
        if (selected != tag) std::sort(records.begin(), records.end());
        return true;
    }

    // Seeks a library table for the key with a find: its result (0 found, 2 not found,
    // else the source cannot find); the source's refusal ends the run with error 31 and
    // the source's own text.
    static int find(CReportEngine::Impl::Slot& s, const rklang::Value& key)
    {
        variant_array keys;
        keys.SetElementsNo(1);
        if (key.kind == rklang::Value::Number)
            keys[0] = key.number;
        else
            keys[0] = vq_string(key.toText().c_str());
        vq_string expr(s.seekExpr.c_str());
        expr.RestoreExpressions('{', '}');
        s.table->SetSeekExpr(expr);
        try {
            return s.table->Seek(&keys, 0);
        } catch (basic_exeption* e) {
            const std::string comment = textOfVq(e->GetErrComment());
            e->Delete();
            throw RunError{31, cp1250::toUnicode(comment.data(), comment.size()).toStdString()};
        } catch (exeption* e) {
            e->Delete();
            throw RunError{31, s.alias};
        }
    }

    void details(const std::string& master)
    {
        for (int i = r.relations.GetFirstIndex(); i <= r.relations.GetLastIndex(); ++i) {
            const rDBInfo& rel = r.relations[i];
            if (rklang::upperAscii(trimmedText(textOfVq(rel.masterAlias))) != master) continue;
            const std::string alias = rklang::upperAscii(trimmedText(textOfVq(rel.alias)));
            if (alias.empty() || alias == master) continue;
            CReportEngine::Impl::Slot& s = open(alias);
            const std::string key = evalWith(master, rel.relationExpr);
            // A tag on a single text field is sought with the key; any other index
            // expression walks the whole table (the language's texts lose the blanks
            // that a tag's joined key keeps).
            const std::string indexExpr = trimmedText(textOfVq(rel.indexExpr));
            const bool oneField = !indexExpr.empty() && std::all_of(indexExpr.begin(), indexExpr.end(), [](char ch) {
                return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
            });
            TAG4* tag = s.cb && oneField ? s.cb->tagFor(indexExpr) : nullptr;
            if (tag && tag->keyType() != 'C') tag = nullptr;
            // A library's detail in the order of its key is found by its source (a find
            // for the master's key) and walked while the key holds.
            bool ordered = false;
            if (tag) {
                s.cb->table()->selectTag(tag);
                s.cb->table()->seek(key);
            } else if (!s.cb && s.kind == 4) {
                const int found = find(s, valueWith(master, rel.relationExpr));
                if (found == 2) continue;
                ordered = found == 0;
                if (!ordered) s.table->GoTop();
            } else {
                s.table->GoTop();
            }
            const Walking on(s);
            while (!s.table->IsEOF()) {
                checkStop();
                const std::string k = evalWith(alias, rel.indexExpr);
                if (k == key) {
                    if (!s.table->IsDeleted()) {
                        const std::string saved = im.defaultAlias;
                        im.defaultAlias = alias;
                        recordBands(alias, false);
                        details(alias);
                        im.defaultAlias = saved;
                    }
                } else if (tag || ordered) {
                    break;
                }
                if (s.table->Skip(1) == 1000) throw RunError{29, alias};
            }
        }
    }

    void groupValues(std::vector<std::string>& out)
    {
        out.clear();
        for (Level& l : levels) out.push_back(im.ctx.run(l.expr).toText());
    }

    void mainRecord(CReportEngine::Impl::Slot& main, bool& first)
    {
        std::vector<std::string> values;
        groupValues(values);
        std::size_t changed = 0;
        if (!first) {
            changed = levels.size();
            for (std::size_t i = 0; i < levels.size(); ++i)
                if (values[i] != levels[i].value) {
                    changed = i;
                    break;
                }
            if (changed < levels.size()) feet(main, changed);
        }
        for (std::size_t i = changed; i < levels.size(); ++i) {
            levels[i].value = values[i];
            for (int b : levels[i].heads) printBand(b);
        }
        first = false;
        recordBands(main.alias, true);
        details(main.alias);
        main.table->RecNo(kPrevSlot);
    }

    // The feet of the levels from the innermost out to level, with the group's last
    // record current.
    void feet(CReportEngine::Impl::Slot& main, std::size_t level)
    {
        const long here = main.table->RecNo(20008);
        main.table->Go(kPrevSlot);
        for (std::size_t i = levels.size(); i-- > level;)
            for (int b : levels[i].feet) printBand(b);
        main.table->Go(here);
    }

    void buildLevels()
    {
        for (int i = 0; i < r.groups.GetElementsNo(); ++i) {
            const rGroup& g = r.groups[i];
            if (g.code != GroupHead && g.code != GroupFoot) continue;
            const std::string e = trimmedText(textOfVq(g.expr1));
            auto it = std::find_if(levels.begin(), levels.end(), [&](const Level& l) { return l.expr == e; });
            if (it == levels.end()) {
                levels.push_back({e, {}, {}, {}});
                it = levels.end() - 1;
            }
            (g.code == GroupHead ? it->heads : it->feet).push_back(i);
        }
    }

    // A dBASE main table whose entry names an index expression is walked in the order of
    // its tag with that expression (record order when it has none).
    void mainOrder(CReportEngine::Impl::Slot& main)
    {
        if (!main.cb || !main.cb->table()) return;
        for (int i = r.relations.GetFirstIndex(); i <= r.relations.GetLastIndex(); ++i) {
            const rDBInfo& rel = r.relations[i];
            if (rklang::upperAscii(trimmedText(textOfVq(rel.alias))) != main.alias
                || !trimmedText(textOfVq(rel.masterAlias)).empty())
                continue;
            const std::string expr = trimmedText(textOfVq(rel.indexExpr));
            if (expr.empty()) return;
            main.cb->table()->selectTag(main.cb->tagFor(expr));
            return;
        }
    }

    // The window's selection over the main table (SetMainSelection): on when the run walks
    // the whole of a main table opened from the window's file (neither one record of it nor
    // a range of the report's own: a month of the ledger, a day of the cash).
    struct Selection {
        bool on = false;
        TAG4* tag = nullptr; // the tag whose keys the range bounds
        std::string from, upper;
        EXPR4* filter = nullptr;
        ~Selection()
        {
            if (filter) expr4freeVB(filter);
        }
    };
    Selection selection;

    static std::string fileKey(const std::string& source)
    {
        std::string f = source;
        const std::size_t slash = f.find_last_of("/\\");
        if (slash != std::string::npos) f.erase(0, slash + 1);
        std::string up = rklang::upperAscii(trimmedText(f));
        if (up.size() > 4 && up.compare(up.size() - 4, 4, ".DBF") == 0) up.resize(up.size() - 4);
        return up;
    }

    void prepareSelection(CReportEngine::Impl::Slot& main, bool oneRecord)
    {
        const CReportEngine::Impl::Selection& w = im.selection;
        if (oneRecord || w.table.empty() || !trimmedText(textOfVq(r.range.text1)).empty() || !main.cb
            || !main.cb->table() || fileKey(main.source) != w.table)
            return;
        DATA4* t = main.cb->table();
        selection.on = true;
        if (!w.tag.empty())
            if (TAG4* tag = t->tag(w.tag)) {
                t->selectTag(tag);
                selection.tag = tag;
            }
        if (selection.tag) {
            selection.from = w.from;
            selection.upper = w.upper;
        }
        if (!trimmedText(w.filter).empty()) {
            selection.filter = expr4parseVB(t, w.filter.c_str());
            if (!selection.filter) throw RunError{32, w.filter};
        }
    }

    // Whether the main table's current record is one the window shows.
    bool inSelection()
    {
        if (!selection.on) return true;
        if (selection.tag && (!selection.from.empty() || !selection.upper.empty())) {
            const unsigned char* k = selection.tag->currentKey();
            const std::string key(reinterpret_cast<const char*>(k), std::size_t(selection.tag->keyLen()));
            auto compare = [&](const std::string& bound) {
                const std::size_t n = std::min(key.size(), bound.size());
                const int c = std::memcmp(key.data(), bound.data(), n);
                return c != 0 ? c : (key.size() < bound.size() ? -1 : (key.size() > bound.size() ? 1 : 0));
            };
            if (!selection.from.empty() && compare(selection.from) < 0) return false;
            if (!selection.upper.empty() && compare(selection.upper) >= 0) return false;
        }
        return !selection.filter || expr4true(selection.filter) == 1;
    }

    // The report's main table; without one the table of the record named, else the
    // first table. A record named for a table the report lacks ends the run (17).
    std::string mainAlias()
    {
        const bool named = !im.firstAlias.empty() && im.firstRec > 0;
        if (named && !im.slotOf(im.firstAlias)) return im.firstAlias;
        for (int i = r.relations.GetFirstIndex(); i <= r.relations.GetLastIndex(); ++i) {
            const std::string a = rklang::upperAscii(trimmedText(textOfVq(r.relations[i].alias)));
            if (!a.empty() && trimmedText(textOfVq(r.relations[i].masterAlias)).empty() && im.slotOf(a)) return a;
        }
        if (named) return im.firstAlias;
        return im.runTables.empty() ? std::string() : im.runTables.front().alias;
    }

    // The record named for another table than the main one stands current there for the
    // whole run (a list of a document's lines reads its document).
    bool namedElsewhere(const std::string& main) const
    {
        return im.firstRec > 0 && !im.firstAlias.empty() && im.firstAlias != main && im.slotOf(im.firstAlias);
    }

    void placeNamedRecord(const std::string& main)
    {
        if (!namedElsewhere(main)) return;
        CReportEngine::Impl::Slot& s = open(im.firstAlias);
        if (s.table->Go(im.firstRec) != 0) throw RunError{28, im.firstAlias + " " + std::to_string(im.firstRec)};
    }

    void run()
    {
        std::int32_t ml = 0, mt = 0, mr = 0, mb = 0, pw = 0, ph = 0;
        paper->GetMargins(ml, mt, mr, mb);
        paper->GetPageSize(pw, ph);
        top = toLogY(mt);
        left = toLogX(ml);
        bottom = toLogY(ph - mb);
        footTop = bottom - footHeight();
        y = top;
        im.ctx.setVariable("PAGENO", rklang::Value::ofNumber(vq_number(10000LL, 10000, 4)));
        paper->BeginDoc();
        script(r.startScript);
        buildLevels();
        const std::string alias = mainAlias();
        placeNamedRecord(alias);
        pageHead();
        for (int i : bands(ReportHead)) printBand(i);
        if (!alias.empty()) {
            CReportEngine::Impl::Slot& main = open(alias);
            mainOrder(main);
            const Walking on(main);
            im.defaultAlias = alias;
            bool first = true;
            const bool oneRecord = im.firstRec > 0 && !namedElsewhere(alias);
            prepareSelection(main, oneRecord);
            prepareRange(oneRecord);
            std::vector<long> ranged;
            if (oneRecord) {
                if (main.table->Go(im.firstRec) != 0) throw RunError{28, alias + " " + std::to_string(im.firstRec)};
                mainRecord(main, first);
            } else if (rangeByTag(main, ranged)) {
                for (long rec : ranged) {
                    checkStop();
                    if (main.table->Go(rec) != 0) throw RunError{28, alias + " " + std::to_string(rec)};
                    if (!main.table->IsDeleted() && inSelection()) mainRecord(main, first);
                }
            } else {
                main.table->GoTop();
                while (!main.table->IsEOF()) {
                    checkStop();
                    if (!main.table->IsDeleted() && inRange(alias) && inSelection()) mainRecord(main, first);
                    if (main.table->Skip(1) == 1000) throw RunError{29, alias};
                }
            }
            if (!first) feet(main, 0);
        }
        for (int i : bands(ReportFoot)) printBand(i);
        pageFoot();
        paper->EndDoc();
    }
};

// "{declare table ALIAS (fields) [parameters (...)] source NAME}": the alias and the
// name; false for any other text.
bool parseDeclaration(const std::string& text, std::string& alias, std::string& source)
{
    std::string t = trimmedText(text);
    if (!t.empty() && t.front() == '{') t.erase(t.begin());
    if (!t.empty() && t.back() == '}') t.pop_back();
    const std::string up = rklang::upperAscii(t);
    const std::string head = "DECLARE TABLE ";
    std::size_t i = up.find_first_not_of(" \t");
    if (i == std::string::npos || up.compare(i, head.size(), head) != 0) return false;
    i += head.size();
    const std::size_t open = t.find('(', i);
    if (open == std::string::npos) return false;
    alias = trimmedText(t.substr(i, open - i));
    const std::size_t at = up.rfind(" SOURCE ");
    if (alias.empty() || alias.find(' ') != std::string::npos || at == std::string::npos || at < open) return false;
    source = trimmedText(t.substr(at + 8));
    return !source.empty();
}

} // namespace

int CReportEngine::Impl::generate()
{
    pictures.clear();
    textPages.clear();
    lastError = 0;
    lastErrDescr.clear();
    if (!reportLoaded) {
        report = CReport();
        // A relative name stands in the reports folder and may not leave it.
        std::string path = reportPath;
        if (!path.empty() && path.front() != '/') {
            if (("/" + path + "/").find("/../") != std::string::npos)
                path.clear();
            else if (!modulesPath.empty())
                path = modulesPath + (modulesPath.back() == '/' ? "" : "/") + path;
        }
        if (path.empty() || report.LoadReport(vq_string(path.c_str()), 0) <= 0) {
            lastError = 19;
            lastErrDescr = "Nie można wczytać raportu " + reportPath;
            return lastError;
        }
        reportLoaded = true;
    }
    // A fresh copy for the run: cells keep layout state, variables the run's values.
    CReport r = report;
    if (r.declarations.GetElementsNo() == 0) r.BuildDbDeclarations();
    closeRun();
    ctx.clear();
    stopRequested = false;

    int result = 0;
    for (int i = 0; i < r.declarations.GetElementsNo() && !result; ++i) {
        const std::string decl = textOfVq(r.declarations[r.declarations.GetFirstIndex() + i]);
        std::string alias, source;
        if (!parseDeclaration(decl, alias, source)) continue;
        Slot s;
        s.alias = rklang::upperAscii(alias);
        s.source = source;
        std::string mod = textOfVq(r.defaultDbModule);
        for (int k = r.relations.GetFirstIndex(); k <= r.relations.GetLastIndex(); ++k)
            if (rklang::upperAscii(trimmedText(textOfVq(r.relations[k].alias))) == s.alias) {
                if (!trimmedText(textOfVq(r.relations[k].dbModule)).empty()) mod = textOfVq(r.relations[k].dbModule);
                s.database = textOfVq(r.relations[k].text1);
            }
        s.module = rkfeed::moduleKey(mod);
        // A library's detail whose key is one field is opened in the order of that field.
        for (int k = r.relations.GetFirstIndex(); k <= r.relations.GetLastIndex(); ++k) {
            const rDBInfo& rel = r.relations[k];
            const std::string field = trimmedText(textOfVq(rel.indexExpr));
            if (s.module == "cbfeed" || rklang::upperAscii(trimmedText(textOfVq(rel.alias))) != s.alias
                || trimmedText(textOfVq(rel.masterAlias)).empty() || field.empty()
                || !std::all_of(field.begin(), field.end(),
                                [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }))
                continue;
            s.kind = 4;
            s.order = "{" + s.source + "." + field + "}";
            const std::string seek = trimmedText(textOfVq(rel.expr1));
            s.seekExpr = seek.empty() ? s.order : seek;
        }
        if (s.module != "cbfeed" && s.module != "tablefeed") {
            result = 12;
            lastErrDescr = mod;
        }
        if (slotOf(s.alias)) {
            result = 2;
            lastErrDescr = s.alias;
        }
        runTables.push_back(std::move(s));
    }
    if (result) {
        lastError = result;
        closeRun();
        return result;
    }

    pagesKind = output;
    std::unique_ptr<CRecordPaper> graphic;
    std::unique_ptr<CCharPaper> chars;
    CPaper* paper = nullptr;
    if (output) {
        // The pitch: the offered step nearest to 120 / the smallest font size of the
        // report's cells (10 points print at 12 characters to the inch).
        int smallest = 0;
        for (int i = 0; i < r.cells.GetElementsNo(); ++i) {
            const int f = r.cells[i].GetFontSize();
            if (f > 0 && (smallest == 0 || f < smallest)) smallest = f;
        }
        const double want = 120.0 / (smallest > 0 ? smallest : 12);
        textCpi = cpi[0];
        for (int c : cpi)
            if (std::fabs(c - want) < std::fabs(textCpi - want)) textCpi = c;
        chars = std::make_unique<CCharPaper>(textCpi, 6);
        if (!lineChars.empty()) chars->SetLineChars(QString::fromUtf8(lineChars.c_str()));
        paper = chars.get();
    } else {
        graphic = std::make_unique<CRecordPaper>();
        paper = graphic.get();
    }
    paper->InitPaper(0, &r.page);
    pageWidthPx = std::lround(r.page.width * 96.0 / 2540.0);
    pageHeightPx = std::lround(r.page.height * 96.0 / 2540.0);

    running = true;
    showStopWindow();
    Runner run(*this, r, paper);
    try {
        run.run();
    } catch (const Stop& s) {
        result = s.code;
        lastErrDescr = reportErrorText(s.code);
    } catch (const rklang::LangError& e) {
        result = e.code;
        lastErrDescr = e.detail;
    } catch (const RunError& e) {
        result = e.code;
        lastErrDescr = e.detail;
    }
    closeStopWindow();
    running = false;
    if (graphic) {
        pictures = graphic->TakePages();
    } else {
        for (int p = 1; p <= chars->PageCount(); ++p) textPages.push_back(chars->PageLines(p));
    }
    // Pages are kept only when the run came to an end or was stopped.
    if (result != 0 && result != 20000 && result != 10000) {
        pictures.clear();
        textPages.clear();
    }
    closeRun();
    lastError = result;
    return result;
}
