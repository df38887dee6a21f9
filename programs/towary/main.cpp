/*
 * Passes the command line to twMain, whose result becomes the exit status.
 */
#include "programs/towary/AP_INIT.h"

int main(int argc, char** argv) { return twMain(argc, argv); }
