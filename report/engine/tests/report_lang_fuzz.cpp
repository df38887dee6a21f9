// Fuzz target over the report language: any text expanded with a host that has one
// table and answers every request must end in a value or a LangError, never a crash
// or a hang.
#include "report/engine/report_lang.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class Host : public rklang::Host {
public:
    rklang::Value field(const std::string& alias, const std::string& name) override
    {
        if (alias != "T" && !alias.empty()) throw rklang::LangError{17, alias};
        if (name == "N") return rklang::Value::ofNumber(rklang::numberOf("12.5"));
        if (name == "S") return rklang::Value::ofText("abc");
        throw rklang::LangError{alias.empty() ? 6 : 18, name};
    }
    rklang::Value request(const std::string& text) override
    {
        return text.size() % 2 ? rklang::Value::ofText(text) : rklang::Value::ofNumber(rklang::numberOf(text));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Host host;
    rklang::Context ctx(&host);
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        ctx.expand(text);
        ctx.run(text);
    } catch (const rklang::LangError&) {
    }
    return 0;
}
