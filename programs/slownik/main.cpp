/*
 * Hands the command line to slMain, whose result becomes the exit code.
 */
#include "programs/slownik/AP_EVNT.h"

int main(int argc, char** argv) { return slMain(argc, argv); }
