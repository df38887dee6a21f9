// Stand-alone driver for a libFuzzer target when libFuzzer itself is not linked:
// feeds the target seeded random inputs and mutations of the inputs it saw, so the
// target runs under the sanitizers as an ordinary test. File and folder arguments (a
// folder gives its files in name order) are fed first, as the corpus.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// The code under test, linked in from another object file. Its return value is ignored below, so a
// finding shows only as a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A weak declaration lets the program link with a target that has no initialiser; its address is
// then null, which is why main tests it before the call.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    long runs = 20000;
    std::vector<std::vector<uint8_t>> pool;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An argument made only of digits sets the number of random runs, so "500" means 500 runs
        // and a corpus file of that name has to be given as "./500". The last such number counts.
        if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            runs = std::strtol(a.c_str(), nullptr, 10);
            continue;
        }
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        if (std::filesystem::is_directory(a, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(a, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(a);
        }
        for (const auto& file : files) {
            std::ifstream f(file, std::ios::binary);
            pool.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    }
    for (auto& s : pool) LLVMFuzzerTestOneInput(s.data(), s.size());

    // The fixed seed repeats the same inputs for the same arguments, so a failing run can be
    // reproduced.
    std::mt19937_64 rng(12345);
    std::vector<uint8_t> buf;
    for (long r = 0; r < runs; ++r) {
        // With a corpus, about three runs in four edit a pooled input one to eight times; the
        // others start from fresh random bytes.
        if (!pool.empty() && (rng() % 4) != 0) {
            buf = pool[rng() % pool.size()];
            int edits = 1 + int(rng() % 8);
            for (int e = 0; e < edits; ++e) {
                switch (rng() % 5) {
                    case 0:
                        if (!buf.empty()) buf[rng() % buf.size()] = uint8_t(rng());
                        break;
                    case 1:
                        if (!buf.empty()) buf.resize(rng() % buf.size());
                        break;
                    // The test for an empty buffer avoids a modulo by zero.
                    case 2: buf.insert(buf.begin() + (buf.empty() ? 0 : rng() % buf.size()), uint8_t(rng())); break;
                    case 3:
                        if (!buf.empty()) buf[rng() % buf.size()] ^= uint8_t(1u << (rng() % 8));
                        break;
                    case 4: {
                        size_t n = rng() % 16;
                        for (size_t k = 0; k < n; ++k) buf.push_back(uint8_t(rng()));
                    } break;
                }
            }
        } else {
            buf.resize(rng() % 2048);
            for (auto& b : buf) b = uint8_t(rng());
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
        // About one input in 64 joins the pool, so later edits build on earlier ones. The limits
        // of 1 MiB per input and 256 entries bound the memory used.
        if (buf.size() < 1 << 20 && (rng() % 64) == 0 && pool.size() < 256) pool.push_back(buf);
    }
    std::printf("fuzz: %ld runs, no fault\n", runs);
    return 0;
}
