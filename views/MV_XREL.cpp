// The relation-field module: the registry of key definitions, relations and relation
// fields, and the cross-relation hooks the data layer calls.

#include "views/MV_XREL.h"

#include "views/MV_LL7.h"

#include "data/CB_C4DLL.h"
#include "data/CB_HOOKS.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"

#include "ui/MV_UTILS.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// Holds key definitions and relation fields by table handle and number, and relations by position,
// for the data layer's hooks. Reading a field builds the key text on the owning table's current
// record, seeks it in the related table and returns the related field. Writing goes the other way:
// the typed text finds the related record, whose own key is cut into the owning table's fields.
// Relations must be added before the kind 1 fields that name them, since xr7defField looks the
// relation up at once. Reads, writes and range keys can move the related table to another record.
struct KeyDef {
    QString expression;
    QString tag;
    std::vector<std::pair<int, int>> parts; // (length, field), at most three
};

struct Relation {
    dbHndl related = 0;
    std::int16_t keyNo = 0; // the owning table's key definition giving the related key
    std::int32_t kept1 = 0, kept2 = 0;
};

struct RelField {
    std::int16_t kind = 0;
    std::int16_t relation = 0;
    std::int16_t relatedField = 0;
    QString lookupTag;
    QString pending;
    std::int32_t value = 0;
};

// Defining a number again replaces its entry in place, and a pointer from keyOf stays good while
// other keys are added.
std::map<std::pair<dbHndl, std::int16_t>, KeyDef> g_keys;
std::vector<Relation> g_relations; // relation n at n - 1
std::map<std::pair<dbHndl, std::int16_t>, RelField> g_fields;
xr7KeyEvaluator g_evaluator;

// The empty key text asked of the expression hook: its empty twin evaluates nothing.
QString hookEvaluator(dbHndl h, const QString& expression)
{
    prs4evalText(QString::number(h), expression);
    return QString();
}

const KeyDef* keyOf(dbHndl h, std::int16_t keyNo)
{
    const auto it = g_keys.find({h, keyNo});
    return it == g_keys.end() ? nullptr : &it->second;
}

RelField* fieldOf(dbHndl h, std::int16_t field)
{
    const auto it = g_fields.find({h, field});
    return it == g_fields.end() ? nullptr : &it->second;
}

// With two relations, numbers 1 and 2 are found, while 0, -1 or 3 give null. The pointer leads
// into a vector, so it must not be kept across xr7addRelation, which may move the elements.
const Relation* relationOf(std::int16_t n)
{
    if (n < 1 || n > static_cast<int>(g_relations.size())) return nullptr;
    return &g_relations[static_cast<std::size_t>(n - 1)];
}

// The text sought in the related table by a tag: true when found (the table then stands
// on the record).
bool seekIn(dbHndl table, const QString& tag, const QString& key)
{
    // An empty key counts as not found without a seek, so the table keeps its current record.
    if (table <= 0 || tag.isEmpty() || key.isEmpty()) return false;
    return z4seek(table, tag, key) == 0;
}

// The key text of the related table's own key (definition 0) on its current record.
QString ownKey(dbHndl related) { return xr7keyText(related, 0); }

} // namespace

void xr7setKeyEvaluator(xr7KeyEvaluator evaluator) { g_evaluator = std::move(evaluator); }

std::int16_t xr7addRelation(std::int32_t kept1, dbHndl related, std::int32_t kept2, std::int16_t keyNo)
{
    if (g_relations.size() == g_relations.capacity()) g_relations.reserve(g_relations.size() + 5);
    g_relations.push_back(Relation{related, keyNo, kept1, kept2});
    return static_cast<std::int16_t>(g_relations.size());
}

void xr7defKey(dbHndl h, std::int16_t keyNo, std::int32_t, const QString& expression, const QString& tag,
               const QString& parts)
{
    KeyDef k;
    k.expression = expression;
    k.tag = tag;
    for (const QString& item : parts.split(QLatin1Char(','))) {
        const double v = ut7val(item.trimmed());
        if (v <= 1.0) break;
        if (k.parts.size() == 3) break;
        const int length = static_cast<int>(std::floor(v));
        // Rounding matters because the decimals are not exact in binary: 7.02 less 7 is about
        // 0.02, times 100 is near 2, and lround makes it field 2 where a plain cast could give 1.
        const int field = static_cast<int>(std::lround((v - length) * 100.0));
        k.parts.emplace_back(length, field);
    }
    g_keys[{h, keyNo}] = std::move(k);
    // Field 0 stands for the table's own key, which xr7readField and xr7writeField treat apart
    // from the registered fields.
    if (keyNo == 0) u4setField(h, 0, QStringLiteral("R1J"), 0, QString());
}

std::int16_t xr7defField(dbHndl h, std::int16_t field, std::int16_t kind, std::int16_t relation,
                         std::int16_t relatedField, const QString& lookupTag, std::int16_t listWidth)
{
    RelField f;
    f.kind = kind;
    f.relation = relation;
    f.relatedField = relatedField;
    f.lookupTag = lookupTag;
    // Stored before the relation is looked up, so a kind 1 field with an unknown relation is still
    // registered, but gets no list.
    g_fields[{h, field}] = f;
    if (kind != 1) return 0;
    const Relation* r = relationOf(relation);
    std::int16_t list = 0;
    if (r) {
        list = ll7addFieldDef(h, field, r->related, lookupTag, 2, listWidth, 1049550);
        // A handle of 0 means no list was made; the columns are skipped, yet the field still gets
        // its kind below.
        if (list > 0) {
            ll7setRelField(list, h, field);
            ll7addCol(list, 1, 0, 0, QString(), QString());
            ll7addCol(list, 2, relatedField, 1500, QString(), QString());
        }
    }
    u4setField(h, field, QStringLiteral("R1J"), 0, QString());
    return list;
}

QString xr7keyText(dbHndl h, std::int16_t keyNo)
{
    const KeyDef* k = keyOf(h, keyNo);
    if (!k) return QString();
    return g_evaluator ? g_evaluator(h, k->expression) : hookEvaluator(h, k->expression);
}

// Cuts by position: with parts "1.01,7.02" the key "A1234567" puts "A" into field 1 and "1234567"
// into field 2. An unknown key number changes nothing.
void xr7writeKey(const QString& key, dbHndl h, std::int16_t keyNo)
{
    const KeyDef* k = keyOf(h, keyNo);
    if (!k) return;
    // The parts follow each other from the key's first character.
    int at = 0;
    for (const auto& [length, field] : k->parts) {
        const QString part = key.mid(at, length);
        // Advanced before the field is checked, so a field that is not found does not shift the
        // parts after it.
        at += length;
        FIELD4* f = dbFldPtr(h, field);
        if (!f) continue;
        const int type = cb::f4type(f);
        if (type == 'N' || type == 'F') {
            cb::f4assignDouble(f, ut7val(part));
        } else {
            // Padded and cut to the field's exact width; a key that ends early gives an empty
            // part, which blanks the text field.
            const int len = cb::f4len(f);
            cb::f4assignNVB(f, part.leftJustified(len, QLatin1Char(' '), true), len);
        }
    }
}

QString xr7getPendingText(dbHndl h, std::int16_t field)
{
    const RelField* f = fieldOf(h, field);
    return f ? f->pending : QString();
}
std::int16_t xr7relNo(dbHndl h, std::int16_t field)
{
    const RelField* f = fieldOf(h, field);
    return f ? f->relation : std::int16_t(0);
}
dbHndl xr7relTable(dbHndl h, std::int16_t field)
{
    const RelField* f = fieldOf(h, field);
    const Relation* r = f ? relationOf(f->relation) : nullptr;
    return r ? r->related : dbHndl(0);
}
std::int32_t xr7getLong(dbHndl h, std::int16_t field)
{
    const RelField* f = fieldOf(h, field);
    return f ? f->value : 0;
}
void xr7setLong(dbHndl h, std::int16_t field, std::int32_t value)
{
    if (RelField* f = fieldOf(h, field)) f->value = value;
}

void xr7resetForTests()
{
    g_keys.clear();
    g_relations.clear();
    g_fields.clear();
    g_evaluator = nullptr;
}

// --- The hooks -----------------------------------------------------------------------------

QString xr7fieldText(const QString& text, dbHndl, std::int16_t) { return text; }
QString xr7fieldMask(dbHndl, std::int16_t) { return QString(); }

QString xr7readField(dbHndl h, std::int16_t field)
{
    if (field == 0) return xr7keyText(h, 0);
    RelField* f = fieldOf(h, field);
    if (!f) return QString();
    // A read drops the pending key, so it serves only writes made before the field is next read.
    f->pending.clear();
    const Relation* r = relationOf(f->relation);
    if (!r) return QString();
    const QString key = xr7keyText(h, r->keyNo);
    if (f->kind == 0) return key;
    const KeyDef* own = keyOf(r->related, 0);
    // The owning table's key text is sought in the tag of the related table's key 0. An empty key
    // or no match shows as "~".
    if (!own || !seekIn(r->related, own->tag, key)) return QStringLiteral("~");
    return z4readText(r->related, f->relatedField);
}

// Returns the text unchanged on every path; the real effect is on the key fields. For kind 1 the
// text is resolved to a related key first, for other kinds the text itself is the key.
QString xr7writeField(const QString& text, dbHndl h, std::int16_t field)
{
    if (field == 0) {
        xr7writeKey(text, h, 0);
        return text;
    }
    RelField* f = fieldOf(h, field);
    const Relation* r = f ? relationOf(f->relation) : nullptr;
    if (!r) return text;
    QString key = text;
    if (f->kind == 1) {
        // A pending key wins over a search by text, which could land on another record with the
        // same text. With neither, blanks are written, which empties the text fields of the key.
        if (!f->pending.isEmpty())
            key = f->pending;
        else if (seekIn(r->related, f->lookupTag, text))
            key = ownKey(r->related);
        else
            key = QString(17, QLatin1Char(' '));
    }
    xr7writeKey(key, h, r->keyNo);
    return text;
}

// Turns a typed text into the related record's own key, to be used with the tag from xr7rangeTag.
// An empty result means that no relation or no record was found.
QString xr7rangeKey(dbHndl h, std::int16_t relationField, const QString& text)
{
    const RelField* f = fieldOf(h, relationField);
    const Relation* r = f ? relationOf(f->relation) : nullptr;
    if (!r || !seekIn(r->related, f->lookupTag, text)) return QString();
    return ownKey(r->related);
}

QString xr7rangeTag(dbHndl h, std::int16_t relationField)
{
    const RelField* f = fieldOf(h, relationField);
    const Relation* r = f ? relationOf(f->relation) : nullptr;
    const KeyDef* k = r ? keyOf(h, r->keyNo) : nullptr;
    return k ? k->tag : QString();
}

// A text that is no number converts to 0 and so means the table's own key; " 1 " means key
// definition 1.
QString xr7relEditText(dbHndl h, const QString& relationKey)
{
    const KeyDef* k = keyOf(h, static_cast<std::int16_t>(relationKey.trimmed().toInt()));
    return k ? k->tag : QString();
}

QString xr7relLineText(dbHndl h, const QString& relationKey)
{
    return xr7keyText(h, static_cast<std::int16_t>(relationKey.trimmed().toInt()));
}

// The text kept here is a key, not a display text: the next xr7writeField on a kind 1 field cuts
// it straight into the key fields.
void xr7setPendingText(const QString& text, dbHndl relationTable, std::int16_t relationField)
{
    if (RelField* f = fieldOf(relationTable, relationField)) f->pending = text;
}
