/*
 * Keeps one table of numbered texts behind a single shared handle. The open builds the field and
 * tag lists, opens the table and leaves the handle in txt4Hndl, which every later call uses.
 * Seeking, reading and deleting all go through one key builder, so its padding has to follow the
 * tag expression. Adding a text holds the append bytes from reading the highest number until the
 * record is flushed.
 */
#include "data/DB_TEXT.h"

#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"

dbHndl txt4Hndl = 0;

namespace {

const QString kTextTagNr = QStringLiteral("TXT_NR");

// Field numbers start at 1 and follow the order in txt4defFields, whose list counts from 0.
enum : int { fTextIDLAN = 1, fTextGRUPA, fTextNR, fTextTEXT };

QString textKeyPart(std::int32_t value, int width)
{
    // Pads as STR() does in the tag: 7 in width 3 gives two blanks and 7. A longer number is not
    // cut.
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

} // namespace

void txt4defFields(dbFieldList& fields)
{
    fields.assign(4, dbFieldDef{});
    fl4defField(fields[0], QStringLiteral("IDLAN"), QStringLiteral("C"), 1, 0);
    fl4defField(fields[1], QStringLiteral("GRUPA"), QStringLiteral("N"), 3, 0);
    fl4defField(fields[2], QStringLiteral("NR"), QStringLiteral("N"), 5, 0);
    fl4defField(fields[3], QStringLiteral("TEXT"), QStringLiteral("C"), 100, 0);
}

void txt4defTags(dbTagList& tags)
{
    tags.assign(2, dbTagDef{});
    fl4defTag(tags[0], kTextTagNr, QStringLiteral("IDLAN+STR(GRUPA,3,0)+STR(NR,5,0)"), QString());
    fl4defTag(tags[1], QStringLiteral("TXT_TXT"), QStringLiteral("UPPER(SUBSTR(TEXT,1,30))"), QString());
}

dbHndl txt4open(const QString& name, std::int32_t options)
{
    dbFieldList fields;
    dbTagList tags;
    txt4defFields(fields);
    txt4defTags(tags);
    const std::int32_t before = fl4optSet(options);
    txt4Hndl = fl4open(name.isEmpty() ? QStringLiteral("TEXT") : name, fl4.dataFolder, fl4.indexFolder, fields, tags, 0);
    // Only the option bits that were off before the open are switched off again.
    fl4optClear(options & ~before);
    // Deleted texts stay hidden, as in every table of the schema.
    if (txt4Hndl != 0) z4hideDeleted(txt4Hndl, -1);
    return txt4Hndl;
}

QString txt4key(const QString& branch, int group, std::int32_t number)
{
    QString key = branch + textKeyPart(group, 3);
    if (number > 0) key += textKeyPart(number, 5);
    return key;
}

std::int16_t txt4seek(const QString& branch, int group, std::int32_t number)
{
    if (txt4Hndl == 0) return -1;
    z4setFilterExpr(txt4Hndl, QString());
    return z4seek(txt4Hndl, kTextTagNr, txt4key(branch, group, number));
}

std::int32_t txt4add(const QString& branch, int group, const QString& text)
{
    const dbHndl h = txt4Hndl;
    if (h == 0) return TXT4_LOCKED;
    // The highest number is read while no other workstation can append: a text added
    // meanwhile elsewhere is in the range, so two workstations take two numbers.
    if (z4lockAppend(h) != 0) return TXT4_LOCKED;
    const db4KeepState keep(h);
    QString tag = kTextTagNr;
    std::int32_t number = 1;
    // An empty range leaves number at 1. With 41 as the highest the new text gets 42; with 998 it
    // gets 999, which the test below turns into TXT4_FULL.
    if (z4setRange(h, RANGE_KEYS, tag, txt4key(branch, group, 1), txt4key(branch, group, txt4MaxNumber)) == 0
        && z4bottom(h) == 0)
        number = z4readLong(h, fTextNR) + 1;
    std::int32_t result = number;
    if (number > txt4MaxNumber) {
        result = TXT4_FULL;
    } else if (z4appendStart(h, 0) != 0) {
        result = TXT4_LOCKED;
    } else {
        z4writeStr(branch, h, fTextIDLAN);
        z4writeLong(group, h, fTextGRUPA);
        z4writeLong(number, h, fTextNR);
        z4writeStr(text, h, fTextTEXT);
        if (z4append(h) <= 0) result = TXT4_FAILED;
    }
    // Runs on every path past the lock. A failed flush replaces only a positive result, so
    // TXT4_FULL and TXT4_LOCKED reach the caller unchanged.
    if (z4flush(h) < 0 && result > 0) result = TXT4_FAILED;
    z4unlockAppend(h);
    return result;
}

std::int16_t txt4delete(const QString& branch, int group, std::int32_t number)
{
    // Number 0 is refused because its key is only the group's prefix, not one text.
    if (number <= 0 || txt4seek(branch, group, number) != 0) return -1;
    z4delete(txt4Hndl);
    z4flush(txt4Hndl);
    return 0;
}

QString txt4getText(const QString& branch, int group, std::int32_t number)
{
    if (number > 0 && txt4seek(branch, group, number) == 0) {
        QString text = z4readChars(txt4Hndl, fTextTEXT);
        while (text.endsWith(QLatin1Char(' '))) text.chop(1);
        return text;
    }
    return QStringLiteral("?") + QString::number(number);
}

void txt4resetForTests() { txt4Hndl = 0; }
