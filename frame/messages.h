// The console texts of the frame and the checks, in the form DOS function 09h
// prints: every byte up to the first '$'. Line ends are LF then CR. The
// banner, the greeting and the farewell are the (content/content.h).
#pragma once

namespace frame {

inline constexpr char mouse_error_message[] =
    "ERR001: No mouse driver detected !\n\r$";
inline constexpr char vga_error_message[] =
    "ERR002: No VGA card detected !\n\r$";
inline constexpr char cpu_error_message[] =
    "ERR003: No 386 processor or higher detected !\n\r$";
inline constexpr char v86_error_message[] =
    "ERR004: Your system is already in V86 mode !\n\r$";
inline constexpr char memory_error_message[] =
    "ERR005: Not enough memory to run this program !\n\r$";
inline constexpr char success_message[] = "Everything is OK !\n\r$";

inline constexpr char module_file_name[] = "tormiel.mo4";

}  // namespace frame
