// The program's own start-up, exactly as its entry point runs it, ending once
// the main window is exposed.
#include "application/startup.h"
#include "startup_probe.h"

int main(int argc, char* argv[]) { return radon::RunProgram(argc, argv, ReportWhenExposed); }
