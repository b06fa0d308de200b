// The memory probe on the hosts' PC.
#include "platform/host/host.h"
#include "tests/dos/memory_probe.h"

int main(int argc, char** argv) { return host::run(argc, argv, memory_probe::run); }
