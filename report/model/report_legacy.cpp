// The import of reports of the previous generation ("MVR" images): their sections
// are read into the report, their expressions are converted to the current script
// syntax, their variables become script declarations, their cells are re-laid by the
// current tab codes and every legacy table becomes a report variable.

#include "report/model/mem_file.h"
#include "report/model/report.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const char* const kCrLf = "\r\n";
constexpr unsigned char kOpenMark = 0xAB; // «
constexpr unsigned char kCloseMark = 0xBB; // »
constexpr unsigned char kBigL = 0xA3; // Ł

short get16(CVQMemFile& m)
{
    short v = 0;
    m >> v;
    return v;
}

std::int32_t get32(CVQMemFile& m)
{
    int v = 0;
    m >> v;
    return v;
}

std::uint32_t getU32(CVQMemFile& m)
{
    unsigned int v = 0;
    m >> v;
    return v;
}

// Converting a double outside the 32-bit range to an integer is undefined in C++, so values beyond
// either end are pinned to the nearest limit and a NaN becomes 0. Other values lose their fraction
// towards zero: 2.9 gives 2 and -2.9 gives -2.
std::int32_t truncated(double v)
{
    if (!(v == v)) return 0; // not a number
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

// A length in centimetres, as hundredths of a millimetre.
std::int32_t getScaled(CVQMemFile& m)
{
    // The factor is 1000 because a centimetre holds 1000 hundredths of a millimetre: a stored 21.0
    // comes back as 21000.
    float f = 0.0f;
    m >> f;
    return truncated(static_cast<double>(f) * 1000.0);
}

std::int32_t getUnscaled(CVQMemFile& m)
{
    float f = 0.0f;
    m >> f;
    return truncated(static_cast<double>(f));
}

// A counted run of characters of the given length.
vq_string getChars(CVQMemFile& m, int n)
{
    vq_string s;
    // The length is clamped before the buffer is made, so a garbled count cannot ask for more than
    // the image still holds. A negative length ends up as an empty text.
    if (n > m.GetRemaining()) n = m.GetRemaining();
    if (n < 0) n = 0;
    char* text = s.Create(n, 0);
    if (!text) return vq_string("");
    m.Read(text, n);
    text[n] = '\0';
    return s;
}

// A count of records that are at least minRecord bytes each; negative counts hold
// nothing.
int getCount(CVQMemFile& m, int minRecord)
{
    const int n = get16(m);
    if (n <= 0) return 0;
    // The cap keeps a garbled count from sizing an array far beyond the data. With 100 bytes left
    // and records of at least 26 bytes, a count of 10 is cut to 3.
    const int most = m.GetRemaining() / minRecord;
    return n < most ? n : most;
}

// Variable names are declared without their dollar sign, which matches __Str_CheckExpresion: there
// a $ not followed by a number is dropped from the expression.
vq_string withoutDollar(const vq_string& s)
{
    vq_string r = s;
    r.Replace(vq_string("$"), vq_string(""));
    return r;
}

// Reading past the end gives 0, so callers can look ahead without a bounds check. The unsigned
// result lets bytes above 0x7F compare equal to the mark constants.
unsigned char at(const std::string& s, std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }

// The number that the two characters at i spell, read as the C library reads text.
int twoDigitNumber(const std::string& s, std::size_t i)
{
    // atoi stops at the first character that is not a digit, so "12" gives 12, "7+" gives 7 and
    // "AD" gives 0. The callers take a result of 0 or less to mean that no table index follows.
    char buffer[3] = {static_cast<char>(at(s, i)), static_cast<char>(at(s, i + 1)), 0};
    if (buffer[0] == 0) buffer[1] = 0;
    return std::atoi(buffer);
}

} // namespace

// ---------------------------------------------------------------------------------
// the conversion of legacy expressions

vq_string CReport::__Str_GetCommand(const vq_string& source, int& position)
{
    // Takes the character at position whatever it is, then capitals, digits and underscores. On
    // return position stands on the last character of the word, not after it: for "@ADD(3,5)" from
    // 0 the word is "@ADD" and position is 3. Callers therefore step one further.
    const char* p = source;
    const std::string s = p ? p : "";
    if (position < 0 || static_cast<std::size_t>(position) >= s.size()) return vq_string("");
    std::string word(1, s[static_cast<std::size_t>(position)]);
    std::size_t i = static_cast<std::size_t>(position) + 1;
    for (; i < s.size(); ++i) {
        const unsigned char c = at(s, i);
        const bool wordChar = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // The letter Ł lies outside the plain capitals and is accepted only directly after "#NZ",
        // so that this one function name is read whole.
        if (wordChar || (c == kBigL && word == "#NZ"))
            word += static_cast<char>(c);
        else
            break;
    }
    position = static_cast<int>(i - 1);
    return UCase(vq_string(word.c_str()));
}

vq_string CReport::__Str_GetParam(const vq_string& source, int& position)
{
    // Expects position on the "(" or "," that opens the parameter, with blanks allowed before it,
    // and leaves it on the delimiter that ended the parameter. A second call can thus start from
    // the comma the first one stopped at. If no opening delimiter is found, the result is empty
    // and position does not move.
    const char* p = source;
    const std::string s = p ? p : "";
    if (position < 0) return vq_string("");
    std::size_t i = static_cast<std::size_t>(position);
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size() || (s[i] != '(' && s[i] != ',')) return vq_string("");
    std::size_t end = i + 1;
    while (end < s.size() && s[end] != ')' && s[end] != ',') ++end;
    position = static_cast<int>(end);
    return vq_string(s.substr(i + 1, end - i - 1).c_str());
}

// Rewrites the text in one pass from left to right, building the result in a separate string so
// that indexes into the source stay valid. The level says how many legacy marks are already open
// around the text: 0 for a free-standing one, 1 when the caller supplies the outer braces itself.
void CReport::__Str_CheckExpresion(vq_string& text, int level)
{
    const char* p = text;
    const std::string s = p ? p : "";
    const vq_string source(s.c_str());
    std::string out;
    int depth = level;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = at(s, i);
        if (c == kOpenMark) {
            // Only the outermost pair of marks becomes braces; inner pairs just change the depth
            // and leave no trace. At level 0, "«a«b»c»" becomes "{abc}".
            if (depth == 0) out += '{';
            ++depth;
            ++i;
        } else if (c == kCloseMark) {
            --depth;
            if (depth == 0) out += '}';
            ++i;
        } else if (c == '@') {
            // An @ with a number is a reference to a numeric table cell: "@12" becomes "NTab(12)",
            // and in "@7+1" only the 7 is taken, giving "NTab(7)+1".
            const int n = twoDigitNumber(s, i + 1);
            if (n > 0) {
                const std::size_t digits = n < 10 ? 1 : 2;
                out += "NTab(" + s.substr(i + 1, digits) + ")";
                i += 1 + digits;
                continue;
            }
            int position = static_cast<int>(i);
            const vq_string word = __Str_GetCommand(source, position);
            if (word == "@ADD" || word == "@SUB") {
                // The word ended on its last letter, so one step reaches the opening bracket. For
                // "@ADD(3,@4)" the parameters are "3" and "@4"; the second is converted on its
                // own, and the output is "NTab(3) = NTab(3) + NTab(4)".
                ++position;
                const vq_string a = __Str_GetParam(source, position);
                vq_string b = __Str_GetParam(source, position);
                __Str_CheckExpresion(b, depth);
                const std::string first = static_cast<const char*>(a);
                const char* converted = b;
                out += "NTab(" + first + ") = NTab(" + first + (word == "@ADD" ? ") + " : ") - ")
                    + std::string(converted ? converted : "");
                // Position stands on the delimiter that closed the second parameter, so copying
                // resumes just after it.
                i = static_cast<std::size_t>(position) + 1;
            } else {
                out += '@';
                ++i;
            }
        } else if (c == '$') {
            ++i;
            // With a number this is a text table cell, so "$5" becomes "STab(5)". Otherwise the
            // dollar sign is dropped and the character after it is copied unconverted.
            const int n = twoDigitNumber(s, i);
            if (n > 0) {
                const std::size_t digits = n < 10 ? 1 : 2;
                out += "STab(" + s.substr(i, digits) + ")";
                i += digits;
            } else if (i < s.size()) {
                out += s[i];
                ++i;
            }
        } else if (c == '-' && at(s, i + 1) == '>') {
            // The legacy arrow between an alias and a field becomes a dot, so "A->B" turns into
            // "A.B".
            out += '.';
            i += 2;
        } else if (c == '#') {
            int position = static_cast<int>(i);
            const vq_string word = __Str_GetCommand(source, position);
            if (word == "#NZ\xA3")
                out += "#NZL";
            else if (word == "#IF")
                out += "IIF";
            else if (word == "#ABS")
                out += "ABS";
            else {
                out += '#'; // not a legacy function: the rest is copied as it stands
                // Moving back to the # itself makes the step below advance by one character, so
                // the letters after it go through the normal conversion.
                position = static_cast<int>(i);
            }
            i = static_cast<std::size_t>(position) + 1;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    // Closes an outer mark that the text left open. One brace is enough at any depth, because only
    // the outermost mark wrote an opening one. For a higher level the braces belong to the caller.
    if (depth > 0 && level == 0) out += '}';
    text = vq_string(out.c_str());
}

// ---------------------------------------------------------------------------------
// the sections

void CReport::__LoadBas_String(CVQMemFile& file, vq_string& target)
{
    // Texts in the image carry a 16-bit length in front. A negative length is read as an empty
    // text and consumes just those two bytes.
    const int n = get16(file);
    target.ResetExpressions();
    target = getChars(file, n < 0 ? 0 : n);
}

int CReport::__LoadBas_Description(CVQMemFile& file)
{
    const int n = file.FindSectionBas('T');
    // For this section the value returned by the search serves as the length of the text, so no
    // separate count is read.
    if (n <= 0) return 0;
    description = getChars(file, n);
    file.SetDescription(description);
    return 1;
}

int CReport::__LoadBas_Vars(CVQMemFile& file)
{
    // Both arrays are declared before the section is looked for, because converted expressions
    // elsewhere may refer to STab and NTab even when the report has no variables of its own.
    startScript += vq_string("Dim STab(50) As String") + kCrLf;
    startScript += vq_string("Dim NTab(100) as Double") + kCrLf;
    if (file.FindSectionBas('V') <= 0 && file.IsStateFlagOn(CVQMemFile::StateSearchFailed)) return 0;

    // One pass over the variables: their declarations come first, then the initial
    // values of those that have one.
    vq_string assignments;
    // A variable is three counted texts, six bytes at the least: a count beyond what the
    // image still holds ends with the last whole variable.
    constexpr int kLeastVariable = 6;
    int count = get16(file);
    // The sign of the stored count is ignored, so -3 also means three variables.
    if (count < 0) count = -count;
    for (int k = 0; k < count && file.GetRemaining() >= kLeastVariable; ++k) {
        vq_string label, name, init;
        __LoadBas_String(file, label);
        __LoadBas_String(file, name);
        __LoadBas_String(file, init);
        const vq_string variable = withoutDollar(name);
        // The label becomes a trailing script comment, and the line break after it ends that
        // comment.
        startScript += vq_string("Dim ") + variable + " As String  ' " + label + kCrLf;
        __Str_CheckExpresion(init, 0);
        if (!init.IsEmpty()) assignments += variable + " = " + init + kCrLf;
    }
    startScript += kCrLf;
    // Assignments follow the whole block of declarations, so an initial value can refer to a
    // variable declared later in the list.
    startScript += assignments;
    startScript += kCrLf;
    return 1;
}

int CReport::__LoadBas_StartExpr(CVQMemFile& file)
{
    const int n = file.FindSectionBas('X');
    if (n <= 0 && file.IsStateFlagOn(CVQMemFile::StateSearchFailed)) return 0;
    vq_string text = getChars(file, n);
    __Str_CheckExpresion(text, 0);
    // The text is appended, so this must run after __LoadBas_Vars for the declarations to come
    // before the statements that use them.
    startScript += text;
    return 1;
}

int CReport::__LoadBas_Ranges(CVQMemFile& file)
{
    file.FindSectionBas('Q');
    if (file.IsStateFlagOn(CVQMemFile::StateSearchFailed)) return 0;
    rangeMode = get16(file);
    __LoadBas_String(file, range.text1);
    __LoadBas_String(file, range.text2);
    __LoadBas_String(file, range.fromExpr);
    __Str_CheckExpresion(range.fromExpr, 0);
    __LoadBas_String(file, range.toExpr);
    __Str_CheckExpresion(range.toExpr, 0);
    return 1;
}

int CReport::__LoadBas_DB(CVQMemFile& file)
{
    file.FindSectionBas('D');
    if (file.IsStateFlagOn(CVQMemFile::StateSearchFailed)) return 0;
    // The smallest record is 26 bytes: six empty texts and the kind at two bytes each, plus three
    // 32-bit numbers.
    relations.SetElementsNo(getCount(file, 26));
    for (int i = relations.GetFirstIndex(); i <= relations.GetLastIndex(); ++i) {
        rDBInfo& d = relations[i];
        __LoadBas_String(file, d.name);
        __LoadBas_String(file, d.alias);
        __LoadBas_String(file, d.masterAlias);
        d.kind = get16(file);
        __LoadBas_String(file, d.expr1);
        __Str_CheckExpresion(d.expr1, 0);
        __LoadBas_String(file, d.expr3);
        __Str_CheckExpresion(d.expr3, 0);
        __LoadBas_String(file, d.expr4);
        __Str_CheckExpresion(d.expr4, 0);
        d.value1 = get32(file);
        d.tableId = get32(file);
        // This number is not kept, but it has to be read so that the next record starts at the
        // right byte.
        get32(file);
        d.dbModule = "cbfeed.dll";
    }
    return 1;
}

int CReport::__LoadBas_Groups(CVQMemFile& file)
{
    file.FindSectionBas('G');
    if (file.IsStateFlagOn(CVQMemFile::StateSearchFailed)) return 0;
    groups.SetElementsNo(getCount(file, 26));
    // Groups flagged in 0x300 get codes from a separate high range, and each one lowers the shift
    // so that the ordinary codes close up. For numbers 1, 2 and 3 with the second flagged, the
    // codes are 3, 14385 and 4.
    int shift = 2;
    const auto braced = [](vq_string& e) {
        // Level 1 keeps the conversion from writing braces for a balanced pair of marks, since
        // they are added here: both "A" and "«A»" become "{A}". An empty expression stays empty
        // instead of turning into "{}".
        __Str_CheckExpresion(e, 1);
        if (!e.IsEmpty()) e = vq_string("{") + e + "}";
    };
    for (int i = groups.GetFirstIndex(); i <= groups.GetLastIndex(); ++i) {
        rGroup& g = groups[i];
        const int number = get16(file);
        __LoadBas_String(file, g.name);
        g.flags = get32(file);
        if (g.flags & 0x300) {
            g.code = number + 14383;
            --shift;
        } else {
            g.code = number + shift;
        }
        __LoadBas_String(file, g.expr1);
        braced(g.expr1);
        __LoadBas_String(file, g.expr2);
        braced(g.expr2);
        __LoadBas_String(file, g.text1);
        g.option1 = get16(file);
        g.option2 = get16(file);
        __LoadBas_String(file, g.text2);
        g.value1 = get32(file);
        g.option5 = get16(file);
        g.size1 = 2000;
        g.text3 = "";
        g.text4 = "";
    }
    return 1;
}

int CReport::__LoadBas_Filters(CVQMemFile& file)
{
    file.FindSectionBas('F');
    return file.IsStateFlagOn(CVQMemFile::StateSearchFailed) ? 0 : 1;
}

int CReport::__LoadBas_Page(CVQMemFile& file)
{
    file.FindSectionBas('P');
    if (file.IsStateFlagOn(CVQMemFile::StateSearchFailed)) return 0;
    rPage& p = page;
    p.pageOption8 = 20;
    // Each getter moves the file on, so the order of these statements is the layout of the section
    // and must not be changed. Lengths go through getScaled, while pageValue2 and pageValue3 are
    // stored as floats but kept without scaling.
    p.width = getScaled(file);
    p.height = getScaled(file);
    p.pageOption1 = get16(file);
    p.margin1 = getScaled(file);
    p.margin2 = getScaled(file);
    p.margin3 = getScaled(file);
    p.margin4 = getScaled(file);
    p.pageOption2 = get16(file);
    p.pageValue2 = getUnscaled(file);
    p.pageOption3 = get16(file);
    p.pageValue3 = getUnscaled(file);
    p.pageOption4 = get16(file);
    p.distance1 = getScaled(file);
    p.distance2 = getScaled(file);
    p.distance3 = getScaled(file);
    p.pageOption7 = get16(file);
    p.pageFlag1 = get16(file);
    p.pageFlag2 = get16(file);
    p.pageFlag3 = get16(file);
    p.pageFlag4 = get16(file);
    p.pageFlag5 = get16(file);
    p.pageFlag6 = get16(file);
    p.pageValue5 = 0;
    p.pageValue6 = 0;
    return 1;
}

int CReport::__LoadBas_Cells(CVQMemFile& file)
{
    file.FindSectionBas('C');
    if (file.IsStateFlagOn(CVQMemFile::StateSearchFailed)) return 0;
    // The 74 bytes are the size of a cell record whose two texts, the expression and the font
    // name, are both empty.
    const int count = getCount(file, 74);
    cells.SetElementsNo(count);
    int dropped = 0;
    int target = cells.GetFirstIndex();
    for (int k = 0; k < count; ++k) {
        // A record without the visible bit is still read in full to keep the file in step, but
        // target does not advance, so the next record overwrites its slot. The unused slots at the
        // end are cut off after the loop.
        rCell& c = cells[target].GetData();
        c.visible = get16(file);
        __LoadBas_String(file, c.expr);
        __Str_CheckExpresion(c.expr, 0);
        c.width = getScaled(file);
        c.height = getScaled(file);
        const std::int32_t lineSpace = getScaled(file);
        // Only a cell with neither width nor height gets the default of 200, which is 2 mm each
        // way. A cell with just one of them at zero is left alone.
        if (c.width == 0 && c.height == 0) c.width = c.height = 200;
        c.lineSpace = lineSpace;
        c.cellLogic = get16(file);
        c.tabArea = getU32(file);
        c.topMargin = c.bottomMargin = getScaled(file);
        c.leftMargin = c.rightMargin = getScaled(file);
        c.justFlags = static_cast<unsigned>(get16(file)) << 4;
        c.frameColor1 = getU32(file);
        c.backColor = getU32(file);
        __LoadBas_String(file, c.fontName);
        c.fontSize = get16(file);
        c.fontColor = getU32(file);
        c.fontAttr = get16(file);
        c.frameAttr = get16(file);
        // The frame word packs several values: bits 7 to 13 hold the width and bits 4 to 6 the
        // style. For 0xA0 the width is 1 and the style is 2.
        c.frameWidth1 = (c.frameAttr & 0x3F80) >> 7;
        c.frameStyle1 = (c.frameAttr & 0x70) >> 4;
        c.top = getScaled(file);
        c.left = getScaled(file);
        c.res = get16(file);
        // Stored group numbers become one lower, so a stored 1 gives 0 and a stored 0 gives -1.
        c.groupId = get16(file) - 1;
        c.r1 = get16(file);
        c.r2 = get16(file);
        c.r3 = get16(file);
        c.r4 = get16(file);
        c.r5 = get16(file);
        c.frameType = 0;
        c.cellValue = 0;
        c.styleId = -101;
        c.privateMask = c.privateMaskEx = 0xFFFFFFFFu;
        c.numberFormat = "0.##";
        c.numberSeparators = " .";
        c.dateFormat = "ShortDate";
        c.dateSeparators = "/:";
        if (c.visible & 1)
            ++target;
        else
            ++dropped;
    }
    if (dropped > 0) cells.SetElementsNo(count - dropped);
    return 1;
}

// ---------------------------------------------------------------------------------

void CReport::__LoadBas_Prepare()
{
    // Re-lay the cells by the current tab codes.
    int previousGroup = -1;
    int previousMode = 0;
    // The lowest edge reached so far in the current group, counting only cells with the 0x100 bit.
    // It is added to the top of a cell that starts a new line.
    std::int32_t bottom = 0;
    for (int i = cells.GetFirstIndex(); i <= cells.GetLastIndex(); ++i) {
        CXTextCell& cell = cells[i];
        rCell& c = cell.GetData();
        // The original bits are copied before 0x600 is cleared, because they are still needed
        // below: they decide how the cell after this one is placed.
        const int logic = c.cellLogic;
        c.cellLogic &= ~0x600;
        const auto yFree = [&] { return cell.GetYTab() != 0x500 && cell.GetYTab() != 0x600; };
        const auto columnStart = [&] {
            if (cell.GetXTab() != 5 && cell.GetXTab() != 6) cell.SetXTab(2);
        };
        const auto lineStart = [&] {
            if (yFree()) cell.SetYTab(0xB00);
        };
        const auto newLine = [&] {
            columnStart();
            if (yFree()) {
                cell.SetYTab(0xB00);
                // The top of a cell on a new line is taken as relative to the lines above. If a
                // cell with the 0x100 bit has top 100 and height 500, bottom is 600, and a
                // following top of 50 becomes 650.
                c.top = static_cast<std::int32_t>(static_cast<long long>(c.top) + bottom);
            }
        };
        if (c.groupId != previousGroup) {
            columnStart();
            lineStart();
            bottom = 0;
        } else if (previousMode == 0x400) {
            if (cell.GetXTab() == 0)
                cell.SetYTab(0x100);
            else
                newLine();
        } else if (previousMode == 0x600) {
            newLine();
        } else if (cell.GetXTab() == 0) {
            cell.SetXTab(1);
        }
        previousMode = logic & 0x600;
        // Uses the top as already moved, so offsets accumulate from line to line. The sum is made
        // in 64 bits so that it cannot overflow.
        const long long end = static_cast<long long>(c.top) + c.height;
        if ((logic & 0x100) && end > bottom) bottom = static_cast<std::int32_t>(end);
        previousGroup = c.groupId;
    }

    // One report variable per legacy table.
    variables.SetElementsNo(relations.GetElementsNo());
    // Variables are numbered downwards in the order of the tables: -102, -103 and so on. These
    // numbers replace the table ids read from the image.
    std::int32_t tableNumber = -102;
    for (int i = relations.GetFirstIndex(); i <= relations.GetLastIndex(); ++i) {
        const rDBInfo& d = relations[i];
        rVariable& v = variables[i];
        v.kind = 40;
        if (d.masterAlias.IsEmpty()) {
            v.masterId = -101;
        } else {
            // Only earlier variables are searched, as they already have their number; the first
            // one with the matching alias is taken.
            for (int k = variables.GetFirstIndex(); k < i; ++k) {
                if (variables[k].info.alias == d.masterAlias) {
                    v.masterId = variables[k].info.tableId;
                    break;
                }
            }
        }
        v.info.name = d.name;
        v.info.alias = d.alias;
        v.info.masterAlias = d.masterAlias;
        v.info.kind = d.kind;
        v.info.expr1 = d.expr1;
        v.info.expr3 = d.expr3;
        v.info.expr4 = d.expr4;
        v.info.value1 = d.value1;
        v.info.expr6 = d.expr3;
        v.info.tableId = tableNumber--;
    }
}

int CReport::_LoadReportBas(CVQMemFile& file)
{
    // The loaders append to the start script, so it must be empty before they run.
    extraScript = "";
    startScript = "";
    __LoadBas_Description(file);
    __LoadBas_Vars(file);
    __LoadBas_StartExpr(file);
    __LoadBas_Ranges(file);
    __LoadBas_DB(file);
    __LoadBas_Groups(file);
    __LoadBas_Filters(file);
    __LoadBas_Page(file);
    __LoadBas_Cells(file);
    raster.stepX = 20;
    raster.stepY = 20;
    raster.mode = 1;
    tabs.DeleteAll();
    styles.DeleteAll();
    declarations.DeleteAll();
    // Needs the cells and relations already loaded, since it works on both. The results of the
    // section loaders are not checked, so an absent section does not by itself refuse the report.
    __LoadBas_Prepare();
    defaultDbModule = "cbfeed.dll";
    extraScript = vq_string("{") + kCrLf + extraScript + kCrLf + "}";
    // The braces go on last, when the declarations, initial values and start expression have all
    // been gathered.
    startScript = vq_string("{") + kCrLf + startScript + kCrLf + "}";
    numberFormat = "0.##";
    numberSeparators = " .";
    // An image cut or garbled (a read ran past its end) is refused: a report made of what
    // could be read of it would lack whatever stood after the damage.
    return file.IsStateFlagOn(CVQMemFile::StateDamaged) ? 0 : 1;
}
