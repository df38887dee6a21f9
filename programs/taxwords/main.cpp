/*
 * Program entry: passes the arguments to twMain and returns its result.
 */
#include "programs/taxwords/AP_TAXBOOK.h"

int main(int argc, char** argv) { return twMain(argc, argv); }
