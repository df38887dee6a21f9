/*
 * Starts the warehouses program and returns its result as exit code.
 */
#include "programs/magazyny/AP_INIT.h"

int main(int argc, char** argv) { return mgMain(argc, argv); }
