#pragma once
// The accounts of the suite: the users file Users.dbf of the data folder (every user with
// his identifier, full name, password and group; every group with its description and
// 150 right flags; the ask-password switch in its head) and the settings file targos.sys
// of the program folder (the Administrator's identifier and password, which hold while the
// users file has no users). Neither is a table: both are sequences of items whose texts
// are scrambled by T3_USER. Passwords are never kept in the clear: the password item holds
// a salted hash (libsodium's crypto_pwhash_str) of the password trimmed and in upper case,
// as the login compares it, or nothing for a user without a password.
//
// Users.dbf: "USR", the format digit ("2"; "1" is the previous format, whose password items
// held the scrambled passwords themselves), the switch ("0" ask, "1" do not ask, then three
// blanks), then scrambled records: "*U" and four items (identifier, full name, password,
// group name), "*G" and two items (name, description), a plain 16-bit count and that many
// scrambled flags "T"/"N"; then "**". An item is a 16-bit little-endian length and its
// scrambled bytes.
//
// targos.sys: "SYS", five reserved bytes (the format 2, then four zeros; 1 is the previous
// format with the scrambled password itself), a filler, the switch (16-bit, -1 on, 0 off),
// a filler, the password item, a filler, the identifier item, a filler, the XOR checksum of
// the scrambled bytes of the two items (32-bit little-endian) and a last filler. A filler
// is a count 1..51 and that many random bytes 1..251.
//
// A file of the previous format is read as before and rewritten in the new one before the
// next login (a4ConvertUserFile, a4ReadSysFile). The users file is written whole to a
// temporary file under an exclusive lock, flushed to the disk and renamed over the old one,
// so a reader never sees half a file; a save after another workstation saved since the load
// is refused, and a file that could not be read for damage is never written over.
//
//   a4setFolders(programFolder, dataFolder);
//   a4SysDefaults();                       // at start: the Administrator of targos.sys
//   a4ReadAskPassword();                   // just before the login
//   a4LoadUserFile(true); ...; a4SaveUserFile();

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

constexpr int A4_RIGHTS = 150;

struct a4UserEntry {
    QString identifier; // empty: deleted (never written)
    QString fullName;
    QString password; // the stored form: a hash, or empty for no password
    QString groupName; // as the file names it
    std::int16_t group = 0; // the position of his group in the groups list, 0 none
    bool plain = false; // password holds a password of the previous format, hashed on saving
    bool passwordSet = false; // a new password was given since the load
};

struct a4GroupEntry {
    QString name; // empty: never written
    QString description;
    std::array<bool, A4_RIGHTS> rights{}; // rights 1..150 at 0..149
};

// The lists, numbered from 1: user n is a4Users[n - 1]. Group 1 is the Administrators'
// group, user 1 the Administrator. Both hold at least one entry once loaded.
extern std::vector<a4UserEntry> a4Users;
extern std::vector<a4GroupEntry> a4Groups;
// On: the login asks for identifier and password.
extern bool a4AskPassword;
// Set by every change in the administration window; cleared by a load and a save.
extern bool a4Modified;
// The Administrator account of the settings file (the password in its stored form).
extern QString a4AdminId;
extern QString a4AdminPassword;

// --- Places ----------------------------------------------------------------------------
// The program folder (targos.sys; the folder of the executable unless set) and the data
// folder (Users.dbf), Windows-style or not; the settings file that holds the scrambler key.
void a4setFolders(const QString& programFolder, const QString& dataFolder);
void a4setSettingsFile(const QString& settingsFile);
QString a4userFilePath();
QString a4sysFilePath();
QString a4settingsFile();

// --- Passwords -------------------------------------------------------------------------
// The password as the login compares it: without blanks at either end, in upper case.
QString a4passwordText(const QString& password);
// Its stored form: the hash of a4passwordText, empty for an empty password. When hashing
// fails for want of memory a box is shown, *ok is false and nothing may be stored.
QString a4HashPassword(const QString& password, bool* ok = nullptr);
// Whether a typed password matches a stored form (an empty one matches only nothing).
bool a4PasswordMatches(const QString& stored, const QString& typed);

// --- Items -----------------------------------------------------------------------------
// The suite manager's one binary file, read whole into memory or built there and written
// whole. A read past the end marks it failed and gives what was left.
struct a4BinFile {
    QByteArray data;
    qsizetype pos = 0;
    bool failed = false;

    bool atEnd() const { return pos >= data.size(); }
    QByteArray read(qsizetype n);
    std::int16_t readInt16();
    std::uint32_t readUInt32();
    void write(const QByteArray& bytes) { data += bytes; }
    void writeInt16(std::int16_t v);
    void writeUInt32(std::uint32_t v);
};
// A 16-bit length and, when above 0, that many scrambled bytes: the decoded text through
// the argument, the raw bytes as the result.
QByteArray a4ReadItem(a4BinFile& f, QString& text);
QByteArray a4WriteItem(a4BinFile& f, const QString& text);

// --- The users file --------------------------------------------------------------------
enum a4SaveResult : int {
    A4_SAVED = 0,
    A4_SAVE_FAILED = 1, // a write error (the "SYSERROR" box was shown)
    A4_SAVE_CHANGED = 2, // another workstation saved since the load (box shown)
    A4_SAVE_DAMAGED = 3, // the file could not be read for damage and is kept (box shown)
};

// Fills both lists from the file; true when it was read. A missing or empty file gives
// the defaults (false); a damaged one (bad head, foreign tag, cut short) the boxes when
// asked, the defaults and false.
bool a4LoadUserFile(bool showMessages);
int a4SaveUserFile();
// Whether the last load found the file damaged (then a save keeps it).
bool a4userFileDamaged();
// Whether the file differs from what the last load read (another workstation saved).
bool a4userFileChangedSinceLoad();
// Looks a user up in the file without touching the lists: identifier in (any case) and
// out (as stored), full name, the stored password and the rights text (150 "1" for the
// first group of the file; empty when his group is missing). No user records at all (or
// no file, a bad head, a read error): false and the identifier is the text of code 31.
bool a4FindUser(QString& identifier, QString& fullName, QString& password, QString& rights);
// The text a4FindUser answers when the file holds no users.
QString a4noUsersMarker();
void a4ReadAskPassword();
void a4DefaultUsers();
void a4AddGroup(const QString& name);
void a4AddUser(const QString& identifier);
// The first user whose identifier equals this one exactly gets the password (hashed).
void a4SetPassword(const QString& identifier, const QString& password);
// The same with a stored form already made.
void a4SetStoredPassword(const QString& identifier, const QString& stored);
// A file of the previous format is read and written again in the new one (before a login).
void a4ConvertUserFile();

// --- The settings file -----------------------------------------------------------------
void a4SysDefaults();
void a4ReadSysFile();
// 0 written, 1 failed, 2 refused (a box has been shown for 1 and for the errors of 2).
int a4WriteSysFile(bool requireExisting);
std::uint32_t a4XorSum(const QByteArray& bytes, bool reset);
void a4SkipFiller(a4BinFile& f);
void a4WriteFiller(a4BinFile& f);
// The Administrator account becomes the new identifier (when not empty) and the new
// password (a stored form); a switch value other than -10 sets the switch. False when the
// settings file could not be written (the account and user 1 are put back, box shown).
bool a4ChangeAdmin(const QString& newId, const QString& newPassword, int switchValue);
// The account, the switch and the settings file's bytes as they stand, taken before a change
// whose later step may fail; without `withFile` the account and switch only.
struct a4AdminKept {
    QString id, password;
    bool askPassword = true;
    bool fileRead = false; // the file existed and was read
    QByteArray file;
};
a4AdminKept a4KeepAdmin(bool withFile = true);
// Puts the kept account and switch back, user 1 of the lists with them, and with `rewrite`
// the settings file as it was (its bytes; an unread file is written from the account).
// 0, or 1 and 2 as a4WriteSysFile (box shown).
int a4RestoreAdmin(const a4AdminKept& kept, bool rewrite);

// --- Parsers without side effects (for the fuzz targets) ----------------------------------
struct a4UserFileImage {
    bool good = false;
    bool oldFormat = false; // "USR1": password items in the clear
    bool askPassword = true;
    std::vector<a4UserEntry> users;
    std::vector<a4GroupEntry> groups;
};
a4UserFileImage a4parseUserFile(const QByteArray& bytes);
struct a4SysFileImage {
    bool complete = false; // every field up to the checksum was read
    bool checksumOk = false;
    bool oldFormat = false;
    std::int16_t askSwitch = -1;
    QString identifier;
    QString password; // the stored form, or the password itself in the old format
};
a4SysFileImage a4parseSysFile(const QByteArray& bytes);

void a4resetForTests();
