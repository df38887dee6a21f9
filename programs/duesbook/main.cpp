/*
 * Entry point that hands the command line straight to duesMain.
 */
#include "programs/duesbook/AP_INIT.h"

int main(int argc, char** argv) { return duesMain(argc, argv); }
