#pragma once
// The texts a person types into a number cell, and what every cell that takes a number
// must make of each: the same value, 0 for an empty cell, or the same refusal (the box,
// the cell keeping what it held). Every program's cell tests walk this one table.

struct TypedText {
    const char* text;
    const char* value; // the number read ("" for the refusal)
};

inline constexpr TypedText kTypedTexts[] = {
    {"12,50", "12.5"},    {"12,5.", "12.5"}, {"1 000,00", "1000"},
    {"1.000,00", "1000"}, {"12,5%", "12.5"}, {"12,,5", ""},
    {"1.5.2024", ""},     {"abc", ""},       {"", "0"},
};

// The box a refused text shows: "'<text>' nie jest liczbą dla pola <where>."
inline bool refusedText(const TypedText& t) { return t.value[0] == '\0'; }
