// Fuzz target: the text helpers of the data tables and the criterion of a find must
// answer every seek expression, order text and key with a text or a refusal, never a
// crash, a hang or a name that leaves its brackets.
#include "report/tablefeed/daodatatable.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input: a seek expression, then after the first NUL the key texts, one per NUL.
    std::string in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = in.find('\0');
    const std::string expr = in.substr(0, cut);
    vq_string seek(expr.c_str());
    if (!expr.empty() && (static_cast<unsigned char>(expr[0]) & 1)) seek.RestoreExpressions('{', '}');

    vq_string out;
    int pos = 0;
    for (int guard = 0; pos < seek.Len() && guard <= seek.Len() + 1; ++guard) {
        const int next = ExtractDelimited(seek, pos, '.', '}', out);
        if (next <= pos) __builtin_trap(); // the walk always moves on
        pos = next;
    }
    (void)BuildOrderList(seek);

    vq_string quoted;
    if (QuoteJetName(seek, quoted)) {
        const char* q = quoted;
        const int n = quoted.Len();
        // A quoted name is a plain identifier or one bracketed name with no "]" inside.
        if (n > 0 && q[0] == '[')
            for (int i = 1; i < n - 1; ++i)
                if (q[i] == ']') __builtin_trap();
    }

    variant_array keys;
    std::size_t at = cut == std::string::npos ? in.size() : cut + 1;
    int k = 0;
    while (at < in.size() && k < 25) {
        const std::size_t end = std::min(in.find('\0', at), in.size());
        const std::string key = in.substr(at, end - at);
        keys.SetElementsNo(k + 1);
        switch (key.empty() ? 0 : static_cast<unsigned char>(key[0]) % 4) {
            case 0: keys[k] = vq_string(key.c_str()); break;
            case 1: keys[k] = static_cast<long>(key.size() * 37); break;
            case 2: keys[k] = vq_number(static_cast<double>(key.size()) / 7.0, 10000, 4); break;
            default: keys[k] = vq_date(1600 + static_cast<int>(key.size() % 8400), 1 + key.size() % 12, 1, 0, 0); break;
        }
        ++k;
        at = end + 1;
    }
    (void)BuildFindCriterion(seek, keys, out);

    vq_string text(expr.c_str());
    const std::string from = in.substr(at > in.size() ? in.size() : 0, 2);
    ReplaceAll(text, from.c_str(), "\"\"");
    return 0;
}
