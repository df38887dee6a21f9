/*
 * Hands the command line to dokMain and returns its result as the exit code.
 */
#include "programs/Dokument/AA_INIT.h"

int main(int argc, char** argv) { return dokMain(argc, argv); }
