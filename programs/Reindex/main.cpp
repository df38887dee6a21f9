/*
 * Starts the index rebuild program by handing its arguments to riMain.
 */
#include "programs/Reindex/RI_MAIN.h"

int main(int argc, char** argv) { return riMain(argc, argv); }
