/*
 * Appends page records to a file as they come: open starts a file, record formats one page and
 * writes it straight through, and a failed write stops the log until the next open.
 */
#include "platform/host/page_text_log.h"

#include <cerrno>

namespace host {

std::string page_text_record(uint64_t frame, int page, std::string_view words) {
  return "\fframe " + std::to_string(frame) + " page " + std::to_string(page) +
         "\n" + std::string(words);
}

std::string PageTextLog::open(const std::string& path) {
  // Closes a file left from an earlier open before its descriptor is overwritten.
  finish();
  failed_ = false;
  error_.clear();
  fd_ = create_output(path);
  if (fd_ < 0) return error_ = system_reason(errno);
  return "";
}

OutputEvent PageTextLog::record(uint64_t frame, int page,
                                std::string_view words) {
  if (fd_ < 0 || failed_) return OutputEvent::none;
  const std::string text = page_text_record(frame, page, words);
  const WriteResult written = write_fully(
      fd_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (written.error == 0) return OutputEvent::none;
  failed_ = true;
  error_ = system_reason(written.error);
  return OutputEvent::failed;
}

std::string PageTextLog::finish() {
  // The flush is empty because record holds nothing back.
  return finish_output(fd_, failed_, error_, [] {});
}

}  // namespace host
