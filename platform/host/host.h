// The hosts' entry: parses the options, builds the machine, runs `program` on
// it in the window (the default) or headless, and writes the outputs.
#pragma once

namespace host {

struct MagazinePages;

using Program = void (*)();

// The host's own exit statuses. Otherwise a run ends with the program's exit
// code after it ended itself, or 0 when the machine was switched off
// (--frames, the window, a signal).
inline constexpr int exit_no_display = 1;        // the window could not open
inline constexpr int exit_bad_command_line = 2;  // an option, the mouse script,
                                                 // an output path: nothing ran
inline constexpr int exit_output_failed = 3;  // an output could not be written
                                              // (whatever the program's code)

// `pages`: the magazine's pages when `program` is the magazine (--page,
// --page-text and the window's copy key need them).
int run(int argc, char** argv, Program program,
        const MagazinePages* pages = nullptr);

}  // namespace host
