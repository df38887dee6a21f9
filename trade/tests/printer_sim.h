#pragma once
// What the two fiscal printer simulators share: the master side of a pseudo-terminal
// whose slave the driver opens as its serial port, the control lines a test sends on
// standard input (each answered "ok" once it holds, after every byte the driver had
// written before was taken), the record of the commands the simulator understood (one
// UTF-8 line each, appended and flushed before the answer goes out) and the faults
// common to both printers.
//
//   <sim> <record file>       prints "port <slave path>" and serves until stdin ends
//
// Control lines of both simulators:
//   silent            no answer to anything from now on (every byte is still taken)
//   cut <n>           the cable is cut after the n-th recorded command: silent from then
//   slow <ms>         every answer waits ms milliseconds first
//   talk              answers again, at once
//   sync              only the "ok": everything sent before it has been taken

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

class Printer {
public:
    virtual ~Printer() = default;
    // One byte from the driver.
    virtual void byte(unsigned char c) = 0;
    // A control line of this printer; false when it is none.
    virtual bool control(const std::string& word, const std::vector<std::string>& args) = 0;
};

// Sends bytes to the driver (unless silent; after the slow delay).
void answer(const std::string& bytes);
// Noise on the line: bytes without ESC sent as fast as the line takes them, until the
// driver writes again.
void startNoise();
// Appends a line to the record; counts it for "cut".
void record(const std::string& line);
// Serves the printer until standard input ends.
int run(int argc, char** argv, Printer& printer);

// Bytes of the letters ąĄćĆęĘłŁńŃóÓśŚźŹżŻ in the Mazovia code page and code page 852, and
// their UTF-8; every byte below 128 stands for itself, any other one as "?".
std::string fromMazovia(const std::string& bytes);
std::string fromCp852(const std::string& bytes);

} // namespace sim
