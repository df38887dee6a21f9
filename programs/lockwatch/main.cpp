/*
 * Hands the process to lwMain and returns its exit code.
 */
#include "programs/lockwatch/MonForm.h"

int main(int argc, char** argv) { return lwMain(argc, argv); }
