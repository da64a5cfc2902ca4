/*
 * Turns the tracks' stored targets into checked routes and sorts the occupied slots into render
 * stages. After clear, the endpoints must be filled before an id can be resolved, and
 * addTrackSources must collect extra outputs, sidechains and MIDI edges before the steps that
 * resolve them. Audio routes and sidechains share one `reach` table, and a link that would close a
 * loop is refused, so when two links conflict the one added first wins. MIDI edges are weighed
 * last against that table. buildStages then assigns levels and may still drop links, so
 * rebuildBusTargetMask has to follow it for the mask to match the final lists.
 */
#include "engine/routing/EngineRouting.h"

#include "engine/BeatsEngine.h"
#include "engine/beats/KitBeatsEngine.h"
#include "engine/Track.h"

#include <algorithm>

namespace Virodad
{
namespace
{
// The value of Track::kind that marks a bus track.
constexpr int busKindOfTrack = 3;
constexpr int maxDrumRowOutputs = 24;
constexpr int maxInstrumentAuxOutputs = 64;
constexpr int maxInstrumentGroups = 16;
constexpr int maxMidiTargets = 128;

// Looks only at the bus kinds; channel counts and layout ids play no part. Stereo into a kind 2
// master gives stereoToMultichannel, while two kind 2 buses need no conversion even if their
// layouts differ.
uint8_t conversionFor (const BusFormat& source, const BusFormat& target) noexcept
{
    if (target.busKind == 2)
        return source.busKind == 2 ? EngineRouting::noConversion : EngineRouting::stereoToMultichannel;
    if (source.busKind == 2)
        return EngineRouting::multichannelToStereo;
    if (source.busKind == 0 && target.busKind == 1)
        return EngineRouting::formatlessToStereo;
    return EngineRouting::noConversion;
}
} // namespace

// Resets the tables for a new build but leaves `master` alone, because it is set beforehand and
// the routes copy its format. Extra sources, sidechains, MIDI edges and bus tracks keep their old
// contents: only their counts go to zero, so nothing may read past a count.
void EngineRouting::clear() noexcept
{
    // Field by field: a whole temporary routing would not fit a thread's stack comfortably.
    for (auto& list : routeLists)
        list = RouteList{};
    extraSourceCount = 0;
    sidechainCount = 0;
    midiEdgeCount = 0;
    endpoints.fill (Endpoint{});
    busTrackCount = 0;
    sidechainSourceMask = {};
    deviceInputsInUse = 0;
    renderOrderCount = 0;
    // -1 marks a slot that is not in the render order; 0 would read as the first position.
    orderIndex.fill (-1);
    level.fill (-1);
    for (auto& stage : stages)
        stage.count = 0;
    stageCount = 0;
    directReach.fill (TrackSet{});
    reach.fill (TrackSet{});
    counters = Counters{};
    latency = LatencyPlan{};
    busTargetMask = {};
}

// Counts the matches instead of stopping at the first, so an id shared by two tracks resolves to
// neither of them. The caller gets the same -1 for missing, shared and own ids; addRoute does its
// own scan because it counts those cases apart.
int EngineRouting::resolveTrackId (int64_t id, int fromSlot) const noexcept
{
    if (id == RouteTargetId::master || id < -999999)
        return -1;

    int found = -1;
    int matches = 0;
    for (const auto& e : endpoints)
        if (e.trackId != 0 && (int64_t)e.trackId == id)
        {
            found = e.slot;
            ++matches;
        }

    if (matches != 1 || found < 0 || found == fromSlot)
        return -1;
    return found;
}

// The conversion is worked out here from the list's own format, so whatever the caller put in
// `entry.conversion` is overwritten. `list.format` must therefore be set before the first route is
// added.
bool EngineRouting::appendRoute (RouteList& list, RouteEntry entry) noexcept
{
    entry.conversion = conversionFor (list.format, entry.format);
    if (list.count >= maxRoutes)
    {
        // `full` makes a list count as one overflow, however many routes are refused after the
        // 64th.
        if (!list.full)
            ++counters.overflows;
        list.full = true;
        return false;
    }
    list.entries[(size_t)list.count++] = entry;
    return true;
}

void EngineRouting::appendDefaultRoute (RouteList& list) noexcept
{
    appendRoute (list, {toMaster, 0, 1.0f, master, noConversion});
}

// Does not look for loops itself: callers first make sure that `to` does not already reach `from`.
// For example, if 1 feeds 2 and connect (2, 3) is called, `gained` is 3 plus all that 3 reaches,
// and both 2 and 1 receive it, 1 because its set already holds 2.
void EngineRouting::connect (int from, int to) noexcept
{
    // Keeps `reach` closed: everything that reaches `from` now reaches `to` and beyond.
    directReach[(size_t)from].set (to);
    TrackSet gained = reach[(size_t)to];
    gained.set (to);
    for (int x = 0; x < maxTracks; ++x)
        if (x == from || reach[(size_t)x].test (from))
            reach[(size_t)x] |= gained;
}

// Returns true only when an entry was really added, which callers use to decide whether a source
// has a route at all. Each refusal raises one counter, except that a full list counts just its
// first.
bool EngineRouting::addRoute (int fromSlot, int64_t targetId, float gain, RouteList& list) noexcept
{
    // Stored levels outside 0 to 1 are limited, so a route can attenuate but never boost.
    const float g = std::clamp (gain, 0.0f, 1.0f);

    if (targetId == RouteTargetId::master)
        return appendRoute (list, {toMaster, 0, g, master, noConversion});

    if (targetId < -999999)
    {
        // Undoes the id encoding: -1000002 becomes 1000002 - 1000000 = 2, the third output pair.
        // The result has to fit the 32-bit `target` field.
        const int64_t output = -targetId + RouteTargetId::firstDeviceOutput;
        if (output < 0 || output > (int64_t)std::numeric_limits<int32_t>::max())
        {
            ++counters.unresolved;
            return false;
        }
        return appendRoute (list, {toDeviceOutput, (int32_t)output, g, BusFormat{}, noConversion});
    }

    int matches = 0;
    int slot = -1;
    for (const auto& e : endpoints)
        if (e.trackId != 0 && (int64_t)e.trackId == targetId)
        {
            slot = e.slot;
            ++matches;
        }

    if (matches == 0 || slot < 0)
    {
        ++counters.unresolved;
        return false;
    }
    if (matches > 1)
    {
        ++counters.ambiguous;
        return false;
    }
    // Tested before the loop check because `reach` does not hold a slot's link to itself, so
    // `reaches` would not catch this case.
    if (slot == fromSlot)
    {
        ++counters.selfRoutes;
        return false;
    }
    // If 4 already feeds 7, even by way of other tracks, a route from 7 to 4 is refused here. The
    // outcome depends on the order in which routes are added.
    if (fromSlot >= 0 && fromSlot < maxTracks && reaches (slot, fromSlot))
    {
        ++counters.cycles;
        return false;
    }

    const auto& target = endpoints[(size_t)slot];
    if (!appendRoute (list, {target.isBus ? toBusTrack : toTrack, slot, g, target.format, noConversion}))
        return false;
    // Connected only after the entry is stored; otherwise a route refused by a full list would
    // still block later routes as if it existed.
    if (fromSlot >= 0 && fromSlot < maxTracks)
        connect (fromSlot, slot);
    return true;
}

// Only stores the ids. They are resolved later by addExtraSourceRoutes, so this can run before the
// tracks' own routes are known.
bool EngineRouting::addExtraSource (ExtraSourceKind kind, int slot, int outputIndex, const int64_t* targetIds,
                                    int count, bool alsoToMain, int64_t slotId) noexcept
{
    if (slot < 0 || slot >= maxTracks || targetIds == nullptr || count <= 0)
        return false;
    if (extraSourceCount >= maxExtraSources)
    {
        ++counters.overflows;
        return false;
    }

    auto& e = extraSources[(size_t)extraSourceCount++];
    e = ExtraSource{};
    e.kind = kind;
    e.trackSlot = slot;
    e.outputIndex = outputIndex;
    e.slotId = slotId;
    e.alsoToMain = alsoToMain;
    // Too many targets shorten the list and count once; the source itself is kept with its first
    // 64 ids.
    if (count > maxRoutes)
        ++counters.overflows;
    e.targetCount = std::min (count, maxRoutes);
    std::copy (targetIds, targetIds + e.targetCount, e.targetIds.begin());
    return true;
}

// `sourceTrack` stays -1 until resolveSidechains has found the source and checked it for loops.
bool EngineRouting::addTrackSidechain (int slot, int64_t slotKey, int64_t sourceId) noexcept
{
    if (slot < 0 || slot >= maxTracks || sourceId == 0)
        return false;
    if (sidechainCount >= maxSidechains)
    {
        ++counters.overflows;
        return false;
    }
    sidechains[(size_t)sidechainCount++] = {slot, slotKey, sourceId, -1, -1};
    return true;
}

bool EngineRouting::addInputSidechain (int slot, int64_t slotKey, int64_t sourceId, int inputChannel) noexcept
{
    if (slot < 0 || slot >= maxTracks || sourceId == 0)
        return false;
    if (sidechainCount >= maxSidechains)
    {
        ++counters.overflows;
        return false;
    }
    // An input without a channel is counted but still recorded, with -1 as its channel. The mask
    // has 32 bits, so channels from 32 up are recorded without a bit; shifting by 32 or more would
    // be undefined.
    if (inputChannel < 0)
        ++counters.unresolved;
    else if (inputChannel < 32)
        deviceInputsInUse |= 1u << inputChannel;
    sidechains[(size_t)sidechainCount++] = {slot, slotKey, sourceId, -1, std::max (-1, inputChannel)};
    return true;
}

bool EngineRouting::addMidiEdge (int from, int to) noexcept
{
    if (from < 0 || to < 0 || from >= maxTracks || to >= maxTracks || from == to)
        return false;
    // A repeated pair is reported as success without using a second entry, as several effects on
    // one track may send to the same target.
    for (int i = 0; i < midiEdgeCount; ++i)
        if (midiEdges[(size_t)i].from == from && midiEdges[(size_t)i].to == to)
            return true;
    if (midiEdgeCount >= maxMidiEdges)
        return false;
    midiEdges[(size_t)midiEdgeCount++] = {from, to, false};
    return true;
}

// Reads the route lists as they stand rather than `directReach`, so routes dropped by buildStages
// are gone from the result, and sidechain links, which `directReach` also holds, are not part of
// it.
TrackSet EngineRouting::routeTargetsOf (int slot) const noexcept
{
    TrackSet result;
    if (slot < 0 || slot >= maxTracks)
        return result;

    const auto& own = routeLists[(size_t)slot];
    for (int i = 0; i < own.count; ++i)
        if (own.entries[(size_t)i].toATrack())
            result.set (own.entries[(size_t)i].target);

    for (int s = 0; s < extraSourceCount; ++s)
        if (const auto& e = extraSources[(size_t)s]; e.trackSlot == slot)
            for (int i = 0; i < e.routes.count; ++i)
                if (e.routes.entries[(size_t)i].toATrack())
                    result.set (e.routes.entries[(size_t)i].target);
    return result;
}

bool EngineRouting::reaches (int from, int to) const noexcept
{
    return from >= 0 && from < maxTracks && reach[(size_t)from].test (to);
}

//==============================================================================
void EngineRouting::addEndpoints (const std::array<Track*, maxTracks>& tracks) noexcept
{
    // Empty slots get an endpoint too, with their slot number but a track id of 0, which the id
    // lookups skip.
    for (int slot = 0; slot < maxTracks; ++slot)
    {
        auto& e = endpoints[(size_t)slot];
        e.slot = slot;
        e.format = BusFormat{};
        if (const auto* track = tracks[(size_t)slot])
        {
            e.trackId = track->stateTrackId;
            e.occupied = true;
            e.isBus = track->kind == busKindOfTrack;
            if (e.isBus)
                busTracks[(size_t)busTrackCount++] = {track->stateTrackId, slot};
        }
    }
}

// Splits on the kind of id: a track source waits for resolveSidechains, while a device input is
// settled here and now.
void EngineRouting::addSidechainFor (int slot, int64_t slotKey, int64_t sourceId, const juce::String& sourceName,
                                     const InputTable* inputs) noexcept
{
    if (sourceId == 0)
        return;
    if (!RouteTargetId::isDeviceInput (sourceId))
    {
        addTrackSidechain (slot, slotKey, sourceId);
        return;
    }

    // The stored name is tried first, so the input is still found if its position in the table has
    // changed. Without a match the position comes from the id: -1003 gives -1000 + 1003 = 3.
    int index = inputs != nullptr && sourceName.isNotEmpty() ? inputs->names.indexOf (sourceName) : -1;
    if (index < 0 && RouteTargetId::firstDeviceInput - sourceId >= 0)
        index = (int)(RouteTargetId::firstDeviceInput - sourceId);

    // The position is then mapped through the channel table. If position 3 holds channel 6 the
    // result is 6; if the table ends before position 3 it stays 3.
    int channel = index;
    if (index >= 0 && inputs != nullptr && index < (int)inputs->channels.size())
        channel = inputs->channels[(size_t)index];
    addInputSidechain (slot, slotKey, sourceId, channel);
}

void EngineRouting::addExtraTargets (ExtraSourceKind kind, int slot, int outputIndex, const int64_t* targets,
                                     int count, int64_t slotId) noexcept
{
    // -1 among an extra output's targets means also to the track's main output.
    std::array<int64_t, maxRoutes> ids{};
    int kept = 0;
    bool alsoToMain = false;
    for (int i = 0; i < count; ++i)
    {
        if (targets[i] == RouteTargetId::none)
            alsoToMain = true;
        else if (kept < maxRoutes)
            ids[(size_t)kept++] = targets[i];
        else
            ++counters.overflows;
    }
    // A list holding nothing but -1 creates no extra source, so `alsoToMain` only matters next to
    // at least one real target.
    if (kept > 0)
        addExtraSource (kind, slot, outputIndex, ids.data(), kept, alsoToMain, slotId);
}

// Records what the track wants without resolving audio targets, so it can run for the slots in any
// order. Unlike most steps it is not noexcept, as the list of MIDI target names is allocated.
void EngineRouting::addTrackSources (int slot, const Track& track, const std::array<Track*, maxTracks>& tracks,
                                     const InputTable* inputs)
{
    if (const auto* beats = track.beatsEngine)
    {
        std::array<int64_t, maxRoutes> targets{};
        for (int row = 0; row < BeatsEngine::rowCount; ++row)
        {
            const int n = std::clamp (beats->copyDrumOutputTargets (row, targets.data(), maxRoutes), 0, maxRoutes);
            if (n > 0)
                addExtraTargets (drumRowOutput, slot, row, targets.data(), n, 0);
        }
    }

    if (track.hostedInstrument != nullptr)
    {
        // Outputs past the 64th are ignored without being counted. The targets of one output are
        // passed on whole, so addExtraTargets can count those that do not fit.
        const int auxCount = std::min ((int)track.instrumentAuxTargets.size(), maxInstrumentAuxOutputs);
        for (int i = 0; i < auxCount; ++i)
            if (const auto& targets = track.instrumentAuxTargets[(size_t)i]; !targets.empty())
                addExtraTargets (instrumentOutput, slot, i, targets.data(), (int)targets.size(), 0);
    }
    else if (auto* builtIn = track.builtInInstrument)
    {
        // Read into one array and copied to another because juce::int64 and int64_t are different
        // types on some platforms, and a pointer to one does not convert to the other. There is
        // room for 128 ids, though addExtraTargets keeps at most 64.
        std::array<juce::int64, 128> given{};
        std::array<int64_t, 128> targets{};
        const int groups = std::min (builtIn->getNumOutputGroups(), maxInstrumentGroups);
        for (int g = 0; g < groups; ++g)
        {
            const int n = std::clamp (builtIn->copyOutputTargets (g, given.data(), (int)given.size()), 0, 128);
            std::copy_n (given.begin(), n, targets.begin());
            if (n > 0)
                addExtraTargets (instrumentOutput, slot, g, targets.data(), n, 0);
        }
    }

    if (auto chain = track.effectChain.readForMessageThread())
    {
        for (const auto* fx : *chain)
            if (fx != nullptr && fx->sidechainSourceId != 0)
                addSidechainFor (slot, fx->serial, fx->sidechainSourceId, fx->sidechainSourceName, inputs);

        // Built-in effects that send their own output on to other targets.
        std::array<int64_t, maxRoutes> targets{};
        for (int i = 0; i < (int)chain->size(); ++i)
            if (const auto* fx = (*chain)[(size_t)i]; fx != nullptr && fx->isBuiltIn && fx->builtInProcessor != nullptr)
            {
                // The result is clamped before use as a length, so neither a negative count nor
                // one above the array's size gets through. The source keeps both the effect's
                // position in the chain and its serial.
                const int n = std::clamp (fx->builtInProcessor->getOutputTargets (targets.data(), maxRoutes), 0, maxRoutes);
                if (n > 0)
                    addExtraTargets (effectSlotOutput, slot, i, targets.data(), n, fx->serial);
            }
    }

    // Key 0 stands for the instrument's own sidechain input; effects use their serial.
    addSidechainFor (slot, 0, track.instrumentSidechainSourceId, track.instrumentSidechainSourceName, inputs);

    // MIDI effects that send to other tracks name them by uid.
    if (auto midiChain = track.midiChain.readForMessageThread())
    {
        std::vector<juce::String> texts ((size_t)maxMidiTargets);
        for (const auto& entry : midiChain->entries)
        {
            if (entry.slot == nullptr || entry.slot->builtInProcessor == nullptr)
                continue;
            const int total = entry.slot->builtInProcessor->getOutputTargets (texts.data(), maxMidiTargets);
            // The reported total may exceed the array, so reading stops at its end. A target that
            // names this same track is turned away by addMidiEdge.
            for (int t = 0; t < std::min (total, maxMidiTargets); ++t)
                for (int other = 0; other < maxTracks; ++other)
                    if (const auto* o = tracks[(size_t)other]; o != nullptr && o->uid.isNotEmpty() && o->uid == texts[(size_t)t])
                        addMidiEdge (slot, other);
        }
    }

    // A drum engine that plays another track renders before it, so the notes arrive in their own block.
    if (const auto* kit = dynamic_cast<const KitBeatsEngine*> (track.beatsEngine))
        if (const auto out = kit->getMidiOutSettings(); out.kind == BeatsEngine::midiTargetTrack && out.id.isNotEmpty())
            for (int other = 0; other < maxTracks; ++other)
                if (const auto* o = tracks[(size_t)other]; o != nullptr && o->uid == out.id)
                    addMidiEdge (slot, other);

    juce::ignoreUnused (maxDrumRowOutputs); // drum-row outputs join with the beats engine's routing
}

// Also runs for an empty slot, where `track` is null and the list ends up with just the default
// route.
void EngineRouting::addTrackRoutes (int slot, const Track* track) noexcept
{
    auto& list = routeLists[(size_t)slot];
    list.format = endpoints[(size_t)slot].format;

    bool made = false;
    bool noneListed = false;
    if (track != nullptr)
        for (size_t i = 0; i < track->outputTargets.size(); ++i)
        {
            const int64_t id = track->outputTargets[i];
            if (id == RouteTargetId::none)
            {
                noneListed = true;
                continue;
            }
            const float gain = i < track->outputTargetLevels.size() ? track->outputTargetLevels[i] : 1.0f;
            made = addRoute (slot, id, gain, list) || made;
        }

    // The default applies when nothing could be routed and -1 was not listed. A list of only a
    // deleted track's id falls back to the master, {-1} stays silent, and {-1, 5} goes to track 5
    // alone, or nowhere if 5 cannot be reached.
    if (!made && !noneListed)
        appendDefaultRoute (list);
}

// Extra sources have no default route: if no target resolves, `anyRoute` stays false and the list
// empty. Their routes are connected from the owning track's slot, so they count in the loop check
// just like the track's own.
void EngineRouting::addExtraSourceRoutes() noexcept
{
    for (int s = 0; s < extraSourceCount; ++s)
    {
        auto& e = extraSources[(size_t)s];
        e.routes.format = e.format;
        bool made = false;
        for (int i = 0; i < e.targetCount; ++i)
            made = addRoute (e.trackSlot, e.targetIds[(size_t)i], 1.0f, e.routes) || made;
        e.anyRoute = made;

        // Extra outputs into the master are never up-mixed.
        for (int i = 0; i < e.routes.count; ++i)
            if (auto& r = e.routes.entries[(size_t)i]; r.kind == toMaster && r.conversion == stereoToMultichannel)
                r.conversion = noConversion;
    }
}

void EngineRouting::resolveSidechains() noexcept
{
    for (int i = 0; i < sidechainCount; ++i)
    {
        auto& sc = sidechains[(size_t)i];
        // Device inputs already have their channel and depend on no track, so they add nothing to
        // the render order.
        if (RouteTargetId::isDeviceInput (sc.sourceId))
            continue;

        const int source = resolveTrackId (sc.sourceId, sc.trackSlot);
        if (source < 0)
        {
            ++counters.unresolved;
            continue;
        }
        // The source has to render before this track, which is impossible if this track already
        // feeds it. The sidechain entry stays in the table with no source.
        if (reaches (sc.trackSlot, source))
        {
            ++counters.cycles;
            continue;
        }
        sc.sourceTrack = source;
        sidechainSourceMask.set (source);
        connect (source, sc.trackSlot);
    }
}

// Needs `reach` to be complete, because an edge is accepted only if it agrees with every audio
// route and sidechain. Each accepted edge joins the working copy, so later edges are also checked
// against earlier ones: after 1 to 2, an edge 2 to 1 is skipped.
void EngineRouting::acceptMidiEdges() noexcept
{
    // MIDI edges order the render but never join `reach`: a working copy.
    auto working = reach;
    for (int i = 0; i < midiEdgeCount; ++i)
    {
        auto& edge = midiEdges[(size_t)i];
        const int a = edge.from;
        const int b = edge.to;
        if (b == a || working[(size_t)b].test (a))
            continue;

        edge.accepted = true;
        TrackSet gained = working[(size_t)b];
        gained.set (b);
        for (int x = 0; x < maxTracks; ++x)
            if (x == a || working[(size_t)x].test (a))
                working[(size_t)x] |= gained;
    }
}

// Closes the gaps in place and keeps the order of the remaining entries. `drop` is called exactly
// once per entry, which matters because relaxList passes one that also raises levels.
template <typename Drop> int EngineRouting::removeRoutes (RouteList& list, Drop&& drop) noexcept
{
    int kept = 0;
    int removed = 0;
    for (int i = 0; i < list.count; ++i)
    {
        if (drop (list.entries[(size_t)i]))
            ++removed;
        else
            list.entries[(size_t)kept++] = list.entries[(size_t)i];
    }
    list.count = kept;
    return removed;
}

void EngineRouting::rebuildBusTargetMask() noexcept
{
    busTargetMask = {};
    auto mark = [this] (const RouteList& list)
    {
        for (int i = 0; i < list.count; ++i)
            if (list.entries[(size_t)i].toATrack())
                busTargetMask.set (list.entries[(size_t)i].target);
    };
    for (const auto& list : routeLists)
        mark (list);
    for (int s = 0; s < extraSourceCount; ++s)
        mark (extraSources[(size_t)s].routes);
}

// Gives each slot a level one above its highest source by raising levels until nothing changes.
// Levels never go down here, so one raised by a link that is dropped later stays where it is,
// which is still a valid order.
void EngineRouting::buildStages() noexcept
{
    // Empty slots have -1, plain tracks start at 0 and buses at 1. A bus therefore never shares
    // the first stage with plain tracks, even when nothing feeds it.
    std::array<int32_t, maxTracks> lv{};
    for (int s = 0; s < maxTracks; ++s)
        lv[(size_t)s] = !endpoints[(size_t)s].occupied ? -1 : (endpoints[(size_t)s].isBus ? 1 : 0);

    bool sidechainsRemoved = false;
    TrackSet lostRoutes; // route lists of tracks that lost a route
    std::array<bool, maxExtraSources> extraLostRoutes{};

    auto relaxList = [&] (RouteList& list, int from, bool& changed, bool& lost)
    {
        const int removed = removeRoutes (list,
                                          [&] (const RouteEntry& r)
                                          {
                                              if (!r.toATrack() || r.target == from)
                                                  return false;
                                              // A source at level 127 has no level left below it.
                                              // Because buses start at 1, a chain of 128 buses
                                              // would need level 128, so its last route is
                                              // dropped.
                                              if (lv[(size_t)from] > maxLevel - 1)
                                                  return true;
                                              // If bus A at level 1 feeds bus B, also at 1, B
                                              // moves to 2. Whatever B feeds follows in this round
                                              // or the next, hence the repeated rounds.
                                              if (lv[(size_t)r.target] < lv[(size_t)from] + 1)
                                              {
                                                  lv[(size_t)r.target] = lv[(size_t)from] + 1;
                                                  changed = true;
                                              }
                                              return false;
                                          });
        counters.dropped += removed;
        lost = lost || removed > 0;
        changed = changed || removed > 0;
    };

    for (int round = 0; round < maxTracks; ++round)
    {
        bool changed = false;
        for (int s = 0; s < maxTracks; ++s)
            if (lv[(size_t)s] >= 0)
            {
                bool lost = false;
                relaxList (routeLists[(size_t)s], s, changed, lost);
                if (lost)
                    lostRoutes.set (s);
            }
        for (int e = 0; e < extraSourceCount; ++e)
            if (const int s = extraSources[(size_t)e].trackSlot; lv[(size_t)s] >= 0)
                relaxList (extraSources[(size_t)e].routes, s, changed, extraLostRoutes[(size_t)e]);

        // A sidechain pushes its track below its source just as a route does, so the source's
        // signal is ready when the track renders.
        for (int i = 0; i < sidechainCount; ++i)
        {
            auto& sc = sidechains[(size_t)i];
            if (sc.sourceTrack < 0)
                continue;
            if (lv[(size_t)sc.sourceTrack] > maxLevel - 1)
            {
                sc.sourceTrack = -1;
                ++counters.dropped;
                sidechainsRemoved = changed = true;
            }
            else if (lv[(size_t)sc.trackSlot] < lv[(size_t)sc.sourceTrack] + 1)
            {
                lv[(size_t)sc.trackSlot] = lv[(size_t)sc.sourceTrack] + 1;
                changed = true;
            }
        }

        for (int i = 0; i < midiEdgeCount; ++i)
        {
            auto& edge = midiEdges[(size_t)i];
            if (!edge.accepted || lv[(size_t)edge.from] < 0 || lv[(size_t)edge.to] < 0)
                continue;
            if (lv[(size_t)edge.from] < maxLevel)
            {
                if (lv[(size_t)edge.to] < lv[(size_t)edge.from] + 1)
                {
                    lv[(size_t)edge.to] = lv[(size_t)edge.from] + 1;
                    changed = true;
                }
            }
            else
            {
                // The edge only loses its say in the order; unlike a lost route or sidechain it is
                // not counted as dropped.
                edge.accepted = false;
                changed = true;
            }
        }

        if (!changed)
            break;
    }

    // Whatever still does not flow downwards is dropped, so the stages stay a valid order.
    auto notDownwards = [&] (int from)
    {
        // True for a route whose target is not strictly later than its source. Tracks in the same
        // stage may render at once, so an equal level is not enough. Routes to the master or a
        // device output always stay.
        return [&, from] (const RouteEntry& r)
        { return r.toATrack() && (lv[(size_t)from] < 0 || lv[(size_t)from] >= lv[(size_t)r.target]); };
    };
    for (int s = 0; s < maxTracks; ++s)
    {
        const int removed = removeRoutes (routeLists[(size_t)s], notDownwards (s));
        counters.dropped += removed;
        if (removed > 0)
            lostRoutes.set (s);
    }
    for (int e = 0; e < extraSourceCount; ++e)
    {
        auto& src = extraSources[(size_t)e];
        const int removed = removeRoutes (src.routes, notDownwards (src.trackSlot));
        counters.dropped += removed;
        extraLostRoutes[(size_t)e] = extraLostRoutes[(size_t)e] || removed > 0;
    }
    for (int i = 0; i < sidechainCount; ++i)
        if (auto& sc = sidechains[(size_t)i];
            sc.sourceTrack >= 0 && lv[(size_t)sc.sourceTrack] >= lv[(size_t)sc.trackSlot])
        {
            sc.sourceTrack = -1;
            ++counters.dropped;
            sidechainsRemoved = true;
        }

    // A track whose routes were all dropped sends to the master.
    for (int s = 0; s < maxTracks; ++s)
        if (lostRoutes.test (s) && routeLists[(size_t)s].count == 0)
            appendDefaultRoute (routeLists[(size_t)s]);
    // An extra source that lost its routes gets no default one; only its flag is brought up to
    // date.
    for (int e = 0; e < extraSourceCount; ++e)
        if (extraLostRoutes[(size_t)e])
            extraSources[(size_t)e].anyRoute = extraSources[(size_t)e].routes.count > 0;
    // Rebuilt from the remaining sidechains instead of clearing single bits, because a source that
    // lost one sidechain may still feed another.
    if (sidechainsRemoved)
    {
        sidechainSourceMask = {};
        for (int i = 0; i < sidechainCount; ++i)
            if (sidechains[(size_t)i].sourceTrack >= 0)
                sidechainSourceMask.set (sidechains[(size_t)i].sourceTrack);
    }

    // Within a stage the slots go in ascending order. With a bus in slot 0 fed by tracks in 1 and
    // 2, `renderOrder` is 1, 2, 0 and `orderIndex[0]` is 2.
    renderOrderCount = 0;
    stageCount = 0;
    for (int l = 0; l <= maxLevel; ++l)
    {
        auto& stage = stages[(size_t)l];
        stage.count = 0;
        for (int s = 0; s < maxTracks; ++s)
            if (lv[(size_t)s] == l)
            {
                stage.trackIndices[(size_t)stage.count++] = s;
                renderOrder[(size_t)renderOrderCount++] = s;
                // One past the last stage in use, so earlier stages can be empty: with only buses
                // that feed no other track, stage 0 has no tracks and `stageCount` is 2.
                stageCount = l + 1;
            }
    }

    orderIndex.fill (-1);
    for (int i = 0; i < renderOrderCount; ++i)
        orderIndex[(size_t)renderOrder[(size_t)i]] = i;
    level = lv;

    // A last check against the final levels: an edge stays accepted only if its sender is in the
    // render order and in an earlier stage than its receiver.
    for (int i = 0; i < midiEdgeCount; ++i)
        if (auto& edge = midiEdges[(size_t)i]; edge.accepted)
            edge.accepted = lv[(size_t)edge.from] >= 0 && lv[(size_t)edge.from] < lv[(size_t)edge.to];
}
} // namespace Virodad
