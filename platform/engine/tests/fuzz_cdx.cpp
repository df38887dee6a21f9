// Feeds arbitrary bytes to the compound-index reader: first as single pages to the
// page decoder and the in-place leaf insert, then as a whole index file opened for a
// table, walked and checked. Nothing may crash. The seed is the index the engine writes for
// the fixture's table.

#include "platform/engine/c4.h"
#include "platform/engine/index.h"
#include "platform/testsupport/scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
struct Fixture {
    CODE4* c = nullptr;
    DATA4* d = nullptr;
    std::string base;
};

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        static const ScratchFolder scratch("enginefuzzcdx");
        x.base = scratch.path() + "/T";
        x.c = d4init_v();
        code4safety(x.c, 0);
        const FIELD4INFO fl[] = {{"ID", 'C', 6, 0, 0}, {"CENA", 'N', 8, 2, 0}, {nullptr, 0, 0, 0, 0}};
        const TAG4INFO tg[]
            = {{"TID", "ID", nullptr, 0, 0}, {"TCENA", "CENA", "CENA > 0", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
        x.d = d4create(x.c, x.base.c_str(), fl, tg);
        for (int i = 0; i < 300; ++i) {
            d4appendStartVB(x.d, 0);
            char id[8];
            std::snprintf(id, sizeof id, "%06d", (i * 37) % 300);
            f4assign(d4fieldJVB(x.d, 1), id);
            f4assignDouble(d4fieldJVB(x.d, 2), i - 100);
            d4append(x.d);
        }
        d4flush(x.d);
        d4close(x.d);
        x.d = d4open(x.c, x.base.c_str());
        return x;
    }();
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = fixture();
    // Single pages through the decoder, for a few key lengths.
    for (int keyLen : {1, 6, 8, 10, 240}) {
        engine::CdxPage p;
        int cap = engine::cdxPageCapacity(keyLen);
        p.keys.resize(static_cast<std::size_t>(cap * keyLen));
        p.recs.resize(static_cast<std::size_t>(cap));
        p.kids.resize(static_cast<std::size_t>(cap));
        unsigned char raw[512] = {};
        for (size_t i = 0; i < size && i < 512; ++i) raw[i] = data[i];
        (void)engine::cdxDecodePage(raw, keyLen, ' ', p);
        // And as a leaf that takes one more key in place.
        unsigned char key[240];
        for (int i = 0; i < keyLen; ++i) key[i] = 512 + static_cast<size_t>(i) < size ? data[512 + i] : ' ';
        int at = 0;
        (void)engine::cdxLeafInsert(raw, keyLen, ' ', key, size > 760 ? data[760] + 1u : 1u, &at);
    }
    // The whole file as the table's index.
    std::string path = f.base + "_F.CDX";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
    if (INDEX4* idx = i4open(f.d, path.c_str())) {
        for (TAG4* t = d4tagNext(f.d, nullptr); t; t = d4tagNext(f.d, t)) {
            d4tagSelect(f.d, t);
            int steps = 0;
            for (int rc = d4top(f.d); rc == 0 && steps < 400; rc = d4skip(f.d, 1)) ++steps;
            d4bottom(f.d);
            d4skip(f.d, -3);
            d4seek(f.d, "0001");
            d4positionSet(f.d, 0.5);
            (void)d4position(f.d);
        }
        d4tagSelect(f.d, nullptr);
        (void)d4check(f.d);
        i4close(idx);
    }
    code4errorCode(f.c, 0);
    return 0;
}
