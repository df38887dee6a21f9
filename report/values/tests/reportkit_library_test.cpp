// The library as its clients see it: a shared object that exports its classes by
// name, and output that the C locale cannot change.

#include "report/values/arrays.h"
#include "report/values/vq_date.h"
#include "report/values/vq_number.h"
#include "report/values/vq_string.h"
#include "report/values/vq_variant.h"
#include "report/values/tests/test_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Only standard output is collected and the exit status of the command is dropped, so a command
// that cannot start or prints nothing gives an empty string. Callers put the path in single quotes
// because the text goes to the shell.
std::string run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// The file the running test loaded the library from.
std::string libraryPath()
{
    // dladdr names the object file that holds the given address. Taking a function of the library
    // as the probe ties the checks to the file really loaded, not to one found by a search path.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&string_compare), &info) || !info.dli_fname) return std::string();
    return info.dli_fname;
}

// Everything the library prints with a decimal point or digit groups.
std::string sample()
{
    std::string out;
    // The values cover one and several digit groups, a negative fraction below one and plain zero.
    const double values[] = {1234.5, -0.125, 1e9 + 0.25, 0.0};
    const char* formats[]
        = {"", "Fixed", "Standard", "Percent", "Scientific", "GeneralNumber", "#,##0.00", "0.0#", "$ 0.00"};
    for (const char* f : formats) {
        // The format is static and applies to every vq_number, so it has to be set before the
        // numbers of the round are printed.
        vq_number::SetFormatString(vq_string(f), vq_string(" ."));
        for (double v : values) {
            vq_number n(v, 10000, 4);
            out += str(static_cast<vq_string>(n)) + "|" + str(n.GetStr()) + "|";
            // FormatAsCurrency changes the number itself, so the plain texts are taken before it.
            n.FormatAsCurrency(1);
            out += str(static_cast<vq_string>(n)) + "\n";
        }
    }
    vq_number::SetFormatString(vq_string("%.3f %e"), vq_string(" ."));
    out += str(vq_number(2.5, 10000, 4).GetStr()) + "\n";
    vq_number::SetFormatMode(-1);
    out += str(static_cast<vq_string>(vq_number(2.5, 10000, 4))) + "\n";
    // These settings are static and outlive the function. Each sample ends with the same two
    // calls, so a repeated sample starts from what the previous one left.
    vq_number::SetFormatMode(-2);
    vq_number::SetFormatString(vq_string(""), vq_string(" ."));
    vq_string s;
    s = 1.25f;
    out += str(s) + str(vq_string("x") + 0.5f) + "\n";
    const vq_date d(2026, 12, 15, 21, 5);
    out += std::string(static_cast<const char*>(d)) + str(d.FormatDateByStr(vq_string("dddd d mmmm yyyy hh:nn")));
    return out;
}

// A locale whose decimal point is a comma: the system's Polish one when installed,
// otherwise one compiled for this test from the system's locale sources.
std::string compiledLocales; // folder of a locale compiled by the test, if any

// Answers false when neither an installed locale nor the compiled one is accepted. The locale
// stays in force for the whole process until the caller sets another.
bool setCommaLocale(int category)
{
    for (const char* name : {"pl_PL.UTF-8", "pl_PL.utf8", "pl_PL", "de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(category, name)) return true;
    std::string& dir = compiledLocales;
    // A filled-in folder name also marks that compiling was tried, so a second call, for another
    // category, does not run localedef again.
    if (dir.empty()) {
        // The process id keeps test processes running side by side out of each other's folder.
        dir = (std::filesystem::temp_directory_path() / ("reportkit-locale-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        run("localedef -i pl_PL -f UTF-8 '" + dir + "/pl_PL.UTF-8' >/dev/null 2>&1");
        // The C library looks for locales under LOCPATH, so this must be set before the setlocale
        // call below. The result of localedef is not examined; that call decides.
        setenv("LOCPATH", dir.c_str(), 1);
    }
    return std::setlocale(category, "pl_PL.UTF-8") != nullptr;
}

} // namespace

TEST(ReportkitLibrary, IsASharedLibraryExportingItsClassesByName)
{
    const std::string path = libraryPath();
    // The checks are fatal because the commands below would otherwise run on a wrong or missing
    // file.
    ASSERT_EQ(std::filesystem::path(path).filename(), "libreportkit.so") << path;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // The options limit the list to dynamic symbols defined here and demangle them, so the
    // expected names follow the demangler's spelling, such as "char const*". They are sought as
    // parts of the whole output.
    const std::string symbols = run("nm -DC --defined-only '" + path + "'");
    for (const char* name : {
             "vq_string::Len() const",
             "vq_string::RestoreExpressions(char, char)",
             "string_data::Connect(vq_string*)",
             "string_compare(char const*, char const*)",
             "IsLessEq(vq_string const&, vq_string const&)",
             "UCase(vq_string const&)",
             "operator<=(vq_string const&, char const*)",
             "vq_number::operator vq_string() const",
             "vq_number::m_sFormatStr",
             "vq_number::SetCurrencyFormatChars(char, char, int, int)",
             "vq_date::FormatDateByStr(vq_string const&) const",
             "vq_date::m_sMonthNames",
             "vq_date::AddMonth(int)",
             "string_array::string_array(int, int, int)",
             "long_array::long_array(int, int, int)",
             "vq_array<vq_string>::Insert(vq_string const&, int)",
             "vq_array<long>::Delete(int, int)",
             "vq_array<penInfo>::Copy(vq_array<penInfo> const&)",
             "vq_variant::operator long() const",
             "vq_variant::Reset(unsigned short, int)",
             "vq_variant::operator+=(vq_string const&)",
             "variant_array::variant_array(int, int, int)",
             "vq_array<vq_variant>::operator[](int)",
             "operator<(long, vq_variant const&)",
             "operator&(vq_variant const&, vq_variant const&)",
             "throw_basic_exeption(unsigned int, vq_string)",
             "error_messages",
             "basic_exeption::GetErrComment() const",
             "err_exeption::GetError(vq_string*) const",
             "typeinfo for basic_exeption",
             "vtable for exeption",
         })
        EXPECT_NE(symbols.find(name), std::string::npos) << name;
    // The private helpers stay inside.
    EXPECT_EQ(symbols.find("reportkit_detail"), std::string::npos);
    // NEEDED entries are the libraries this one is linked to directly; libraries that those pull
    // in are not listed.
    const std::string needed = run("objdump -p '" + path + "' | grep NEEDED");
    EXPECT_EQ(needed.find("Qt"), std::string::npos) << needed;
}

TEST(ReportkitLibrary, OutputDoesNotFollowTheCLocale)
{
    std::setlocale(LC_ALL, "C");
    const std::string plain = sample();
    ASSERT_TRUE(setCommaLocale(LC_NUMERIC)) << "no locale with a decimal comma could be had";
    // Without a real comma here, the comparisons below would pass without testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(sample(), plain);
    // LC_NUMERIC alone was changed first; now the other categories, such as time and character
    // type, change too.
    ASSERT_TRUE(setCommaLocale(LC_ALL));
    EXPECT_EQ(sample(), plain);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(sample(), plain);
    if (!compiledLocales.empty()) std::filesystem::remove_all(compiledLocales);
    // Equal samples could all be equally wrong, so one row is pinned: 1234.5 as formatted text
    // with a blank between groups, then from GetStr with four decimals, then as currency with a
    // decimal comma.
    EXPECT_NE(plain.find("1 234.50|1234.5000|1 234,50"), std::string::npos) << plain;
}
