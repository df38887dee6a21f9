#pragma once
// The demo data set: a small stationery and office-supplies wholesaler with a shop, built
// into an empty data folder through the suite's own code only: the tables and their
// indexes by the table-open procedures, the dictionary by its default content and its
// writers, ids by the counters, stock records by the stock engine and the users file by
// the suite manager's users-file operations. Nothing here writes a file itself.
//
//   demo::Settings s;                        // the program folder and the passwords
//   demo::Report r = demo::build(s);         // 0 when the data set stands
//
// The data folder is the one the program folder's Solvshell.ini names; the Administrator
// comes from the program folder's targos.sys (written before by Solvsetup).

#include <QString>
#include <QStringList>
#include <cstdint>

namespace demo {

struct Settings {
    QString programFolder; // a path of this system
    QString salesPassword; // the salesperson's password (at least 5 characters)
    QString storePassword; // the storekeeper's password (at least 5 characters)
    QString bookPassword; // the bookkeeper's password (at least 5 characters); empty: no bookkeeper
    // A larger company: size times the demo's goods, contractors and documents a month, and
    // years of documents held before the demo's two months (1 and 0: the demo itself).
    int size = 1;
    int years = 0;
};

// The demo users (identifiers as the login takes them).
inline constexpr const char* salesUser = "ANNA";
inline constexpr const char* storeUser = "MAREK";
inline constexpr const char* salesName = "Anna Zielińska";
inline constexpr const char* storeName = "Marek Wójcik";
inline constexpr const char* bookUser = "EWA";
inline constexpr const char* bookName = "Ewa Kamińska";

enum Result : int {
    DEMO_BUILT = 0,
    DEMO_FAILED = 1, // a step failed; the messages say which
    DEMO_BAD_INPUT = 2, // no program folder, no Administrator, a password too short
    DEMO_NOT_EMPTY = 3, // the data folder holds tables already: nothing was written
};

struct Report {
    int result = DEMO_FAILED;
    QStringList messages; // what went wrong, and every box the suite's code showed
    int warehouses = 0, goods = 0, services = 0, kits = 0, stockRecords = 0, contractors = 0, users = 0;
    int documents = 0;
    int ledgerEntries = 0; // the entries posted into the ledger: the years' months and last month
};

Report build(const Settings& settings);
// Opens the tables of a built data set as a program does and checks every index against
// its table, the stock against its history and the ledger's sums rows against its entries:
// DEMO_BUILT when all agree.
Report check(const QString& programFolder);

// --- Check digits (the builder's own numbers must pass the suite's and the tax office's
// checks) ---------------------------------------------------------------------------------
// The NIP of nine digits with its tenth check digit, "123-456-32-18"; empty when the nine
// digits have no valid check digit (the weighted sum gives 10).
QString nipWithCheck(const QString& nineDigits);
bool nipValid(const QString& nip);
// An EAN-13 bar code of twelve digits and its check digit.
QString ean13(const QString& twelveDigits);
// A Polish account number (NRB, 26 digits in groups "CC BBBB BBBB AAAA AAAA AAAA AAAA")
// of a bank's seven-digit sort code and a sixteen-digit account: the sort code's own check
// digit and the two IBAN check digits computed.
QString nrb(const QString& sortCode7, const QString& account16);
bool nrbValid(const QString& nrb);
// A REGON of eight digits with its ninth check digit.
QString regonWithCheck(const QString& eightDigits);

} // namespace demo
