/*
 * Runs rozMain on the command line and returns its result.
 */
#include "programs/Rozlicz/AP_INIT.h"

int main(int argc, char** argv) { return rozMain(argc, argv); }
