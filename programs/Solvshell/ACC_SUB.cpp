/*
 * Keeps the suite's users and groups in a4Users and a4Groups, stores them in the users file, and
 * keeps the administrator's account in a separate settings file. Both files hold scrambled texts
 * with a length before each; every pass over them starts with a4scrReset and must take the items
 * in the order they were written. Passwords are held as libsodium hashes, and those of the
 * previous format are hashed on the way to the new one. A load remembers the file's bytes in
 * g_loaded, and a save compares them under a lock before it replaces the file. The folders and the
 * administrator's account must be set before a load, because the default user is built from that
 * account.
 */
#include "programs/Solvshell/ACC_SUB.h"

#include "programs/Solvshell/T3_USER.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_RANDOM.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sodium.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Element 0 is user 1, the administrator. An entry with an empty identifier is left out at a save.
std::vector<a4UserEntry> a4Users;
// Element 0 is the group with all rights: both the load and the save fill them in. Users point
// here by a number counted from 1, and 0 means that no group was found.
std::vector<a4GroupEntry> a4Groups;
bool a4AskPassword = true;
bool a4Modified = false;
QString a4AdminId;
// The stored form, a hash or empty for no password, never the typed text.
QString a4AdminPassword;

namespace {

// Files larger than this are not the suite manager's (they are refused as damaged).
constexpr qint64 kMaxFile = 16 * 1024 * 1024;
// How long a save waits for another workstation's save to end.
constexpr int kLockTries = 500;
// 500 tries with 20 ms between them make a wait of about 10 seconds.
constexpr int kLockPauseMs = 20;

QString g_programFolder;
QString g_dataFolder;
QString g_settingsFile;

// What the last load of the users file saw, for the checks of the next save.
struct Loaded {
    bool valid = false; // a load happened
    bool exists = false;
    QByteArray bytes;
    bool damaged = false;
    a4UserEntry admin; // user 1 as the file held him at the load or the last save
};
Loaded g_loaded;

// The running sum of a4XorSum. It outlives a call, so each pass over the settings file has to
// reset it first.
std::uint32_t g_xor = 0;

QString folderPath(const QString& folder, const QString& name)
{
    return winpath::resolve(winpath::withBackslash(folder) + name);
}

QString programFolder()
{
    // The folder set by a4setFolders wins. Without one the program's own folder serves, which Qt
    // knows only once an application object exists; before that the current folder is used.
    if (!g_programFolder.isEmpty()) return g_programFolder;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString upper(const QString& s) { return cp1250::upperText(s); }

// The whole file: nothing when it does not exist; *error set when it cannot be read.
struct FileBytes {
    bool exists = false;
    bool error = false;
    QByteArray bytes;
};

FileBytes readWhole(const QString& path)
{
    FileBytes r;
    QFile f(path);
    // A missing file is no error: the callers answer it with default users, but treat an
    // unreadable one as damaged.
    if (!f.exists()) return r;
    r.exists = true;
    // The size is tested before the read, so that an oversized file is not brought into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFile) {
        r.error = true;
        return r;
    }
    r.bytes = f.readAll();
    // readAll gives back what it got before an error, so without this test a part would pass for
    // the whole file.
    if (f.error() != QFileDevice::NoError) r.error = true;
    return r;
}

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Writes the bytes to <folder>/<tempName>, flushes them to the disk and renames the file
// over path, so that a reader sees the old file or the new one, never a part. 0 or errno.
int writeAtomically(const QString& path, const QString& tempName, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    // The temporary file lies in the target's own folder, because a rename can replace a file only
    // within one file system.
    const QByteArray tmp = QFile::encodeName(QDir(dir).filePath(tempName));
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // O_TRUNC also empties a temporary file left behind by an interrupted save.
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    // The error number is passed by value: close and unlink may change errno before it is
    // returned.
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(tmp.constData());
        return e;
    };
    struct stat old { };
    // The rename puts a new file in the old one's place, so the old permissions are copied over
    // first; the mask drops the file type bits. Without an old file the umask decides.
    if (::stat(target.constData(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        // A write may take only a part of the bytes; the loop goes on from where it stopped.
        done += n;
    }
    // Before the rename, or a crash could leave the final name on a file whose contents never
    // reached the disk.
    if (::fsync(fd) != 0) return fail(errno);
    // A failed close may still report a lost write. The helper fail is not used here, since it
    // would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        return e;
    }
    if (::rename(tmp.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        return e;
    }
    // Flushing the folder makes the rename itself last through a crash. Its failure is not
    // reported, because the new file is already in place.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

// The exclusive lock of the users file's writers: a lock file beside it, locked with an
// open-file-description lock (classic record locks where the file system has none), so it
// dies with its process.
class WriterLock {
public:
    ~WriterLock()
    {
        // Closing gives up the lock. The lock file itself stays: if it were deleted, two writers
        // could lock two different files of the same name.
        if (fd_ >= 0) ::close(fd_);
    }
    // 0 when taken, else errno (EAGAIN: still held by another workstation after waiting).
    int take(const QString& path)
    {
        // A separate file is locked because each save replaces the users file: a lock on that one
        // would stay with the old file after the rename.
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return errno;
        for (int i = 0; i < kLockTries; ++i) {
            // Zeroed, start and length cover the whole file, and the process number is 0, as the
            // open-file-description lock demands.
            struct flock fl { };
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            int r = ::fcntl(fd_, F_OFD_SETLK, &fl);
            if (r != 0 && errno == EINVAL) r = ::fcntl(fd_, F_SETLK, &fl);
            if (r == 0) return 0;
            // These three mean held by another or interrupted, and are tried again; any other
            // error ends the wait at once.
            if (errno != EAGAIN && errno != EACCES && errno != EINTR) return errno;
            std::this_thread::sleep_for(std::chrono::milliseconds(kLockPauseMs));
        }
        return EAGAIN;
    }

private:
    int fd_ = -1;
};

void hourglass() { forms::Screen::setMousePointer(forms::mousePointer::Hourglass); }
void pointerBack() { forms::Screen::setMousePointer(forms::mousePointer::Default); }

bool sodiumReady()
{
    // sodium_init gives 0 the first time, 1 when it was already done and -1 on failure. The static
    // runs it once for the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// --- records -----------------------------------------------------------------------------

QString tagOf(a4BinFile& f)
{
    const QByteArray raw = f.read(2);
    return cp1250::toUnicode(a4scrDecode(raw));
}

QString readText(a4BinFile& f)
{
    QString t;
    a4ReadItem(f, t);
    return t;
}

// The flags of a group record: the plain count and that many scrambled flags.
std::array<bool, A4_RIGHTS> readFlags(a4BinFile& f, QString* text = nullptr)
{
    std::array<bool, A4_RIGHTS> rights{};
    const int count = f.readInt16();
    // Flags beyond A4_RIGHTS are still read, so that the position reaches the next record, and
    // they still go into the text; missing ones stay false. A count larger than the file stops at
    // the first failed read.
    for (int i = 0; i < count && !f.failed; ++i) {
        const QByteArray flag = a4scrDecode(f.read(1));
        const bool granted = flag == "T";
        if (i < A4_RIGHTS) rights[size_t(i)] = granted;
        if (text) *text += granted ? QLatin1Char('1') : QLatin1Char('0');
    }
    return rights;
}

bool goodHead(const QByteArray& head) { return head == "USR1" || head == "USR2"; }

void userFileBox(int flags, const QString& id, const QString& title, const QString& description)
{
    suiteBeep();
    ib7setNext(0, 1, id);
    ib7show(flags, title, description);
}

} // namespace

// --- places --------------------------------------------------------------------------------

void a4setFolders(const QString& programFolder, const QString& dataFolder)
{
    g_programFolder = programFolder;
    g_dataFolder = dataFolder;
}

void a4setSettingsFile(const QString& settingsFile) { g_settingsFile = settingsFile; }
// The users file goes with the data folder, the settings file with the program folder, so data
// sets can have users of their own while the administrator's account is shared. Without a data
// folder both lie together.
QString a4userFilePath() { return folderPath(g_dataFolder.isEmpty() ? programFolder() : g_dataFolder, "Users.dbf"); }
QString a4sysFilePath() { return folderPath(programFolder(), QStringLiteral("targos.sys")); }
QString a4settingsFile() { return g_settingsFile; }

// --- passwords -------------------------------------------------------------------------------

QString a4passwordText(const QString& password) { return upper(password.trimmed()); }

// An empty password gives an empty text with *ok true. A failure gives an empty text too, but with
// *ok false: a caller that ignores it would store "no password" in place of the old one.
QString a4HashPassword(const QString& password, bool* ok)
{
    if (ok) *ok = true;
    const QByteArray text = a4passwordText(password).toUtf8();
    if (text.isEmpty()) return QString();
    // The size includes the closing zero. The text also holds the salt and the cost limits, so the
    // check needs nothing else, and the same password gives a different text each time.
    char out[crypto_pwhash_STRBYTES];
    if (!sodiumReady()
        || crypto_pwhash_str(out, text.constData(), static_cast<unsigned long long>(text.size()),
                             crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
            != 0) {
        if (ok) *ok = false;
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("SYSERROR"));
        ib7msg(QStringLiteral("Nie można zapisać hasła: brak pamięci. Hasło pozostaje bez zmian."), 16);
        return QString();
    }
    return QString::fromLatin1(out);
}

bool a4PasswordMatches(const QString& stored, const QString& typed)
{
    const QByteArray text = a4passwordText(typed).toUtf8();
    // An empty stored text means no password, and only an empty entry matches it.
    if (stored.isEmpty()) return text.isEmpty();
    if (!sodiumReady()) return false;
    const QByteArray hash = stored.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), text.constData(), static_cast<unsigned long long>(text.size()))
        == 0;
}

// --- items -----------------------------------------------------------------------------------

QByteArray a4BinFile::read(qsizetype n)
{
    if (n <= 0) return QByteArray();
    // A read past the end gives what is left and sets failed: 4 bytes asked with 3 left return 3
    // and move to the end. No read clears failed, so a caller may read several fields and test it
    // once.
    if (n > data.size() - pos) {
        failed = true;
        const QByteArray rest = data.mid(pos);
        pos = data.size();
        return rest;
    }
    const QByteArray out = data.mid(pos, n);
    pos += n;
    return out;
}

std::int16_t a4BinFile::readInt16()
{
    const QByteArray b = read(2);
    if (b.size() < 2) return 0;
    // Low byte first: 0x2C 0x01 gives 300. The bytes are made unsigned before joining, or one from
    // 0x80 up would spread its sign over the high byte.
    return std::int16_t(std::uint16_t(static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8)));
}

std::uint32_t a4BinFile::readUInt32()
{
    const QByteArray b = read(4);
    if (b.size() < 4) return 0;
    std::uint32_t v = 0;
    // The loop starts at the last byte, the highest, so the order is the same as in writeUInt32.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
}

void a4BinFile::writeInt16(std::int16_t v)
{
    const auto u = std::uint16_t(v);
    data += char(u & 0xFF);
    data += char(u >> 8);
}

void a4BinFile::writeUInt32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) data += char((v >> (8 * i)) & 0xFF);
}

QByteArray a4ReadItem(a4BinFile& f, QString& text)
{
    text.clear();
    // A length of zero or below means an empty text, and nothing more is read.
    const int n = f.readInt16();
    if (n <= 0) return QByteArray();
    const QByteArray raw = f.read(n);
    text = cp1250::toUnicode(a4scrDecode(raw));
    // The bytes are returned still scrambled: a4XorSum adds them up in that form both when reading
    // and when writing.
    return raw;
}

QByteArray a4WriteItem(a4BinFile& f, const QString& text)
{
    // An item's length is 16-bit: a longer text is cut (no field of the suite comes near).
    const QByteArray plain = cp1250::fromUnicode(text).left(32767);
    f.writeInt16(std::int16_t(plain.size()));
    const QByteArray raw = a4scrEncode(plain);
    f.write(raw);
    return raw;
}

// --- the users file ----------------------------------------------------------------------------

a4UserFileImage a4parseUserFile(const QByteArray& bytes)
{
    // An early return leaves good unset; it becomes true only when the walk reached "**" or the
    // end of the bytes.
    a4UserFileImage img;
    a4BinFile f{bytes};
    const QByteArray head = f.read(8);
    if (f.failed || !goodHead(head.left(4))) return img;
    img.oldFormat = head[3] == '1';
    // Only the digits 1 ... 9 switch the question off; "0", a blank or any other character leaves
    // it on.
    img.askPassword = !(head[4] >= '1' && head[4] <= '9');
    a4scrReset(QString());
    // Both lists start with one empty entry, which the first record fills, so the file's first
    // user and first group land at element 0.
    img.users.assign(1, a4UserEntry{});
    img.groups.assign(1, a4GroupEntry{});
    while (!f.atEnd()) {
        const QString tag = tagOf(f);
        if (f.failed) return img;
        if (tag == QLatin1String("*U")) {
            a4UserEntry u;
            u.identifier = readText(f);
            u.fullName = readText(f);
            u.password = readText(f);
            u.groupName = readText(f);
            if (f.failed) return img;
            // A USR1 file holds the password itself. The mark makes the next save hash it; an
            // empty password needs no hash.
            u.plain = img.oldFormat && !u.password.isEmpty();
            // An entry without an identifier counts as a free slot, so the next user record takes
            // its place.
            auto slot = std::find_if(img.users.begin(), img.users.end(),
                                     [](const a4UserEntry& e) { return e.identifier.isEmpty(); });
            if (slot != img.users.end())
                *slot = u;
            else
                img.users.push_back(u);
        } else if (tag == QLatin1String("*G")) {
            a4GroupEntry g;
            g.name = readText(f);
            g.description = readText(f);
            g.rights = readFlags(f);
            if (f.failed) return img;
            auto slot = std::find_if(img.groups.begin(), img.groups.end(),
                                     [](const a4GroupEntry& e) { return e.name.isEmpty(); });
            if (slot != img.groups.end())
                *slot = g;
            else
                img.groups.push_back(g);
        } else if (tag == QLatin1String("**")) {
            break;
        } else if (!f.atEnd()) {
            // An unknown tag is let through only as the last two bytes of the file.
            return img; // a foreign tag
        }
    }
    img.good = true;
    return img;
}

bool a4userFileDamaged() { return g_loaded.valid && g_loaded.damaged; }

bool a4userFileChangedSinceLoad()
{
    // Without a load there is nothing to compare with, so the answer is no.
    if (!g_loaded.valid) return false;
    const FileBytes now = readWhole(a4userFilePath());
    // Whole contents are compared, not times or sizes. A file that can no longer be read counts as
    // changed, so a save stops rather than replace it.
    return now.error || now.exists != g_loaded.exists || now.bytes != g_loaded.bytes;
}

// True only when the users came from the file. In every other case the lists hold the default
// administrator, so element 0 exists after any load.
bool a4LoadUserFile(bool showMessages)
{
    a4Users.assign(1, a4UserEntry{});
    a4Groups.assign(1, a4GroupEntry{});
    hourglass();
    a4Modified = false;
    g_loaded = Loaded{};
    g_loaded.valid = true;
    const QString path = a4userFilePath();
    const FileBytes file = readWhole(path);
    g_loaded.exists = file.exists;
    g_loaded.bytes = file.bytes;
    bool result = false;
    // A missing or empty file is not damage: the defaults are used and a later save may create it.
    if (!file.exists || (!file.error && file.bytes.isEmpty())) {
        a4DefaultUsers();
    } else {
        a4UserFileImage img;
        if (!file.error) img = a4parseUserFile(file.bytes);
        if (!img.good) {
            // This mark makes saveUserFile refuse, so that the default users put in below never
            // overwrite what the damaged file still holds.
            g_loaded.damaged = true;
            if (showMessages) {
                ib7setNext(0, 1, QStringLiteral("WRONGUSRFILE"));
                suiteBeep();
                ib7show(48, QStringLiteral("Błąd w strukturze danych z użytkownikami."),
                        QStringLiteral("Musiała nastąpić jakaś ingerencja w plik danych z zewnątrz, lub uszkodzenie "
                                       "pliku ... Proszę niezwłocznie powiadomić zarządcę systemu.")
                            + QStringLiteral("\r\n\r\n")
                            + QStringLiteral("Dane użytkowników i grup nie zostały odczytane."));
            }
            a4DefaultUsers();
        } else {
            a4Users = img.users;
            a4Groups = img.groups;
            a4AskPassword = img.askPassword;
            a4Groups[0].rights.fill(true);
            for (a4UserEntry& u : a4Users) {
                // The file names the group and the lists use its number: a match at element 2
                // gives 3. The first group of that name wins.
                u.group = 0;
                for (size_t g = 0; g < a4Groups.size(); ++g)
                    if (a4Groups[g].name == u.groupName) {
                        u.group = std::int16_t(g + 1);
                        break;
                    }
            }
            result = true;
        }
    }
    // Reached with an empty first entry when the file was well formed but held no user.
    if (a4Users.empty() || a4Users[0].identifier.isEmpty()) {
        a4DefaultUsers();
        result = false;
    }
    g_loaded.admin = a4Users[0];
    pointerBack();
    return result;
}

namespace {

// Builds the file's bytes from the lists (new format).
QByteArray userFileBytes()
{
    a4BinFile f;
    f.write(QByteArrayLiteral("USR2"));
    // The digit and three blanks fill the header up to the 8 bytes the readers skip. "0" means ask
    // for the password, "1" do not ask.
    f.write(a4AskPassword ? QByteArrayLiteral("0   ") : QByteArrayLiteral("1   "));
    a4scrReset(QString());
    for (const a4UserEntry& u : a4Users) {
        // Clearing the identifier is thus how a user is deleted; groups without a name are dropped
        // in the same way.
        if (u.identifier.isEmpty()) continue;
        f.write(a4scrEncode("*U"));
        a4WriteItem(f, u.identifier);
        a4WriteItem(f, u.fullName);
        a4WriteItem(f, u.password);
        QString group = u.groupName;
        // The number goes before the name kept in the user, so a renamed group takes its users
        // along. A number outside the list keeps the old name.
        if (u.group >= 1 && u.group <= int(a4Groups.size())) group = a4Groups[size_t(u.group - 1)].name;
        a4WriteItem(f, group);
    }
    for (const a4GroupEntry& g : a4Groups) {
        if (g.name.isEmpty()) continue;
        f.write(a4scrEncode("*G"));
        a4WriteItem(f, g.name);
        a4WriteItem(f, g.description);
        f.writeInt16(A4_RIGHTS);
        for (bool r : g.rights) f.write(a4scrEncode(r ? "T" : "N"));
    }
    f.write(a4scrEncode("**"));
    return f.data;
}

void saveError(const QString& text)
{
    suiteBeep();
    ib7setNext(0, 1, QStringLiteral("SYSERROR"));
    ib7note(QStringLiteral("a4SaveUserFile: ") + text);
}

int saveUserFile(bool quietWhenChanged)
{
    const QString path = a4userFilePath();
    if (a4userFileDamaged()) {
        userFileBox(16, QStringLiteral("WRONGUSRFILE"),
                    QStringLiteral("Zmiany w danych użytkowników nie zostały zapisane."),
                    QStringLiteral("Plik danych użytkowników ") + path
                        + QStringLiteral(" nie został odczytany, bo jest uszkodzony. Aby nie utracić zapisanych w "
                                         "nim użytkowników i grup, nie zostanie on zastąpiony. Proszę niezwłocznie "
                                         "powiadomić zarządcę systemu."));
        return A4_SAVE_DAMAGED;
    }
    hourglass();
    struct Back {
        ~Back() { pointerBack(); }
    } back;
    if (a4Groups.empty()) a4Groups.assign(1, a4GroupEntry{});
    a4Groups[0].rights.fill(true);
    for (a4UserEntry& u : a4Users) {
        // Hashing is slow by design, so it is done before the lock is taken and does not add to
        // the others' wait. If it fails, nothing has been written yet.
        if (!u.plain) continue;
        bool ok = true;
        const QString stored = a4HashPassword(u.password, &ok);
        if (!ok) return A4_SAVE_FAILED;
        u.password = stored;
        u.plain = false;
    }
    const QByteArray bytes = userFileBytes();

    // Held until the function returns, so it covers the comparison, the write and the update of
    // g_loaded.
    WriterLock lock;
    const QString lockPath = QFileInfo(path).absoluteDir().filePath(QStringLiteral("Users.lck"));
    if (const int e = lock.take(lockPath)) {
        saveError(e == EAGAIN ? QStringLiteral("plik jest zapisywany na innym stanowisku") : errnoText(e));
        return A4_SAVE_FAILED;
    }
    if (g_loaded.valid) {
        // Compared while the lock is held: with an earlier test another workstation could save
        // between the test and the rename.
        if (a4userFileChangedSinceLoad()) {
            if (quietWhenChanged) return A4_SAVE_CHANGED;
            userFileBox(16, QStringLiteral("USRFILECHANGED"),
                        QStringLiteral("Dane użytkowników zostały w międzyczasie zmienione na innym stanowisku."),
                        QStringLiteral("Twoje zmiany nie zostały zapisane. Dane użytkowników i grup zostaną "
                                       "wczytane ponownie; proszę wprowadzić zmiany jeszcze raz."));
            return A4_SAVE_CHANGED;
        }
    }
    // The temporary name is fixed; the lock keeps two workstations from writing to it at the same
    // time.
    if (const int e = writeAtomically(path, QStringLiteral("Users.tmp"), bytes)) {
        saveError(errnoText(e));
        return A4_SAVE_FAILED;
    }
    g_loaded.valid = true;
    g_loaded.exists = true;
    // The written bytes become the new reference. Without this the next save would take its own
    // last write for another workstation's change.
    g_loaded.bytes = bytes;
    g_loaded.damaged = false;
    a4Modified = false;
    for (a4UserEntry& u : a4Users) u.passwordSet = false;
    if (!a4Users.empty() && !a4Users[0].identifier.isEmpty()) g_loaded.admin = a4Users[0];
    return A4_SAVED;
}

} // namespace

int a4SaveUserFile() { return saveUserFile(false); }

// Given back as the identifier when no user could be read at all, to tell this from an unknown
// user, whose identifier comes back empty.
QString a4noUsersMarker() { return QString(QChar(31)); }

// Looks the user up straight in the file and leaves a4Users and g_loaded alone. The identifier
// goes in as typed and comes back in the file's spelling. True means the user exists, not that a
// password was checked; the rights stay empty when his group is not found.
bool a4FindUser(QString& identifier, QString& fullName, QString& password, QString& rights)
{
    const QString wanted = upper(identifier);
    identifier.clear();
    fullName.clear();
    password.clear();
    rights.clear();
    hourglass();
    struct Back {
        ~Back() { pointerBack(); }
    } back;
    auto none = [&] {
        identifier = a4noUsersMarker();
        fullName.clear();
        password.clear();
        rights.clear();
        return false;
    };
    const FileBytes file = readWhole(a4userFilePath());
    if (!file.exists || file.error) return none();
    a4BinFile f{file.bytes};
    const QByteArray head = f.read(8);
    if (f.failed) return none();
    if (!goodHead(head.left(4))) return none();
    const bool oldFormat = head[3] == '1';
    a4scrReset(QString());
    int usersSeen = 0;
    bool found = false;
    bool firstGroup = true;
    QString groupName;
    while (!f.atEnd()) {
        const QString tag = tagOf(f);
        if (f.failed) return none();
        if (tag == QLatin1String("*U")) {
            ++usersSeen;
            const QString id = readText(f);
            if (upper(id) == wanted) {
                identifier = id;
                fullName = readText(f);
                password = readText(f);
                groupName = readText(f);
                found = true;
            } else {
                // The three other fields of a user who does not match must still be read, or the
                // next tag would be taken from the middle of this record.
                readText(f);
                readText(f);
                readText(f);
            }
        } else if (tag == QLatin1String("*G")) {
            const QString name = readText(f);
            // This relies on the users standing before the groups, as userFileBytes writes them.
            if (found && name == groupName) {
                readText(f);
                QString text;
                readFlags(f, &text);
                if (f.failed) return none();
                // The file's first group gets all rights whatever its flags say, the same rule the
                // load applies to element 0.
                rights = firstGroup ? QString(A4_RIGHTS, QLatin1Char('1')) : text;
                break;
            }
            readText(f);
            readFlags(f);
            firstGroup = false;
        } else if (tag == QLatin1String("**")) {
            break;
        } else if (!f.atEnd()) {
            // A foreign tag is damage: the file counts as unreadable, so that the
            // Administrator of the settings file can still log in.
            return none();
        }
        if (f.failed) return none();
    }
    if (!found && usersSeen == 0) return none();
    if (!found) {
        identifier.clear();
        return false;
    }
    // A password of the previous format is given in its stored form.
    if (oldFormat && !password.isEmpty()) {
        bool ok = true;
        password = a4HashPassword(password, &ok);
        // A failed hash must not give an empty text, which would match an empty entry. "!" is no
        // valid hash, so no typed password matches it.
        if (!ok) password = QStringLiteral("!");
    }
    return true;
}

void a4ReadAskPassword()
{
    const FileBytes file = readWhole(a4userFilePath());
    // The fifth byte holds the switch; with a missing, short or foreign file the current value
    // stays.
    if (!file.exists || file.error || file.bytes.size() < 5 || !goodHead(file.bytes.left(4))) return;
    const char c = file.bytes[4];
    a4AskPassword = !(c >= '1' && c <= '9');
}

void a4DefaultUsers()
{
    a4GroupEntry g;
    g.name = QStringLiteral("Administrator");
    g.description = QStringLiteral("Grupa posiadająca wszystkie możliwe uprawnienia. Jej członkowie mogą w pełni "
                                   "zarządzać prawami wszystkich innych użytkowników.");
    g.rights.fill(true);
    a4Groups.assign(1, g);
    a4UserEntry u;
    // Without a known account the identifier is empty, and such a user is not written at a save.
    u.identifier = a4AdminId;
    u.fullName = a4AdminId;
    u.password = a4AdminPassword;
    u.groupName = g.name;
    u.group = 1;
    a4Users.assign(1, u);
}

void a4AddGroup(const QString& name)
{
    a4GroupEntry g;
    g.name = name;
    a4Groups.push_back(g);
}

void a4AddUser(const QString& identifier)
{
    a4UserEntry u;
    u.identifier = identifier;
    // The new user joins the last group of the list, whose number counted from 1 is the size of
    // the list.
    u.group = std::int16_t(a4Groups.size());
    if (!a4Groups.empty()) u.groupName = a4Groups.back().name;
    a4Users.push_back(u);
}

void a4SetStoredPassword(const QString& identifier, const QString& stored)
{
    for (a4UserEntry& u : a4Users) {
        if (u.identifier != identifier) continue;
        u.password = stored;
        // The text is a hash already; with the mark left on, the next save would hash it a second
        // time.
        u.plain = false;
        u.passwordSet = true;
        return;
    }
}

void a4SetPassword(const QString& identifier, const QString& password)
{
    bool ok = true;
    const QString stored = a4HashPassword(password, &ok);
    // On a failed hash the old password stays; a4HashPassword has already told the user.
    if (ok) a4SetStoredPassword(identifier, stored);
}

void a4ConvertUserFile()
{
    const FileBytes file = readWhole(a4userFilePath());
    if (!file.exists || file.error || !file.bytes.startsWith("USR1")) return;
    // The load marks the old passwords as plain and the save hashes them and writes USR2. It is
    // quiet about a changed file, since another workstation may have converted it first. The lists
    // in memory are replaced on the way.
    if (a4LoadUserFile(false)) saveUserFile(true);
}

// --- the settings file ---------------------------------------------------------------------------

std::uint32_t a4XorSum(const QByteArray& bytes, bool reset)
{
    if (reset) g_xor = 0;
    // Only single bytes are mixed in, so the sum stays within 0 ... 255 although four bytes are
    // stored: 0x41 and 0x03 give 0x42. An empty array without reset just returns the sum so far.
    for (char c : bytes) g_xor ^= static_cast<unsigned char>(c);
    return g_xor;
}

void a4SkipFiller(a4BinFile& f)
{
    const QByteArray n = f.read(1);
    // The first byte is the filler's length, so a reader skips it without knowing what the writer
    // drew.
    if (n.size() == 1) f.read(static_cast<unsigned char>(n[0]));
}

void a4WriteFiller(a4BinFile& f)
{
    // With ut7rnd from 0 up to but not including 1, the length is 1 ... 51 and each byte below 1
    // ... 251.
    const int n = 1 + int(ut7rnd() * 51);
    f.write(QByteArray(1, char(n)));
    for (int i = 0; i < n; ++i) f.write(QByteArray(1, char(1 + int(ut7rnd() * 251))));
}

a4SysFileImage a4parseSysFile(const QByteArray& bytes)
{
    a4SysFileImage img;
    a4BinFile f{bytes};
    a4scrReset(QString());
    a4XorSum(QByteArray(), true);
    if (f.read(3) != "SYS") return img;
    const QByteArray reserved = f.read(5);
    if (f.failed) return img;
    // The byte after "SYS" is 2 when the password is stored as a hash; any other value means that
    // the password itself is stored.
    img.oldFormat = reserved[0] != 2;
    a4SkipFiller(f);
    img.askSwitch = f.readInt16();
    a4SkipFiller(f);
    if (f.failed) return img;
    // The sum covers the scrambled bytes of the two texts only, not their lengths, the switch or
    // the fillers.
    a4XorSum(a4ReadItem(f, img.password), false);
    a4SkipFiller(f);
    a4XorSum(a4ReadItem(f, img.identifier), false);
    a4SkipFiller(f);
    if (f.failed) return img;
    const std::uint32_t sum = f.readUInt32();
    if (f.failed) return img;
    // Kept apart from the sum, because a4ReadSysFile passes over a file that ends early without a
    // word but reports one with a wrong sum.
    img.complete = true;
    img.checksumOk = sum == a4XorSum(QByteArray(), false);
    return img;
}

namespace {

// Writes the settings file whole; 0, or 1 and 2 as a4WriteSysFile (box shown).
int storeSysFile(const QByteArray& bytes)
{
    const QString path = a4sysFilePath();
    const int e = writeAtomically(path, QStringLiteral("targos.tmp"), bytes);
    if (e == 0) return 0;
    suiteBeep();
    // These errors mean that the place itself is not there, and give 2; any other failure gives 1.
    if (e == ENOENT || e == ENOTDIR || e == ENODEV || e == ENXIO) {
        ib7setNext(0, 1, QStringLiteral("SYSERROR"));
        ib7msg(QStringLiteral("Ustawienia systemowe są niedostępne: nie można zapisać pliku ") + path
                   + QStringLiteral("."),
               64);
        return 2;
    }
    ib7setNext(0, 1, QStringLiteral("SYSERROR"));
    ib7msg(QStringLiteral("Wystąpił błąd: (") + errnoText(e) + QStringLiteral("). Proszę ponowić próbę za chwilę."),
           16);
    return 1;
}

int writeSysFile(bool requireExisting, std::int16_t askSwitch)
{
    const QString path = a4sysFilePath();
    // QFileInfo gives size 0 for a missing file, so this refuses a missing one too. The 2 is
    // returned without a box here, so the caller has to tell the user.
    if (requireExisting && QFileInfo(path).size() <= 9) return 2;
    a4scrReset(QString());
    a4XorSum(QByteArray(), true);
    std::random_device entropy;
    // Seeded before the first filler, so that two writes of the same account do not give the same
    // bytes.
    ut7randomize(std::uint64_t(sysclock::now().toMSecsSinceEpoch()) ^ (std::uint64_t(entropy()) << 32) ^ entropy());
    a4BinFile f;
    f.write(QByteArrayLiteral("SYS"));
    // The length is given because the text contains zero bytes, at the first of which it would
    // otherwise end.
    f.write(QByteArray("\x02\x00\x00\x00\x00", 5));
    a4WriteFiller(f);
    f.writeInt16(askSwitch);
    a4WriteFiller(f);
    // From here the order is password, then identifier, each followed by a filler, exactly as
    // a4parseSysFile reads them.
    a4XorSum(a4WriteItem(f, a4AdminPassword), false);
    a4WriteFiller(f);
    a4XorSum(a4WriteItem(f, a4AdminId), false);
    a4WriteFiller(f);
    f.writeUInt32(a4XorSum(QByteArray(), false));
    a4WriteFiller(f);
    return storeSysFile(f.data);
}
} // namespace

int a4WriteSysFile(bool requireExisting) { return writeSysFile(requireExisting, a4AskPassword ? -1 : 0); }

void a4ReadSysFile()
{
    a4scrReset(QString());
    a4XorSum(QByteArray(), true);
    const FileBytes file = readWhole(a4sysFilePath());
    if (!file.exists || file.error) return;
    const a4SysFileImage img = a4parseSysFile(file.bytes);
    // A missing, unreadable or cut-off file leaves the account variables as they were.
    if (!img.complete) return;
    if (!img.checksumOk) {
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("WRONGSYSFILE"));
        ib7show(16, QStringLiteral("Plik ustawień systemowych jest uszkodzony."),
                QStringLiteral("Plik ") + a4sysFilePath()
                    + QStringLiteral(" nie przeszedł kontroli poprawności. Proszę ponownie zainstalować program."));
        return;
    }
    if (!img.oldFormat) {
        a4AdminId = img.identifier;
        a4AdminPassword = img.password;
        return;
    }
    // The previous format held the password itself: it is hashed and the file rewritten.
    bool ok = true;
    const QString stored = a4HashPassword(img.password, &ok);
    // The file then stays in its old format and the account is not taken over.
    if (!ok) return;
    a4AdminId = img.identifier;
    a4AdminPassword = stored;
    // The switch is passed on as the file held it, since a4AskPassword need not agree with it at
    // this point.
    writeSysFile(true, img.askSwitch);
}

void a4SysDefaults()
{
    // The key comes first: a4ReadSysFile unscrambles the account with it.
    if (!g_settingsFile.isEmpty()) a4scrKeyFromSettings(g_settingsFile);
    a4AskPassword = true;
    // The installation supplies the account (targos.sys); nothing is built in.
    a4AdminId.clear();
    a4AdminPassword.clear();
    a4ReadSysFile();
}

a4AdminKept a4KeepAdmin(bool withFile)
{
    a4AdminKept kept;
    kept.id = a4AdminId;
    kept.password = a4AdminPassword;
    kept.askPassword = a4AskPassword;
    // The bytes of the file are needed only by a caller who will ask a4RestoreAdmin to rewrite it.
    if (!withFile) return kept;
    const FileBytes file = readWhole(a4sysFilePath());
    kept.fileRead = file.exists && !file.error;
    kept.file = file.bytes;
    return kept;
}

// Puts the account back into the variables and into user 1 together, so that the settings file and
// the users file go on naming the same administrator. The result is 0 or the code of the failed
// write.
int a4RestoreAdmin(const a4AdminKept& kept, bool rewrite)
{
    a4AdminId = kept.id;
    a4AdminPassword = kept.password;
    a4AskPassword = kept.askPassword;
    if (!a4Users.empty()) {
        a4UserEntry& admin = a4Users[0];
        if (!a4AdminId.isEmpty()) {
            admin.identifier = a4AdminId;
            admin.password = a4AdminPassword;
            admin.plain = false;
        } else if (!g_loaded.admin.identifier.isEmpty()) {
            // No account is known (no sound settings file): user 1 gets back what the users
            // file holds for him. An empty identifier would delete him at the save.
            admin.identifier = g_loaded.admin.identifier;
            admin.password = g_loaded.admin.password;
            admin.plain = g_loaded.admin.plain;
        }
        admin.passwordSet = false;
    }
    if (!rewrite) return 0;
    // The bytes as they were, fillers and all; an unread file is written anew from the account.
    return kept.fileRead ? storeSysFile(kept.file) : a4WriteSysFile(true);
}

bool a4ChangeAdmin(const QString& newIdentifier, const QString& newPassword, int switchValue)
{
    // A copy: the caller may pass user 1's identifier itself, which the put-back below changes.
    const QString newId = newIdentifier;
    // Without a new identifier, only user 1 himself changes the account; for any other current
    // user nothing is changed, the password included, and the call counts as done.
    if (newId.isEmpty() && upper(a4User.USERNAME) != upper(a4AdminId)) return true;
    // Put back in memory only on a failed write, which leaves the file as it was.
    const a4AdminKept kept = a4KeepAdmin(false);
    if (!newId.isEmpty()) a4AdminId = newId;
    // The password must come in its stored form, because it is written to the file as it stands.
    a4AdminPassword = newPassword;
    // The value -10 leaves the question as it is; 0 switches it off and any other value on.
    if (switchValue != -10) a4AskPassword = switchValue != 0;
    if (a4WriteSysFile(true) == 0) return true;
    // The write left the file as it was: the account is put back in memory only.
    a4RestoreAdmin(kept, false);
    // The current user who renamed himself as user 1 keeps the name the users file will hold.
    if (!newId.isEmpty() && upper(a4User.USERNAME) == upper(newId))
        a4User.USERNAME = !a4Users.empty() && !a4Users[0].identifier.isEmpty() ? a4Users[0].identifier : kept.id;
    suiteBeep();
    ib7setNext(0, 1, QStringLiteral("SYSERROR"));
    ib7msg(QStringLiteral("Zarejestrowanie zmian w nazwie i/lub haśle Administratora jest niemożliwe. Hasło i nazwa "
                          "pozostają bez zmian !!!"),
           16);
    return false;
}

void a4resetForTests()
{
    a4Users.clear();
    a4Groups.clear();
    a4AskPassword = true;
    a4Modified = false;
    a4AdminId.clear();
    a4AdminPassword.clear();
    g_loaded = Loaded{};
    g_programFolder.clear();
    g_dataFolder.clear();
    g_settingsFile.clear();
    // The scrambler keeps its key outside this module's variables, so it is reset too, or one
    // test's key would carry over into the next.
    a4scrSetKey(QString());
}
