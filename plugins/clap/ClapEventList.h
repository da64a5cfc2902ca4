#pragma once

// A bounded CLAP event list: events copied into a byte arena with an offset
// table. Sized once (prepareToPlay); appending and clearing never allocate,
// so the audio thread can fill and drain it. What does not fit is refused.

#include "plugins/clap/ClapAbi.h"

#include <vector>

namespace Virodad::Clap
{
class ClapEventList
{
public:
    static constexpr size_t defaultArenaBytes = 65536;
    static constexpr size_t defaultMaxEvents = 2048;

    ClapEventList();

    void allocate (size_t arenaBytes = defaultArenaBytes, size_t maxEvents = defaultMaxEvents);
    void clear() noexcept;

    // Copies the event (header.size bytes). False when the list is full or
    // the event does not fit the arena's free space.
    bool append (const clap_event_header_t& event) noexcept;

    uint32_t size() const noexcept { return (uint32_t)count; }
    const clap_event_header_t* get (uint32_t index) const noexcept;

    const clap_input_events_t* asInput() const noexcept { return &input; }
    const clap_output_events_t* asOutput() const noexcept { return &output; }

private:
    std::vector<std::max_align_t> arena; // aligned storage for the copied events
    std::vector<uint32_t> offsets;
    size_t arenaBytes = 0;
    size_t count = 0;
    size_t usedBytes = 0;
    clap_input_events_t input;
    clap_output_events_t output;
};
} // namespace Virodad::Clap
