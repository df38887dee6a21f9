/*
 * Passes the command line to sh4Main and returns its exit code.
 */
#include "programs/Solvshell/AA_INIT.h"

int main(int argc, char** argv) { return sh4Main(argc, argv); }
