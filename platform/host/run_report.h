// How a run ended, as the JSON file of --report.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class RunEnd { exit, switched_off };

struct RunReport {
  RunEnd ended = RunEnd::switched_off;
  uint8_t exit_code = 0;          // the program's, after an exit; else 0
  uint64_t frames = 0;            // retraces the machine went through
  uint64_t timer_interrupts = 0;  // IRQ 0 deliveries
  uint32_t bios_ticks = 0;        // the BIOS tick count at 0040:006Ch
};

// One line: {"ended": "exit", "exit_code": 0, "frames": 70, ...}
std::string report_json(const RunReport& report);

// Writes the whole file or nothing (a partial file is removed); returns ""
// or the reason.
std::string write_report(const std::string& path, const RunReport& report);

}  // namespace host
