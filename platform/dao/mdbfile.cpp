#include "platform/dao/mdbfile.h"

#include <mdbtools.h>

#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iconv.h>

namespace dao::detail {

namespace {

const QString kSource = QStringLiteral("DAO.Database");

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The header page from offset 0x18 is scrambled with RC4 under a fixed key.
void rc4(const unsigned char* key, std::size_t keyLen, unsigned char* data, std::size_t len)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
    unsigned j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLen]) & 255;
        std::swap(s[i], s[j]);
    }
    unsigned a = 0, b = 0;
    for (std::size_t k = 0; k < len; ++k) {
        a = (a + 1) & 255;
        b = (b + s[a]) & 255;
        std::swap(s[a], s[b]);
        data[k] ^= s[(s[a] + s[b]) & 255];
    }
}

int daoTypeOf(int jetType)
{
    switch (jetType) {
        case MDB_BOOL: return dbBoolean;
        case MDB_BYTE: return dbByte;
        case MDB_INT: return dbInteger;
        case MDB_LONGINT: return dbLong;
        case MDB_MONEY: return dbCurrency;
        case MDB_FLOAT: return dbSingle;
        case MDB_DOUBLE: return dbDouble;
        case MDB_DATETIME: return dbDate;
        case MDB_BINARY: return dbBinary;
        case MDB_TEXT: return dbText;
        case MDB_OLE: return dbLongBinary;
        case MDB_MEMO: return dbMemo;
        case MDB_REPID: return dbGUID;
        case MDB_NUMERIC: return dbDecimal;
        case MDB_COMPLEX: return dbLong;
        default: return dbBinary;
    }
}

// A text column of Jet 4 and later stores two bytes a character: its size in characters
// is half the stored one.
long daoSizeOf(int jetType, long colSize, bool twoBytesAChar)
{
    switch (jetType) {
        case MDB_TEXT: return twoBytesAChar ? colSize / 2 : colSize;
        case MDB_BOOL:
        case MDB_BYTE: return 1;
        case MDB_INT: return 2;
        case MDB_LONGINT:
        case MDB_FLOAT:
        case MDB_COMPLEX: return 4;
        case MDB_MONEY:
        case MDB_DOUBLE:
        case MDB_DATETIME: return 8;
        case MDB_REPID: return 16;
        case MDB_NUMERIC: return 17;
        case MDB_OLE:
        case MDB_MEMO: return 0;
        default: return colSize;
    }
}

} // namespace

QString decodeJet4Text(const unsigned char* p, std::size_t len)
{
    QString out;
    if (len >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        out.reserve(int(len));
        bool compressed = true;
        std::size_t i = 2;
        while (i < len) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out.append(QChar(char16_t(p[i])));
                ++i;
            } else if (i + 1 < len) {
                out.append(QChar(char16_t(p[i] | p[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
        return out;
    }
    std::size_t n = len / 2;
    out.resize(int(n));
    for (std::size_t i = 0; i < n; ++i) out[int(i)] = QChar(char16_t(p[2 * i] | p[2 * i + 1] << 8));
    return out;
}

QString storedPasswordOfHeader(const unsigned char* page, std::size_t len)
{
    static const unsigned char kKey[4] = {0xc7, 0xda, 0x39, 0x6b};
    if (len < 0x80 || page[0] != 0 || std::memcmp(page + 4, "Standard Jet DB", 15) != 0) return QString();
    int version = page[0x14];
    std::size_t span = version == 0 ? 126 : 128;
    if (0x18 + span > len) return QString();
    unsigned char buf[128];
    std::memcpy(buf, page + 0x18, span);
    rc4(kKey, sizeof kKey, buf, span);
    auto at = [&](std::size_t off) { return buf + (off - 0x18); };
    if (version == 0) {
        // Jet 3: twenty bytes of the password in the database's code page.
        QByteArray raw(reinterpret_cast<const char*>(at(0x42)), 20);
        int z = raw.indexOf('\0');
        if (z >= 0) raw.truncate(z);
        return QString::fromLatin1(raw);
    }
    // Jet 4: twenty UTF-16 characters, each 32-bit group masked with the whole days
    // of the database's creation date.
    double created = 0;
    std::memcpy(&created, at(0x72), 8);
    uint32_t mask = 0;
    if (std::isfinite(created) && created > -2.0e9 && created < 2.0e9) mask = uint32_t(int32_t(created));
    unsigned char pw[40];
    std::memcpy(pw, at(0x42), 40);
    for (int i = 0; i < 40; ++i) pw[i] ^= uint8_t(mask >> (8 * (i % 4)));
    QString s;
    for (int i = 0; i < 20; ++i) {
        char16_t c = char16_t(pw[2 * i] | pw[2 * i + 1] << 8);
        if (!c) break;
        s.append(QChar(c));
    }
    return s;
}

int TableSchema::columnIndex(const QString& n) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

struct MdbFile::Impl {
    MdbHandle* mdb = nullptr;
    int jetVersion = 0;
    int codePage = 1252;
    QString password;
    iconv_t jet3 = iconv_t(-1);
    std::vector<char> conv;

    ~Impl() { close(); }
    void close()
    {
        if (mdb) mdb_close(mdb);
        mdb = nullptr;
        if (jet3 != iconv_t(-1)) iconv_close(jet3);
        jet3 = iconv_t(-1);
    }

    // Text ends at its first NUL, as the engine's own string functions read it.
    QString text(const unsigned char* p, std::size_t len)
    {
        if (jetVersion != MDB_VER_JET3) {
            QString s = decodeJet4Text(p, len);
            int z = int(s.indexOf(QChar(u'\0')));
            if (z >= 0) s.truncate(z);
            return s;
        }
        if (const void* z = std::memchr(p, 0, len)) len = std::size_t(static_cast<const unsigned char*>(z) - p);
        if (jet3 == iconv_t(-1)) return QString::fromLatin1(reinterpret_cast<const char*>(p), int(len));
        conv.resize(len * 4 + 4);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
        std::size_t inLeft = len;
        char* out = conv.data();
        std::size_t outLeft = conv.size();
        iconv(jet3, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            if (iconv(jet3, &in, &inLeft, &out, &outLeft) != std::size_t(-1)) break;
            if (errno == EILSEQ || errno == EINVAL) { // an undefined byte: keep it as its Latin-1 twin
                if (outLeft < 4) break;
                unsigned char b = uint8_t(*in++);
                --inLeft;
                *out++ = char(0xc0 | b >> 6);
                *out++ = char(0x80 | (b & 0x3f));
                outLeft -= 2;
            } else {
                break;
            }
        }
        return QString::fromUtf8(conv.data(), int(out - conv.data()));
    }

    // A memo or OLE value: a 12-byte head, then inline data or a chain of LVAL rows.
    bool longValue(const unsigned char* pg, std::size_t pgSize, int start, int len, QByteArray* out)
    {
        out->clear();
        if (len < MDB_MEMO_OVERHEAD || start < 0 || std::size_t(start) + std::size_t(len) > pgSize) return false;
        uint32_t head = le32(pg + start);
        uint32_t total = head & 0x3fffffff;
        if (head & 0x80000000u) {
            std::size_t n = std::size_t(len) - MDB_MEMO_OVERHEAD;
            out->append(reinterpret_cast<const char*>(pg + start + MDB_MEMO_OVERHEAD),
                        int(std::min<std::size_t>(n, total)));
            return true;
        }
        int pgRow = int(le32(pg + start + 4));
        bool single = head & 0x40000000u;
        if (!single && (head & 0xff000000u)) return false;
        for (int hops = 0; pgRow && hops < 1 << 20; ++hops) {
            void* buf = nullptr;
            int off = 0;
            std::size_t rowLen = 0;
            if (mdb_find_pg_row(mdb, pgRow, &buf, &off, &rowLen) != 0) return false;
            if (off < 0 || std::size_t(off) + rowLen > std::size_t(mdb->fmt->pg_size)) return false;
            const unsigned char* b = static_cast<const unsigned char*>(buf) + off;
            if (single) {
                out->append(reinterpret_cast<const char*>(b), int(std::min<std::size_t>(rowLen, total)));
                return true;
            }
            if (rowLen < 4) return false;
            std::size_t chunk = rowLen - 4;
            if (std::size_t(out->size()) + chunk > total) chunk = total - std::size_t(out->size());
            out->append(reinterpret_cast<const char*>(b + 4), int(chunk));
            if (std::size_t(out->size()) >= total) break;
            pgRow = int(le32(b));
        }
        return true;
    }
};

MdbFile::MdbFile() : d(std::make_unique<Impl>()) { }
MdbFile::~MdbFile() = default;

bool MdbFile::isOpen() const { return d->mdb != nullptr; }
int MdbFile::jetVersion() const { return d->jetVersion; }
int MdbFile::codePage() const { return d->codePage; }
QString MdbFile::storedPassword() const { return d->password; }

void MdbFile::close()
{
    d->close();
    m_catalog.clear();
}

void MdbFile::open(const QString& path, const QString& password)
{
    close();
    QFile f(path);
    if (!f.exists())
        throw DaoError(3024, kSource, QStringLiteral("Nie można odnaleźć pliku bazy danych „%1”.").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw DaoError(3051, kSource,
                       QStringLiteral("Nie można otworzyć pliku bazy danych „%1”: %2.").arg(path, f.errorString()));
    QByteArray head = f.read(4096);
    f.close();
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    if (head.size() < 0x80 || h[0] != 0 || std::memcmp(h + 4, "Standard Jet DB", 15) != 0)
        throw DaoError(3343, kSource,
                       QStringLiteral("Plik „%1” nie jest bazą danych programu Access w znanym formacie.").arg(path));
    d->jetVersion = h[0x14];
    if (d->jetVersion > MDB_VER_JET4)
        throw DaoError(3343, kSource, QStringLiteral("Format bazy danych „%1” (ACE) nie jest obsługiwany.").arg(path));

    // The code page of Jet 3 text, from the scrambled part of the header.
    {
        static const unsigned char kKey[4] = {0xc7, 0xda, 0x39, 0x6b};
        unsigned char buf[128];
        std::memcpy(buf, h + 0x18, 126);
        rc4(kKey, sizeof kKey, buf, 126);
        int cp = le16(buf + (0x3c - 0x18));
        d->codePage = cp >= 874 && cp <= 1258 ? cp : 1252;
    }
    QString stored = storedPasswordOfHeader(h, std::size_t(head.size()));
    if (d->jetVersion == MDB_VER_JET3 && !stored.isEmpty()) {
        // Jet 3 keeps the password's bytes in the database's code page.
        QByteArray raw = stored.toLatin1();
        QByteArray cs = "CP" + QByteArray::number(d->codePage);
        iconv_t cv = iconv_open("UTF-8", cs.constData());
        if (cv != iconv_t(-1)) {
            QByteArray outBuf(raw.size() * 4 + 4, '\0');
            char* in = raw.data();
            std::size_t inLeft = std::size_t(raw.size());
            char* out = outBuf.data();
            std::size_t outLeft = std::size_t(outBuf.size());
            if (iconv(cv, &in, &inLeft, &out, &outLeft) != std::size_t(-1))
                stored = QString::fromUtf8(outBuf.constData(), int(out - outBuf.constData()));
            iconv_close(cv);
        }
    }
    d->password = stored;
    if (!stored.isEmpty() && stored != password)
        throw DaoError(3031, kSource, QStringLiteral("Nieprawidłowe hasło bazy danych „%1”.").arg(path));

    QByteArray charset = "CP" + QByteArray::number(d->codePage);
    QByteArray prev = qgetenv("MDB_JET3_CHARSET");
    bool hadPrev = qEnvironmentVariableIsSet("MDB_JET3_CHARSET");
    qputenv("MDB_JET3_CHARSET", charset);
    QByteArray local = QFile::encodeName(path);
    d->mdb = mdb_open(local.constData(), MDB_NOFLAGS);
    if (hadPrev)
        qputenv("MDB_JET3_CHARSET", prev);
    else
        qunsetenv("MDB_JET3_CHARSET");
    if (!d->mdb) throw DaoError(3343, kSource, QStringLiteral("Nie można odczytać bazy danych „%1”.").arg(path));
    if (d->jetVersion == MDB_VER_JET3) { d->jet3 = iconv_open("UTF-8", charset.constData()); }
    if (!mdb_read_catalog(d->mdb, MDB_ANY)) {
        close();
        throw DaoError(3343, kSource, QStringLiteral("Nie można odczytać katalogu bazy danych „%1”.").arg(path));
    }
    for (unsigned i = 0; i < d->mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(d->mdb->catalog, i));
        CatalogObject o;
        o.name = QString::fromUtf8(e->object_name);
        o.objectType = e->object_type;
        o.flags = long(int32_t(e->flags));
        m_catalog.push_back(o);
    }
}

namespace {
MdbCatalogEntry* findTable(MdbHandle* mdb, const QString& name)
{
    QByteArray n = name.toUtf8();
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && std::strcmp(e->object_name, n.constData()) == 0) return e;
    }
    return nullptr;
}

struct TableHolder {
    MdbTableDef* t = nullptr;
    ~TableHolder()
    {
        if (t) mdb_free_tabledef(t);
    }
};

// Reads the definition and columns of a table of the open database into th; the
// table's catalog entry, or a DaoError.
MdbCatalogEntry* readTable(MdbHandle* mdb, const QString& tableName, TableHolder& th)
{
    if (!mdb) throw DaoError(3420, kSource, QStringLiteral("Baza danych nie jest otwarta."));
    MdbCatalogEntry* e = findTable(mdb, tableName);
    if (!e) throw DaoError(3078, kSource, QStringLiteral("Nie można odnaleźć tabeli „%1”.").arg(tableName));
    th.t = mdb_read_table(e);
    if (!th.t)
        throw DaoError(3343, kSource, QStringLiteral("Nie można odczytać definicji tabeli „%1”.").arg(tableName));
    mdb_read_columns(th.t);
    return e;
}
} // namespace

TableSchema MdbFile::readSchema(const QString& tableName)
{
    TableHolder th;
    MdbCatalogEntry* e = readTable(d->mdb, tableName, th);
    MdbTableDef* t = th.t;
    mdb_read_indices(t);
    TableSchema s;
    s.name = tableName;
    s.attributes = long(int32_t(e->flags));
    s.rowCount = long(t->num_rows);
    for (unsigned i = 0; i < t->num_cols; ++i) {
        auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        ColumnDef cd;
        cd.name = QString::fromUtf8(c->name);
        cd.jetType = c->col_type;
        cd.daoType = daoTypeOf(c->col_type);
        cd.size = daoSizeOf(c->col_type, c->col_size, d->jetVersion != MDB_VER_JET3);
        cd.scale = c->col_scale;
        cd.precision = c->col_prec;
        s.columns.push_back(cd);
    }
    if (t->indices) {
        for (unsigned i = 0; i < t->num_idxs && i < t->indices->len; ++i) {
            auto* ix = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, i));
            if (ix->index_type == 2) // the hidden index behind a relation's foreign key
                continue;
            IndexDef id;
            id.info.name = QString::fromUtf8(ix->name);
            id.info.primary = ix->index_type == 1;
            id.info.unique = id.info.primary || (ix->flags & MDB_IDX_UNIQUE);
            id.info.ignoreNulls = ix->flags & MDB_IDX_IGNORENULLS;
            id.info.required = ix->flags & MDB_IDX_REQUIRED;
            bool ok = true;
            for (unsigned k = 0; k < ix->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                int cn = ix->key_col_num[k] - 1;
                if (cn < 0 || cn >= int(s.columns.size())) {
                    ok = false;
                    break;
                }
                id.columns.push_back(cn);
                id.info.fields.push_back({s.columns[std::size_t(cn)].name, ix->key_col_order[k] == MDB_DESC});
            }
            if (ok) s.indexes.push_back(std::move(id));
        }
    }
    return s;
}

std::vector<Row> MdbFile::readRows(const QString& tableName, const TableSchema& schema)
{
    TableHolder th;
    readTable(d->mdb, tableName, th);
    MdbTableDef* t = th.t;
    std::size_t ncols = std::min<std::size_t>(t->num_cols, schema.columns.size());
    std::vector<MdbColumn*> cols(ncols);
    for (std::size_t i = 0; i < ncols; ++i) cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    MdbHandle* mdb = d->mdb;
    const std::size_t pgSize = std::size_t(mdb->fmt->pg_size);
    std::vector<Row> rows;
    rows.reserve(t->num_rows);
    QByteArray lval;
    mdb_rewind_table(t);
    while (mdb_fetch_row(t)) {
        Row row(schema.columns.size(), Variant::null());
        const unsigned char* pg = mdb->pg_buf;
        for (std::size_t i = 0; i < ncols; ++i) {
            MdbColumn* c = cols[i];
            int start = c->cur_value_start;
            int len = c->cur_value_len;
            if (c->col_type == MDB_BOOL) {
                row[i] = Variant::fromBool(len == 0); // the value lives in the null mask
                continue;
            }
            if (len <= 0 || start < 0 || std::size_t(start) + std::size_t(len) > pgSize)
                continue; // Null (or nothing valid to read)
            const unsigned char* p = pg + start;
            auto need = [&](int n) { return len >= n; };
            switch (c->col_type) {
                case MDB_BYTE: row[i] = Variant::fromByte(p[0]); break;
                case MDB_INT:
                    if (need(2)) row[i] = Variant::fromInteger(int16_t(le16(p)));
                    break;
                case MDB_LONGINT:
                case MDB_COMPLEX:
                    if (need(4)) row[i] = Variant::fromLong(int32_t(le32(p)));
                    break;
                case MDB_MONEY:
                    if (need(8))
                        row[i] = Variant::fromCurrency(int64_t(uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32));
                    break;
                case MDB_FLOAT:
                    if (need(4)) {
                        float f;
                        std::memcpy(&f, p, 4);
                        row[i] = Variant::fromSingle(f);
                    }
                    break;
                case MDB_DOUBLE:
                    if (need(8)) {
                        double v;
                        std::memcpy(&v, p, 8);
                        row[i] = Variant::fromDouble(v);
                    }
                    break;
                case MDB_DATETIME:
                    if (need(8)) {
                        double v;
                        std::memcpy(&v, p, 8);
                        row[i] = Variant::fromDate(v);
                    }
                    break;
                case MDB_TEXT: row[i] = Variant::fromText(d->text(p, std::size_t(len))); break;
                case MDB_MEMO:
                    if (d->longValue(pg, pgSize, start, len, &lval))
                        row[i] = Variant::fromText(d->text(reinterpret_cast<const unsigned char*>(lval.constData()),
                                                           std::size_t(lval.size())));
                    pg = mdb->pg_buf;
                    break;
                case MDB_OLE:
                    if (d->longValue(pg, pgSize, start, len, &lval)) row[i] = Variant::fromBinary(lval);
                    pg = mdb->pg_buf;
                    break;
                case MDB_REPID:
                    if (need(16)) {
                        char* g = mdb_uuid_to_string(pg, start);
                        row[i] = Variant::fromText(QString::fromLatin1(g));
                        g_free(g);
                    }
                    break;
                case MDB_NUMERIC:
                    if (need(17)) {
                        char* s = mdb_numeric_to_string(mdb, start, c->col_scale, c->col_prec);
                        row[i] = Variant::fromDouble(QByteArray(s).toDouble());
                        g_free(s);
                    }
                    break;
                default: // binary and anything unknown
                    row[i] = Variant::fromBinary(QByteArray(reinterpret_cast<const char*>(p), len));
                    break;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace dao::detail
