// The temporary folder a test runs the magazine in: the machine's DOS serves
// the current folder, so the folder is the current one while the object
// lives, with the tune under the magazine's file name if one is given, and
// is removed at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace test_support {

// The current folder changed to `folder` for the object's life.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

class TuneFolder {
 public:
  // An empty folder named after `prefix` and the process (one at a time in
  // a test process).
  explicit TuneFolder(const std::string& prefix = "tune");
  ~TuneFolder();
  TuneFolder(const TuneFolder&) = delete;
  TuneFolder& operator=(const TuneFolder&) = delete;

  // The tune as tormiel.mo4: a copy of `module`, or these bytes.
  void copy_tune(const std::filesystem::path& module) const;
  void write_tune(std::span<const uint8_t> bytes) const;

  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
  InFolder in_folder_;
};

}  // namespace test_support
