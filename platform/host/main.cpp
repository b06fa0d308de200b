// diskmag: the magazine on its emulated PC, in a window or headless.
#include "frame/frame.h"
#include "platform/host/host.h"

int main(int argc, char** argv) {
  return host::run(argc, argv, frame::start_up);
}
