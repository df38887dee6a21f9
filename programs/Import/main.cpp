/*
 * Hands the command line to imMain and returns its result.
 */
#include "programs/Import/AA_INIT.h"

int main(int argc, char** argv) { return imMain(argc, argv); }
