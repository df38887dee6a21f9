/*
 * Hands the command line to upgMain and returns its result.
 */
#include "programs/upgrader/Konwert.h"

int main(int argc, char** argv) { return upgMain(argc, argv); }
