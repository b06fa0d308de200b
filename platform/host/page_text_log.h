// --page-text: the text of every page the program shows, as it begins to
// show, one record a page: a form feed, "frame F page P", LF, then the
// page's lines in UTF-8, each followed by LF. Written record by record, so
// that the file holds every page shown so far.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/output_file.h"

namespace host {

// One record: "\fframe 41 page 0\n" and the page's words.
std::string page_text_record(uint64_t frame, int page, std::string_view words);

class PageTextLog {
 public:
  PageTextLog() = default;
  PageTextLog(const PageTextLog&) = delete;
  PageTextLog& operator=(const PageTextLog&) = delete;
  ~PageTextLog() { finish(); }

  std::string open(const std::string& path);  // "" or the system's reason
  // Failed once, when a write fails (error() says why); nothing more is
  // written then.
  OutputEvent record(uint64_t frame, int page, std::string_view words);
  // Closes; "" or the reason of a close that failed.
  std::string finish();
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool failed_ = false;
  std::string error_;
};

}  // namespace host
