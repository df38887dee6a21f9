/*
 * Passes the command line to chkMain and returns its result as the exit code.
 */
#include "programs/checkup/AP_INIT.h"

int main(int argc, char** argv) { return chkMain(argc, argv); }
