/*
 * Hands the process arguments to faMain and returns its exit code.
 */
#include "programs/Firma/AP_INIT.h"

int main(int argc, char** argv) { return faMain(argc, argv); }
