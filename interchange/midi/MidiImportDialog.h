#pragma once

#include "interchange/midi/MidiTrackAnalysis.h"
#include "widgets/ThemedButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// One track's choice and the whole answer of the dialog (namespace level so
// that callers can declare the answer ahead).
struct MidiImportTrackChoice
{
    Virodad::MidiTrackInfo track;
    juce::int32 kind = 0;
    juce::String pluginReference, builtInId, displayName;
    juce::int32 pluginIndex = 0;
};

struct MidiImportResult
{
    std::vector<MidiImportTrackChoice> tracks;
    bool createNewProject = false;
    bool importAllIntoSingleTrack = false;
    bool useMidiTempo = false;
    bool importLyrics = false; // never set here
};

// How a MIDI file is imported: which tracks (or channels of a format-0
// track), the instrument of each, and the new-project, single-track and
// tempo options. Message thread only.
class MidiImportDialog : public juce::Component
{
public:
    struct InstrumentOption
    {
        juce::int32 kind = 0; // 0 none, 1 hosted plug-in, 2 built-in instrument
        juce::String displayName;
        juce::String pluginReference;
        juce::String builtInId;
        juce::int32 pluginIndex = 0;
    };

    struct TrackRow
    {
        bool selected = true;
        juce::int32 noteCount = 0;
        juce::String label;
        Virodad::MidiTrackInfo track;
        juce::int32 kind = 0;
        juce::String pluginReference, builtInId, displayName;
        juce::int32 pluginIndex = 0;
    };

    using TrackChoice = MidiImportTrackChoice;
    using Result = MidiImportResult;

    class TrackListContent : public juce::Component
    {
    public:
        explicit TrackListContent (MidiImportDialog& owner) : dialog (&owner) {}
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        MidiImportDialog* dialog;
    };

    static constexpr int rowHeight = 26;

    // A tempo of 0 or less: the file has no tempo event.
    MidiImportDialog (const std::vector<Virodad::MidiTrackInfo>& tracks, std::vector<InstrumentOption> options,
                      double tempoBpm);
    ~MidiImportDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buildInstrumentButtons();
    void assignSuggestedInstruments();
    void refreshInstrumentButton (int row);
    void refreshInstrumentButtonStates();
    void setAllSelected (bool selected);
    void showInstrumentPickerForRow (int row);
    int findBuiltInOption (const juce::String& builtInId) const;
    void finish (bool import);
    // What the picker hands back for a row; a kind-0 choice changes nothing.
    void applyPickedInstrument (int row, const InstrumentOption& choice);

    std::function<void (const Result&)> onImport;
    // The program's instrument selector over the given options, shown at a
    // screen area; the shell sets it. Without it the instrument buttons do nothing.
    using InstrumentSelector = std::function<void (const std::vector<InstrumentOption>& items, juce::Rectangle<int> screenArea,
                                                   std::function<void (const InstrumentOption&)> onChosen)>;
    InstrumentSelector showInstrumentSelector;

    std::vector<TrackRow> rows;
    std::vector<InstrumentOption> options;
    std::vector<std::unique_ptr<juce::TextButton>> instrumentButtons;
    juce::Label tracksLabel;
    Virodad::ThemedControls::Button allButton { "All" }, noneButton { "None" };
    juce::Viewport viewport;
    TrackListContent listContent { *this };
    Virodad::ThemedControls::Checkbox newProjectBox { "Create new project" }, singleTrackBox { "Import all into single track" },
        tempoBox { "Use MIDI tempo" };
    juce::TextButton importButton, cancelButton;
    int listHeight = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiImportDialog)
};
