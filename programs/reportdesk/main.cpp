/*
 * Hands the command line to rp7main, whose result becomes the exit status.
 */
#include "programs/reportdesk/AA_INIT.h"

int main(int argc, char** argv) { return rp7main(argc, argv); }
