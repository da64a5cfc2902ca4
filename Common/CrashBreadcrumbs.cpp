/*
 * Keeps the latest activity lines in a fixed ring of slots. One counter of all lines ever stored
 * gives both the next slot to write and, for the two readers, the oldest slot still held. Texts
 * are cut by bytes when stored; the reader that builds strings trims a broken last character,
 * while the raw copy leaves it in.
 */
#include "Common/CrashBreadcrumbs.h"

#include <atomic>
#include <cstring>

namespace CrashReporter
{
namespace
{
BreadcrumbSlot slots[breadcrumbSlotCount]{};
std::atomic<std::uint32_t> slotCounter{0};

// Bounded length of the text's UTF-8 bytes, without copying them.
std::size_t cutLength (const char* utf8) noexcept
{
    std::size_t n = 0;
    while (n < (std::size_t)breadcrumbMaxBytes && utf8[n] != 0)
        ++n;
    return n;
}

// A cut may end inside a multi-byte character; drop such a tail when reading.
std::size_t completeUtf8Length (const char* text, std::size_t length) noexcept
{
    // Steps back over continuation bytes to the last lead byte. If 159 bytes end in the first two
    // of a three-byte character, need is 3 but only 2 are there, so 157 is returned.
    std::size_t lead = length;
    while (lead > 0 && (((unsigned char)text[lead - 1]) & 0xc0) == 0x80)
        --lead;
    if (lead == 0)
        return 0;

    const auto b = (unsigned char)text[lead - 1];
    const std::size_t need = b < 0x80 ? 1 : (b >= 0xf0 ? 4 : (b >= 0xe0 ? 3 : 2));
    return (length - (lead - 1) >= need) ? length : lead - 1;
}

bool slotHolds (const BreadcrumbSlot& slot, const char* utf8, std::size_t length) noexcept
{
    // The length must come from cutLength, which keeps the index inside the slot. The check for
    // the ending zero stops "Play" from matching a stored "Playback".
    return std::memcmp (slot.text, utf8, length) == 0 && slot.text[length] == 0;
}
} // namespace

void addBreadcrumb (const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    const auto length = cutLength (utf8);
    const auto now = juce::Time::currentTimeMillis();

    const auto c = slotCounter.load();
    // With nothing stored there is no newest slot, and c - 1 would wrap.
    if (c != 0)
    {
        auto& newest = slots[(c - 1) % breadcrumbSlotCount];
        if (slotHolds (newest, utf8, length))
        {
            newest.timeMs = now;
            return;
        }
    }

    // fetch_add returns the count before this line, so each call claims its own number.
    auto& slot = slots[slotCounter.fetch_add (1) % breadcrumbSlotCount];
    // Clears what a longer earlier text left behind and supplies the ending zero.
    std::memset (slot.text, 0, sizeof (slot.text));
    std::memcpy (slot.text, utf8, length);
    slot.timeMs = now;
}

juce::StringArray recentBreadcrumbs()
{
    juce::StringArray lines;
    const auto c = slotCounter.load();
    if (c == 0)
        return lines;

    const auto n = juce::jmin (c, (std::uint32_t)breadcrumbSlotCount);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // After 30 lines n is 24, so reading starts at slot 6, the oldest, and ends at slot 5.
        const auto& slot = slots[(i + c - n) % breadcrumbSlotCount];
        char text[breadcrumbMaxBytes + 1];
        std::memcpy (text, slot.text, sizeof (text));
        text[breadcrumbMaxBytes] = 0;
        const auto length = completeUtf8Length (text, std::strlen (text));
        lines.add (juce::Time (slot.timeMs).toString (false, true, true, true) + "  " +
                   juce::String::fromUTF8 (text, (int)length));
    }
    return lines;
}
} // namespace CrashReporter

namespace CrashReporter
{
// Uses only an atomic load and memory copies; out needs room for breadcrumbSlotCount slots.
int copyBreadcrumbSlots (BreadcrumbSlot* out) noexcept
{
    const auto c = slotCounter.load();
    const auto n = c < (std::uint32_t)breadcrumbSlotCount ? c : (std::uint32_t)breadcrumbSlotCount;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        std::memcpy (&out[i], &slots[(i + c - n) % breadcrumbSlotCount], sizeof (BreadcrumbSlot));
        out[i].text[breadcrumbMaxBytes] = 0;
    }
    return (int)n;
}
} // namespace CrashReporter
