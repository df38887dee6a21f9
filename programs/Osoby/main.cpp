/*
 * Hands the command line to osMain, whose result becomes the exit code.
 */
#include "programs/Osoby/AP_INIT.h"

int main(int argc, char** argv) { return osMain(argc, argv); }
