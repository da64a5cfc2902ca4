/*
 * Declares how action records become JSON payloads and how payloads fill records again. A caller
 * makes a PayloadWriter, passes it with a record to writePayload and takes the finished value from
 * result(); readPayload goes the other way and fills a record that the caller owns. Neither
 * function is told the action's kind, so the record's C++ type alone picks the overload. The
 * X-macro lists name the record types by area, and expanding them with the declaring macro at the
 * end produces both functions for each name. The free helpers cover number lists and the reading
 * of slot colours.
 */
#pragma once

// Per-record payload writers and readers, one pair per action kind. Only
// ActionJson.cpp dispatches to them, and it refuses to compile while a kind
// lacks its pair.

#include "store/actions/AutomationActions.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace VirodadStore::ActionJson
{
// A payload object under construction; keys keep the order they are set in.
class PayloadWriter
{
public:
    // Creates the object at once, so result() gives an object even if no set call follows: a
    // record that writes no fields yields {} and not null. The new object goes straight into the
    // payload var, and the raw pointer is then fetched back from it, so the var owns the object
    // from the start.
    PayloadWriter();

    // Each overload writes into the object immediately and returns the writer, which is what lets
    // calls be chained: set ("enabled", true).set ("volume", 0.5f) gives {"enabled": true,
    // "volume": 0.5}. Setting a key a second time replaces its value but leaves it at its first
    // position. The key text is turned into a juce::Identifier, so the pointer has to stay valid
    // only during the call.
    PayloadWriter& set (const char* key, int value);
    // Content ids and other 64-bit numbers need this overload, because the int one would cut
    // anything above 2147483647. The argument's type must match an overload closely: a plain long,
    // an unsigned int or a size_t converts equally well to several of them, so the call is
    // ambiguous and does not compile. Cast such a value to int or juce::int64 first, choosing the
    // width that the reader uses.
    PayloadWriter& set (const char* key, juce::int64 value);
    // The C++ type of the argument decides the type stored in the payload, not the value: set
    // ("startBeat", 4) stores an int, while set ("startBeat", 4.0) stores a double. Passing the
    // record's own field, as the payload writers do, keeps the stored type the same from one
    // action to the next.
    PayloadWriter& set (const char* key, double value);
    // The float's exact value as a double: 0.8f travels as 0.800000011920929.
    PayloadWriter& set (const char* key, float value);
    // Stores a real boolean, so the JSON text shows true or false instead of 1 or 0. Many types
    // convert to bool without a cast, pointers among them, so a new overload or a new argument
    // type should be checked against this one: a wrong match would compile and store just true or
    // false in place of the value.
    PayloadWriter& set (const char* key, bool value);
    // An empty string is still written, as "", so the key is present in the payload. Use
    // setIfNotEmpty where an empty text should leave no key at all. Fixed text has to be wrapped,
    // as in set ("name", juce::String ("Lead")), to reach this overload.
    PayloadWriter& set (const char* key, const juce::String& value);
    // Takes nested values such as the lists built by listToVar or appendedList, and objects
    // finished by another writer. An object inside the var is shared, not cloned, so changing it
    // later also changes this payload. A void var does not drop the key: set ("ids", list) with a
    // void list leaves "ids" in the object, and it appears as null in JSON text.
    PayloadWriter& set (const char* key, const juce::var& value);
    // A slot colour: its ARGB word as a signed number, so opaque colours are negative.
    PayloadWriter& set (const char* key, juce::Colour value);
    // A text literal would otherwise pick the bool overload.
    PayloadWriter& set (const char* key, const char* value) = delete;
    // With an empty value the key is left out, which keeps optional texts from taking up room in
    // the payload. The matching reader then sees a missing key, so its fallback for that key has
    // to be the empty string, or an empty text would come back as something else.
    PayloadWriter& setIfNotEmpty (const char* key, const juce::String& value);

    // Returns a var that refers to the same object, not a snapshot of it. The object therefore
    // outlives the writer, which is why a function can build a local writer and return its result.
    // It also means that a set call made after result() shows up in the var already handed out, so
    // finish all the fields first.
    juce::var result() const { return payload; }

private:
    // Holds the counted reference that keeps the object alive. Copying a writer copies this
    // reference and not the object, so both writers would go on filling the same payload; build a
    // separate PayloadWriter for each object, as is done for each tempo point.
    juce::var payload;
    // Points into the object that payload owns, and owns nothing itself. It saves asking the var
    // for its object on each set call. It stays valid as long as payload keeps its first value, so
    // code added here must not assign a new var to payload without fetching this pointer again.
    // The constructor sets it before any set call can run.
    juce::DynamicObject* object = nullptr;
};

// Lists built element by element: no element leaves the value void (null in
// JSON text), not an empty array.
juce::var appendedList (const std::vector<int>& values);
// Stores the elements as 64-bit numbers, so {5, 9000000000} becomes [5, 9000000000] with nothing
// cut off. The element type of the vector chooses between the two overloads; a bare {} fits both
// equally and does not compile, so pass a typed vector even when it is empty. The void left by an
// empty vector comes back as an empty vector from the list readers below, so the round trip still
// holds.
juce::var appendedList (const std::vector<juce::int64>& values);

// Arrays of numbers read with the JSON value's own conversion (a number
// truncated, a text by its leading integer, true as 1, anything else 0);
// any other value gives an empty list.
std::vector<int> intListFromVar (const juce::var& value);
// Use this reader for lists written from juce::int64 values. The int reader would also accept such
// an array but would narrow each element: 9000000000 comes back whole here and as 410065408 there.
// As a void or missing value and an empty array both give an empty vector, a caller that must tell
// them apart has to look at the var before calling.
std::vector<juce::int64> int64ListFromVar (const juce::var& value);

// A slot colour read as its ARGB word, signed or not; missing is ARGB 0.
juce::Colour slotColourFrom (const juce::var& object, const char* key);

// Declares one pair for one record type. The writer takes the record as const and only adds keys
// to out, while the reader changes a record that already exists, so a field which a reader does
// not assign keeps the value it had. Neither returns anything, so a caller gets no sign that a key
// was missing and a fallback was used. The macro ends in its own semicolon, which lets the lists
// place entries side by side without separators.
#define VIRODAD_STORE_DECLARE_ACTION_JSON(Record)                                                                      \
    void writePayload (const Record& record, PayloadWriter& out);                                                      \
    void readPayload (const juce::var& in, Record& record);

// Each list takes the name of another macro as X and applies it to each record type in turn. The
// names in this one have their pairs defined in ActionJsonProjectSettings.cpp, in the same order.
// To add a setting, add its record type here and define both functions there. The lists stay
// defined after this header, so a file that includes it can expand them with a macro of its own.
#define VIRODAD_STORE_ACTION_JSON_PROJECT_SETTINGS(X)                                                                  \
    X (SetBpmAction)                                                                                                   \
    X (SetMasterVolumeAction)                                                                                          \
    X (SetMasterPanAction)                                                                                             \
    X (SetMasterLayoutAction)                                                                                          \
    X (SetTuningFrequencyAction)                                                                                       \
    X (SetTimeSignatureAction)                                                                                         \
    X (SetTempoMapAction)                                                                                              \
    X (SetMeterMapAction)                                                                                              \
    X (SetMarkersAction)                                                                                               \
    X (SetSongBoundsAction)                                                                                            \
    X (SetHarmonyScaleEventsAction)                                                                                    \
    X (SetHarmonyChordEventsAction)                                                                                    \
    X (SetProjectScaleRootAction)                                                                                      \
    X (SetProjectScaleTypeAction)                                                                                      \
    X (SetLoopEnabledAction)                                                                                           \
    X (SetLoopRangeAction)                                                                                             \
    X (SetMetronomeAction)                                                                                             \
    X (SetMetronomeAccentAction)                                                                                       \
    X (SetRecordAutomationAction)                                                                                      \
    X (SetAutomationModeAction)

// Not all names here concern a single track: the colour of the master bus and its collapsed states
// are listed here, while its volume, pan and layout are among the project settings. The grouping
// does not affect the declarations, since the lists are all expanded with the same macro. Do not
// put a // comment between entries: the backslashes join the lines before comments are removed, so
// the names after it would vanish from the list.
#define VIRODAD_STORE_ACTION_JSON_TRACKS(X)                                                                            \
    X (AddTrackAction)                                                                                                 \
    X (RemoveTrackAction)                                                                                              \
    X (RemoveTracksAction)                                                                                             \
    X (DuplicateTrackAction)                                                                                           \
    X (SetTrackNameAction)                                                                                             \
    X (SetEffectOutputBusAction)                                                                                       \
    X (AddEffectOutputBusTargetAction)                                                                                 \
    X (RemoveEffectOutputBusTargetAction)                                                                              \
    X (SetEffectOutputBusTargetLevelAction)                                                                            \
    X (SetEffectChainOutputGainAction)                                                                                 \
    X (SetInstrumentOutputGainAction)                                                                                  \
    X (SetInstrumentOutputPanAction)                                                                                   \
    X (SetTrackVolumeAction)                                                                                           \
    X (SetTrackPanAction)                                                                                              \
    X (SetTrackSurroundPanAction)                                                                                      \
    X (SetTrackMuteAction)                                                                                             \
    X (SetTrackSoloAction)                                                                                             \
    X (SetTrackArmedAction)                                                                                            \
    X (SetTrackMonitorAction)                                                                                          \
    X (SetTrackEffectChainBypassedAction)                                                                              \
    X (SetTrackAudioInputChannelAction)                                                                                \
    X (SetTrackInputGainAction)                                                                                        \
    X (SetTrackDelayOffsetAction)                                                                                      \
    X (SetTrackMidiPlaybackOffsetAction)                                                                               \
    X (SetTrackFrozenAction)                                                                                           \
    X (ApplyFreezeResultAction)                                                                                        \
    X (SetTrackMidiInputAction)                                                                                        \
    X (SetTrackColorAction)                                                                                            \
    X (SetMasterBusColorAction)                                                                                        \
    X (SetTrackIconAction)                                                                                             \
    X (SetTrackCollapsedAction)                                                                                        \
    X (SetAllTracksCollapsedAction)                                                                                    \
    X (SetMasterCollapsedAction)                                                                                       \
    X (SetTrackMixerCollapsedAction)                                                                                   \
    X (SetMasterMixerCollapsedAction)                                                                                  \
    X (SetAllMixerChannelsCollapsedAction)                                                                             \
    X (SetAllEffectsCollapsedAction)                                                                                   \
    X (SetTrackTypeFilterAction)                                                                                       \
    X (SetMixerTrackTypeFilterAction)                                                                                  \
    X (ReplaceTrackStateAction)                                                                                        \
    X (SetTrackHeightAction)                                                                                           \
    X (SetControlMappingAction)                                                                                        \
    X (MoveTrackAction)

// Instruments, track effects, MIDI effects and master effects have record types of their own even
// where the operation looks alike. Solo, for instance, appears as SetEffectSoloAction,
// SetMidiEffectSoloAction and SetMasterEffectSoloAction, and each has its own pair of overloads.
// When a payload key changes for one of them, check the sibling records as well, because nothing
// here ties their formats together.
#define VIRODAD_STORE_ACTION_JSON_DEVICES(X)                                                                           \
    X (LoadInstrumentAction)                                                                                           \
    X (LoadEffectAction)                                                                                               \
    X (AddEffectAction)                                                                                                \
    X (RemoveInstrumentAction)                                                                                         \
    X (LoadInternalInstrumentAction)                                                                                   \
    X (SetInternalInstrumentStateAction)                                                                               \
    X (SetInternalInstrumentVisualStateAction)                                                                         \
    X (SetInstrumentModulatorStateAction)                                                                              \
    X (RemoveEffectAction)                                                                                             \
    X (PasteEffectSlotsAction)                                                                                         \
    X (MoveEffectAction)                                                                                               \
    X (SetEffectPropertiesAction)                                                                                      \
    X (SetEffectColorAction)                                                                                           \
    X (SetEffectMuteAction)                                                                                            \
    X (SetEffectSoloAction)                                                                                            \
    X (SetEffectSidechainSourceAction)                                                                                 \
    X (SetInstrumentAuxOutputTargetsAction)                                                                            \
    X (SetInstrumentSidechainSourceAction)                                                                             \
    X (SetEffectIconAction)                                                                                            \
    X (AddInternalEffectAction)                                                                                        \
    X (SetInternalEffectStateAction)                                                                                   \
    X (SetEffectModulatorStateAction)                                                                                  \
    X (SetEffectModulatorsOpenAction)                                                                                  \
    X (SetMidiEffectModulatorsOpenAction)                                                                              \
    X (SetMasterEffectModulatorsOpenAction)                                                                            \
    X (SetInstrumentModulatorsOpenAction)                                                                              \
    X (SetInternalEffectCollapsedAction)                                                                               \
    X (SetVSTEffectCollapsedAction)                                                                                    \
    X (SetInternalEffectBypassAction)                                                                                  \
    X (AddMidiEffectAction)                                                                                            \
    X (LoadMidiEffectAction)                                                                                           \
    X (RemoveMidiEffectAction)                                                                                         \
    X (MoveMidiEffectAction)                                                                                           \
    X (PasteMidiEffectSlotsAction)                                                                                     \
    X (SetMidiEffectStateAction)                                                                                       \
    X (SetMidiEffectBypassAction)                                                                                      \
    X (SetMidiEffectSoloAction)                                                                                        \
    X (SetMidiEffectCollapsedAction)                                                                                   \
    X (SetMidiEffectColorAction)                                                                                       \
    X (SetMidiEffectModulatorStateAction)                                                                              \
    X (LoadMasterEffectAction)                                                                                         \
    X (AddMasterEffectAction)                                                                                          \
    X (RemoveMasterEffectAction)                                                                                       \
    X (PasteMasterEffectSlotsAction)                                                                                   \
    X (MoveMasterEffectAction)                                                                                         \
    X (SetMasterEffectPropertiesAction)                                                                                \
    X (SetMasterEffectMuteAction)                                                                                      \
    X (SetMasterEffectSoloAction)                                                                                      \
    X (SetMasterInternalEffectStateAction)                                                                             \
    X (SetMasterEffectModulatorStateAction)                                                                            \
    X (SetMasterInternalEffectCollapsedAction)                                                                         \
    X (SetMasterVSTEffectCollapsedAction)

// The order of names within a list makes no difference to the declarations. Listing a name twice,
// here or in two lists, would pass unnoticed at this point, because C++ allows a function to be
// declared again. A macro that expands the lists into definitions, enumerators or case labels
// would fail on the repeated name, so keep each record type in one list only.
#define VIRODAD_STORE_ACTION_JSON_AUTOMATION(X)                                                                        \
    X (AddAutomationPointAction)                                                                                       \
    X (MoveAutomationPointAction)                                                                                      \
    X (SetAutomationPointCurveAction)                                                                                  \
    X (SetAutomationPointShapeAction)                                                                                  \
    X (ReplaceAutomationRangeAction)                                                                                   \
    X (DeleteAutomationPointAction)                                                                                    \
    X (CollapseColocatedAutomationPointsAction)                                                                        \
    X (SimplifyAutomationLaneAction)                                                                                   \
    X (QuantizeAutomationLaneAction)                                                                                   \
    X (SetAutomationVisibleAction)                                                                                     \
    X (SetVisibleAutomationParamAction)                                                                                \
    X (ClearAutomationLaneAction)                                                                                      \
    X (SetAutomationLaneEnabledAction)                                                                                 \
    X (RenameAutomationLaneAction)

// The last entry has no trailing backslash. When adding a name after SetBeatsEngineStateAction,
// give that line a backslash first, otherwise the macro ends there and the new line is compiled as
// ordinary code. The names are plain text until a list is expanded, so a misspelt record type is
// reported at the expansion below and not on its own line here.
#define VIRODAD_STORE_ACTION_JSON_CONTENTS(X)                                                                          \
    X (CreateContentAction)                                                                                            \
    X (DeleteContentAction)                                                                                            \
    X (UpsertContentAction)                                                                                            \
    X (SetContentSampleHashAction)                                                                                     \
    X (SetContentSamplePathLocalAction)                                                                                \
    X (DeleteSelectedContentsAction)                                                                                   \
    X (MergeSelectedClipsAction)                                                                                       \
    X (SplitSelectedClipsAction)                                                                                       \
    X (MoveContentAction)                                                                                              \
    X (MoveContentToTrackAction)                                                                                       \
    X (ResizeContentAction)                                                                                            \
    X (SetContentLoopAction)                                                                                           \
    X (ResetContentLengthToAutoAction)                                                                                 \
    X (ConvertAliasContentsAction)                                                                                     \
    X (RenameContentAction)                                                                                            \
    X (DuplicateContentAction)                                                                                         \
    X (DuplicateContentToTrackAction)                                                                                  \
    X (SplitContentAction)                                                                                             \
    X (SetContentNotesAction)                                                                                          \
    X (SetContentSelectedNotesAction)                                                                                  \
    X (SetContentClipAutomationAction)                                                                                 \
    X (SetContentSingerLyricsAction)                                                                                   \
    X (SetContentSingerLyricGroupsAction)                                                                              \
    X (SetContentSingerPhonemeOverridesAction)                                                                         \
    X (SetContentSingerPhonemeTimingAction)                                                                            \
    X (SetContentSingerSubbankAction)                                                                                  \
    X (SetContentSingerRenderedAudioAction)                                                                            \
    X (SetSampleGainAction)                                                                                            \
    X (SetContentFadesAction)                                                                                          \
    X (ModifySampleBufferAction)                                                                                       \
    X (ReplaceSampleSourceAction)                                                                                      \
    X (SetSamplePlaybackOptionsAction)                                                                                 \
    X (SetSliceMarkersAction)                                                                                          \
    X (SetPitchEditsAction)                                                                                            \
    X (SetContentGeneratorConfigAction)                                                                                \
    X (RegenerateGeneratedContentAction)                                                                               \
    X (ConvertGeneratedContentToManualAction)                                                                          \
    X (SetBeatsEditorSettingsAction)                                                                                   \
    X (SetBeatsStepAction)                                                                                             \
    X (SetBeatsPatternAction)                                                                                          \
    X (SetBeatsDrumParamAction)                                                                                        \
    X (LoadBeatsKitAction)                                                                                             \
    X (SetBeatsNumStepsAction)                                                                                         \
    X (SetBeatsEngineStateAction)

// A record without any fields still needs both functions, since the declarations are made by name
// and not by content; such a writer can leave out untouched, and the payload is then an empty
// object. Being listed means only that a payload pair is declared for the type. Whether an action
// is stored, sent or replayed is up to the code that calls the pairs.
#define VIRODAD_STORE_ACTION_JSON_SESSION(X)                                                                           \
    X (SelectContentAction)                                                                                            \
    X (SelectContentsAction)                                                                                           \
    X (SelectAllContentsAction)                                                                                        \
    X (DeselectAllAction)                                                                                              \
    X (SelectTrackAction)                                                                                              \
    X (SelectTracksAction)                                                                                             \
    X (PlayAction)                                                                                                     \
    X (StopAction)                                                                                                     \
    X (PauseAction)                                                                                                    \
    X (SetPlayheadPositionAction)                                                                                      \
    X (StartRecordingAction)                                                                                           \
    X (StopRecordingAction)                                                                                            \
    X (SetPreviewModeAction)                                                                                           \
    X (SetEditorModeAction)                                                                                            \
    X (SetZoomAction)                                                                                                  \
    X (SetScrollPositionAction)                                                                                        \
    X (SetGridSnapAction)                                                                                              \
    X (CopySelectionAction)                                                                                            \
    X (CutSelectionAction)                                                                                             \
    X (PasteAction)                                                                                                    \
    X (NewProjectAction)                                                                                               \
    X (LoadProjectAction)                                                                                              \
    X (SaveProjectAction)                                                                                              \
    X (SetProjectMetadataAction)                                                                                       \
    X (SetProjectPathAction)                                                                                           \
    X (PluginRescanCompleteAction)                                                                                     \
    X (UndoAction)                                                                                                     \
    X (RedoAction)

// Turns the lists into declarations. For SetBpmAction the first line yields writePayload (const
// SetBpmAction& record, PayloadWriter& out) and readPayload (const juce::var& in, SetBpmAction&
// record). They must be expanded inside this namespace so that the definitions in the codec
// sources, which use the same namespace, belong to them. A new list needs its own line here:
// without it the definitions could still compile in their own source file, but no other file would
// see them.
VIRODAD_STORE_ACTION_JSON_PROJECT_SETTINGS (VIRODAD_STORE_DECLARE_ACTION_JSON)
VIRODAD_STORE_ACTION_JSON_TRACKS (VIRODAD_STORE_DECLARE_ACTION_JSON)
VIRODAD_STORE_ACTION_JSON_DEVICES (VIRODAD_STORE_DECLARE_ACTION_JSON)
VIRODAD_STORE_ACTION_JSON_AUTOMATION (VIRODAD_STORE_DECLARE_ACTION_JSON)
VIRODAD_STORE_ACTION_JSON_CONTENTS (VIRODAD_STORE_DECLARE_ACTION_JSON)
VIRODAD_STORE_ACTION_JSON_SESSION (VIRODAD_STORE_DECLARE_ACTION_JSON)
} // namespace VirodadStore::ActionJson
