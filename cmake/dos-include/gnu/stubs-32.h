/* Empty on purpose. The DOS program borrows the C++ library's headers for
   <cstdint> and <array> from the 32-bit multilib, whose configuration
   includes the C library's features.h and, through it, this file, which
   lists C library functions missing from 32-bit Linux. The DOS program links
   no C library at all. */
