/*
 * Passes the command line to kasMain, whose result is the exit code.
 */
#include "programs/Kasa/AP_INIT.h"

int main(int argc, char** argv) { return kasMain(argc, argv); }
