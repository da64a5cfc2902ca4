/*
 * Events are copied back to back into one block of memory, and the CLAP input and output tables
 * built in the constructor reach them through captureless lambdas.
 */
#include "plugins/clap/ClapEventList.h"

#include <cstring>

namespace Virodad::Clap
{
ClapEventList::ClapEventList()
{
    // Both tables keep this object's address, so they stay valid only while the list remains where
    // it was constructed.
    input.ctx = this;
    input.size = [] (const clap_input_events_t* list) -> uint32_t {
        return static_cast<const ClapEventList*> (list->ctx)->size();
    };
    input.get = [] (const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t* {
        return static_cast<const ClapEventList*> (list->ctx)->get (index);
    };
    output.ctx = this;
    output.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* event) -> bool {
        if (event == nullptr || event->size < sizeof (clap_event_header_t))
            return false;
        return static_cast<ClapEventList*> (list->ctx)->append (*event);
    };
}

void ClapEventList::allocate (size_t bytes, size_t maxEvents)
{
    // Rounds up to whole aligned units: with a 16-byte unit, 100 bytes take 7 units and arenaBytes
    // becomes 112.
    arena.assign ((bytes + sizeof (std::max_align_t) - 1) / sizeof (std::max_align_t), {});
    arenaBytes = arena.size() * sizeof (std::max_align_t);
    offsets.assign (maxEvents, 0);
    clear();
}

void ClapEventList::clear() noexcept
{
    count = 0;
    usedBytes = 0;
}

bool ClapEventList::append (const clap_event_header_t& event) noexcept
{
    const size_t bytes = event.size;
    // usedBytes does not exceed arenaBytes, so the subtraction cannot wrap.
    if (count >= offsets.size() || bytes < sizeof (clap_event_header_t) || bytes > arenaBytes - usedBytes)
        return false;
    // Each event starts 8-byte aligned: CLAP events hold doubles and pointers.
    const size_t start = usedBytes;
    // A 20-byte event pads to 24, so the next one starts at offset 24.
    const size_t padded = (bytes + 7) & ~size_t (7);
    std::memcpy (reinterpret_cast<char*> (arena.data()) + start, &event, bytes);
    offsets[count++] = (uint32_t)start;
    usedBytes = std::min (arenaBytes, start + padded);
    return true;
}

const clap_event_header_t* ClapEventList::get (uint32_t index) const noexcept
{
    if (index >= count)
        return nullptr;
    // Points into the arena, so the event is overwritten by appends that follow a clear().
    return reinterpret_cast<const clap_event_header_t*> (reinterpret_cast<const char*> (arena.data()) + offsets[index]);
}
} // namespace Virodad::Clap
