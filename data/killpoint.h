#pragma once
// Kill points: a test build stops the process dead (SIGKILL to itself, as a workstation
// that loses its power) at a point named in the environment variable SUITE_KILL_POINT,
// so that the tests can prove what the undo journal or the next run brings back. The variable holds
// "<name>:<n>", and the point with that name stops the process the n-th time it is
// passed, or when it is passed with that number:
//
//   SUITE_KILL_POINT=journal-entry:3    after entry 3 of the journal is on disk
//   SUITE_KILL_POINT=rollback-write:5   inside the roll-back, entry 5's record put back
//   SUITE_KILL_POINT=repair-record:3    inside a table's rebuild, record 3 of the old
//                                       table appended to the new one
//
//   killpoint::reached("journal-entry", n);   // n: the point's own number, or 0
//
// With SUITE_KILL_STOP set as well the process stops there instead (SIGSTOP), as a
// workstation caught between two steps, and goes on from the point when it is continued.
//
// Outside a test build (no SUITE_KILL_POINTS) the call does nothing.

namespace killpoint {

#ifdef SUITE_KILL_POINTS
// With n > 0 the point stops the process when n is the number named; with n = 0 it
// counts its passes and stops at the pass named.
void reached(const char* name, int n = 0);
// Reads the variable again (a test that changes it in its own process).
void reload();
#else
inline void reached(const char*, int = 0) { }
inline void reload() { }
#endif

} // namespace killpoint
