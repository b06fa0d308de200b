// The hosts' entry: parses the options, builds the machine, runs `program` on
// it in the window (the default) or headless, and writes the outputs.
#pragma once

namespace host {

using Program = void (*)();

// Returns the process exit status: the program's exit code after it ended
// itself, 0 when the machine was switched off (--frames, the window, a
// signal), 2 for a bad option or mouse script before anything ran, 1 when
// the run could not start (no window, an unwritable output) or an output
// could not be written.
int run(int argc, char** argv, Program program);

}  // namespace host
