// The program's entry: no arguments of its own are read; start-up, the event
// loop and the end are RunProgram's.
#include "application/startup.h"

int main(int argc, char* argv[]) { return radon::RunProgram(argc, argv); }
