#pragma once
// The engine's part of a program's start and end, with the guarded start step it runs in:
// the engine opened and the program's tables tried in passes until they open, and the
// engine closed at the end.

#include <cstdint>
#include <exception>
#include <functional>

// Shows " MAIN:0,<what>" in the plain message box: a start step that threw.
void st7stepFailed(const std::exception& e);

// One start step: what it throws is shown and the start goes on with the next step.
template <class F> void st7step(F&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        st7stepFailed(e);
    }
}

// Opens the engine (a guarded step), runs beforePasses once (a guarded step) and the pass
// over the program's tables (each a guarded step) until it answers 0: false when the
// engine did not open or the program is ending meanwhile.
bool st7engineAndTables(const std::function<std::int16_t()>& pass, const std::function<void()>& beforePasses = {});

// The engine's part of the end: the modal windows released, then, when the engine runs,
// beforeClose (with the tables still open), every table closed and the engine ended.
void st7closeEngine(const std::function<void()>& beforeClose = {});
