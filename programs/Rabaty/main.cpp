/*
 * Passes the arguments to rbMain, whose result becomes the exit code.
 */
#include "programs/Rabaty/AP_INIT.h"

int main(int argc, char** argv) { return rbMain(argc, argv); }
