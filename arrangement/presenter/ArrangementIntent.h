#pragma once

// Every gesture on the arrangement as one plain record: the panel, its headers
// and lanes and the shell's commands build one and hand it to the presenter.
// Records hold values only (indices, ids, beats, texts, files, areas, copied
// lists), never pointers; a track is named by (trackIndex, trackId) and a
// non-zero id that names a track wins over the index.

#include "Common/AutomationLane.h"
#include "Common/MusicalTime.h"
#include "arrangement/presenter/ArrangementIntentKindList.h"
#include "arrangement/presenter/ArrangementModes.h"
#include "store/HarmonyEvents.h"
#include "store/ProjectState.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace Virodad::Arrangement
{
//==============================================================================
// Batches: one undo entry labelled by the outermost batch.
struct BeginBatchIntent { juce::String label; };
struct EndBatchIntent {};

//==============================================================================
// Track headers and mixing.
struct SelectTracksIntent { int primaryTrackIndex = -1; std::vector<int> trackIndices; };
struct ShowTrackInRackIntent { int trackIndex = -1; int64_t trackId = 0; };
struct SelectTrackIntent { int trackIndex = -1; int64_t trackId = 0; };
struct SelectMasterIntent {};
struct ShowMasterRackIntent {};
struct ToggleTrackSoloIntent { int trackIndex = -1; bool solo = false; int64_t trackId = 0; };
struct ToggleTrackMuteIntent { int trackIndex = -1; bool mute = false; int64_t trackId = 0; };
struct SetTrackVolumeIntent { int trackIndex = -1; float volume = 1.0f; int64_t trackId = 0; };
struct SetTrackPanIntent { int trackIndex = -1; float pan = 0.0f; int64_t trackId = 0; };
struct SetTrackArmedIntent { int trackIndex = -1; bool armed = false; int64_t trackId = 0; bool skipUnfreezeOffer = false; };
struct ToggleTrackMonitorIntent { int trackIndex = -1; bool monitor = false; int64_t trackId = 0; };
struct SetMasterVolumeIntent { float volume = 1.0f; };
struct SetMasterPanIntent { float pan = 0.0f; };
struct ToggleMasterMuteIntent {};
struct ShowMidiInputMenuIntent { int trackIndex = -1; juce::Rectangle<int> bounds; int64_t trackId = 0; };
struct ShowAudioInputMenuIntent { int trackIndex = -1; juce::Rectangle<int> bounds; int64_t trackId = 0; };
struct ShowTrackColourPickerIntent { int trackIndex = -1; juce::Rectangle<int> bounds; int64_t trackId = 0; };
struct ShowMultiTrackColourPickerIntent { std::vector<int> trackIndices; juce::Rectangle<int> bounds; };
struct ShowMasterColourPickerIntent { juce::Rectangle<int> bounds; };
struct SetTrackIconIntent { int trackIndex = -1; juce::String iconFileName; int64_t trackId = 0; };
struct SetTrackNameIntent { int trackIndex = -1; juce::String name; int64_t trackId = 0; };
// trackIndex -1 is the master, whose automation values are left unchanged.
struct SetTrackHeightIntent { int trackIndex = -1; int height = 0; int64_t trackId = 0; int automationSpace = 0; int automationLanesInHeight = 0; };
struct SetTrackCollapsedIntent { int trackIndex = -1; bool collapsed = false; int64_t trackId = 0; };
struct ToggleAllTracksCollapsedIntent {};
struct ShowInstrumentChooserIntent { int trackIndex = -1; juce::Rectangle<int> bounds; int64_t trackId = 0; };
struct ShowModulatorSourceMenuIntent { int trackIndex = -1; juce::Rectangle<int> bounds; int64_t trackId = 0; };
struct ShowTrackPresetSavePopupIntent { int trackIndex = -1; juce::Rectangle<int> bounds; int64_t trackId = 0; };
struct LoadTrackPresetIntent { int trackIndex = -1; juce::File presetFile; int64_t trackId = 0; };
struct DropTrackPresetIntent { int trackIndex = -1; juce::File presetFile; int64_t trackId = 0; };
struct AddTrackFromPresetIntent { juce::File presetFile; };
struct ShowAddTrackDialogIntent {};
struct ShowInstrumentSelectionPopupIntent {};
struct SetMasterCollapsedIntent { bool collapsed = false; };
// Bit n shows tracks of type n (0 instrument, 1 audio, 2 drums, 3 bus).
struct SetTrackTypeFilterIntent { int filterMask = 15; };
struct ShowSurroundPanPopupIntent { int trackIndex = -1; juce::Rectangle<int> bounds; int64_t trackId = 0; };
struct SetLaneVisibleIntent { LaneRow row = LaneRow::markers; bool visible = true; };
struct SetAutomationLaneSizeIntent { AutomationLaneSize size = AutomationLaneSize::medium; };
struct SetStripMeterModeIntent { StripMeterMode mode = StripMeterMode::peak; };

//==============================================================================
// Track lifecycle and timing.
// trackType 0 instrument, 1 audio, 2 drums, 3 bus.
struct AddTrackIntent { int insertIndex = -1; int trackType = 0; };
struct RemoveTrackIntent { int trackIndex = -1; int64_t trackId = 0; };
// trackIds is empty or parallel to trackIndices.
struct RemoveTracksIntent { std::vector<int> trackIndices; std::vector<juce::int64> trackIds; };
struct DuplicateTrackIntent { int trackIndex = -1; int64_t trackId = 0; };
struct MoveTrackIntent { int fromIndex = -1; int toIndex = -1; int64_t fromTrackId = 0; };
// mode 0 resets the delay, 1 asks milliseconds, 3 the MIDI playback offset, others samples.
struct PromptTrackTimingIntent { int trackIndex = -1; int mode = 0; int64_t trackId = 0; };
struct ExportTrackIntent { int trackIndex = -1; };
struct FreezeTracksIntent { std::vector<int> trackIndices; };
struct UnfreezeTracksIntent { std::vector<int> trackIndices; };
struct BounceTrackIntent { int trackIndex = -1; bool inPlace = true; }; // false: onto a new track

//==============================================================================
// Clips. Clip intents use trackIndex as sent: the clip must be on that track.
struct MoveClipToTrackIntent { int trackIndex = -1; int64_t contentId = 0; int targetTrackIndex = -1; double beat = 0.0; };
struct MoveClipIntent { int trackIndex = -1; int64_t contentId = 0; int targetTrackIndex = -1; double beat = 0.0; };
struct MoveClipByIdIntent { int trackIndex = -1; int64_t contentId = 0; int targetTrackIndex = -1; double beat = 0.0; };
struct DuplicateClipIntent { int trackIndex = -1; int64_t contentId = 0; int targetTrackIndex = -1; double beat = 0.0; bool asAlias = false; };
struct DuplicateClipByIdIntent { int trackIndex = -1; int64_t contentId = 0; int targetTrackIndex = -1; double beat = 0.0; bool asAlias = false; };
struct CommitClipResizeIntent { int trackIndex = -1; int64_t contentId = 0; };
// End of a gain drag or a sample edit: re-render when out of date, then the gain.
struct CommitSampleClipEditIntent { int trackIndex = -1; int64_t contentId = 0; };
struct CommitClipFadesIntent { int trackIndex = -1; int64_t contentId = 0; };
struct StretchSampleClipIntent { int trackIndex = -1; int64_t contentId = 0; double ratio = 1.0; bool keepEnd = false; };
// Live geometry while a clip gesture runs; written into the engine clip only.
struct PreviewClipEditIntent
{
    int trackIndex = -1;
    int64_t contentId = 0;
    double startBeat = 0.0;
    double lengthBeats = 4.0;
    double contentStartOffset = 0.0;
    double fadeInBeats = 0.0;
    double fadeOutBeats = 0.0;
    float fadeInCurveY = 0.5f;
    float fadeOutCurveY = 0.5f;
    float sampleGain = 1.0f;
    double loopLengthBeats = 0.0;
};
struct DeleteSelectedClipsIntent {};
struct SelectClipIntent { int trackIndex = -1; int64_t contentId = 0; };
struct OpenClipIntent { int trackIndex = -1; int64_t contentId = 0; };
struct SelectAllClipsIntent {};
struct DeselectAllClipsIntent {};
struct SelectClipsIntent { std::vector<juce::int64> contentIds; };
struct AddClipAtBeatIntent { int trackIndex = -1; double beat = 0.0; };
struct AddClipAtLoopOrPlayheadIntent { int trackIndex = -1; };
struct DeleteClipIntent { int trackIndex = -1; int64_t contentId = 0; };
struct ConvertAliasClipsIntent { std::vector<juce::int64> contentIds; };
struct CutClipsIntent {};
struct CopyClipsIntent {};
struct PasteClipsIntent { int trackIndex = -1; double beat = 0.0; };
struct PasteClipsAsAliasIntent { int trackIndex = -1; double beat = 0.0; };
struct PasteClipsAtPlayheadIntent { int trackIndex = -1; };
struct PasteClipsAtPlayheadAsAliasIntent { int trackIndex = -1; };
struct LoadClipFromFileIntent { int trackIndex = -1; double beat = 0.0; };
struct SaveClipAsIntent { int trackIndex = -1; int64_t contentId = 0; };
struct ShowClipInfoIntent { int trackIndex = -1; int64_t contentId = 0; };
struct ExportClipsAsMidiIntent { int64_t contentId = 0; };
struct PromptRenameClipIntent { int trackIndex = -1; int64_t contentId = 0; };
struct FitClipLengthIntent { int trackIndex = -1; int64_t contentId = 0; };
struct SetClipLoopIntent { int trackIndex = -1; int64_t contentId = 0; double loopLengthBeats = 0.0; bool allowLooping = true; };
struct AttachClipToSongwritingPartnerIntent { int trackIndex = -1; int64_t contentId = 0; };
struct ExtractStemsIntent { int trackIndex = -1; int64_t contentId = 0; };
struct ConvertClipToNotesIntent { int trackIndex = -1; int64_t contentId = 0; };
struct DetectChordsIntent { int trackIndex = -1; int64_t contentId = 0; };
struct MergeSelectedClipsIntent { int trackIndex = -1; };
struct SplitSelectedClipsAtPlayheadIntent {};
struct SplitClipIntent { int trackIndex = -1; int64_t contentId = 0; double splitAtBeat = 0.0; bool splitSelected = false; };

//==============================================================================
// Automation (track lanes: trackIndex -1 is the master).
struct ToggleTrackAutomationLanesIntent { int trackIndex = -1; bool show = true; };
struct PromptMidiCcLaneIntent { int trackIndex = -1; };
struct ToggleAutomationLaneIntent { int trackIndex = -1; juce::String parameterId; };
struct ShowAutomationLaneIntent { int trackIndex = -1; juce::String parameterId; };
// A header's clip row: the selected clip's lane of parameterId on trackIndex.
struct ShowClipAutomationLaneIntent { int trackIndex = -1; juce::String parameterId; };
// A track's clip rows of parameterId, hidden when shown (a row's "hide"), else shown.
struct ToggleClipAutomationLaneIntent { int trackIndex = -1; juce::String parameterId; };
struct AddAutomationPointIntent { int trackIndex = -1; juce::String parameterId; double beatPosition = 0.0; float value = 0.5f; };
struct MoveAutomationPointIntent { int trackIndex = -1; juce::String parameterId; int pointIndex = -1; double newBeatPosition = 0.0; float newValue = 0.5f; };
struct SetAutomationCurveIntent { int trackIndex = -1; juce::String parameterId; int pointIndex = -1; float curve = 0.0f; };
struct SetAutomationPointShapeIntent { int trackIndex = -1; juce::String parameterId; int pointIndex = -1; int shape = 0; };
struct MergeAutomationPointIntent { int trackIndex = -1; juce::String parameterId; int keepPointIndex = -1; double beatPosition = 0.0; };
struct DeleteAutomationPointIntent { int trackIndex = -1; juce::String parameterId; double beatPosition = 0.0; int pointIndex = -1; };
struct ClearAutomationLaneIntent { int trackIndex = -1; juce::String parameterId; };
struct RemoveAutomationLaneIntent { int trackIndex = -1; juce::String parameterId; };
struct SimplifyAutomationIntent { int trackIndex = -1; juce::String parameterId; };
struct QuantizeAutomationIntent { int trackIndex = -1; juce::String parameterId; double snapBeats = 0.0; };
struct CopyAutomationLaneIntent { int trackIndex = -1; juce::String parameterId; };
struct PasteAutomationLaneIntent { int trackIndex = -1; juce::String parameterId; };
struct EditAutomationPointsIntent { int trackIndex = -1; juce::String parameterId; std::vector<AutomationPoint> points; };
// Clip automation: the lane of parameterId in the clip contentId on trackIndex.
struct SetClipAutomationPointIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; double beatPosition = 0.0; float value = 0.5f; };
struct MoveClipAutomationPointIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; int pointIndex = -1; double newBeatPosition = 0.0; float newValue = 0.5f; };
struct SetClipAutomationCurveIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; int pointIndex = -1; float curve = 0.0f; };
struct SetClipAutomationPointShapeIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; int pointIndex = -1; int shape = 0; };
// A point drag on a clip automation row has ended (the drag's moves are one undo step).
struct ClipAutomationPointDragFinishedIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; int pointIndex = -1; double beatPosition = 0.0; };
struct DeleteClipAutomationPointIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; double beatPosition = 0.0; int pointIndex = -1; };
struct ClearClipAutomationLaneIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; };
struct RemoveClipAutomationLaneIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; };
struct SimplifyClipAutomationIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; };
struct QuantizeClipAutomationIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; double snapBeats = 0.0; };
struct CopyClipAutomationLaneIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; };
struct PasteClipAutomationLaneIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; };
struct EditClipAutomationPointsIntent { int trackIndex = -1; int64_t contentId = 0; juce::String parameterId; std::vector<AutomationPoint> points; };

//==============================================================================
// Timeline and harmony: the lanes send whole new lists.
struct SetGridSnapIntent { double snapBeats = 0.0; };
struct SetLoopRangeIntent { double startBeat = 0.0; double endBeat = 0.0; };
struct SeekIntent { double positionBeats = 0.0; };
struct SeekToBeatIntent { double positionBeats = 0.0; };
struct SetSongBoundsIntent { double startBeat = 0.0; double endBeat = -1.0; };
struct EditTimeSignatureChangesIntent { std::vector<Virodad::MeterPoint> points; };
struct EditTempoAutomationIntent { std::vector<Virodad::TempoPoint> points; };
struct EditMarkersIntent { std::vector<VirodadStore::MarkerState> markers; };
struct EditHarmonyScaleChangesIntent { std::vector<Virodad::HarmonyScaleEvent> events; };
struct EditHarmonyChordsIntent { std::vector<Virodad::HarmonyChordEvent> events; };

//==============================================================================
// Drops from the browser and the desktop. Field values pass to the drop
// controller unchanged; it does its own checks.
struct DropSampleOnTrackIntent { int trackIndex = -1; juce::String filePath; double beat = 0.0; };
struct DropMidiFileOnTrackIntent { int trackIndex = -1; juce::String filePath; double beat = 0.0; };
struct DropClipFileOnTrackIntent { int trackIndex = -1; juce::File file; double beat = 0.0; };
struct DropClipPathOnTrackIntent { int trackIndex = -1; juce::String filePath; juce::String name; double beat = 0.0; };
struct DropInstrumentOnTrackIntent { int trackIndex = -1; juce::String path; int presetIndex = -1; juce::String presetName; int uid = 0; };
struct DropEffectOnTrackIntent { int trackIndex = -1; juce::String path; juce::String name; int uid = 0; };
struct DropMidiEffectOnTrackIntent { int trackIndex = -1; juce::String path; juce::String name; int uid = 0; };
struct MoveProjectClipToTrackIntent { int64_t contentId = 0; int trackIndex = -1; double beat = 0.0; };
// excerptStart/End: only the excerpt when 0 <= start < end.
struct PlaceRecorderTakeIntent { int64_t takeId = 0; int trackIndex = -1; double beat = 0.0; double excerptStart = -1.0; double excerptEnd = -1.0; };
struct DropGeneratedMidiClipIntent { int trackIndex = -1; double beat = 0.0; juce::String name; juce::var noteData; double lengthBeats = 4.0; };
// The "harmony_chord_clip" payload: name, notes {note, velocity, start, duration}, length.
struct DropHarmonyChordClipIntent { int trackIndex = -1; double beat = 0.0; juce::String name; juce::var notes; double lengthBeats = 4.0; };
struct AddOrSelectTrackIntent { int64_t trackId = 0; juce::String name; juce::String trackType; };
struct InstrumentDropRejectedIntent { juce::String name; juce::Point<int> position; };
struct DropSampleToNewTrackAtBeatIntent { juce::String filePath; double beat = 0.0; };
struct DropSampleFilesAsTracksIntent { juce::Array<juce::File> files; double beat = 0.0; };
struct DropMidiFilesAsTracksIntent { juce::StringArray filePaths; double beat = 0.0; };
struct DropClipFileAsTrackIntent { juce::File file; double beat = 0.0; };
struct DropInstrumentAsTrackIntent { juce::String path; juce::String name; int presetIndex = -1; juce::String presetName; int uid = 0; };
struct InsertTrackWithInstrumentIntent { juce::String path; juce::String name; int presetIndex = -1; juce::String presetName; int insertIndex = -1; int uid = 0; };
struct DropSampleOnAudioTrackIntent { int trackIndex = -1; juce::String filePath; juce::String name; };
struct DropSampleOnClipIntent { int trackIndex = -1; int64_t contentId = 0; juce::String filePath; juce::String name; };
struct DropSampleAsSamplerTrackIntent { juce::String filePath; juce::String name; };
struct DropSampleAsTrackIntent { juce::String filePath; juce::String name; };
struct InsertTrackWithSampleIntent { juce::String filePath; juce::String name; int insertIndex = -1; };
struct DropSampleOnInstrumentIntent { int trackIndex = -1; juce::String filePath; juce::String name; };
struct DropCloudSampleOnInstrumentIntent { int trackIndex = -1; juce::String key; juce::String name; };
struct SampleDropRejectedIntent { juce::String filePath; juce::Point<int> position; };
struct DropCloudSampleOnTrackIntent { int trackIndex = -1; juce::String key; juce::String name; };
struct DropCloudSampleOnClipIntent { int trackIndex = -1; int64_t contentId = 0; juce::String key; juce::String name; };
struct DropCloudSampleAtBeatIntent { int trackIndex = -1; juce::String key; juce::String name; double beat = 0.0; };
struct DropCloudSampleAsTrackIntent { juce::String key; juce::String name; };
struct DropCloudSampleAsSamplerTrackIntent { juce::String key; juce::String name; };
struct InsertTrackWithCloudSampleIntent { juce::String key; juce::String name; int insertIndex = -1; };

//==============================================================================
namespace detail
{
// The list macro yields a leading comma before every name; a dummy first
// parameter absorbs the first one.
struct IntentListHead;

template <typename Head, typename... Kinds> struct IntentVariantOf
{
    using type = std::variant<Kinds...>;
};
} // namespace detail

#define VIRODAD_ARRANGEMENT_INTENT_TYPE(name) , name
using ArrangementIntentVariant =
    detail::IntentVariantOf<detail::IntentListHead VIRODAD_ARRANGEMENT_INTENT_KINDS (VIRODAD_ARRANGEMENT_INTENT_TYPE)>::type;
#undef VIRODAD_ARRANGEMENT_INTENT_TYPE

// A std::variant of the records in list order. std::visit, std::get,
// std::get_if, std::holds_alternative and index() work as on the plain variant.
//
// Construction, copying, moving and destruction are compiled once, in
// ArrangementIntent.cpp: the standard variant instantiates its machinery for
// every alternative in each file that builds, copies or destroys one, which
// costs tens of seconds and gigabytes per file. Assign records with operator=
// rather than emplace() for the same reason.
struct ArrangementIntent : ArrangementIntentVariant
{
    // Holds BeginBatchIntent with an empty label, as a default variant does.
    ArrangementIntent() noexcept;

#define VIRODAD_ARRANGEMENT_INTENT_CONSTRUCTORS(name)                                                                  \
    ArrangementIntent (const name& record);                                                                            \
    ArrangementIntent (name&& record) noexcept;
    // Every record converts implicitly, as into a plain variant.
    VIRODAD_ARRANGEMENT_INTENT_KINDS (VIRODAD_ARRANGEMENT_INTENT_CONSTRUCTORS)
#undef VIRODAD_ARRANGEMENT_INTENT_CONSTRUCTORS

    ArrangementIntent (const ArrangementIntent& other);
    ArrangementIntent (ArrangementIntent&& other) noexcept;
    ArrangementIntent& operator= (const ArrangementIntent& other);
    ArrangementIntent& operator= (ArrangementIntent&& other) noexcept;
    ~ArrangementIntent();

private:
    void becomeValueless() noexcept;
    void copyFrom (const ArrangementIntent& other);
    void moveFrom (ArrangementIntent& other) noexcept;
};

static_assert (sizeof (ArrangementIntent) == sizeof (ArrangementIntentVariant));
static_assert (std::is_same_v<std::variant_alternative_t<0, ArrangementIntentVariant>, BeginBatchIntent>);
static_assert (std::is_same_v<std::variant_alternative_t<163, ArrangementIntentVariant>, InsertTrackWithCloudSampleIntent>);
} // namespace Virodad::Arrangement

// Lets std::variant_size_v and std::variant_alternative_t name ArrangementIntent itself.
template <>
struct std::variant_size<Virodad::Arrangement::ArrangementIntent>
    : std::variant_size<Virodad::Arrangement::ArrangementIntentVariant>
{
};

template <std::size_t Index>
struct std::variant_alternative<Index, Virodad::Arrangement::ArrangementIntent>
    : std::variant_alternative<Index, Virodad::Arrangement::ArrangementIntentVariant>
{
};
