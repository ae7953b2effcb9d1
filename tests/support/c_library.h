// Which C library's math functions the tests run on. Results that go through sin, cos, tan, exp,
// log or pow are exact for one C library, and mingw-w64's (Windows) differs from glibc's in the
// last bits of some of them; such tests record a result for each.
#pragma once

#if defined(_WIN32)
constexpr bool MINGW_C_LIBRARY = true;
#else
constexpr bool MINGW_C_LIBRARY = false;
#endif
