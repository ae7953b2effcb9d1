// Whether this test build runs under the address or thread sanitizer, where a program runs ten to
// thirty times slower. Exhaustive tests take every case in the plain build and an even sample of
// them here (SANITIZED_STEP apart, each pass starting one further), so that the sanitizers still
// watch every kind of case within the time a CI run has.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

constexpr size_t SANITIZED_STEP = SANITIZED ? 4 : 1;
