#pragma once
// Matching an imported document to the data: its contractor to a record of OSOBY and each
// goods line to a record of TOW_HURT, by the tests in their order, the questions asked when
// none succeeds, the manual matching window (Kojarz), and the contractors, producers and
// goods the import may add. Adding a contractor or a producer takes right 14, adding goods
// right 10, as in the documents program.
//
//   imOpt.symbol = "X";
//   const std::int32_t iddk = im_MatchContractor(1, true);
//   if (iddk > 0 && im_ReadItems(kindFlags)) ...   // imLines[1..imLineCount]

#include "programs/Import/readers.h"

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// One line of the document being created.
struct ImpLine {
    std::int32_t record = 0;
    bool skip = false;
    std::int32_t goodsId = 0;
    std::int16_t vatCode = 0;
    Money quantity;
    Money price;
    Money salePrice;
    QString fileName, fileNumber;
    Money removed;
    QString salePriceText;
    QString barcode, sww, producer, year, number2, name2;
};

// The import's settings that the matching reads.
struct ImOptions {
    QString symbol; // the number symbol of this import
    QString selSymbol = QStringLiteral("D"); // SEL of goods the import adds
    bool updateGoods = false; // complete empty fields of matched goods
    bool askSymbol = false; // the symbol is asked per contractor
    QString wsipIndex; // index or short name of the contractor of WSIP files
};
extern ImOptions imOpt;

// Kind flags of the document being imported.
enum : int {
    IM_DROP_ZERO = 1, // lines of quantity 0 are dropped
    IM_PRICE_FROM_GOODS = 4, // the line price is the goods record's CENA
    IM_NO_NEW_GOODS = 8, // the manual window adds no goods
    IM_NO_CONTRACTOR = 16, // the document has no contractor
};

// The line list, entries 1..imLineCount (entry 0 unused).
extern std::vector<ImpLine> imLines;
extern int imLineCount;
// The line being matched.
extern ImpItem imItem;

// Binds the id counters of OSOBY and TOW_HURT and declares the goods table's computed
// fields 55 and 56 and the two goods lists of the manual window (at start, tables open).
void im_MatchInit();
// The two goods lists: by name (tag ThNAZWA) and by number (ThNRT).
std::int16_t im_NameList();
std::int16_t im_NumberList();

// The normalised form of a name: upper-cased, punctuation and blanks removed, Polish
// capitals without their marks.
QString im_NameKey(const QString& text);
// Acceptance tests on the current OSOBY and TOW_HURT records.
bool im_SameContractor(const QString& name, const QString& nip);
bool im_SameGoods(const QString& nameKey, std::int16_t vatSlot);

// The contractor of a listed exchange file, looked up without questions; 0 when none.
std::int32_t im_FindContractorQuiet(const ImpParty& sender);
// The contractor that imOpt.wsipIndex names; 0 when none.
std::int32_t im_WsipIndexContractor();

// The contractor of the open file (format 1 reads the sender block first); 0 when none.
std::int32_t im_MatchContractor(int format, bool needsContractor);
std::int32_t im_TgmxContractor(bool needsContractor);
std::int32_t im_WsipContractor();

// Reads every goods line of the open file of `format`, matches it and fills the list.
bool im_ReadItems(int format, int kindFlags);
// The manual matching window: the chosen goods id, or 0 when cancelled.
std::int32_t im_ManualMatch(bool canAdd);
// New goods from imItem: the new IDT, or 0.
std::int32_t im_AddGoods();
// The producer of that short name, found or (asked) added; 0 when none.
std::int32_t im_FindProducer(const QString& name);
// Fills the empty fields of the line's goods record with the imported data.
void im_UpdateGoods(const ImpLine& line);

// Whether the goods table has the optional field NUM2 with its tag, NAZWA2.
bool im_HasNum2Tag();
int im_FieldOf(const char* name);
// Seeks a TOW_HURT record whose field equals the text (letter case ignored) on the tag;
// its IDT, 0 when none. The table stands on the record found.
std::int32_t im_SeekGoods(const char* tag, const char* field, const QString& text);

// A test seam: an unexpected error thrown while line `line` is read (0: none).
namespace imseam {
void failAtLine(int line);
} // namespace imseam

void im_ResetForTests();
