#include "platform/host/run_report.h"

#include <cstdio>

namespace host {

std::string report_json(const RunReport& r) {
  return std::string("{\"ended\": \"") +
         (r.ended == RunEnd::Exit ? "exit" : "switched-off") +
         "\", \"exit_code\": " + std::to_string(r.exit_code) +
         ", \"frames\": " + std::to_string(r.frames) +
         ", \"timer_interrupts\": " + std::to_string(r.timer_interrupts) +
         ", \"bios_ticks\": " + std::to_string(r.bios_ticks) + "}\n";
}

std::string write_report(const std::string& path, const RunReport& report) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "cannot write the report " + path;
  const std::string text = report_json(report);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) return "cannot write the report " + path;
  return "";
}

}  // namespace host
