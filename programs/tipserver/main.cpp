/*
 * Passes the command line to flhMain and returns its result.
 */
#include "programs/tipserver/AB_EVNT.h"

int main(int argc, char** argv) { return flhMain(argc, argv); }
