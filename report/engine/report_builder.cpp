/*
 * Builds a report definition in memory from chained calls and writes it to a file at the end. Each
 * call fills fields of the one CReport or appends a relation, band or cell to its arrays. The
 * order of calls matters: order works on the table named last, and a cell needs the index that
 * band returned. save comes last, once the definition is complete.
 */
#include "report/engine/report_builder.h"

#include "platform/text/cp1250.h"
#include "report/model/text_cell.h"

#include <QString>

namespace {

// The builder takes the UTF-8 texts of the source; a report holds CP1250.
vq_string cp1250Text(const char* utf8)
{
    return vq_string(cp1250::fromUnicode(QString::fromUtf8(utf8 ? utf8 : "")).constData());
}

template <class A, class T> void append(A& array, const T& element)
{
    // The array grows by one, then the new last element is assigned. Going through GetLastIndex
    // keeps this independent of the index the array starts at.
    array.SetElementsNo(array.GetElementsNo() + 1);
    array[array.GetLastIndex()] = element;
}

} // namespace

ReportBuilder::ReportBuilder() = default;

ReportBuilder& ReportBuilder::page(long width, long height, long margin)
{
    rPage& p = m_report.page;
    p.width = static_cast<std::int32_t>(width);
    p.height = static_cast<std::int32_t>(height);
    // One margin serves all four sides; the three values are hundredths of a millimetre, so 1 cm
    // is 1000.
    p.margin1 = p.margin2 = p.margin3 = p.margin4 = static_cast<std::int32_t>(margin);
    return *this;
}

ReportBuilder& ReportBuilder::title(const char* description)
{
    m_report.description = cp1250Text(description);
    return *this;
}

ReportBuilder& ReportBuilder::startScript(const char* script)
{
    m_report.startScript = cp1250Text(script);
    return *this;
}

ReportBuilder& ReportBuilder::table(const char* alias, const char* source, const char* module, const char* database)
{
    // A table is a detail without a master or expressions. The relation just appended is the last
    // one, which is where the database name goes.
    detail(alias, source, "", "", "", module);
    m_report.relations[m_report.relations.GetLastIndex()].text1 = database;
    return *this;
}

ReportBuilder& ReportBuilder::detail(const char* alias, const char* source, const char* master,
                                     const char* relationExpr, const char* indexExpr, const char* module,
                                     const char* seekExpr)
{
    rDBInfo rel;
    rel.alias = alias;
    rel.name = source;
    rel.masterAlias = master;
    rel.relationExpr = relationExpr;
    rel.indexExpr = indexExpr;
    rel.dbModule = module;
    rel.expr1 = seekExpr;
    // Counted before the append, so the first table gets 1 and the second 2.
    rel.tableId = m_report.relations.GetElementsNo() + 1;
    append(m_report.relations, rel);
    // Each table is entered a second time as a variable with the same alias and source.
    // BuildDbDeclarations runs only when both are in the report.
    rVariable v;
    v.kind = 40;
    v.masterId = -101;
    v.info.alias = alias;
    v.info.name = source;
    append(m_report.variables, v);
    m_report.BuildDbDeclarations();
    return *this;
}

ReportBuilder& ReportBuilder::order(const char* indexExpr)
{
    // Replaces the index expression that detail stored for the last table. Before any table is
    // named the call does nothing.
    if (m_report.relations.GetElementsNo() > 0)
        m_report.relations[m_report.relations.GetLastIndex()].indexExpr = cp1250Text(indexExpr);
    return *this;
}

ReportBuilder& ReportBuilder::programs(std::uint32_t flags)
{
    m_report.globalValue3 = static_cast<std::int32_t>(flags);
    return *this;
}

ReportBuilder& ReportBuilder::range(const char* key, const char* from, const char* to)
{
    m_report.range.text1 = cp1250Text(key);
    m_report.range.fromExpr = cp1250Text(from);
    m_report.range.toExpr = cp1250Text(to);
    return *this;
}

int ReportBuilder::band(int kind, long height, const char* table, const char* before, const char* after,
                        const char* breakValue)
{
    rGroup g;
    g.code = kind;
    g.name = vq_string("band") + m_report.groups.GetElementsNo();
    g.size1 = static_cast<std::uint32_t>(height);
    g.text1 = table;
    // The text before goes into expr2, the one after into text2, and the break value into expr1.
    g.expr2 = cp1250Text(before);
    g.text2 = cp1250Text(after);
    g.expr1 = cp1250Text(breakValue);
    append(m_report.groups, g);
    // This index is what cell expects as its band, so callers should keep it rather than count
    // bands themselves.
    return m_report.groups.GetLastIndex();
}

ReportBuilder& ReportBuilder::cell(int band, long left, long top, long width, long height, const char* text,
                                   const CellStyle& style)
{
    CXTextCell c(band);
    c.SetPos(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(width),
             static_cast<std::int32_t>(height));
    c.SetExpr(cp1250Text(text));
    c.SetFontName(style.fontName);
    c.SetFontSize(style.fontSize);
    c.SetFontAttr(style.fontAttr);
    const auto m = static_cast<std::int32_t>(style.margin);
    // The same inner margin on every side, 30 unless the style says otherwise.
    c.SetMargins(m, m, m, m);
    c.SetBackColor(0x10000000); // no background
    // 15 sets all four side bits (1, 2, 4 and 8); 0 leaves the cell without a frame.
    c.SetFrameAttr(style.frame ? 15 : 0);
    if (style.grow) c.SetCellLogic(CXTextCell::LogicGrow, 1);
    // A zero alignment sets no flag, so the cell keeps the justification it was constructed with.
    if (style.align) c.SetJustFlag(style.align, 1);
    append(m_report.cells, c);
    return *this;
}

bool ReportBuilder::save(const std::string& path)
{
    // The group runs of the cells marked as a load marks them (the assignment does), so
    // that the definition saves back byte for byte once it has been read.
    const CReport built(m_report);
    m_report = built;
    // Only a positive answer from SaveReport counts as written.
    return m_report.SaveReport(vq_string(path.c_str()), m_report.description, 0) > 0;
}
