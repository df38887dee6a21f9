// A DF-301 compatible fiscal printer on a pseudo-terminal, for the driver's tests: it
// takes ENQ, CAN and BEL alone and text frames ESC "P" ... ESC "\", checks each frame's
// checksum where the command carries one, keeps the state of a receipt (header, lines
// whose value must be quantity x price, an end whose total must be the sum of the lines),
// answers ENQ with its status byte and "0#n", "0#s" and "0#c" with their replies, and
// records every command it understood with its texts decoded from Mazovia:
//
//   <command text without its checksum, CR written as "|">       e.g. 1$lMąka|1.5|A/2.00/3.00/
//   ENQ, CAN      the single bytes
//   receipt <total>        a receipt printed;   cancelled        a receipt cancelled
//   error <n> <command>    a command refused with the error number n
//
// Its own control lines (besides those of printer_sim.h):
//   stray <n>        the next n ENQ are answered with a byte outside 0x60..0x6F first
//   fail <code> <n>  the next command with that two-character code ("$l", "$d" ...) fails
//                    with the error number n
//   noslash          the next "0#n" reply ends with ESC and CR instead of ESC "\"
//   nreply <kind>    the next "0#n" reply is another: "bare" (the frame of "1#E" without a
//                    number), "garbage" (a frame of no reply's form), "silent" (none),
//                    "noise" (endless bytes without ESC) or the text given, framed
//   training         the printer is in its training mode (status bit value 8 clear)

#include "printer_sim.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

constexpr char ESC = 27;

std::string checksum(const std::string& text)
{
    unsigned sum = 255;
    for (const char c : text) sum ^= static_cast<unsigned char>(c);
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", sum & 0xFF);
    return buf;
}

std::string shown(const std::string& text)
{
    std::string out;
    for (const char c : text) out += c == '\r' ? std::string("|") : std::string(1, c);
    return sim::fromMazovia(out);
}

// An amount in grosze from "12.50", "0.50", ".25" or "3": -1 when it is none.
long long grosze(const std::string& t, int scale = 2)
{
    if (t.empty()) return -1;
    long long whole = 0, frac = 0;
    int decimals = 0;
    std::size_t i = 0;
    bool digits = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) whole = whole * 10 + (t[i] - '0'), digits = true;
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            if (decimals >= scale) return -1;
            frac = frac * 10 + (t[i] - '0');
            ++decimals;
            digits = true;
        }
    }
    if (i != t.size() || !digits) return -1;
    long long f = 1;
    for (int d = 0; d < scale; ++d) f *= 10;
    for (int d = decimals; d < scale; ++d) frac *= 10;
    return whole * f + frac;
}

class Df301 : public sim::Printer {
public:
    void byte(unsigned char c) override
    {
        if (inFrame_) {
            frame_ += char(c);
            const std::size_t n = frame_.size();
            if (n >= 2 && frame_[n - 2] == ESC && frame_[n - 1] == '\\') {
                inFrame_ = false;
                command(frame_.substr(0, n - 2));
                frame_.clear();
            }
            return;
        }
        if (escape_) {
            escape_ = false;
            if (c == 'P') {
                inFrame_ = true;
                return;
            }
        }
        if (c == ESC)
            escape_ = true;
        else if (c == 5)
            enq();
        else if (c == 24)
            cancel();
    }

    bool control(const std::string& word, const std::vector<std::string>& args) override
    {
        if (word == "stray" && args.size() == 1)
            stray_ = std::atoi(args[0].c_str());
        else if (word == "fail" && args.size() == 2)
            failures_[args[0]] = std::atoi(args[1].c_str());
        else if (word == "noslash")
            noSlash_ = true;
        else if (word == "nreply" && args.size() == 1)
            nReply_ = args[0];
        else if (word == "training")
            fiscal_ = false;
        else
            return false;
        return true;
    }

private:
    void enq()
    {
        sim::record("ENQ");
        std::string out;
        if (stray_ > 0) {
            --stray_;
            out += 'A';
        } else {
            out += char(0x60 | (fiscal_ ? 8 : 0) | (lastOk_ ? 4 : 0) | (inReceipt_ ? 2 : 0) | (lastFinished_ ? 1 : 0));
        }
        sim::answer(out);
    }

    void cancel()
    {
        sim::record("CAN");
        if (inReceipt_) sim::record("cancelled");
        inReceipt_ = false;
        lastOk_ = true;
    }

    void refuse(int n, const std::string& text)
    {
        lastOk_ = false;
        lastError_ = n;
        sim::record("error " + std::to_string(n) + " " + shown(text));
    }

    void reply(const std::string& text, bool slash = true)
    {
        sim::answer(std::string(1, ESC) + "P" + text + std::string(1, ESC) + (slash ? "\\" : "\r"));
    }

    void command(std::string text)
    {
        // The parameters, then "#" or "$" and a letter.
        std::size_t at = 0;
        while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == ';')) ++at;
        if (at + 1 >= text.size() || (text[at] != '#' && text[at] != '$')) return refuse(1, text);
        const std::string params = text.substr(0, at);
        const std::string code = text.substr(at, 2);
        static const std::string withSum[] = {"$h", "$l", "$e", "#i", "#d", "#r", "#o", "#k", "#t", "#x", "$f", "$p"};
        bool needsSum = false;
        for (const std::string& c : withSum) needsSum = needsSum || c == code;
        if (needsSum || code == "#s") {
            const bool carries
                = text.size() >= at + 4 && checksum(text.substr(0, text.size() - 2)) == text.substr(text.size() - 2);
            if (carries)
                text.resize(text.size() - 2);
            else if (needsSum)
                return refuse(2, text);
        }
        sim::record(shown(text));
        const std::string data = text.substr(at + 2);
        if (auto f = failures_.find(code); f != failures_.end()) {
            const int n = f->second;
            failures_.erase(f);
            return refuse(n, text);
        }
        lastOk_ = true;
        if (code == "#n") {
            const std::string kind = nReply_;
            nReply_.clear();
            if (kind == "bare")
                reply("1#E");
            else if (kind == "garbage")
                reply("?!%");
            else if (kind == "noise")
                sim::startNoise();
            else if (!kind.empty() && kind != "silent")
                reply(kind);
            else if (kind.empty())
                reply("1#E" + std::to_string(lastError_), !noSlash_);
            noSlash_ = false;
        } else if (code == "#s" && params == "0") {
            reply("0#X" + std::to_string(lastError_) + ";" + (fiscal_ ? "1" : "0") + ";" + (inReceipt_ ? "1" : "0")
                  + ";" + (lastFinished_ ? "1" : "0") + ";1;3;26;12;17;23/8/5/0/" + std::to_string(receipts_) + ";"
                  + money(totalAll_) + "/0/0/0/0/" + money(cash_) + "/ABC12345678;");
        } else if (code == "#c") {
            reply("0#C26;12;18;10;30;");
        } else if (code == "$h") {
            if (inReceipt_) return refuse(3, text);
            inReceipt_ = true;
            lastFinished_ = false;
            sum_ = 0;
        } else if (code == "$l") {
            if (!inReceipt_) return refuse(4, text);
            // name CR quantity CR letter "/" price "/" value "/"
            const std::size_t cr1 = data.find('\r'), cr2 = cr1 == std::string::npos ? cr1 : data.find('\r', cr1 + 1);
            if (cr2 == std::string::npos) return refuse(5, text);
            const std::string rest = data.substr(cr2 + 1);
            const std::size_t s1 = rest.find('/'), s2 = rest.find('/', s1 + 1), s3 = rest.find('/', s2 + 1);
            if (s1 != 1 || s3 == std::string::npos) return refuse(5, text);
            const long long qty = grosze(data.substr(cr1 + 1, cr2 - cr1 - 1), 4);
            const long long price = grosze(rest.substr(2, s2 - 2));
            const long long value = grosze(rest.substr(s2 + 1, s3 - s2 - 1));
            if (qty < 0 || price < 0 || value < 0) return refuse(6, text);
            const long long expected = (qty * price + 5000) / 10000;
            if (value != expected) return refuse(7, text);
            sum_ += value;
        } else if (code == "$e" && params == "0") {
            if (inReceipt_) sim::record("cancelled");
            inReceipt_ = false;
        } else if (code == "$e") {
            if (!inReceipt_) return refuse(8, text);
            const std::size_t cr = data.find('\r');
            const std::size_t s1 = data.find('/', cr), s2 = data.find('/', s1 + 1);
            if (cr == std::string::npos || s2 == std::string::npos) return refuse(9, text);
            const long long total = grosze(data.substr(s1 + 1, s2 - s1 - 1));
            if (total != sum_) return refuse(10, text);
            inReceipt_ = false;
            lastFinished_ = true;
            ++receipts_;
            totalAll_ += total;
            sim::record("receipt " + money(total));
        }
    }

    static std::string money(long long g)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld.%02lld", g / 100, g % 100);
        return buf;
    }

    bool escape_ = false, inFrame_ = false;
    std::string frame_;
    bool fiscal_ = true, lastOk_ = true, inReceipt_ = false, lastFinished_ = true, noSlash_ = false;
    int lastError_ = 0, stray_ = 0, receipts_ = 0;
    long long sum_ = 0, totalAll_ = 0, cash_ = 0;
    std::map<std::string, int> failures_;
    std::string nReply_;
};

} // namespace

int main(int argc, char** argv)
{
    Df301 printer;
    return sim::run(argc, argv, printer);
}
