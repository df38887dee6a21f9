/*
 * Runs a simulated serial printer on the master side of a pseudo-terminal, as one single-threaded
 * poll loop. Bytes from the driver go one at a time to the Printer passed to run, while lines on
 * standard input switch faults or reach that printer's own control. The printer's code calls back
 * into record and answer, and these share the silent, cut and slow state with the control lines.
 * That state is global, so a process serves one printer, and run must have opened the terminal
 * before anything is answered.
 */
#include "printer_sim.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace sim {

namespace {

int g_master = -1;
FILE* g_record = nullptr;
bool g_silent = false;
// An absolute value of g_recorded, not a countdown; -1 means no cut is set.
int g_cutAfter = -1;
int g_recorded = 0;
int g_slowMs = 0;
bool g_noise = false;

// The three tables run in parallel: a byte's index in a code page table picks its UTF-8 letter
// here, so their order must change together.
const char* const kUtf8[18]
    = {"ą", "Ą", "ć", "Ć", "ę", "Ę", "ł", "Ł", "ń", "Ń", "ó", "Ó", "ś", "Ś", "ź", "Ź", "ż", "Ż"};
const unsigned char kMazovia[18]
    = {134, 143, 141, 149, 145, 144, 146, 156, 164, 165, 162, 163, 158, 152, 166, 160, 167, 161};
const unsigned char kCp852[18]
    = {165, 164, 134, 143, 169, 168, 136, 157, 228, 227, 162, 224, 152, 151, 171, 141, 190, 189};

// Byte 134 is at index 0 of kMazovia and gives ą, but at index 2 of kCp852 and gives ć.
std::string decode(const std::string& bytes, const unsigned char* table)
{
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 128) {
            out += ch;
            continue;
        }
        int i = 0;
        while (i < 18 && table[i] != c) ++i;
        out += i < 18 ? kUtf8[i] : "?";
    }
    return out;
}

// Takes every byte the driver has written so far.
void drain(Printer& printer)
{
    unsigned char buf[512];
    for (;;) {
        const ssize_t n = ::read(g_master, buf, sizeof buf);
        if (n <= 0) return;
        g_noise = false; // the line is quiet again once the driver speaks
        for (ssize_t i = 0; i < n; ++i) printer.byte(buf[i]);
    }
}

// An empty line counts as understood. Words not matched here, including a cut or slow with the
// wrong number of arguments, go to the printer. Sync drains again because bytes may have come in
// since poll returned.
bool control(const std::string& line, Printer& printer)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::vector<std::string> args;
    for (std::string a; in >> a;) args.push_back(a);
    if (word.empty()) return true;
    if (word == "silent")
        g_silent = true;
    else if (word == "talk")
        g_silent = false, g_slowMs = 0, g_cutAfter = -1;
    else if (word == "cut" && args.size() == 1)
        g_cutAfter = g_recorded + std::atoi(args[0].c_str());
    else if (word == "slow" && args.size() == 1)
        g_slowMs = std::atoi(args[0].c_str());
    else if (word == "sync")
        drain(printer);
    else
        return printer.control(word, args);
    return true;
}

} // namespace

std::string fromMazovia(const std::string& bytes) { return decode(bytes, kMazovia); }
std::string fromCp852(const std::string& bytes) { return decode(bytes, kCp852); }

void answer(const std::string& bytes)
{
    if (g_silent || bytes.empty()) return;
    if (g_slowMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(g_slowMs));
    std::size_t done = 0;
    // The master is non-blocking, so a write may be partial or find the line full; the loop goes
    // on from done until all bytes are out, and gives up on other errors.
    while (done < bytes.size()) {
        const ssize_t n = ::write(g_master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}

void startNoise() { g_noise = true; }

// A burst of noise, as much as the line takes now: printable bytes, never ESC.
void sendNoise()
{
    static const std::string burst(256, '~');
    const ssize_t n = ::write(g_master, burst.data(), burst.size());
    (void)n;
}

// With 5 lines recorded, "cut 2" sets the limit to 7: the seventh line is still written, then
// silence starts, so an answer sent after it is already dropped.
void record(const std::string& line)
{
    if (g_record) {
        std::fprintf(g_record, "%s\n", line.c_str());
        std::fflush(g_record);
    }
    ++g_recorded;
    if (g_cutAfter >= 0 && g_recorded >= g_cutAfter) g_silent = true;
}

int run(int argc, char** argv, Printer& printer)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record file>\n", argv[0]);
        return 2;
    }
    g_record = std::fopen(argv[1], "a");
    g_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (g_master < 0 || ::grantpt(g_master) != 0 || ::unlockpt(g_master) != 0 || !g_record) {
        std::perror("printer simulator");
        return 1;
    }
    // The slave stays open here too, so that the line survives the driver's closes.
    const char* slave = ::ptsname(g_master);
    const int keep = ::open(slave, O_RDWR | O_NOCTTY);
    termios t{};
    if (keep >= 0 && ::tcgetattr(keep, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(keep, TCSANOW, &t);
    }
    ::fcntl(g_master, F_SETFL, ::fcntl(g_master, F_GETFL) | O_NONBLOCK);
    std::printf("port %s\n", slave);
    std::fflush(stdout);
    std::string pending;
    for (;;) {
        pollfd p[2] = {{g_master, POLLIN, 0}, {0, POLLIN, 0}};
        // During noise the wait ends after 1 ms so that bursts keep flowing; otherwise it sleeps
        // until either side has input.
        if (::poll(p, 2, g_noise ? 1 : -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (g_noise) sendNoise();
        if (p[0].revents & POLLIN) drain(printer);
        if (p[1].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            const ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, std::size_t(n));
            // One read may hold several control lines or part of one; an unfinished tail waits in
            // pending for the next read.
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                std::printf(control(line, printer) ? "ok\n" : "unknown\n");
                std::fflush(stdout);
            }
        }
    }
    if (keep >= 0) ::close(keep);
    return 0;
}

} // namespace sim
