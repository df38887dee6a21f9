#pragma once
// Tag strings, comma items, INI access and small utilities used by every form and
// program of the suite. A Tag is a prefix followed by sections "<" key text ">":
// "FB<C=OK><K KEY_RETURN,1><M 3,0><H 450>". The procedures that need a form or a
// control live beside the form dispatch; these are the text and settings leaves.

#include <QString>
#include <cstdint>

// --- Tag readers and writers -------------------------------------------------
QString ut7tagPrefix(const QString& tag);
QString ut7tagSection(const QString& tag, const QString& key);
QString ut7tagSectionStar(const QString& tag, const QString& key);
bool ut7tagHas(const QString& tag, const QString& key);
// The Tag with the first section of `key` removed.
QString ut7tagWithoutSection(const QString& tag, const QString& key);
// The Tag with the section named by the first character of `text` replaced by
// "<" + text + ">" at the end.
QString ut7tagWithSection(const QString& tag, const QString& text);

// --- Comma items (n counts from 1) ------------------------------------------
QString ut7item(const QString& text, int n);
QString ut7itemRest(const QString& text, int n);
double ut7itemVal(const QString& text, int n);
QString ut7itemBy(const QString& text, int n, const QString& separator);
double ut7itemValBy(const QString& text, int n, const QString& separator);
// The leading number of a text, locale-free ("12,5x" is 12; 0 when none).
double ut7val(const QString& text);

// --- INI files ----------------------------------------------------------------
// The program's own section (its description text), used when a section is empty.
void ut7setOwnSection(const QString& section);
QString ut7ownSection();

// The key's value, trimmed; a missing or empty value gives `def`, which is written
// back under the key at once when writeBack is set. Values have no length limit.
QString ut7iniGet(const QString& section, const QString& key, const QString& def, const QString& file, bool writeBack = false);
// True exactly when the value (or the default) is "TAK" after trimming.
bool ut7iniGetYes(const QString& section, const QString& key, const QString& def, const QString& file, bool writeBack = false);
bool ut7iniPut(const QString& section, const QString& key, const QString& value, const QString& file);

// --- Small procedures ---------------------------------------------------------
QString ut7computerName();
QString ut7userName();
QString ut7addSlash(const QString& path);
QString ut7cutSlash(const QString& path);
// Amounts are fixed-point with four decimals (value * 10000); out-of-range becomes 0 with a beep.
std::int64_t ut7checkMoney(std::int64_t amount4);
QString ut7packNum(std::int64_t value, int digits);
std::int64_t ut7unpackNum(const QString& text);
QString ut7spinner();
// Waits on the suite clock; the second form processes pending events meanwhile.
void ut7wait(int ms);
void ut7waitEvents(int ms);
int ut7modalRelease();
