#pragma once

// The tooltips of an instrument panel's filter and amplitude envelope knobs
// (attack, decay, sustain, release), shared by the panels that show both.
namespace EnvelopeKnobTips
{
inline constexpr const char* filter[4] = {
    "Filter envelope attack - how quickly the filter opens when a key is pressed. Short = instant brightness; long = slow brighten.",
    "Filter envelope decay - how quickly the filter settles after attack. Short = plucky; long = sustained brightness.",
    "Filter envelope sustain - filter level while holding a key. Lower values = filter closes while note is held.",
    "Filter envelope release - how quickly the filter closes after release. Short = cuts quickly; long = slow fade."};
inline constexpr const char* amp[4] = {
    "Amp attack - how quickly sound reaches full volume. Short = punchy; long = pad-like fade in.",
    "Amp decay - how quickly volume drops after attack. Short = percussive; long = sustained.",
    "Amp sustain - volume level while holding a key. 0 = dies away; 1 = full volume.",
    "Amp release - how quickly sound fades after releasing a key. Short = tight; long = spacious tail."};
} // namespace EnvelopeKnobTips
