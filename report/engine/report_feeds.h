#pragma once
// The data sources of the report engine (internal): the built-in dBASE source
// "cbfeed" over the table engine, and source libraries loaded by name ("tablefeed")
// from the program folder. A module name is case-folded and loses a ".dll" ending;
// an empty name is "cbfeed".

#include "platform/engine/c4.h"
#include "report/values/custom_data_table.h"

#include <memory>
#include <string>

namespace rkfeed {

std::string moduleKey(const std::string& name);

// A table of the built-in source: one engine table, walked in its selected tag (or
// record order). Go(n) goes to record n; RecNo(0) answers the record number and
// RecNo(20000 + k) remembers the record and the tag in slot k, which Go(20000 + k)
// restores. Seek takes one text key on the selected tag: 0 found, 2 not found (the
// table then stands at the next key or at the end). Fields: C and M as texts (blanks
// at the end cut), N and F as numbers, D as "yyyymmdd" texts, L as 1 or 0.
// Told when a numeric field's stored text is no number (the asterisks another program
// writes for a value too wide for the field): the table's alias, the record, the field's
// name and its stored text. The value reads as 0; the program that runs reports sets
// this to report it as its data layer does. Without a hook nothing is told.
using FeedUnreadableNumber
    = void (*)(const std::string& table, long record, const std::string& field, const std::string& text);
void setFeedUnreadableNumber(FeedUnreadableNumber hook);

class CCbFeedTable : public CCustomDataTable {
public:
    explicit CCbFeedTable(DATA4* table);
    ~CCbFeedTable() override;

    int OpenTable(unsigned long, vq_string, int, vq_string, int, string_array*, variant_array*) override;
    int CloseTable(int keep) override;
    int Go(long record) override;
    int Skip(long count) override;
    long RecNo(int slot) override;
    vq_variant GetFieldValue(vq_string name) override;
    vq_variant GetFieldNoValue(int position) override;
    int GoTop() override;
    int Seek(variant_array* keys, int mode) override;
    int SetIndex(vq_string name) override;
    int SetOrderBy(vq_string expression) override;
    int IsBOF() override;
    int IsEOF() override;
    int SetSeekExpr(vq_string expression) override;
    int IsDeleted() override;

    DATA4* table() const { return m_table; }
    // The tag whose key expression is the text (blanks and case aside), or null.
    TAG4* tagFor(const std::string& expression) const;
    // The field's value as the language sees it: false when the table lacks it.
    bool field(const std::string& name, vq_variant& out) const;

private:
    DATA4* m_table;
    long m_marks[10] = {};
    TAG4* m_markTags[10] = {};
};

// One open source module of a run.
class Module {
public:
    virtual ~Module() = default;
    // Opens the source's table name (a library's table of the kind, 1 table or 4 table in
    // the order of text); null with the reason in *error.
    virtual CCustomDataTable* open(const std::string& name, const std::string& database, std::string* error,
                                   int kind = 1, const std::string& text = std::string())
        = 0;
};

// The built-in source over an engine object of the caller: tables from the data
// folder (else the local folder), their index from the index folder (else the local
// folder), shared and writable.
std::unique_ptr<Module> makeCbFeed(CODE4* code, const std::string& dbPath, const std::string& idxPath,
                                   const std::string& localPath);
// A source library "<folder>/lib<name>.so" (or "<folder>/<name>.so"); null with the
// reason when it cannot be loaded or lacks its entry points.
std::unique_ptr<Module> loadLibrary(const std::string& folder, const std::string& name, std::string* error);

} // namespace rkfeed
