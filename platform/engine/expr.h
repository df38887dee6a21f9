#pragma once
// dBASE expressions over the fields of one table: parsed once into a tree of typed nodes
// whose text results have fixed buffers, so that evaluating an expression on a record
// allocates nothing. Evaluation is pure: no function reads a file, runs anything or
// changes data.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Table;

// Day numbers: the Julian day (2451545 = 1 January 2000); 0 = blank date.
long julianDay(int y, int m, int d);
void civilDate(long jd, int* y, int* m, int* d);
// "yyyymmdd" (8 bytes) to a Julian day; 0 when blank or not a date.
long julianFromText(const char* p, std::size_t n);

class Expr {
public:
    struct Value {
        char type = 'L'; // C N D L
        double n = 0; // N; D as the Julian day
        bool l = false; // L
        const char* s = ""; // C
        int len = 0; // C
    };

    // Parses text for table t; nullptr with *error (e4expr...) when it cannot be parsed.
    static std::unique_ptr<Expr> parse(const Table& t, std::string_view text, int* error);
    ~Expr();

    char type() const;
    // The longest text result (C); 8 for N and D; 1 for L.
    int length() const;
    const std::string& source() const { return source_; }

    // Evaluates over a record image of the table (deletion byte first).
    void eval(const char* rec, long recNo, Value& out) const;
    bool isTrue(const char* rec, long recNo) const;

private:
    Expr() = default;
    struct Node;
    friend class ExprParser;
    void evalNode(int i, const char* rec, long recNo, Value& out) const;

    std::string source_;
    std::vector<Node> nodes_;
    int root_ = -1;
    std::string consts_; // constant texts
    mutable std::vector<char> buf_; // result buffers of the text nodes
};

// A number as a right-aligned text of width characters with dec decimals (a
// negative zero loses its sign); "*" fills the width when it does not fit.
// Returns width. Shared by STR() and numeric fields.
int formatFixed(char* out, int width, double v, int dec);

} // namespace engine
