/*
 * Hands the command line to tbMain, whose result becomes the exit code.
 */
#include "programs/taxbook/AP_INIT.h"

int main(int argc, char** argv) { return tbMain(argc, argv); }
