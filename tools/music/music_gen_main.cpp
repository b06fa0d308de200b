// music_gen SONG.txt OUT.mo4: reads the song's source, synthesises its
// instruments and writes the module. Exit code 1 and a message naming the
// line on any fault in the source.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/cpp_array.h"
#include "tools/music/module_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: music_gen SONG.txt OUT.mo4\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "music_gen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const std::vector<uint8_t> module = music::build_module(text.str(), error);
  if (module.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Whole or not at all.
  return tools::write_file(argv[2], std::string(module.begin(), module.end()))
             ? 0
             : 1;
}
