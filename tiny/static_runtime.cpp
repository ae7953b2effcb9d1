// korvex-tiny's share of a static C++ run-time (Windows).
// The default terminate handler names the exception it reports, and so brings the whole
// demangler (some 45 KB) into a static link; korvex-tiny never ends by an uncaught exception on
// purpose, and when it does it simply aborts.
// The run-time's own helpers that throw the standard exceptions build those exceptions from
// strings, and so bring in both of its string implementations, their formatting and, through
// them, the random device (some 50 KB). Defined here, they come from nowhere else: a request
// too large to satisfy is what the library already handles as out of memory, and every other
// one of them would be a fault of the program, which ends it.
// mingw's own printf, which its headers choose for C++ without asking, carries its float and
// wide-character conversions into the program (some 20 KB); korvex-tiny prints whole numbers
// and text alone, which the system's C library (msvcrt.dll, nothing in the file) prints alike.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc() {
    throw std::bad_alloc();
}
void __throw_bad_array_new_length() {
    throw std::bad_alloc();
}
void __throw_length_error(const char*) {
    throw std::bad_alloc();
}
void __throw_bad_cast() {
    std::abort();
}
void __throw_bad_typeid() {
    std::abort();
}
void __throw_bad_exception() {
    std::abort();
}
void __throw_logic_error(const char*) {
    std::abort();
}
void __throw_range_error(const char*) {
    std::abort();
}
void __throw_domain_error(const char*) {
    std::abort();
}
void __throw_out_of_range(const char*) {
    std::abort();
}
void __throw_runtime_error(const char*) {
    std::abort();
}
void __throw_overflow_error(const char*) {
    std::abort();
}
void __throw_underflow_error(const char*) {
    std::abort();
}
void __throw_invalid_argument(const char*) {
    std::abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
    std::abort();
}
void __throw_system_error(int) {
    std::abort();
}
void __throw_bad_function_call() {
    std::abort();
}
} // namespace std

// The system C library's functions, by their own names (the headers' names lead to mingw's).
extern "C" int system_vfprintf(void* stream, const char* format, va_list arguments)
    __asm__("vfprintf");
extern "C" int system_vsnprintf(char* text, size_t size, const char* format, va_list arguments)
    __asm__("_vsnprintf");

extern "C" int __mingw_vfprintf(void* stream, const char* format, va_list arguments) {
    return system_vfprintf(stream, format, arguments);
}

extern "C" int __mingw_vsnprintf(char* text, size_t size, const char* format,
                                 va_list arguments) {
    if (size == 0) return 0;
    int written = system_vsnprintf(text, size, format, arguments);
    // The system's version leaves a text that fills the room without its terminating zero.
    text[size - 1] = '\0';
    return written < 0 ? static_cast<int>(size) : written;
}

// The thread primitives that the run-time's exception support asks for (a lock around its
// emergency memory, a key and a one-time start for its per-thread records), over Windows' own:
// otherwise they come with the whole POSIX thread library (some 21 KB). korvex-tiny's threads
// are its main thread and the output thread, which never throws; the locks are never held for
// long, so a lock that yields while another thread holds it is enough.
extern "C" {
__declspec(dllimport) unsigned long __stdcall TlsAlloc();
__declspec(dllimport) void* __stdcall TlsGetValue(unsigned long index);
__declspec(dllimport) int __stdcall TlsSetValue(unsigned long index, void* value);
__declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);
}

namespace {
// A lock word: 1 while held; anything else (0, or the -1 of a statically made lock) is free.
constexpr intptr_t HELD = 1;
} // namespace

extern "C" int pthread_mutex_init(intptr_t* lock, const void*) {
    __atomic_store_n(lock, 0, __ATOMIC_RELEASE);
    return 0;
}

extern "C" int pthread_mutex_destroy(intptr_t*) {
    return 0;
}

extern "C" int pthread_mutex_lock(intptr_t* lock) {
    for (;;) {
        intptr_t seen = __atomic_load_n(lock, __ATOMIC_RELAXED);
        if (seen != HELD &&
            __atomic_compare_exchange_n(lock, &seen, HELD, false, __ATOMIC_ACQUIRE,
                                        __ATOMIC_RELAXED))
            return 0;
        Sleep(0);
    }
}

extern "C" int pthread_mutex_unlock(intptr_t* lock) {
    __atomic_store_n(lock, 0, __ATOMIC_RELEASE);
    return 0;
}

// 0 before, 1 while `start` runs, 2 after.
extern "C" int pthread_once(long* once, void (*start)()) {
    long before = 0;
    if (__atomic_compare_exchange_n(once, &before, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_ACQUIRE)) {
        start();
        __atomic_store_n(once, 2, __ATOMIC_RELEASE);
        return 0;
    }
    while (__atomic_load_n(once, __ATOMIC_ACQUIRE) != 2)
        Sleep(0);
    return 0;
}

// A thread's records are left to the process's end: only the main thread makes any.
extern "C" int pthread_key_create(unsigned* key, void (*)(void*)) {
    unsigned long index = TlsAlloc();
    if (index == 0xFFFFFFFFul) return 11; // EAGAIN
    *key = static_cast<unsigned>(index);
    return 0;
}

extern "C" void* pthread_getspecific(unsigned key) {
    return TlsGetValue(key);
}

extern "C" int pthread_setspecific(unsigned key, const void* value) {
    return TlsSetValue(key, const_cast<void*>(value)) ? 0 : 22; // EINVAL
}
