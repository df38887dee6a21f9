/*
 * Finds and opens the tables a report reads, through two kinds of Module with one open call. The
 * built-in kind looks for a dBASE table and its index in the configured folders, opens them on the
 * CODE4 it was given and wraps the table in a CCbFeedTable, which turns the engine's answers into
 * small status codes and its fields into variants. The other kind passes the request to a shared
 * library, whose own code makes the table object. Tables have to be closed before the engine or
 * library they came from goes away.
 */
#include "report/engine/report_feeds.h"

#include "platform/engine/expr.h"
#include "platform/engine/index.h"
#include "platform/engine/repairfiles.h"
#include "report/engine/report_lang.h"

#include <dlfcn.h>

#include <cctype>
#include <sys/stat.h>

namespace rkfeed {

namespace {

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Brings expressions to one spelling for comparison: "Upper( name )" and "UPPER(NAME)" both become
// "UPPER(NAME)".
std::string squeezeUpper(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Only a regular file counts; a folder of that name does not.
bool fileExists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An absolute name ignores the folder. "/data" and "/data/" both give "/data/x" for "x", and an
// empty name gives the folder with its closing slash.
std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || (!name.empty() && name.front() == '/')) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file of name in folder, trying the name as given, upper-cased and lower-cased
// (the suite writes its tables in upper case).
std::string findFile(const std::string& folder, const std::string& name)
{
    // Without this an unset folder would make the search run in the working directory.
    if (folder.empty()) return {};
    std::string up = name, low = lower(name);
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The spelling as given wins when files of several spellings lie side by side.
    for (const std::string& n : {name, up, low}) {
        const std::string p = joinPath(folder, n);
        if (fileExists(p)) return p;
    }
    return {};
}

// Cuts the folder and the last extension only: "/db/A.B.DBF" gives "A.B".
std::string baseName(const std::string& name)
{
    std::string b = name;
    const std::size_t slash = b.find_last_of('/');
    if (slash != std::string::npos) b = b.substr(slash + 1);
    const std::size_t dot = b.find_last_of('.');
    if (dot != std::string::npos) b = b.substr(0, dot);
    return b;
}

std::string withExtension(const std::string& name, const char* ext)
{
    // The dot is looked for after the last slash, so one in a folder name does not pass for an
    // extension.
    const std::string b = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    return b.find('.') == std::string::npos ? name + ext : name;
}

} // namespace

// Makes one key of the ways a report may write a module name: " CbFeed.DLL " becomes "cbfeed".
// Blanks go first, else the suffix test would miss ".dll" followed by a blank. A blank name means
// the built-in module.
std::string moduleKey(const std::string& name)
{
    std::string k = lower(name);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    while (!k.empty() && k.front() == ' ') k.erase(k.begin());
    if (k.size() > 4 && k.compare(k.size() - 4, 4, ".dll") == 0) k.resize(k.size() - 4);
    return k.empty() ? std::string("cbfeed") : k;
}

// ---- the built-in table ----

CCbFeedTable::CCbFeedTable(DATA4* table) : m_table(table) { }

// The wrapper owns its table and closes it through the table's engine, which must therefore still
// exist.
CCbFeedTable::~CCbFeedTable()
{
    if (m_table) m_table->engine().close(m_table);
}

// The constructor already received an open table, so the arguments are ignored and the answer only
// tells whether there is one.
int CCbFeedTable::OpenTable(unsigned long, vq_string, int, vq_string, int, string_array*, variant_array*)
{
    return m_table ? 1 : 0;
}

// With keep 0 the object deletes itself and the caller must not touch it again. The pointer is
// cleared first so that the destructor does not close the table a second time.
int CCbFeedTable::CloseTable(int keep)
{
    if (m_table) m_table->engine().close(m_table);
    m_table = nullptr;
    if (!keep) delete this;
    return 1;
}

// Answers 0 when the record is current, 2 when there is none and 1000 on an engine error. Numbers
// 20000 to 20009 name a mark left by RecNo: after RecNo(20003) on record 57, Go(20003) returns to
// record 57.
int CCbFeedTable::Go(long record)
{
    if (!m_table) return 0;
    if (record >= 20000 && record <= 20009) {
        const int k = static_cast<int>(record - 20000);
        // The order in force when the mark was set comes back before the move, so a later Skip
        // goes on along the same tag.
        m_table->selectTag(m_markTags[k]);
        if (m_marks[k] <= 0) return m_table->goEof() < 0 ? 1000 : 2;
        return m_table->go(m_marks[k]) == 0 ? 0 : 2;
    }
    const int r = m_table->go(record);
    return r == 0 ? 0 : (r < 0 ? 1000 : 2);
}

// Answers 0 when moved, 2 past the last record, 1 before the first and 1000 on an engine error.
int CCbFeedTable::Skip(long count)
{
    if (!m_table) return 1;
    // Already at the end, a forward step is answered without asking the engine; a backward step
    // still goes through.
    if (count >= 0 && m_table->eof()) return 2;
    const int r = m_table->skip(count);
    if (r == engine::r4eof) return 2;
    if (r == engine::r4bof) return 1;
    return r < 0 ? 1000 : 0;
}

// For a slot from 20000 to 20009 it stores the position and tag and answers the slot itself, which
// the caller can later hand to Go as if it were a record number. Other slots give the plain record
// number.
long CCbFeedTable::RecNo(int slot)
{
    if (!m_table) return 0;
    if (slot >= 20000 && slot <= 20009) {
        const int k = slot - 20000;
        // 0 stands for the end of the table; Go then moves to the end and answers 2.
        m_marks[k] = m_table->eof() ? 0 : m_table->recNo();
        m_markTags[k] = m_table->tagSelected();
        return slot;
    }
    return m_table->recNo();
}

namespace {

// One hook for the whole process, shared by the tables of every engine; null means nobody is told.
FeedUnreadableNumber g_unreadable = nullptr;

// Whether a numeric field's stored text reads as a number: blanks, an optional sign,
// digits with at most one point. A blank field is an empty number.
bool readsAsNumber(std::string_view b)
{
    std::size_t i = 0;
    while (i < b.size() && b[i] == ' ') ++i;
    if (i == b.size()) return true;
    if (b[i] == '-' || b[i] == '+') ++i;
    int digits = 0;
    bool point = false;
    for (; i < b.size() && b[i] != ' '; ++i) {
        if (std::isdigit(static_cast<unsigned char>(b[i])))
            ++digits;
        else if (b[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    while (i < b.size() && b[i] == ' ') ++i;
    // A digit is required, so "-" and "." fail while "-.5" passes. Text after the closing blanks
    // fails too, as in "12 3", and so do the asterisks dBASE programs store for a number too wide
    // for its field.
    return digits > 0 && i == b.size();
}

} // namespace

void setFeedUnreadableNumber(FeedUnreadableNumber hook) { g_unreadable = hook; }

// False means there is no table or no such field. True with an empty variant means the field
// exists but no record is current, so callers can tell a wrong name from a missing record.
bool CCbFeedTable::field(const std::string& name, vq_variant& out) const
{
    if (!m_table) return false;
    const int n = m_table->fieldNumber(name);
    if (n <= 0) return false;
    engine::Field* f = m_table->field(n);
    if (m_table->eof() || m_table->bof()) {
        out = vq_variant();
        return true;
    }
    std::string_view b = f->isMemo() ? f->memo() : f->bytes();
    switch (f->type()) {
        case 'N':
        case 'F': {
            if (!readsAsNumber(b)) {
                // The hook gets the raw text with its table, record and field, because the value
                // handed on is that of an empty number and no longer shows the difference.
                if (g_unreadable) g_unreadable(m_table->alias(), m_table->recNo(), f->name(), std::string(b));
                out = rklang::numberOf(std::string());
                return true;
            }
            out = rklang::numberOf(std::string(b));
            return true;
        }
        case 'L': {
            // T, t, Y and y give 1; anything else, including a blank or "?", gives 0.
            const char c = b.empty() ? 'F' : b[0];
            out = static_cast<long>(c == 'T' || c == 't' || c == 'Y' || c == 'y');
            return true;
        }
        default: {
            // Other types come out as stored text, a date as its eight digits such as "20240131".
            // The blanks that pad a fixed-width field are cut; a memo keeps its own.
            std::string s(b);
            if (!f->isMemo())
                while (!s.empty() && s.back() == ' ') s.pop_back();
            out = vq_string(s.c_str());
            return true;
        }
    }
}

// An unknown field gives an empty variant here, the same as a field read with no current record.
vq_variant CCbFeedTable::GetFieldValue(vq_string name)
{
    vq_variant v;
    const char* n = name;
    field(n ? n : "", v);
    return v;
}

vq_variant CCbFeedTable::GetFieldNoValue(int position)
{
    vq_variant v;
    if (!m_table) return v;
    // Positions count from 0 here, from 1 in the engine.
    engine::Field* f = m_table->field(position + 1);
    if (f) field(f->name(), v);
    return v;
}

// Goes to the first record in the selected order; a table without one answers 2.
int CCbFeedTable::GoTop()
{
    if (!m_table) return 1;
    const int r = m_table->top();
    return r == 0 ? 0 : (r < 0 ? 1000 : 2);
}

// Uses only the first key, as text, in mode 0; other calls answer 1. Only an exact hit gives 0: a
// positive engine answer, such as stopping on the next higher key, becomes 2.
int CCbFeedTable::Seek(variant_array* keys, int mode)
{
    if (!m_table || !keys || keys->GetElementsNo() < 1 || mode != 0) return 1;
    const vq_string key = static_cast<vq_string>((*keys)[0]);
    const char* k = key;
    const int r = m_table->seek(k ? k : "");
    return r == engine::r4success ? 0 : (r < 0 ? 1000 : 2);
}

// An empty name returns to record order. An unknown tag answers 1000 and leaves the order as it
// was.
int CCbFeedTable::SetIndex(vq_string name)
{
    if (!m_table) return 1;
    const char* n = name;
    if (!n || !*n) {
        m_table->selectTag(nullptr);
        return 0;
    }
    TAG4* t = m_table->tag(n);
    if (!t) return 1000;
    m_table->selectTag(t);
    return 0;
}

// Finds a tag by its key expression, not its name, regardless of blanks and case. The first match
// wins; null means the caller has to do without an index.
TAG4* CCbFeedTable::tagFor(const std::string& expression) const
{
    if (!m_table) return nullptr;
    const std::string want = squeezeUpper(expression);
    for (TAG4* t = m_table->tagNext(nullptr); t; t = m_table->tagNext(t))
        if (squeezeUpper(t->keyExpr().source()) == want) return t;
    return nullptr;
}

int CCbFeedTable::SetOrderBy(vq_string expression)
{
    const char* e = expression;
    TAG4* t = tagFor(e ? e : "");
    if (!t) return 1;
    m_table->selectTag(t);
    return 0;
}

// A closed table counts as both before the first and past the last record, so a loop testing
// either one ends.
int CCbFeedTable::IsBOF() { return !m_table || m_table->bof() ? 1 : 0; }
int CCbFeedTable::IsEOF() { return !m_table || m_table->eof() ? 1 : 0; }
int CCbFeedTable::SetSeekExpr(vq_string) { return 0; }
int CCbFeedTable::IsDeleted() { return m_table && !m_table->eof() && m_table->deleted() ? 1 : 0; }

// ---- modules ----

namespace {

// The built-in module. It borrows the CODE4, which must outlive it and the tables it opens.
class CbFeed : public Module {
public:
    CbFeed(CODE4* code, std::string db, std::string idx, std::string local)
        : m_code(code), m_db(std::move(db)), m_idx(std::move(idx)), m_local(std::move(local))
    {
    }

    CCustomDataTable* open(const std::string& name, const std::string&, std::string* error, int,
                           const std::string&) override
    {
        // A report names its tables inside the data and local folders, never elsewhere.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "."
            || name == "..") {
            if (error) *error = "tabela poza folderem danych: " + name;
            return nullptr;
        }
        const std::string file = withExtension(name, ".dbf");
        std::string path = findFile(m_db, file);
        if (path.empty() && !m_db.empty()) {
            // A table of the data folder whose rebuild was stopped between its steps waits
            // as its backup: it is put back and read, never taken for missing (nor for a
            // table of the same name in the local folder).
            const std::string stem = file.substr(0, file.rfind('.'));
            // Joining with an empty name adds the closing slash to the folder: "/data" becomes
            // "/data/".
            repairfiles::mend(QString::fromStdString(joinPath(m_db, std::string())), QString::fromStdString(stem),
                              QStringLiteral("FPT"));
            // Searched again because the repair may just have put the file back.
            path = findFile(m_db, file);
        }
        if (path.empty()) path = findFile(m_local, file);
        if (path.empty()) {
            if (error) *error = "brak tabeli " + name;
            return nullptr;
        }
        // A report may read one table under two aliases (a list walks its own cursor while
        // the record its command names stands in the other): the engine's refusal of a
        // second open of one file is lifted for the report's own read-only opens.
        const int oldAuto = m_code->set(engine::Setting::autoOpen, 0);
        // Both settings are restored before the result is looked at, so a failed open does not
        // leave them changed for the engine's other users.
        const int oldSingle = m_code->set(engine::Setting::singleOpen, 0);
        DATA4* t = m_code->open(path);
        m_code->set(engine::Setting::singleOpen, oldSingle);
        m_code->set(engine::Setting::autoOpen, oldAuto);
        if (!t) {
            if (error) *error = "nie można otworzyć " + path;
            // The error is reported through the text; resetting the code keeps one failed table
            // from marking the engine as failed for later calls.
            m_code->errorCode(0);
            return nullptr;
        }
        // Named after the file actually found: for "/db/KLIENT.DBF" the search tries KLIENT.cdx,
        // KLIENT.CDX and klient.cdx.
        const std::string cdx = baseName(path) + ".cdx";
        std::string index = findFile(m_idx, cdx);
        if (index.empty()) index = findFile(m_local, cdx);
        // The table's own folder is tried only when no index folder is set.
        if (index.empty() && m_idx.empty()) index = findFile(path.substr(0, path.find_last_of('/')), cdx);
        // An index that will not open is no error for the report: the table is still handed out,
        // and tagFor then finds no tag from it.
        if (!index.empty() && !t->openIndex(index)) m_code->errorCode(0);
        t->selectTag(nullptr);
        return new CCbFeedTable(t);
    }

private:
    CODE4* m_code;
    std::string m_db, m_idx, m_local;
};

// A module living in a shared library; its database handle is shared by the tables opened through
// it.
class Library : public Module {
public:
    ~Library() override
    {
        // The database is closed first, since dbClose is code inside the library that dlclose may
        // unmap.
        if (m_database && m_close) m_close(m_database);
        if (m_handle) dlclose(m_handle);
    }

    bool load(const std::string& folder, const std::string& name, std::string* error)
    {
        for (const std::string& file : {joinPath(folder, "lib" + name + ".so"), joinPath(folder, name + ".so")}) {
            if (!fileExists(file)) continue;
            // RTLD_NOW makes a missing symbol fail here rather than in the middle of a report;
            // RTLD_LOCAL keeps apart libraries that export the same names. A file that fails to
            // load lets the next spelling be tried.
            m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (m_handle) break;
        }
        if (!m_handle) {
            if (error) *error = "brak biblioteki " + name + " w " + folder;
            return false;
        }
        m_init = reinterpret_cast<dbInitFn>(dlsym(m_handle, "dbInit"));
        m_open = reinterpret_cast<dbOpenFn>(dlsym(m_handle, "dbOpen"));
        m_close = reinterpret_cast<dbCloseFn>(dlsym(m_handle, "dbClose"));
        if (!m_init || !m_open || !m_close) {
            if (error) *error = "biblioteka " + name + " bez dbInit, dbOpen lub dbClose";
            // The handle stays set, and the destructor unloads the library.
            return false;
        }
        return true;
    }

    CCustomDataTable* open(const std::string& name, const std::string& database, std::string* error, int kind,
                           const std::string& text) override
    {
        // The database is opened at the first table and kept for the later ones; after a failure
        // the next call tries again.
        if (!m_database) m_database = m_init(0, vq_string(database.c_str()), 0, vq_string(""));
        if (!m_database) {
            if (error) *error = "nie można otworzyć bazy " + database;
            return nullptr;
        }
        CCustomDataTable* t
            = m_open(m_database, vq_string(name.c_str()), kind, vq_string(text.c_str()), 0, nullptr, nullptr);
        if (!t && error) *error = "brak tabeli " + name;
        return t;
    }

private:
    void* m_handle = nullptr;
    dbInitFn m_init = nullptr;
    dbOpenFn m_open = nullptr;
    dbCloseFn m_close = nullptr;
    unsigned long m_database = 0;
};

} // namespace

std::unique_ptr<Module> makeCbFeed(CODE4* code, const std::string& dbPath, const std::string& idxPath,
                                   const std::string& localPath)
{
    return std::make_unique<CbFeed>(code, dbPath, idxPath, localPath);
}

// Answers null with the reason in error; a library that was only partly set up is released on the
// way out.
std::unique_ptr<Module> loadLibrary(const std::string& folder, const std::string& name, std::string* error)
{
    auto lib = std::make_unique<Library>();
    if (!lib->load(folder, name, error)) return nullptr;
    return lib;
}

} // namespace rkfeed
