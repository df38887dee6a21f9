/*
 * Runs the report engine's record operations on one DAO recordset and translates values and texts
 * between the two sides. OpenTable creates or reuses the recordset, the moving methods shift its
 * current record, and the field readers convert what stands there through varVARIANT. An order
 * expression is split by ExtractDelimited and serves both sorting (BuildOrderList) and searching
 * (BuildFindCriterion). Seek uses the current index on a table recordset, so SetIndex comes first
 * there; elsewhere it needs the expression kept by SetSeekExpr or SetOrderBy. The flag
 * m_bForeignRecordset decides whether closing frees the recordset or only lets go of it.
 */
#include "report/tablefeed/daodatatable.h"

#include "report/tablefeed/tablefeed.h"

#include "platform/dao/dao.h"
#include "report/tablefeed/cp1250text.h"
#include "report/values/vq_exception.h"

#include <charconv>
#include <cstring>

using tablefeed::bytes;
using tablefeed::unicode;

namespace {

// Compares against fixed ASCII ranges, so accented CP1250 letters count as not plain and
// QuoteJetName puts such names in brackets. A digit passes only after the first character: "Item2"
// is plain, "2Item" is not, and neither is an empty name.
bool isPlainIdentifier(const char* p, int n)
{
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

// The report value's own text; an empty one for a value without a text form.
vq_string textOf(const vq_variant& v)
{
    try {
        return static_cast<vq_string>(v);
    } catch (exeption* e) {
        // The exception arrives as a pointer, so the handler has to dispose of it before answering
        // with the empty text.
        e->Delete();
        return vq_string();
    }
}

} // namespace

// ---------------------------------------------------------------- text helpers

int ExtractDelimited(vq_string source, int start, char open, char close, vq_string& out)
{
    const char* s = source;
    const int n = source.Len();
    out = "";
    if (!s || start < 0) start = 0;
    for (int i = start; s && i < n; ++i) {
        if (s[i] != open) continue;
        // Only the first open character is tried: if no close follows it, none can follow a later
        // one. In "{Orders.Date}{Orders.No}" from 0 the "." is at 7 and the "}" at 12, so out gets
        // the 4 characters from 8, "Date", and the result is 13.
        for (int j = i + 1; j < n; ++j)
            if (s[j] == close) {
                out = source.SubStr(i + 1, j - i - 1);
                return j + 1;
            }
        break;
    }
    // A position beyond the end stops callers that loop while pos < n, so a missing delimiter
    // cannot keep them running.
    return n + 2;
}

vq_string BuildOrderList(vq_string expression)
{
    vq_string list;
    const int n = expression.Len();
    int pos = 0;
    // Each round moves pos forward by at least two. For "{Orders.Date}{Orders.No}", 24 characters
    // long, pos goes 0, 13, 24 and the loop ends after two items. The items are wrapped unchecked,
    // so callers first pass the fields through QuoteJetName to refuse a "]" inside one.
    while (pos < n) {
        vq_string item;
        pos = ExtractDelimited(expression, pos, '.', '}', item);
        if (list.Len() > 0) list += ", ";
        list += "[";
        list += item;
        list += "]";
    }
    return list;
}

int ReplaceAll(vq_string& text, vq_string from, vq_string to)
{
    const int n = text.Len();
    const int f = from.Len();
    // An empty search text would match everywhere without advancing i, so it is turned away here.
    // The pointer of an empty replacement is not used; "" stands in for it.
    if (n == 0 || f == 0 || std::strcmp(from, to.Len() ? static_cast<const char*>(to) : "") == 0) return 0;
    const char* s = text;
    // The result grows in a separate buffer because s points into text during the whole scan; text
    // is assigned only after the last read. Inserted text is not scanned again, so doubling quotes
    // ends: a"b becomes a""b with a count of 1.
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    int count = 0;
    for (int i = 0; i < n;) {
        if (i + f <= n && std::memcmp(s + i, static_cast<const char*>(from), static_cast<std::size_t>(f)) == 0) {
            if (to.Len()) out.append(static_cast<const char*>(to), static_cast<std::size_t>(to.Len()));
            i += f;
            ++count;
        } else {
            out += s[i++];
        }
    }
    if (count) text = out.c_str();
    return count;
}

bool QuoteJetName(vq_string name, vq_string& out)
{
    const char* p = name;
    const int n = name.Len();
    if (isPlainIdentifier(p, n)) {
        out = name;
        return true;
    }
    const bool bracketed = n >= 2 && p[0] == '[' && p[n - 1] == ']';
    // The closing bracket of a bracketed name is left out of the search, while a "]" before it
    // still refuses the name. "[Order Details]" passes as it is, "Order Details" gains brackets,
    // and "[a]b]" fails at index 2.
    const int inner = bracketed ? n - 1 : n;
    for (int i = 0; i < inner; ++i)
        if (p[i] == ']') return false;
    if (bracketed) {
        out = name;
        return true;
    }
    out = vq_string("[") + name + "]";
    return true;
}

bool BuildFindCriterion(vq_string seekExpr, variant_array& keys, vq_string& out)
{
    // The criterion is collected locally, so out stays untouched when a field name is refused
    // halfway through the keys.
    std::string c;
    for (int i = 0; i < keys.GetElementsNo(); ++i) {
        vq_string field, quoted;
        ExtractDelimited(seekExpr.GetSubExpr(i), 0, '.', '}', field);
        if (!QuoteJetName(field, quoted)) return false;
        if (i > 0) c += " AND ";
        if (quoted.Len()) c += static_cast<const char*>(quoted);
        c += " = ";
        const vq_variant& key = keys[i];
        const unsigned short type = key.GetType();
        if (type >= 2 && type <= 5) {
            c += std::to_string(static_cast<std::int32_t>(static_cast<long>(key)));
        } else if (type == VQV_STRING) {
            vq_string t = static_cast<vq_string>(key);
            // Doubling the quotes keeps a quote inside the key from ending the literal: the key 5"
            // pipe is written as "5"" pipe".
            ReplaceAll(t, "\"", "\"\"");
            c += '"';
            if (t.Len()) c += static_cast<const char*>(t);
            c += '"';
        } else if (type == VQV_NUMBER || type == VQV_CURRENCY) {
            // The largest double has 309 digits before the point; with sign, point and six
            // decimals that still fits into 400 characters. std::to_chars ignores the locale, so
            // the decimal separator is a point on any system: 12.5 gives 12.500000.
            char buf[400];
            const double d = static_cast<vq_number>(key).GetDouble();
            const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 6);
            c.append(buf, r.ec == std::errc() ? r.ptr : buf);
        } else if (type == VQV_DATE) {
            // Four-digit years: Jet reads a two-digit year into 1930-2029.
            const vq_date d = static_cast<vq_date>(key);
            // GetMonth counts from 0, hence the 1 added. Month 2, day 7, year 2024 gives
            // #3/7/2024#, with the month first as Jet date literals need it.
            c += "#" + std::to_string(d.GetMonth() + 1) + "/" + std::to_string(d.GetDay()) + "/"
                + std::to_string(d.GetYear()) + "#";
        } else {
            const vq_string t = textOf(key);
            if (t.Len()) c += static_cast<const char*>(t);
        }
    }
    out = c.c_str();
    return true;
}

// ---------------------------------------------------------------- conversions

int CDaoDataTable::varVARIANT(const OleVariant& source, vq_variant& dest, int)
{
    // For an empty or null source, and for a date that cannot be converted, dest keeps what it
    // held. The field readers therefore pass in a fresh vq_variant, which then stands for "no
    // value".
    const unsigned short vt = source.vt;
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL: break;
        case VT_I2:
        // A Boolean shares the signed 16-bit reading: OLE's true has all 16 bits set and so
        // arrives as -1, not 1.
        case VT_BOOL: dest = static_cast<int>(static_cast<std::int16_t>(source.i)); break;
        case VT_I4: dest = static_cast<int>(static_cast<std::int32_t>(source.i)); break;
        case VT_UI1: dest = static_cast<int>(static_cast<std::uint8_t>(source.i)); break;
        case VT_R4:
        case VT_R8: dest = vq_number(source.d, 10000, 4); break;
        case VT_CY:
            dest.Reset(VQV_CURRENCY, 1);
            // OLE currency is a whole number of ten-thousandths, so 123400 with the factor 10000
            // is the amount 12.34.
            dest = vq_number(static_cast<long long>(source.i), 10000, 4);
            break;
        case VT_DATE: {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            if (dao::oleDateToParts(source.d, &y, &mo, &d, &h, &mi, &s)) dest = vq_date(y, mo, d, h, mi);
            break;
        }
        case VT_BSTR: dest = vq_string(source.bytes.c_str()); break;
        case VT_DECIMAL: break;
        default:
            if (const char* name = (vt & (VT_ARRAY | VT_BYREF)) ? nullptr : oleTypeName(vt)) dest = vq_string(name);
            break;
    }
    // Arrays and references are not read; dest gets a description made of a prefix and the base
    // type's name, found by masking out both flags. With both flags set, "Pointer to " wins.
    if (vt & (VT_ARRAY | VT_BYREF)) {
        vq_string head((vt & VT_BYREF) ? "Pointer to " : "Array of ");
        if (const char* base = oleTypeName(static_cast<unsigned short>(vt & ~(VT_ARRAY | VT_BYREF)))) head += base;
        dest = head;
    }
    return 1;
}

void CDaoDataTable::VARIANTvar(OleVariant& dest, const vq_variant& source)
{
    // Seek reuses the same OleVariant slots from call to call, so the old content must go first. A
    // source type without a case here, or a date that fails to convert, leaves dest in this
    // cleared state.
    dest.Clear();
    switch (source.GetType()) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 9:
        case VQV_RAW:
        case VQV_INT:
            dest.vt = VT_I4;
            dest.i = static_cast<std::int32_t>(static_cast<long>(source));
            break;
        case 6: {
            float f = 0;
            // The value lies in the variant as raw bytes; memcpy reads them without breaking
            // alignment or aliasing rules.
            std::memcpy(&f, source.value.bytes, sizeof f);
            dest.vt = VT_R4;
            dest.d = f;
            break;
        }
        case 7:
        case 8: {
            double x = 0;
            std::memcpy(&x, source.value.bytes, sizeof x);
            dest.vt = VT_R4;
            dest.d = static_cast<float>(x);
            break;
        }
        case VQV_STRING: {
            const vq_string s = static_cast<vq_string>(source);
            dest.vt = VT_BSTR;
            if (s.Len()) dest.bytes.assign(static_cast<const char*>(s), static_cast<std::size_t>(s.Len()));
            break;
        }
        case VQV_NUMBER:
            dest.vt = VT_R8;
            dest.d = static_cast<vq_number>(source).GetDouble();
            break;
        case VQV_CURRENCY: {
            const vq_number n = static_cast<vq_number>(source);
            dest.vt = VT_CY;
            // With the factor 10000 the stored number already has the scale of OLE currency and is
            // passed on exactly. Any other factor goes through a double and is rounded: 12.34
            // becomes 123400.
            dest.i = n.GetFactor() == 10000 ? n.GetNumber() : std::llround(n.GetDouble() * 10000.0);
            break;
        }
        case VQV_DATE: {
            const vq_date d = static_cast<vq_date>(source);
            bool ok = false;
            // Only the calendar day is carried over; the time parts are zero. The month is raised
            // by 1 because vq_date counts from 0.
            const double ole = dao::oleDateFromParts(d.GetYear(), d.GetMonth() + 1, d.GetDay(), 0, 0, 0, &ok);
            if (ok) {
                dest.vt = VT_DATE;
                dest.d = ole;
            }
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------- the table

CDaoDataTable::CDaoDataTable(unsigned long database)
    : CCustomDataTable(database),
      m_pDatabase(dbDatabaseOf(database)),
      m_pKeyValues(new OleVariant[KeyValues]),
      m_nHandle(m_pDatabase ? database : 0)
{
    m_seekKeys.reserve(KeyValues);
    if (m_nHandle) tablefeed::attachTable(m_nHandle);
}

CDaoDataTable::~CDaoDataTable()
{
    // The argument must not be 0, since CloseTable(0) would delete the object a second time. The
    // call frees an open recordset of the table's own and drops a foreign one; what may remain for
    // the deletes below is an own recordset that was not open.
    CloseTable(1);
    delete[] m_pKeyValues;
    if (!m_bForeignRecordset) delete m_pRecordset;
    delete m_pQueryDef;
    if (m_nHandle) tablefeed::detachTable(m_nHandle);
}

void CDaoDataTable::SetRecordset(dao::Recordset* recordset)
{
    if (m_pRecordset && m_pRecordset != recordset && !m_bForeignRecordset) {
        delete m_pRecordset;
        delete m_pQueryDef;
        m_pQueryDef = nullptr;
    }
    m_pRecordset = recordset;
    m_bForeignRecordset = 1;
}

int CDaoDataTable::OpenTable(unsigned long, vq_string name, int kind, vq_string text, int options, string_array* names,
                             variant_array* values)
{
    // A recordset given through SetRecordset brings its own database, which replaces the one from
    // the constructor. If that recordset is already open, the call answers 1 without storing name,
    // text or kind.
    if (m_pRecordset && m_pRecordset->database()) m_pDatabase = m_pRecordset->database();
    if (!m_pRecordset) {
        if (!m_pDatabase) return 0;
        m_pRecordset = new dao::Recordset(m_pDatabase);
        m_bForeignRecordset = 0;
    } else if (m_pRecordset->isOpen()) {
        return 1;
    }
    m_strName = name;
    m_strSQL = text;
    m_nKind = kind;
    if (options == 0) options = dao::Recordset::ReadOnly;
    try {
        switch (kind) {
            case 1:
                if (name.Len() == 0) return 0;
                m_pRecordset->open(dao::Recordset::Table, unicode(name), options);
                return 1;
            case 2: {
                // The query stays local until the recordset has opened on it. On an error it is
                // freed here and the rethrown DaoError ends in the outer handler as 0, with
                // m_pQueryDef unchanged.
                auto* query = new dao::QueryDef(m_pDatabase);
                try {
                    query->open(unicode(name));
                    if (names && values && names->GetElementsNo() == values->GetElementsNo()) {
                        for (int i = names->GetFirstIndex(); i <= names->GetLastIndex(); ++i) {
                            OleVariant v;
                            // Names and values are paired by position, as the two arrays may start
                            // at different indexes. With names from 1 and values from 0, name 2
                            // takes value 0 + (2 - 1) = 1. Parameters have to be set before the
                            // recordset opens on the query.
                            VARIANTvar(v, (*values)[values->GetFirstIndex() + (i - names->GetFirstIndex())]);
                            query->setParamValue(unicode((*names)[i]), daoFromOle(v));
                        }
                    }
                    m_pRecordset->open(query, dao::Recordset::Snapshot, options);
                } catch (...) {
                    delete query;
                    throw;
                }
                delete m_pQueryDef;
                m_pQueryDef = query;
                return 1;
            }
            case 3:
                if (text.Len() == 0) return 0;
                m_pRecordset->open(dao::Recordset::Snapshot, unicode(text), options);
                return 1;
            case 4: {
                // The name and the order's fields reach the statement quoted: a report's
                // text never changes what the statement does.
                vq_string table;
                if (!QuoteJetName(name, table)) return 0;
                // This pass only checks the fields and discards the quoted forms; BuildOrderList
                // adds the brackets itself. It has to come first, because a "]" in a field would
                // close its bracket early.
                for (int pos = 0; pos < text.Len();) {
                    vq_string field, quoted;
                    pos = ExtractDelimited(text, pos, '.', '}', field);
                    if (!QuoteJetName(field, quoted) && field.Len()) return 0;
                }
                const vq_string order = BuildOrderList(text);
                // A sort left on a reused recordset is cleared, so the order comes from the
                // statement alone. The name "Order Details" with "{Orders.Date}{Orders.No}" gives
                // SELECT * FROM [Order Details] ORDER BY [Date], [No].
                m_pRecordset->setSort(QString());
                m_pRecordset->open(dao::Recordset::Dynaset,
                                   QStringLiteral("SELECT * FROM ") + unicode(table) + QStringLiteral(" ORDER BY ")
                                       + unicode(order),
                                   options);
                return 1;
            }
            default: return 0;
        }
    } catch (const dao::DaoError&) {
        return 0;
    }
}

int CDaoDataTable::CloseTable(int keep)
{
    int result = 0;
    if (m_pRecordset && !m_bForeignRecordset && m_pRecordset->isOpen()) {
        result = 1;
        try {
            m_pRecordset->close();
        } catch (const dao::DaoError&) {
            result = 0;
        }
        // The recordset is freed even if closing failed, and before the query it was opened on.
        delete m_pRecordset;
        m_pRecordset = nullptr;
        delete m_pQueryDef;
        m_pQueryDef = nullptr;
    } else if (m_bForeignRecordset) {
        m_pRecordset = nullptr;
        m_bForeignRecordset = 0;
    }
    // Nothing after this line may touch a member; result is a local and survives the deletion. The
    // destructor calls this method again with 1.
    if (!keep) delete this;
    return result;
}

int CDaoDataTable::Go(long record)
{
    if (!m_pRecordset || !m_pRecordset->isOpen()) return 0;
    try {
        if (record >= FirstSlot && record < FirstSlot + Bookmarks) {
            // Record 20003 reads m_Bookmarks[3], the place RecNo(20003) filled.
            m_pRecordset->setBookmark(m_Bookmarks[record - FirstSlot]);
            return 0;
        }
        if (record == 2) {
            m_pRecordset->moveLast();
            return 2;
        }
        if (record == 1) {
            m_pRecordset->moveFirst();
            return 1;
        }
        return 1000;
    } catch (const dao::DaoError&) {
        return 2;
    }
}

int CDaoDataTable::Skip(long count)
{
    try {
        if (!m_pRecordset || !m_pRecordset->isOpen() || !m_pRecordset->canScroll()) return 1;
        // Only the end lying in the direction of travel blocks the move: from EOF a negative count
        // still works, and so does a positive one from BOF. A count of 0 is treated as forward.
        if (count < 0) {
            if (m_pRecordset->isBOF()) return 1;
        } else if (m_pRecordset->isEOF()) {
            return 2;
        }
        m_pRecordset->move(count);
        return 0;
    } catch (const dao::DaoError&) {
        // The failed move is explained by where the recordset now stands. These questions can
        // raise a DaoError themselves, hence the inner try.
        try {
            if (m_pRecordset->isBOF()) return 1;
            if (m_pRecordset->isEOF()) return 2;
        } catch (const dao::DaoError&) {
        }
        return 1000;
    }
}

long CDaoDataTable::RecNo(int slot)
{
    if (!m_pRecordset || !m_pRecordset->isOpen()) return 0;
    if (slot < FirstSlot || slot >= FirstSlot + Bookmarks) return 1000;
    try {
        m_Bookmarks[slot - FirstSlot] = m_pRecordset->bookmark();
        return slot;
    } catch (const dao::DaoError&) {
        try {
            if (m_pRecordset->isEOF()) return 2;
            if (m_pRecordset->isBOF()) return 1;
        } catch (const dao::DaoError&) {
        }
        return 2;
    }
}

vq_variant CDaoDataTable::GetFieldValue(vq_string name)
{
    vq_variant v;
    try {
        if (!m_pRecordset || !m_pRecordset->isOpen() || m_pRecordset->isEOF() || m_pRecordset->isBOF()) return v;
        // The test above must come first, since at either end there is no current record to read.
        // On an error a new empty variant is returned instead of v.
        varVARIANT(oleFromDao(m_pRecordset->fieldValue(unicode(name))), v, 0);
    } catch (const dao::DaoError&) {
        return vq_variant();
    }
    return v;
}

vq_variant CDaoDataTable::GetFieldNoValue(int position)
{
    vq_variant v;
    try {
        if (!m_pRecordset || !m_pRecordset->isOpen() || m_pRecordset->isEOF() || m_pRecordset->isBOF()) return v;
        varVARIANT(oleFromDao(m_pRecordset->fieldValue(position)), v, 0);
    } catch (const dao::DaoError&) {
        return vq_variant();
    }
    return v;
}

int CDaoDataTable::GoTop()
{
    try {
        if (!m_pRecordset || !m_pRecordset->isOpen() || !m_pRecordset->canScroll()) return 1;
        m_pRecordset->moveFirst();
        return 0;
    } catch (const dao::DaoError&) {
        return 1;
    }
}

int CDaoDataTable::IsBOF()
{
    try {
        // A recordset that cannot be used reports 1, so a loop that waits for the beginning ends.
        // IsEOF answers the same way for loops that run forward.
        if (!m_pRecordset || !m_pRecordset->isOpen() || !m_pRecordset->canScroll()) return 1;
        return m_pRecordset->isBOF() ? 1 : 0;
    } catch (const dao::DaoError&) {
        return 1;
    }
}

int CDaoDataTable::IsEOF()
{
    try {
        if (!m_pRecordset || !m_pRecordset->isOpen() || !m_pRecordset->canScroll()) return 1;
        return m_pRecordset->isEOF() ? 1 : 0;
    } catch (const dao::DaoError&) {
        return 1;
    }
}

int CDaoDataTable::SetIndex(vq_string name)
{
    try {
        if (!m_pRecordset || !m_pRecordset->isOpen() || !m_pRecordset->canScroll()) return 1;
        m_pRecordset->setCurrentIndex(unicode(name));
        return 0;
    } catch (const dao::DaoError&) {
        return 1000;
    }
}

int CDaoDataTable::SetSeekExpr(vq_string expression)
{
    m_strSeekExpr = expression;
    return 0;
}

int CDaoDataTable::IsDeleted() { return 0; }

int CDaoDataTable::SetOrderBy(vq_string expression)
{
    try {
        if (!m_pRecordset || !m_pRecordset->isOpen() || !m_pRecordset->canScroll()) return 1;
        if (m_pRecordset->type() == dao::Recordset::Table) return 1;
        // The expression is kept for Seek before the remaining checks, so it also applies when the
        // statement already has an order and is left alone.
        m_strSeekExpr = expression;
        if (m_pRecordset->sql().contains(QLatin1String("ORDER BY"), Qt::CaseSensitive)) return 0;
        for (int pos = 0; pos < expression.Len();) {
            vq_string field, quoted;
            pos = ExtractDelimited(expression, pos, '.', '}', field);
            if (!QuoteJetName(field, quoted) && field.Len()) return 1000;
        }
        // A restartable recordset is sorted in place, and the sort takes effect with the requery.
        // Otherwise the database and name are read while the recordset is still open, and
        // OpenTable then reuses the closed object.
        if (m_pRecordset->canRestart()) {
            m_pRecordset->setSort(unicode(BuildOrderList(expression)));
            m_pRecordset->requery();
            return 0;
        }
        dao::Database* db = m_pRecordset->database();
        const vq_string name = bytes(m_pRecordset->name());
        const int kind = m_pRecordset->type() == dao::Recordset::Table ? 1
            : (m_pRecordset->queryDef() && m_strName.Len() > 0)        ? 2
                                                                       : 4;
        m_pRecordset->close();
        m_pDatabase = db;
        OpenTable(0, name, kind, expression, 0, nullptr, nullptr);
        return 0;
    } catch (const dao::DaoError&) {
        return 1000;
    }
}

// Mode 1 stops one record before the first match, so that a following Skip(1) arrives at it;
// without a match it goes to the last record. Other modes search nothing and answer 0. A DaoError
// passes through to Seek, which adds the criterion to the message.
int CDaoDataTable::findOrPrevious(const QString& criterion, int mode)
{
    if (mode != 0 && mode != 1) return 0;
    if (m_pRecordset->findFirst(criterion)) {
        if (mode == 1) m_pRecordset->movePrevious();
        return 0;
    }
    if (mode == 1) m_pRecordset->moveLast();
    return 2;
}

int CDaoDataTable::Seek(variant_array* keys, int mode)
{
    try {
        if (!m_pRecordset || !keys || !m_pRecordset->isOpen() || !m_pRecordset->canScroll()) return 1;
    } catch (const dao::DaoError&) {
        return 1;
    }
    const int count = keys->GetElementsNo();
    bool table = false;
    try {
        table = m_pRecordset->type() == dao::Recordset::Table;
    } catch (const dao::DaoError&) {
        return 1;
    }
    if (table) {
        // m_pKeyValues has exactly KeyValues slots, so a longer key list must be refused before
        // the loop writes to them.
        if (count > KeyValues) return 1000;
        try {
            m_seekKeys.clear();
            for (int i = 0; i < count; ++i) {
                VARIANTvar(m_pKeyValues[i], (*keys)[i]);
                m_seekKeys.push_back(daoFromOle(m_pKeyValues[i]));
            }
            // With an ascending index holding 10, 20, 20, 30 and the key 20, mode 0 stops at the
            // first 20. Mode 1 looks for the first greater key, 30, and steps back to the second
            // 20; if nothing is greater, it goes to the last record and answers 2.
            if (mode == 0) return m_pRecordset->seek(QStringLiteral(">="), m_seekKeys) ? 0 : 2;
            if (mode == 1) {
                if (m_pRecordset->seek(QStringLiteral(">"), m_seekKeys)) {
                    m_pRecordset->movePrevious();
                    return 0;
                }
                m_pRecordset->moveLast();
                return 2;
            }
            return 0;
        } catch (const dao::DaoError&) {
            try {
                m_pRecordset->moveLast();
            } catch (const dao::DaoError&) {
            }
            return 2;
        }
    }
    vq_string criterion;
    // The fields come from the stored expression and the values from keys, matched by index, so
    // the keys must follow the order of the expression's parts.
    if (!BuildFindCriterion(m_strSeekExpr, *keys, criterion)) return 1000;
    try {
        return findOrPrevious(unicode(criterion), mode);
    } catch (const dao::DaoError& e) {
        vq_string comment = bytes(e.source() + QStringLiteral(": ") + e.description());
        comment += "   Called: 'Find('";
        comment += criterion;
        comment += "')', from OrderBy: '";
        comment += m_strSeekExpr;
        comment += "'";
        throw_basic_exeption(899, comment);
    }
}
