// An FP-600 compatible fiscal printer on a pseudo-terminal, for the driver's tests: a
// byte state machine over ESC and a command byte with its data. It answers the four
// status requests with ACK and the status byte, the receipt start, the drawer and the
// end with ACK (or NAK), keeps the receipt's lines and checks the total sent before
// ESC "$" against the sum of their values, and records every command with its texts
// decoded from code page 852:
//
//   status <n>                                   a status request
//   begin                                        ESC "!"
//   line <name>|<qty>|<decimals>|<unit>|<price>|<letter>|<value>    (numbers in grosze / units)
//   total <grosze>    text <kind> <text>    end    cancel    drawer <W|X|Y>    resume
//   display <text>
//   receipt <grosze>          a receipt printed
//
// Its own control lines (besides those of printer_sim.h):
//   status <n> <value>   sets status byte n (0..3)
//   nak <command>        the next ESC <command> ("!", "$", "W", "*") is answered NAK
//   paper-after          the paper runs out with the next receipt's end (status 2 bit 1)
//   stray <n>            the next n status requests are answered with a stray byte first
//   odd <command> <kind> the next ESC <command> ("!", "$", "*" ...) is answered by neither ACK
//                        nor NAK but "garbage" (one stray byte), "silent" (nothing) or
//                        "noise" (endless bytes); a receipt's end so answered prints nothing

#include "printer_sim.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr unsigned char ESC = 27, ACK = 6, NAK = 21;

std::int32_t long4(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return static_cast<std::int32_t>(v);
}

class Fp600 : public sim::Printer {
public:
    void byte(unsigned char c) override
    {
        buf_ += char(c);
        parse();
    }

    bool control(const std::string& word, const std::vector<std::string>& args) override
    {
        if (word == "status" && args.size() == 2)
            status_[std::atoi(args[0].c_str()) & 3] = std::atoi(args[1].c_str());
        else if (word == "nak" && args.size() == 1)
            nak_ = args[0];
        else if (word == "paper-after")
            paperAfter_ = true;
        else if (word == "stray" && args.size() == 1)
            stray_ = std::atoi(args[0].c_str());
        else if (word == "odd" && args.size() == 2)
            odd_[args[0]] = args[1];
        else
            return false;
        return true;
    }

private:
    // One ESC command from the front of the buffer when it is whole.
    void parse()
    {
        for (;;) {
            while (!buf_.empty() && static_cast<unsigned char>(buf_[0]) != ESC) buf_.erase(0, 1);
            if (buf_.size() < 2) return;
            const std::size_t used = command();
            if (used == 0) return;
            buf_.erase(0, used);
        }
    }

    // The odd answer set for this command, given instead of its own: true when it was.
    bool odd(const std::string& name)
    {
        const auto o = odd_.find(name);
        if (o == odd_.end()) return false;
        const std::string kind = o->second;
        odd_.erase(o);
        if (kind == "garbage")
            sim::answer("Q");
        else if (kind == "noise")
            sim::startNoise();
        return true;
    }

    void ack(const std::string& name)
    {
        if (odd(name)) return;
        if (nak_ == name) {
            nak_.clear();
            sim::answer(std::string(1, char(NAK)));
        } else {
            sim::answer(std::string(1, char(ACK)));
        }
    }

    std::size_t command()
    {
        const char c = buf_[1];
        switch (c) {
            case '[':
            case 'T':
            case 'U':
            case 'V': {
                const int n = c == '[' ? 0 : c - 'T' + 1;
                sim::record("status " + std::to_string(n));
                std::string out;
                if (stray_ > 0) {
                    --stray_;
                    out += char(0x55);
                } else {
                    out += char(ACK);
                }
                out += char(status_[n]);
                sim::answer(out);
                return 2;
            }
            case '!':
                sim::record("begin");
                inReceipt_ = true;
                sum_ = 0;
                ack("!");
                return 2;
            case 0x06: {
                // 0x20, name 28, "0", quantity 4, decimals 1, unit 4, price 4; ESC, letter, value 4.
                if (buf_.size() < 2 + 43 + 6) return 0;
                const std::string name = sim::fromCp852(buf_.substr(3, 28));
                const std::int32_t qty = long4(buf_, 32);
                const int decimals = static_cast<unsigned char>(buf_[36]);
                const std::string unit = sim::fromCp852(buf_.substr(37, 4));
                const std::int32_t price = long4(buf_, 41);
                const std::string letter = buf_.substr(46, 1);
                const std::int32_t value = long4(buf_, 47);
                sim::record("line " + name + "|" + std::to_string(qty) + "|" + std::to_string(decimals) + "|" + unit
                            + "|" + std::to_string(price) + "|" + letter + "|" + std::to_string(value));
                if (inReceipt_) sum_ += value;
                return 51;
            }
            case 0x07:
                if (buf_.size() < 6) return 0;
                total_ = long4(buf_, 2);
                sim::record("total " + std::to_string(total_));
                return 6;
            case 0x09: {
                const std::size_t lf = buf_.find('\n', 3);
                if (lf == std::string::npos) return 0;
                sim::record(std::string("text ") + buf_[2] + " " + sim::fromCp852(buf_.substr(3, lf - 3)));
                return lf + 1;
            }
            case '$':
                sim::record("end");
                if (odd("$")) return 2;
                if (!inReceipt_ || total_ != sum_) {
                    sim::answer(std::string(1, char(NAK)));
                } else {
                    inReceipt_ = false;
                    sim::record("receipt " + std::to_string(total_));
                    if (paperAfter_) status_[2] |= 2;
                    paperAfter_ = false;
                    ack("$");
                }
                return 2;
            case '#':
                sim::record("cancel");
                inReceipt_ = false;
                sim::answer(std::string(1, char(ACK)));
                return 2;
            case 'W':
            case 'X':
            case 'Y':
                sim::record(std::string("drawer ") + c);
                ack(std::string(1, c));
                return 2;
            case '*':
                sim::record("resume");
                ack("*");
                return 2;
            case 'R': {
                const std::size_t end = buf_.find(std::string(1, char(ESC)) + "S", 2);
                if (end == std::string::npos) return 0;
                sim::record("display " + sim::fromCp852(buf_.substr(2, end - 2)));
                return end + 2;
            }
            default: sim::record("unknown " + std::to_string(static_cast<unsigned char>(c))); return 2;
        }
    }

    std::map<std::string, std::string> odd_;
    std::string buf_;
    int status_[4] = {9, 0, 0, 0};
    bool inReceipt_ = false, paperAfter_ = false;
    std::int32_t sum_ = 0, total_ = 0;
    int stray_ = 0;
    std::string nak_;
};

} // namespace

int main(int argc, char** argv)
{
    Fp600 printer;
    return sim::run(argc, argv, printer);
}
