/*
 * Gives a test its own working folder and puts the process back afterwards. The current folder
 * belongs to the whole process, so these objects must be nested, the last made going first.
 */
#include "tests/support/tune_folder.h"

#include <unistd.h>

#include <fstream>

#include "frame/messages.h"

namespace test_support {

namespace fs = std::filesystem;

InFolder::InFolder(const fs::path& folder) : previous_(fs::current_path()) {
  fs::current_path(folder);
}

// The error code overload keeps a vanished folder from throwing out of the destructor.
InFolder::~InFolder() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

namespace {

fs::path made_folder(const std::string& prefix) {
  const fs::path folder = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

}  // namespace

// folder_ is declared first, so the folder exists before in_folder_ enters it.
TuneFolder::TuneFolder(const std::string& prefix)
    : folder_(made_folder(prefix)), in_folder_(folder_) {}

// This body runs before in_folder_ is destroyed, which then restores the earlier folder.
TuneFolder::~TuneFolder() {
  std::error_code ignored;
  fs::current_path(folder_.parent_path(), ignored);  // out of it before it goes
  fs::remove_all(folder_, ignored);
}

void TuneFolder::copy_tune(const fs::path& module) const {
  fs::copy_file(module, folder_ / frame::module_file_name, fs::copy_options::overwrite_existing);
}

void TuneFolder::write_tune(std::span<const uint8_t> bytes) const {
  std::ofstream(folder_ / frame::module_file_name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test_support
