/*
 * Links modulation to the parameters of a plug-in. bind() creates one value slot and one target
 * per parameter, the flag methods edit a private copy and publish it, and on the render side
 * readBaseValues and applyValues work only while a plug-in is bound and a flag is on. Targets hold
 * addresses of slots, so replaced slot storage is retired and freed later, not at once. The atomic
 * plugin pointer is the gate: cleared before the slots change, set again when they are complete.
 */
#include "engine/VstModulationBridge.h"

#include "Common/RenderPathGuard.h"
#include "engine/publication/EngineControls.h"

#include <algorithm>

VstModulationBridge::~VstModulationBridge()
{
    // Anyone still holding the token sees false before the members below it go away.
    aliveToken->store (false);
    aliveToken.reset();
    // The rest goes in reverse order of declaration: targets first, the
    // value slots last.
}

void VstModulationBridge::bind (juce::AudioProcessor* pluginToBind)
{
    Virodad::warnIfOnRenderPath ("VstModulationBridge::bind");

    if (pluginToBind == nullptr)
    {
        unbind();
        return;
    }

    // A rebind must not leave the render reading slots that are being moved.
    plugin.store (nullptr, std::memory_order_release);

    const auto& parameters = pluginToBind->getParameters();
    const auto n = static_cast<size_t> (parameters.size());

    retireValues();
    // The slots get their final size before addresses are taken below. Resizing values afterwards
    // would leave every target pointing to freed memory.
    values.assign (n, 0.0f);
    targets.clear();
    targets.reserve (n);

    for (size_t i = 0; i < n; ++i)
    {
        values[i] = parameters[(int)i]->getValue();
        // The id is the prefix followed by the parameter index, so it depends on the plug-in's
        // parameter order.
        targets.push_back ({juce::String (targetPrefix) + juce::String ((int)i), &values[i], 0.0f, 1.0f, nullptr, 0});
    }

    editingFlags.reset();
    // All flags start at 0, so a fresh binding writes nothing to the plug-in until flags are
    // published.
    publishEmptyFlags ((int)n);
    // Stored last with release; it pairs with the acquire in flaggedRange, so a thread that sees
    // the plug-in also sees the filled slots.
    plugin.store (pluginToBind, std::memory_order_release);
}

void VstModulationBridge::unbind()
{
    Virodad::warnIfOnRenderPath ("VstModulationBridge::unbind");
    plugin.store (nullptr, std::memory_order_release);
    retireValues();
    targets.clear();
    editingFlags.reset();
    publishEmptyFlags (0);
}

void VstModulationBridge::retireValues()
{
    // All allocation first, so that the move cannot fail half-way.
    retiredValues.reserve (retiredValues.size() + 1);

    // Without a provider there is no block count to date by, so 0 is stored and a size limit takes
    // the place of age.
    const uint64_t now = blocksCompletedProvider ? blocksCompletedProvider() : 0;
    // Moving a vector hands over its buffer, so old slot addresses stay valid until the retired
    // entry is erased.
    if (values.capacity() > 0)
        retiredValues.push_back ({std::move (values), now});
    values = {};

    // With a provider, entries go once their age allows it; without one, only the newest
    // undatedRetiredLimit are kept.
    if (blocksCompletedProvider)
        std::erase_if (retiredValues,
                       [now] (const RetiredValues& r) { return hasRetireExpired (r.retiredAtBlock, now); });
    else if (retiredValues.size() > undatedRetiredLimit)
        retiredValues.erase (retiredValues.begin(), retiredValues.end() - (std::ptrdiff_t)undatedRetiredLimit);
}

// Returns true while retired storage remains, meaning another call is needed. Without a provider
// nothing is freed here.
bool VstModulationBridge::drainRetiredValues()
{
    Virodad::warnIfOnRenderPath ("VstModulationBridge::drainRetiredValues");

    if (retiredValues.empty())
        return false;
    if (!blocksCompletedProvider)
        return true;

    const auto now = blocksCompletedProvider();
    std::erase_if (retiredValues, [now] (const RetiredValues& r) { return hasRetireExpired (r.retiredAtBlock, now); });
    return !retiredValues.empty();
}

void VstModulationBridge::publishEmptyFlags (int count)
{
    auto set = std::make_shared<ActiveFlagSet>();
    set->flags.assign ((size_t)std::max (count, 0), 0);
    set->activeCount = 0;
    activeFlags.publish (std::move (set), blocksCompletedProvider);
}

void VstModulationBridge::beginFlagEdit()
{
    auto edit = std::make_shared<ActiveFlagSet>();

    // Starts from the published flags, so a caller sets only what changes. Working on a copy
    // leaves the published set untouched for its readers.
    if (const auto published = activeFlags.readForMessageThread())
    {
        edit->flags = published->flags;
        edit->activeCount = published->activeCount;
    }
    else
    {
        edit->flags.assign (values.size(), 0);
    }

    editingFlags = std::move (edit);
}

void VstModulationBridge::setFlag (int index, int value)
{
    // Ignored without an open edit or with an index outside the flags, so beginFlagEdit has to
    // come first.
    if (editingFlags == nullptr || index < 0 || (size_t)index >= editingFlags->flags.size())
        return;

    editingFlags->flags[(size_t)index] = static_cast<uint8_t> (value);
}

void VstModulationBridge::publishActiveFlags()
{
    if (editingFlags == nullptr)
        return;

    // Counted afresh from the flags; the render side relies on 0 here to skip all work.
    editingFlags->activeCount =
        (int32_t)std::count_if (editingFlags->flags.begin(), editingFlags->flags.end(), [] (uint8_t f) { return f != 0; });
    activeFlags.publish (std::move (editingFlags), blocksCompletedProvider); // leaves no edit open
}

namespace
{
// The bound plug-in and the flags, with the count both sides cover; 0 when
// there is nothing to do.
size_t flaggedRange (const VstModulationBridge& bridge, juce::AudioProcessor*& plugin,
                     const VstModulationBridge::ActiveFlagSet*& set) noexcept
{
    plugin = bridge.plugin.load (std::memory_order_acquire);
    set = bridge.activeFlags.readForAudio();
    if (plugin == nullptr || set == nullptr || set->activeCount == 0)
        return 0;
    // The three sizes can differ for a while, so the smallest bounds the loop: 10 slots, 8
    // parameters and 10 flags give 8.
    return std::min ({bridge.values.size(), (size_t)plugin->getParameters().size(), set->flags.size()});
}
} // namespace

void VstModulationBridge::readBaseValues() noexcept
{
    juce::AudioProcessor* p = nullptr;
    const ActiveFlagSet* set = nullptr;
    if (flaggedRange (*this, p, set) > 0)
        snapshotPluginParameters (values, *p, set->flags);
}

void VstModulationBridge::applyValues() noexcept
{
    juce::AudioProcessor* p = nullptr;
    const ActiveFlagSet* set = nullptr;
    // Parameters whose flag is 0 are not written, which leaves them to the plug-in and its editor.
    const size_t n = flaggedRange (*this, p, set);
    for (size_t i = 0; i < n; ++i)
        if (set->flags[i] != 0)
            p->getParameters()[(int)i]->setValue (values[i]);
}
