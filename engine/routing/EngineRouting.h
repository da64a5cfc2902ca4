#pragma once

#include "engine/routing/LatencyPlan.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

class Track;
class HostAudioProcessor;

namespace Virodad
{
// A set of track slots 0..127.
struct TrackSet
{
    std::array<uint64_t, 2> words{};

    void set (int slot) noexcept { words[(size_t)(slot >> 6)] |= 1ull << (slot & 63); }
    void reset (int slot) noexcept { words[(size_t)(slot >> 6)] &= ~(1ull << (slot & 63)); }
    bool test (int slot) const noexcept
    {
        return slot >= 0 && slot < 128 && (words[(size_t)(slot >> 6)] >> (slot & 63)) & 1ull;
    }
    bool any() const noexcept { return (words[0] | words[1]) != 0; }
    TrackSet& operator|= (const TrackSet& o) noexcept
    {
        words[0] |= o.words[0];
        words[1] |= o.words[1];
        return *this;
    }
    bool operator== (const TrackSet&) const noexcept = default;
};

// What a bus carries: kind 1 plain stereo, 2 a master layout; channels; layout id.
struct BusFormat
{
    uint8_t busKind = 1;
    uint16_t channelCount = 2;
    uint16_t layoutId = 0;
};

// Route target ids as tracks and slots store them.
namespace RouteTargetId
{
constexpr int64_t master = 0;
constexpr int64_t none = -1;                   // in a track's own list: no route, no default either
constexpr int64_t firstDeviceOutput = -1000000; // -1000000 - n: device output pair n
constexpr int64_t firstDeviceInput = -1000;     // -1000 - n: device input channel n (sidechains)

constexpr bool isDeviceInput (int64_t id) noexcept { return id >= -999999 && id <= firstDeviceInput; }
} // namespace RouteTargetId

// The wiring of the 128 track slots, rebuilt from scratch for every engine
// graph on the message thread and immutable once published. Every table has a
// fixed capacity so the whole routing lives in the graph's one allocation;
// whatever would make the graph cyclic is refused or dropped and counted, so
// the stages always form a valid render order.
struct EngineRouting
{
    static constexpr int maxTracks = 128;
    static constexpr int maxRoutes = 64;
    static constexpr int maxExtraSources = 256;
    static constexpr int maxSidechains = 128;
    static constexpr int maxMidiEdges = 256;
    static constexpr int maxLevel = 127;

    enum RouteKind : uint8_t
    {
        toMaster = 0,
        toDeviceOutput = 1,
        toBusTrack = 2,
        toTrack = 3
    };

    enum Conversion : uint8_t
    {
        noConversion = 0,
        formatlessToStereo = 1,
        stereoToMultichannel = 2,
        multichannelToStereo = 3
    };

    struct RouteEntry
    {
        uint8_t kind = toMaster;
        int32_t target = 0; // 0 master, the output pair, or the track slot
        float gain = 1.0f;
        BusFormat format;
        uint8_t conversion = noConversion;

        bool toATrack() const noexcept { return kind == toBusTrack || kind == toTrack; }
    };

    struct RouteList
    {
        std::array<RouteEntry, maxRoutes> entries{};
        int32_t count = 0;
        bool full = false;
        BusFormat format; // the source's own format
    };

    enum ExtraSourceKind : uint8_t
    {
        drumRowOutput = 0,
        instrumentOutput = 1, // hosted aux bus or built-in output group
        effectSlotOutput = 2
    };

    struct ExtraSource
    {
        uint8_t kind = drumRowOutput;
        int32_t trackSlot = -1;
        int32_t outputIndex = 0;
        int64_t slotId = 0; // effect-slot outputs
        std::array<int64_t, maxRoutes> targetIds{};
        int32_t targetCount = 0;
        bool alsoToMain = false;
        BusFormat format;
        RouteList routes;
        bool anyRoute = false;
    };

    struct Sidechain
    {
        int32_t trackSlot = -1;
        int64_t slotKey = 0; // the effect slot's id; 0 the instrument's own input
        int64_t sourceId = 0;
        int32_t sourceTrack = -1;  // resolved track slot, -1 none
        int32_t inputChannel = -1; // resolved device input channel, -1 none
    };

    struct MidiEdge
    {
        int32_t from = -1;
        int32_t to = -1;
        bool accepted = false;
    };

    struct Endpoint
    {
        uint64_t trackId = 0; // the track's route id; 0 when nothing can name it
        int32_t slot = -1;
        bool occupied = false; // a track is in the slot
        bool isBus = false;
        BusFormat format;
    };

    struct BusTrack
    {
        uint64_t trackId = 0;
        int32_t slot = -1;
    };

    // All tracks of a stage may render at once; stage k + 1 starts when stage k is done.
    struct RenderStage
    {
        std::array<int32_t, maxTracks> trackIndices{};
        int32_t count = 0;
    };

    struct Counters
    {
        int32_t unresolved = 0;
        int32_t selfRoutes = 0;
        int32_t overflows = 0;
        int32_t ambiguous = 0;
        int32_t cycles = 0;  // refused because they would close a loop
        int32_t dropped = 0; // removed by the level check
    };

    // The device input channel table: sidechain input names and their channels.
    struct InputTable
    {
        juce::StringArray names;
        std::vector<int32_t> channels; // per name; missing entries map an index to itself
    };

    std::array<RouteList, maxTracks> routeLists{};
    std::array<ExtraSource, maxExtraSources> extraSources{};
    int32_t extraSourceCount = 0;
    std::array<Sidechain, maxSidechains> sidechains{};
    int32_t sidechainCount = 0;
    std::array<MidiEdge, maxMidiEdges> midiEdges{};
    int32_t midiEdgeCount = 0;
    std::array<Endpoint, maxTracks> endpoints{};
    std::array<BusTrack, maxTracks> busTracks{};
    int32_t busTrackCount = 0;
    TrackSet sidechainSourceMask;
    uint32_t deviceInputsInUse = 0;
    std::array<int32_t, maxTracks> renderOrder{};
    int32_t renderOrderCount = 0;
    std::array<int32_t, maxTracks> orderIndex{};
    std::array<int32_t, maxTracks> level{};
    std::array<RenderStage, maxTracks> stages{};
    int32_t stageCount = 0;
    std::array<TrackSet, maxTracks> directReach{}; // what each slot feeds directly
    std::array<TrackSet, maxTracks> reach{};       // ... and through others
    Counters counters;
    BusFormat master;       // the master bus description, set before the build
    LatencyPlan latency;    // built after the routing, by the graph publication
    TrackSet busTargetMask; // tracks that some route feeds

    //==============================================================================
    // The slot holding exactly one track with this id, -1 otherwise (also
    // for master and device ids, and for `fromSlot` itself).
    int resolveTrackId (int64_t id, int fromSlot) const noexcept;

    bool addRoute (int fromSlot, int64_t targetId, float gain, RouteList& list) noexcept;
    bool appendRoute (RouteList& list, RouteEntry entry) noexcept;
    bool addExtraSource (ExtraSourceKind kind, int slot, int outputIndex, const int64_t* targetIds, int count,
                         bool alsoToMain, int64_t slotId) noexcept;
    bool addTrackSidechain (int slot, int64_t slotKey, int64_t sourceId) noexcept;
    bool addInputSidechain (int slot, int64_t slotKey, int64_t sourceId, int inputChannel) noexcept;
    bool addMidiEdge (int from, int to) noexcept;

    // Whether any route of a track or an extra source feeds the slot.
    bool isRouteTarget (int slot) const noexcept { return busTargetMask.test (slot); }
    // The tracks the slot feeds directly, also through the extra sources it owns.
    TrackSet routeTargetsOf (int slot) const noexcept;
    // Whether `from` feeds `to`, directly or through other tracks (audio
    // routes and sidechains; MIDI edges are left out).
    bool reaches (int from, int to) const noexcept;

    void buildStages() noexcept;

private:
    // The engine runs the whole build (HostAudioProcessor::buildRouting) through these steps.
    friend class ::HostAudioProcessor;

    void clear() noexcept;
    void addEndpoints (const std::array<Track*, maxTracks>& tracks) noexcept;
    void addTrackSources (int slot, const Track& track, const std::array<Track*, maxTracks>& tracks,
                          const InputTable* inputs);
    void addExtraTargets (ExtraSourceKind kind, int slot, int outputIndex, const int64_t* targets, int count,
                          int64_t slotId) noexcept;
    void addSidechainFor (int slot, int64_t slotKey, int64_t sourceId, const juce::String& sourceName,
                          const InputTable* inputs) noexcept;
    void addTrackRoutes (int slot, const Track* track) noexcept;
    void addExtraSourceRoutes() noexcept;
    void resolveSidechains() noexcept;
    void acceptMidiEdges() noexcept;
    void connect (int from, int to) noexcept;
    void appendDefaultRoute (RouteList& list) noexcept;
    template <typename Drop> int removeRoutes (RouteList& list, Drop&& drop) noexcept;
    void rebuildBusTargetMask() noexcept;
};
} // namespace Virodad
