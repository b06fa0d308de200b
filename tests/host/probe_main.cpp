// The hosts with the probe program in place of the magazine.
#include "platform/host/host.h"
#include "tests/host/probe_program.h"

int main(int argc, char** argv) { return host::run(argc, argv, probe::run); }
