#pragma once
// The demo's documents, made by the document engine as the documents program makes them:
// each one opened new, its lines entered cell by cell through the line entry (goods by
// number, quantity, a receipt's purchase price), its totals summed by the VAT module and
// saved and approved by the save. Stock, history, lots, numbers, cash documents and
// receivables are therefore the engine's own.
//
//   demo::DocumentsInput in;   // the goods, contractors and warehouses the builder made
//   const int made = demo::addOpeningStockAndDocuments(in, messages);

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace demo {

struct MadeGoods {
    std::int32_t id = 0;
    QString name;
    QString number; // NRT
    std::int64_t purchase = 0; // purchase price, grosze
    bool service = false;
    bool kit = false;
    bool inactive = false; // no stock and no documents
    char afterSale = 0; // 'F' or 'P': the goods of a supplier paid after sale, received and sold apart
};

struct MadeContractor {
    std::int32_t id = 0;
    bool supplier = false;
    bool person = false;
    bool blocked = false;
    char afterSale = 0; // 'F' (paid for what was sold) or 'P' (on commission): 0 for the others
    std::int32_t settlementGroup = 0; // the settlement group of his after-sale receipts
};

struct DocumentsInput {
    std::vector<MadeGoods> goods;
    std::vector<MadeContractor> contractors;
    std::vector<std::int32_t> warehouses; // the main warehouse, the shop, the outside store
    QDate today; // the documents end on this day and begin two months before
    // The users issuing the documents (login and full name, as the suite manager gives them):
    // the salesperson the sales (the shop's cash desk is hers), the storekeeper the goods
    // receipts and the transfer.
    QString salesUser, salesName;
    QString storeUser, storeName;
    // The years' settlements with the after-sale suppliers: called at the end of each month
    // of the years with the date ("yyyyMMdd") of its last documents; false stops the years.
    std::function<bool(const QString& date)> settleMonth;
};

// The opening stock (an approved goods receipt in each warehouse) and the documents of
// the two months: the number of documents saved; every failure is added to messages.
// After the years of addHistory the stock history's order stands chosen already.
class Numbers;

// After the years (afterHistory, with the years' `numbers`) the two months hold besides the
// demo's own documents size times the usual documents of a month of the years each, made
// in the order of their dates among the demo's, and every document takes its number from
// `numbers`.
int addOpeningStockAndDocuments(const DocumentsInput& in, QStringList& messages, bool afterHistory = false,
                                int size = 1, Numbers* numbers = nullptr);

// The years of a larger company before the two months: the opening stock of each warehouse
// on the first day (enough for every later sale), then each month size times the demo's
// documents of a month (invoices, bills, receipts at the till, deliveries), all saved and
// approved by the engine in the order of their dates, without its undo journal. The
// suppliers paid after sale deliver their goods on their terms every month (size / 2
// deliveries each, rounded up, every line a lot of its own), the month's invoices sell
// them out, and settleMonth settles them at the end of every month but the last. With
// `numbers` each takes its number, its partner's and its cash document's from there (the
// cash document made before the save, which fills it in as its own). They end before the
// two months begin. The number of documents saved.
int addHistory(const DocumentsInput& in, int size, int years, QStringList& messages, Numbers* numbers = nullptr);
// The days of history the years take before the two months.
int historyDays(int years);

// The numbers the document and cash numberings give, kept here for a larger company's years:
// the numberings find the highest number of a period by reading every earlier document of
// its kind in it, which over a year of a larger company costs more than the rest of the
// save. Documents saved in the order of their dates take from this the number the
// numbering would give them (its masks, start numbers, periods and formats), and the save
// takes a number it is given as it stands.
class Numbers {
public:
    // The next number of the kind's numbering (in the warehouse, when it counts per
    // warehouse) for the date "yyyyMMdd", with its stored form; empty without a numbering.
    QString document(const QString& kind, std::int32_t warehouse, const QString& date, QString& numwew);
    // The next cash document number of the sign ("+" in, "-" out) at the branch's cash
    // station desk (its symbol from the stations' dictionary); the counters start from the
    // cash documents already in KASA.
    QString cash(const QString& sign, const QString& branch, std::int32_t desk, const QString& date, QString& numwew);
    // The cash counters are read from KASA again at the next cash number (after cash
    // documents numbered elsewhere).
    void forgetCash();

private:
    struct Sequence {
        bool any = false; // a number was given
        std::map<QString, std::int32_t> highest; // of each period, by its first day
    };
    // The next counter of the sequence for the date, and its stored form (NUMWEW).
    std::int32_t next(Sequence& s, const QString& criterion, const QString& date, std::int32_t start, QString& numwew);
    void readCash();
    std::map<QString, Sequence> sequences_;
    bool cashRead_ = false;
};

} // namespace demo
