// The causes a call may fail for, in words.
#include "korvex/korvex.h"

// Gives a fixed text for each error code, with the accepted range where a value was refused.
extern "C" const char* korvex_error_text(korvex_error error) {
    switch (error) {
    case KORVEX_OK:
        return "no error";
    case KORVEX_ERROR_NULL:
        return "a song, player or record was not given";
    case KORVEX_ERROR_RECORD_SIZE:
        return "an options record of size 0";
    case KORVEX_ERROR_RATE:
        return "output rate out of range (8000..192000 Hz)";
    case KORVEX_ERROR_INTERPOLATION:
        return "unknown interpolation (none, linear or cubic)";
    case KORVEX_ERROR_GAIN:
        return "gain out of range (-60..24 dB)";
    case KORVEX_ERROR_SEPARATION:
        return "stereo separation out of range (0..100 %)";
    case KORVEX_ERROR_CHANNEL:
        return "no such channel";
    case KORVEX_ERROR_VOLUME:
        return "channel volume out of range (0..1)";
    case KORVEX_ERROR_INSTRUMENT:
        return "no such instrument or sample";
    case KORVEX_ERROR_PATTERN:
        return "no such pattern or row";
    case KORVEX_ERROR_MEMORY:
        return "out of memory";
    case KORVEX_ERROR_SLOT:
        return "no such slot (1..19)";
    }
    // Reached only for a value that matches no case, such as a number the caller cast into the
    // enum.
    return "unknown error";
}
