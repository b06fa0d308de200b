/*
 * Turns a finished run's counters into one line of JSON, built whole in memory and handed to the
 * file writer as a single block.
 */
#include "platform/host/run_report.h"

#include "platform/host/output_file.h"

namespace host {

std::string report_json(const RunReport& r) {
  // Nothing needs escaping: the values are numbers and two fixed words.
  return std::string("{\"ended\": \"") +
         (r.ended == RunEnd::exit ? "exit" : "switched-off") +
         "\", \"exit_code\": " + std::to_string(r.exit_code) +
         ", \"frames\": " + std::to_string(r.frames) +
         ", \"timer_interrupts\": " + std::to_string(r.timer_interrupts) +
         ", \"bios_ticks\": " + std::to_string(r.bios_ticks) + "}\n";
}

std::string write_report(const std::string& path, const RunReport& report) {
  const std::string text = report_json(report);
  return write_whole_file(
      path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace host
