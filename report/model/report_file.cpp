// Loading and saving report definitions: one sectioned memory image with the head
// "VQ_RAPORT" and twelve named sections. Files are written in format version 80;
// every older version is read, each field from the version that introduced it, and
// fields a version lacks take their defaults.

#include "report/model/mem_file.h"
#include "report/model/report.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Written as the first value of "#GLOBALS#" and tested field by field when reading. A new field
// needs a higher number, a place in the writer and a version test at the same place in the reader.
constexpr int kVersion = 80;
// The first version whose writer writes every section (the last one, "#MODULES#", came in
// with it).
constexpr int kEverySection = 52;

// The least number of bytes one record of a section takes in any version: counts
// read from a damaged image are bounded by what remains of it.
constexpr int kMinString = 4;
// These limits must stay at or below the smallest real record, or boundedCount would refuse good
// images.
constexpr int kMinCell = 100;
constexpr int kMinGroup = 40;
// Before version 70 a source takes 13 texts and 3 numbers; at 4 bytes each that is at least 64, so
// 60 is a valid lower limit.
constexpr int kMinDbInfo = 60;
constexpr int kMinVariable = 90;
constexpr int kMinTab = 16;

// Reads a record count and limits it before an array is sized by it. With 250 bytes remaining and
// a minimum of 100, a count of 5 sets the damage flag and gives 2; a count of -1 sets the flag and
// gives 0. Loading goes on with the reduced count, and the flag makes the final answer 0.
int boundedCount(CVQMemFile& m, int minRecord)
{
    int n = 0;
    m >> n;
    if (n < 0) m.SetStateFlag(CVQMemFile::StateDamaged, 1);
    if (n <= 0) return 0;
    const int most = m.GetRemaining() / minRecord;
    if (n > most) m.SetStateFlag(CVQMemFile::StateDamaged, 1); // more records than the image can hold
    return n < most ? n : most;
}

// ---- writing (current version) ----

void putCell(CVQMemFile& m, const rCell& c, bool style)
{
    // The order of these values is the file format, and getCell reads them in the same order. The
    // style argument must agree on both sides, since a style carries neither an alias nor a binary
    // block.
    m << c.visible << c.expr << c.top << c.left << c.width << c.height << c.cellLogic << c.tabArea;
    m << c.leftMargin << c.topMargin << c.rightMargin << c.bottomMargin;
    m << c.frameType << c.backColor << c.frameAttr;
    m << c.frameColor1 << c.frameWidth1 << c.frameStyle1;
    m << c.frameColor2 << c.frameWidth2 << c.frameStyle2;
    m << c.frameColor3 << c.frameWidth3 << c.frameStyle3;
    m << c.frameColor4 << c.frameWidth4 << c.frameStyle4;
    m << c.fontName << c.fontSize << c.fontColor << c.fontAttr << c.justFlags << c.lineSpace << c.cellValue;
    m << c.res << c.groupId << c.r1 << c.r2 << c.r3 << c.r4 << c.r5;
    m << c.styleId << c.privateMask << c.privateMaskEx << c.styleName;
    if (!style) m << c.alias;
    m << c.numberFormat << c.numberSeparators << c.dateFormat << c.dateSeparators;
    if (!style) {
        // A null buffer or a size not above 0 is stored as size 0 with no bytes after the text, so
        // the reader knows from the size alone whether a block follows.
        const bool block = c.binaryData.buffer && c.binaryData.size > 0;
        const std::int32_t size = block ? c.binaryData.size : 0;
        m << size << c.binaryData.specialString;
        if (block) m.Write(c.binaryData.buffer, size);
    }
    m << c.curGrpSymbol << c.curCommaSymbol << c.curFractCharsNo << c.curGrpCharsNo << c.curFormatFromWindows;
    m << c.replaceString;
}

void putDbInfo(CVQMemFile& m, const rDBInfo& d)
{
    // Leaves out flags, which the callers write themselves, because relations and variables have
    // them from different versions on.
    m << d.name << d.alias << d.masterAlias << d.kind << d.relationExpr << d.expr1 << d.expr2;
    m << d.expr3 << d.expr4 << d.indexExpr << d.expr6 << d.typeName << d.dbModule << d.text1 << d.text2;
    m << d.value1 << d.tableId;
}

void putGroup(CVQMemFile& m, const rGroup& g)
{
    // The order differs from the struct: option1 and option2 come after option4. getGroup depends
    // on exactly this sequence.
    m << g.code << g.name << g.flags << g.expr1 << g.expr2 << g.text1 << g.size1 << g.option3 << g.option4;
    m << g.option1 << g.option2 << g.text2 << g.value1 << g.option5 << g.text3 << g.text4;
}

// ---- reading (any version) ----

// A string field that the version lacks: an empty text without ranges.
void emptyText(vq_string& s) { s = vq_string(""); }

void getCell(CVQMemFile& m, rCell& c, int v, bool style)
{
    m >> c.visible >> c.expr >> c.top >> c.left >> c.width >> c.height >> c.cellLogic >> c.tabArea;
    m >> c.leftMargin >> c.topMargin >> c.rightMargin >> c.bottomMargin;
    // Older images describe a single frame line and store the background colour between that
    // line's colour and width, so the two layouts cannot share one read.
    if (v >= 65) {
        m >> c.frameType >> c.backColor >> c.frameAttr;
        m >> c.frameColor1 >> c.frameWidth1 >> c.frameStyle1;
        m >> c.frameColor2 >> c.frameWidth2 >> c.frameStyle2;
        m >> c.frameColor3 >> c.frameWidth3 >> c.frameStyle3;
        m >> c.frameColor4 >> c.frameWidth4 >> c.frameStyle4;
    } else {
        m >> c.frameColor1 >> c.backColor >> c.frameWidth1 >> c.frameStyle1 >> c.frameAttr;
        c.frameType = 0;
    }
    m >> c.fontName >> c.fontSize >> c.fontColor >> c.fontAttr >> c.justFlags >> c.lineSpace >> c.cellValue;
    m >> c.res >> c.groupId >> c.r1 >> c.r2 >> c.r3 >> c.r4 >> c.r5;
    if (v >= 10) {
        m >> c.styleId >> c.privateMask >> c.privateMaskEx >> c.styleName;
    } else {
        // Without stored style data both masks get all 32 bits set, not the 0 that a new rCell
        // starts with.
        c.styleId = 0;
        c.privateMask = 0xFFFFFFFFu;
        c.privateMaskEx = 0xFFFFFFFFu;
    }
    if (!style && v >= 12) m >> c.alias;
    // Cells have the format texts from version 51 on, styles only from 72. In a version 60 image a
    // cell reads four texts here and a style reads none.
    if (v >= (style ? 72 : 51)) m >> c.numberFormat >> c.numberSeparators >> c.dateFormat >> c.dateSeparators;
    if (!style && v >= 75) {
        std::int32_t size = 0;
        // The text stands between the size and the bytes, so it is read before the size is
        // checked. A size of 500 with 120 bytes remaining becomes 120, and a negative size becomes
        // 0.
        m >> size >> c.binaryData.specialString;
        // The block: what the file holds, never more than remains of the image.
        if (size < 0 || size > m.GetRemaining()) size = size < 0 ? 0 : m.GetRemaining();
        // Replacing the whole record below also clears its text, so the text just read is kept
        // aside and put back.
        const vq_string special = c.binaryData.specialString;
        c.binaryData = rBinaryData(); // releases a block the cell held
        c.binaryData.specialString = special;
        if (size > 0) {
            // Allocated with new char[] because the record's destructor frees it that way. Buffer
            // and size are set together, and only when there is a block.
            char* block = new (std::nothrow) char[static_cast<std::size_t>(size)];
            if (block) {
                m.Read(block, size);
                c.binaryData.buffer = block;
                c.binaryData.size = size;
            }
        }
    }
    if (v >= 78) {
        m >> c.curGrpSymbol >> c.curCommaSymbol >> c.curFractCharsNo >> c.curGrpCharsNo >> c.curFormatFromWindows;
    } else {
        c.curGrpSymbol = ' ';
        c.curCommaSymbol = ',';
        c.curFractCharsNo = 2;
        c.curGrpCharsNo = 3;
        c.curFormatFromWindows = 1;
    }
    if (v >= 80)
        m >> c.replaceString;
    else
        emptyText(c.replaceString);
}

void getDbInfoBody(CVQMemFile& m, rDBInfo& d, int v)
{
    // Stops before flags, which the caller reads or defaults by its own version limit.
    m >> d.name >> d.alias >> d.masterAlias >> d.kind >> d.relationExpr >> d.expr1;
    // The field lies in the middle of the record, so a wrong version test here would shift each
    // field read after it.
    if (v >= 70)
        m >> d.expr2;
    else
        emptyText(d.expr2);
    m >> d.expr3 >> d.expr4 >> d.indexExpr >> d.expr6 >> d.typeName >> d.dbModule >> d.text1 >> d.text2;
    m >> d.value1 >> d.tableId;
}

void getGroup(CVQMemFile& m, rGroup& g, int v)
{
    m >> g.code >> g.name >> g.flags >> g.expr1 >> g.expr2 >> g.text1 >> g.size1;
    // Both values are in the stream from version 56 on and must be read to keep the position, even
    // where they are then dropped. In version 57 a stored option3 of 3 becomes 0 and an option4 of
    // 0x12F becomes 0xF.
    if (v >= 56) {
        m >> g.option3 >> g.option4;
        if (v < 59) g.option3 = 0;
        if (v < 58) g.option4 &= 0xFu;
    }
    m >> g.option1 >> g.option2 >> g.text2 >> g.value1 >> g.option5;
    if (v >= 53) {
        m >> g.text3 >> g.text4;
    } else {
        emptyText(g.text3);
        emptyText(g.text4);
    }
}

void getStrings(CVQMemFile& m, string_array& a)
{
    // The array gets its final size before the texts are read into it. With 10 bytes remaining, at
    // most 10 / 4 = 2 texts are accepted.
    const int n = boundedCount(m, kMinString);
    a.SetElementsNo(n);
    for (int i = a.GetFirstIndex(); i <= a.GetLastIndex(); ++i) m >> a[i];
}

} // namespace

// ---------------------------------------------------------------------------------

int CReport::ReportOK() { return 1; }

// Matches the malloc calls in GetBinaryReport and _SaveReport1, so it must not be given memory
// from new. Release the data before the structure, which holds the only pointer to it; null is
// allowed.
void CReport::FreeMem(void* p) { std::free(p); }

// The structure comes from malloc with placement new, so that FreeMem can release it; it has no
// destructor that would need a call. Answers null only when the structure itself cannot be
// allocated.
ReportBinaryBlock* CReport::GetBinaryReport()
{
    void* place = std::malloc(sizeof(ReportBinaryBlock));
    if (!place) return nullptr;
    auto* block = new (place) ReportBinaryBlock;
    SaveReport(vq_string(""), vq_string(""), 1, 0, 1, block);
    return block;
}

int CReport::SaveReport(vq_string fileName, vq_string description, int destination, int a, int memoryFlag,
                        ReportBinaryBlock* block, std::int32_t b, void* c)
{
    return _SaveReport1(fileName, description, destination, a, memoryFlag, block, b, c);
}

int CReport::LoadReport(vq_string fileName, int mode, int* a, ReportBinaryBlock* block, std::int32_t b, void* c)
{
    return _LoadReport1(fileName, mode, a, block, b, c);
}

int CReport::_SaveReport1(vq_string fileName, vq_string imageDescription, int destination, int, int memoryFlag,
                          ReportBinaryBlock* block, std::int32_t, void*)
{
    // Memory output needs destination 1, memory flag 1 and a block together; other combinations
    // are refused before anything is built.
    if (destination != 0 && !(destination == 1 && memoryFlag == 1 && block)) return 0;

    CVQMemFile m(vq_string(""), vq_string("VQF"), 4096);
    m.SetFileName(fileName);
    m.SetHead(vq_string("VQ_RAPORT"));
    // The argument describes the image, while the member named description, the report's title, is
    // stored in "#GLOBALS#".
    m.SetDescription(imageDescription);

    m.BeginSection(vq_string("#GLOBALS#"));
    // The version has to come first, because the loader needs it to decide which of the following
    // values exist.
    m << kVersion << globalValue1 << globalValue2 << globalColor << description << globalValue3 << rangeMode;
    m << globalValue4 << globalValue5 << globalValue6 << globalValue7 << globalValue8 << globalValue9;
    m << startScript << globalValue10 << globalValue11 << globalValue12 << globalValue13;
    m << globalText1 << globalText2 << globalText3 << globalText4 << globalText5 << globalText6 << globalText7;
    const int moduleFlag = defaultDbModule.IsEmpty() ? 0 : 1;
    // The flag tells the reader whether a module text follows; writing the text without it, or the
    // reverse, would shift the rest of the section.
    m << moduleFlag;
    if (moduleFlag) m << defaultDbModule;
    m << numberFormat << numberSeparators << dateFormat << dateSeparators << globalText8 << extraScript;
    m << curFormatFromWindows << globalValue14 << curGrpSymbol << curCommaSymbol << curFractCharsNo << curGrpCharsNo;

    m.BeginSection(vq_string("#PAGE#"));
    const rPage& p = page;
    // Written in the order the loader expects, not in the order of rPage. pageOption5 to
    // pageValue8 go last, since they are read only from version 79 on.
    m << p.width << p.height << p.pageOption1 << p.margin1 << p.margin2 << p.margin3 << p.margin4;
    m << p.pageOption2 << p.pageValue2 << p.pageOption3 << p.pageValue3 << p.pageOption4;
    m << p.distance1 << p.distance2 << p.pageValue5 << p.pageValue6 << p.distance3 << p.pageOption7;
    m << p.pageFlag1 << p.pageFlag2 << p.pageFlag3 << p.pageFlag4 << p.pageFlag5 << p.pageFlag6;
    m << p.pageOption8 << p.scale2 << p.zoom << p.scale1;
    m << p.pageOption5 << p.pageOption6 << p.pageValue7 << p.pageValue8;

    m.BeginSection(vq_string("#DECLARATIONS#"));
    m << declarations.GetElementsNo();
    for (int i = declarations.GetFirstIndex(); i <= declarations.GetLastIndex(); ++i) m << declarations[i];

    m.BeginSection(vq_string("#RELATIONS#"));
    // The count precedes the records so that the loader can size its array. The indices are not
    // stored.
    m << relations.GetElementsNo();
    for (int i = relations.GetFirstIndex(); i <= relations.GetLastIndex(); ++i) {
        const rDBInfo& d = relations[i];
        putDbInfo(m, d);
        m << d.flags;
    }

    m.BeginSection(vq_string("#VARIABLES#"));
    m << variables.GetElementsNo();
    for (int i = variables.GetFirstIndex(); i <= variables.GetLastIndex(); ++i) {
        const rVariable& r = variables[i];
        m << r.masterId << r.value2 << r.kind << r.name << r.text1 << r.text2 << r.text3;
        putDbInfo(m, r.info);
        // Variables store flags and then value0 behind the data source, and the loader tests a
        // separate version for each.
        m << r.info.flags << r.value0;
    }

    m.BeginSection(vq_string("#GROUPS#"));
    m << groups.GetElementsNo();
    for (int i = groups.GetFirstIndex(); i <= groups.GetLastIndex(); ++i) putGroup(m, groups[i]);

    m.BeginSection(vq_string("#CELLS#"));
    m << cells.GetElementsNo();
    for (int i = cells.GetFirstIndex(); i <= cells.GetLastIndex(); ++i) putCell(m, cells[i].GetData(), false);

    m.BeginSection(vq_string("#RANGE#"));
    m << range.text1 << range.text2 << range.fromExpr << range.toExpr;

    m.BeginSection(vq_string("#STYLES#"));
    m << styles.GetElementsNo();
    for (int i = styles.GetFirstIndex(); i <= styles.GetLastIndex(); ++i) putCell(m, styles[i].GetData(), true);

    m.BeginSection(vq_string("#RASTERS#"));
    m << raster.stepX << raster.stepY << raster.mode;

    m.BeginSection(vq_string("#TABS#"));
    m << tabs.GetElementsNo();
    for (int i = tabs.GetFirstIndex(); i <= tabs.GetLastIndex(); ++i) {
        const rTab& t = tabs[i];
        m << t.position << t.kind << t.option << t.extra;
    }

    m.BeginSection(vq_string("#MODULES#"));
    // The names decide the number of pairs. With 3 names and 2 sources the third source is written
    // as an empty text; sources beyond the last name are not written. Offsets from each array's
    // first index keep the pairs together.
    const int pairs = moduleNames.GetElementsNo();
    m << pairs;
    for (int k = 0; k < pairs; ++k) {
        m << moduleNames[moduleNames.GetFirstIndex() + k];
        const int source = moduleSources.GetFirstIndex() + k;
        m << (source <= moduleSources.GetLastIndex() ? moduleSources.Get(source) : vq_string(""));
    }
    // The other sections are followed directly by the next BeginSection; the last one is ended
    // explicitly before the image is written or measured.
    m.EndSection();

    if (destination == 0) return m.Write(fileName);

    const std::int32_t size = m.GetFileSize();
    block->size = size;
    // At least one byte is requested, because malloc(0) may answer null and null has to mean
    // failure here. An older pointer in the block is overwritten without being freed, so callers
    // pass in an empty one.
    block->data = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (!block->data) return 0;
    if (size > 0) std::memcpy(block->data, m.GetMem(), static_cast<std::size_t>(size));
    return 1;
}

// Fills the members directly while reading. When 0 is answered after reading has begun, the report
// may hold a mixture of old and new values and should not be used.
int CReport::_LoadReport1(vq_string fileName, int mode, int*, ReportBinaryBlock* block, std::int32_t, void*)
{
    CVQMemFile m(vq_string(""), vq_string("VQF"), 4096);
    std::int32_t size = 0;
    if (mode == 0) {
        size = m.Read(fileName);
    } else if (mode == 1) {
        if (!block || !block->data || block->size <= 0) return 0;
        size = m.SetMem(block->data, block->size);
    }
    // Also ends the call for a mode other than 0 or 1, since size is then still 0.
    if (size <= 0) return 0;

    char start[8];
    m.GetHead(start, 8);
    if (start[0] == 'M' && start[1] == 'V' && start[2] == 'R') {
        std::int32_t value = 0;
        // Builds the number from bytes 4 to 7, lowest byte first: 0x2C, 0x01, 0, 0 gives 300. The
        // cast to unsigned char keeps a byte of 0x80 or above from being sign-extended over the
        // others.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(start[4 + i]))
                                               << (8 * i));
        globalValue3 = value;
        return _LoadReportBas(m);
    }

    // A definition cut or garbled inside a section is refused: a report printed from what
    // could be read of it would lack whatever stood after the damage. A section that is
    // missing reads as zeros where older versions lack some; a version that writes every
    // section (52 on) lacks none, so there a missing section is damage (a file cut at a
    // section's boundary, a section's name garbled).
    int v = 0;
    // Stays 0 when no section is found, which makes loaded() answer 0 even if nothing else marked
    // the image as damaged.
    int found = 0; // sections found
    std::int32_t sectionEnd = -1; // where the payload of the section found last ends
    // Checks the section being left, so it must run before FindSection moves the position. If the
    // payload ends at 300 and reading stopped at 304, the fields did not fit and the image is
    // damaged. An end of -1 switches the check off after a missing section.
    const auto overran = [&] {
        if (sectionEnd >= 0 && m.GetPosition() > sectionEnd) m.SetStateFlag(CVQMemFile::StateDamaged, 1);
    };
    // Captures v by reference and so uses its value at the time of each call. While "#GLOBALS#" is
    // looked up v is still -1, so its absence alone is not counted as damage.
    const auto section = [&](const char* name) {
        overran();
        const std::int32_t length = m.FindSection(vq_string(name));
        const bool missing = m.IsStateFlagOn(CVQMemFile::StateSearchFailed);
        if (missing && v >= kEverySection) m.SetStateFlag(CVQMemFile::StateDamaged, 1);
        if (!missing) ++found;
        sectionEnd = missing ? -1 : m.GetPosition() + length;
    };
    // An image without a single section is a head cut off from its definition.
    const auto loaded = [&]() -> int {
        // No further section() call follows the last section read, so its end is checked here.
        // Each return after the sections have been read has to go through loaded().
        overran();
        return m.IsStateFlagOn(CVQMemFile::StateDamaged) || found == 0 ? 0 : size;
    };

    const vq_string head = m.GetHead();
    // Here -1 means that the version is stored in the image; the numbered heads stand for versions
    // 9 to 12 directly.
    if (head == "VQ_RAPORT")
        v = -1;
    else if (head == "VQ_RAPORT_004")
        v = 12;
    else if (head == "VQ_RAPORT_003")
        v = 11;
    else if (head == "VQ_RAPORT_002")
        v = 10;
    else if (head == "VQ_RAPORT_001")
        v = 9;
    else
        return 0;

    if (v < 0) {
        // The version is the first value of "#GLOBALS#"; a file without that section
        // reads as version 0.
        section("#GLOBALS#");
        m >> v;
    }
    // From version 50 on the general values continue in "#GLOBALS#" behind the version; older
    // images keep them in "#HEAD_V_1#". A head of "VQ_RAPORT_003" gives version 11 and so takes
    // the second path, where the colour becomes 0 and not the constructor's default.
    if (v >= 50) {
        m >> globalValue1 >> globalValue2 >> globalColor;
    } else {
        globalValue1 = globalValue2 = 0;
        globalColor = 0;
        section("#HEAD_V_1#");
    }

    m >> description >> globalValue3 >> rangeMode;
    m >> globalValue4 >> globalValue5 >> globalValue6 >> globalValue7 >> globalValue8 >> globalValue9;
    m >> startScript >> globalValue10 >> globalValue11 >> globalValue12 >> globalValue13;
    m >> globalText1 >> globalText2 >> globalText3;
    if (v >= 10) {
        m >> globalText4 >> globalText5;
    } else {
        emptyText(globalText4);
        emptyText(globalText5);
    }
    if (v >= 57) {
        m >> globalText6 >> globalText7;
    } else {
        emptyText(globalText6);
        emptyText(globalText7);
    }
    if (v >= 11) {
        int moduleFlag = 0;
        m >> moduleFlag;
        if (moduleFlag)
            m >> defaultDbModule;
        else
            emptyText(defaultDbModule);
    }
    if (v >= 51) {
        m >> numberFormat >> numberSeparators >> dateFormat >> dateSeparators;
    } else {
        // Set again although the constructor uses the same values, because the report being filled
        // may already hold other formats.
        numberFormat = "0.00";
        numberSeparators = " ,";
        dateFormat = "ShortDate";
        dateSeparators = "/:";
    }
    if (v >= 54)
        m >> globalText8;
    else
        emptyText(globalText8);
    if (v >= 60)
        m >> extraScript;
    else
        emptyText(extraScript);
    if (v >= 71) {
        m >> curFormatFromWindows >> globalValue14;
    } else {
        curFormatFromWindows = 1;
        globalValue14 = 0;
    }
    if (v >= 78) {
        m >> curGrpSymbol >> curCommaSymbol >> curFractCharsNo >> curGrpCharsNo;
    } else {
        curGrpSymbol = ' ';
        curCommaSymbol = ',';
        curFractCharsNo = 2;
        curGrpCharsNo = 3;
    }

    section("#PAGE#");
    rPage& p = page;
    m >> p.width >> p.height >> p.pageOption1 >> p.margin1 >> p.margin2 >> p.margin3 >> p.margin4;
    m >> p.pageOption2 >> p.pageValue2 >> p.pageOption3 >> p.pageValue3 >> p.pageOption4;
    m >> p.distance1 >> p.distance2;
    // These two lie between distance2 and distance3, so they are skipped in older versions without
    // consuming any bytes.
    if (v >= 55)
        m >> p.pageValue5 >> p.pageValue6;
    else
        p.pageValue5 = p.pageValue6 = 0;
    m >> p.distance3 >> p.pageOption7;
    m >> p.pageFlag1 >> p.pageFlag2 >> p.pageFlag3 >> p.pageFlag4 >> p.pageFlag5 >> p.pageFlag6;
    // The three steps follow the stream, where scale2 and zoom come before scale1. A version 70
    // image supplies pageOption8, scale2 and zoom, and scale1 is set to 0.
    if (v >= 68) {
        m >> p.pageOption8 >> p.scale2;
    } else {
        p.pageOption8 = 0;
        p.scale2 = 0.0f;
    }
    if (v >= 69)
        m >> p.zoom;
    else
        p.zoom = 100.0f;
    if (v >= 76)
        m >> p.scale1;
    else
        p.scale1 = 0.0f;
    if (v >= 79) {
        m >> p.pageOption5 >> p.pageOption6 >> p.pageValue7 >> p.pageValue8;
    } else {
        p.pageOption5 = p.pageOption6 = 0;
        p.pageValue7 = p.pageValue8 = 0;
    }

    section("#DECLARATIONS#");
    getStrings(m, declarations);

    section("#RELATIONS#");
    // A missing section gives a count of 0, so the array becomes empty and the loop does not run.
    relations.SetElementsNo(boundedCount(m, kMinDbInfo));
    for (int i = relations.GetFirstIndex(); i <= relations.GetLastIndex(); ++i) {
        rDBInfo& d = relations[i];
        getDbInfoBody(m, d, v);
        if (v >= 67)
            m >> d.flags;
        else
            d.flags = 0;
    }

    section("#VARIABLES#");
    variables.SetElementsNo(boundedCount(m, kMinVariable));
    for (int i = variables.GetFirstIndex(); i <= variables.GetLastIndex(); ++i) {
        rVariable& r = variables[i];
        m >> r.masterId >> r.value2 >> r.kind >> r.name >> r.text1 >> r.text2 >> r.text3;
        getDbInfoBody(m, r.info, v);
        // Variables have flags from version 66 on, relations from 67, so a version 66 image holds
        // them here but not in "#RELATIONS#".
        if (v >= 66) m >> r.info.flags;
        if (v >= 77)
            m >> r.value0;
        else
            r.value0 = 0;
    }

    section("#GROUPS#");
    groups.SetElementsNo(boundedCount(m, kMinGroup));
    for (int i = groups.GetFirstIndex(); i <= groups.GetLastIndex(); ++i) getGroup(m, groups[i], v);

    section("#CELLS#");
    cells.SetElementsNo(boundedCount(m, kMinCell));
    for (int i = cells.GetFirstIndex(); i <= cells.GetLastIndex(); ++i) getCell(m, cells[i].GetData(), v, false);
    // Recomputes the marks in tabArea, replacing those saved with the cells. All cells have to be
    // read first, as the end of a run shows only at the next cell.
    markGroupRuns();

    section("#RANGE#");
    m >> range.text1 >> range.text2 >> range.fromExpr >> range.toExpr;
    // Versions below 10 end with the range; searching for the later sections would find nothing to
    // read.
    if (v < 10) return loaded();

    section("#STYLES#");
    styles.SetElementsNo(boundedCount(m, kMinCell));
    for (int i = styles.GetFirstIndex(); i <= styles.GetLastIndex(); ++i) getCell(m, styles[i].GetData(), v, true);

    section("#RASTERS#");
    m >> raster.stepX >> raster.stepY >> raster.mode;

    section("#TABS#");
    tabs.SetElementsNo(boundedCount(m, kMinTab));
    for (int i = tabs.GetFirstIndex(); i <= tabs.GetLastIndex(); ++i) {
        rTab& t = tabs[i];
        m >> t.position >> t.kind >> t.option >> t.extra;
        // Positions before version 58 are stored ten times smaller: 250 becomes 2500. Multiplying
        // as unsigned makes an oversized value wrap, where signed overflow would be undefined.
        if (v < 58) t.position = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.position) * 10u);
    }
    if (v < 52) return loaded();

    section("#MODULES#");
    // Pairs are added one at a time below, so entries from an earlier load have to go first.
    moduleNames.DeleteAll();
    moduleSources.DeleteAll();
    // A pair is at least two texts of 4 bytes, so 20 remaining bytes allow at most 2 pairs.
    const int pairs = boundedCount(m, 2 * kMinString);
    for (int k = 0; k < pairs; ++k) {
        vq_string name, source;
        m >> name >> source;
        // Name and source are inserted in the same pass, so both lists stay equally long and the
        // same offset finds a module's name and its source.
        moduleNames.Insert(name, -1);
        moduleSources.Insert(source, -1);
    }
    return loaded();
}
