/*
 * Hands the process arguments to edMain and returns its exit code.
 */
#include "programs/tableedit/ED_MAIN.h"

int main(int argc, char** argv) { return edMain(argc, argv); }
