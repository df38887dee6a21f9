// Feeds arbitrary texts to the expression parser and evaluates what parses, over a
// table with a field of each type. Nothing may crash.

#include "platform/engine/c4.h"
#include "platform/engine/expr.h"
#include "platform/testsupport/scratch.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Turns each input into one expression text, parses it against a small table, and evaluates what
// parses both as a value and as a condition. The table is built on the first call and kept for the
// whole run, with its single record left current, so later inputs cost only the parse and the
// evaluation.
DATA4* table()
{
    static CODE4* c = d4init_v();
    static DATA4* d = [] {
        static const ScratchFolder scratch("enginefuzzexpr");
        std::string base = scratch.path() + "/T";
        const FIELD4INFO f[] = {{"NAZWA", 'C', 10, 0, 0},
                                {"CENA", 'N', 9, 2, 0},
                                {"DATA", 'D', 8, 0, 0},
                                {"OK", 'L', 1, 0, 0},
                                {nullptr, 0, 0, 0, 0}};
        code4safety(c, 0);
        DATA4* t = d4create(c, base.c_str(), f, nullptr);
        d4appendBlank(t);
        f4assign(d4fieldJVB(t, 1), "abc");
        f4assign(d4fieldJVB(t, 2), "12.5");
        f4assign(d4fieldJVB(t, 3), "20240229");
        return t;
    }();
    return d;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DATA4* d = table();
    // The size is passed along, so zero bytes inside the input stay part of the text.
    std::string text(reinterpret_cast<const char*>(data), size);
    int err = 0;
    auto e = engine::Expr::parse(*d, text, &err);
    if (e) {
        engine::Expr::Value v;
        e->eval(d4record(d), 1, v);
        (void)e->isTrue(d4record(d), 1);
    }
    return 0;
}
