// A MOD pattern cell in the song model's terms.
#include "module/mod_cells.h"

#include <cstdlib>

#include "module/mod_layout.h"

namespace {

constexpr uint8_t NO_EFFECT = 0;

// The effect and parameter that play as ProTracker plays `effect` with `param`. ProTracker
// keeps no parameter of its own for the slides an XM module continues with a parameter of 0,
// so those do nothing here; panning counts from the left; the rest keep their numbers.
void map_effect(uint8_t effect, uint8_t param, Cell& cell) {
    uint8_t x = param >> 4;
    uint8_t y = param & 0x0F;
    cell.effect = effect;
    cell.param = param;
    switch (effect) {
    case MOD_PORTA_UP:
    case MOD_PORTA_DOWN:
    case MOD_VOLUME_SLIDE:
        if (param == 0) cell.effect = NO_EFFECT;
        break;
    case MOD_TONE_PORTA_VOLUME_SLIDE: // the portamento goes on alone
        if (param == 0) cell.effect = MOD_TONE_PORTA;
        break;
    case MOD_VIBRATO_VOLUME_SLIDE: // the vibrato goes on alone
        if (param == 0) cell.effect = MOD_VIBRATO;
        break;
    case MOD_SET_VOLUME: // ProTracker sets 64 at most
        if (param > MOD_MAX_SAMPLE_VOLUME) cell.param = MOD_MAX_SAMPLE_VOLUME;
        break;
    case MOD_SET_PANNING: // counted from the left, which the mixer hears at 255
        cell.param = static_cast<uint8_t>(PANNING_LEFT - param);
        break;
    case MOD_EXTENDED:
        if (x == MOD_COARSE_PANNING) { // y * 16, likewise mirrored
            cell.effect = MOD_SET_PANNING;
            cell.param = static_cast<uint8_t>(PANNING_LEFT - y * 16);
            break;
        }
        // The Amiga's output filter has nothing to act on here.
        if (x == MOD_FILTER || (y == 0 && (x == MOD_FINE_PORTA_UP || x == MOD_FINE_PORTA_DOWN ||
                                           x == MOD_FINE_VOLUME_UP || x == MOD_FINE_VOLUME_DOWN)))
            cell.effect = NO_EFFECT;
        break;
    case MOD_SET_SPEED:
        // Speed 0 stops the song in some players and races it in others: nothing here.
        if (param == 0) cell.effect = NO_EFFECT;
        break;
    default:
        break;
    }
    if (cell.effect == NO_EFFECT && effect != NO_EFFECT) cell.param = 0;
}

} // namespace

uint8_t mod_note(int period) {
    if (period == 0) return 0;
    int nearest = 0;
    for (int k = 1; k < MOD_PERIOD_NOTES; ++k)
        if (std::abs(MOD_PERIODS[k] - period) < std::abs(MOD_PERIODS[nearest] - period))
            nearest = k;
    return static_cast<uint8_t>(MOD_FIRST_NOTE + nearest);
}

Cell mod_cell(const uint8_t* bytes, int sample_count) {
    Cell cell{};
    cell.note = mod_note((bytes[0] & 0x0F) << 8 | bytes[1]);
    int sample = (bytes[0] & 0xF0) | bytes[2] >> 4;
    cell.instrument = sample <= sample_count ? static_cast<uint8_t>(sample) : 0;
    map_effect(bytes[2] & 0x0F, bytes[3], cell);
    return cell;
}
