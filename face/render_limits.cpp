// The check of a render's length against one WAV file.
#include "face/render_limits.h"

#include <cstdio>

bool render_seconds_fit(double seconds, std::string& error) {
    if (seconds <= RENDER_MAX_SECONDS) return true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "--seconds %g does not fit one WAV file: a render holds at most %.0f seconds "
                  "of song time",
                  seconds, RENDER_MAX_SECONDS);
    error = text;
    return false;
}
