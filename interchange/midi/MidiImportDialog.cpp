/*
 * Lists the MIDI tracks that hold notes, lets the user tick them and give each an instrument, and
 * hands the choice to onImport. The constructor fills `rows`, then builds one button per row, so
 * `rows` and `instrumentButtons` share an index that the click handlers and the list rely on.
 * Picks and suggestions both go through applyPickedInstrument, which updates the row and then its
 * button. Ticks are painted from `rows` rather than being components, so a change to them needs a
 * repaint. finish gathers the ticked rows, closes the window and only then calls back.
 */
#include "interchange/midi/MidiImportDialog.h"

#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace
{
namespace Colours = MidiImportDialogColours;
const juce::Colour oddRow { 0xff161618 };
const juce::Colour tickOutline { 0xff3a3a3e };

// One decimal, with a bare .0 dropped: 128.5 stays 128.5, while 120 and 119.96 both read 120.
juce::String tempoText (double bpm)
{
    auto text = juce::String (bpm, 1);
    if (text.endsWith (".0"))
        text = text.dropLastCharacters (2);
    return text;
}
} // namespace

MidiImportDialog::MidiImportDialog (const std::vector<Virodad::MidiTrackInfo>& tracks,
                                    std::vector<InstrumentOption> optionList, double tempoBpm)
    : options (std::move (optionList))
{
    for (const auto& t : tracks)
    {
        // Tracks without notes get no row, so a row number can differ from trackIndex; the result
        // takes its track from the row.
        if (t.noteCount <= 0)
            continue;
        TrackRow row;
        row.noteCount = t.noteCount;
        row.track = t;
        auto name = Virodad::midiTrackDisplayName (t);
        if (name.isEmpty())
            name = "Track " + juce::String (t.trackIndex + 1);
        row.label = name + " (" + juce::String (t.noteCount) + " notes)";
        rows.push_back (row);
    }

    tracksLabel.setText ("Tracks", juce::dontSendNotification);
    tracksLabel.setFont (11.0f);
    tracksLabel.setColour (juce::Label::textColourId, Colours::mutedText);
    addAndMakeVisible (tracksLabel);

    for (auto* b : { &allButton, &noneButton })
    {
        b->setLookAndFeel (&Virodad::ThemedControls::InstrumentButtonLF::instance());
        addAndMakeVisible (*b);
    }
    allButton.setTooltip ("Import every track in the MIDI file.");
    allButton.onClick = [this] { setAllSelected (true); };
    noneButton.setTooltip ("Clear the selection so no track is imported.");
    noneButton.onClick = [this] { setAllSelected (false); };

    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&listContent, false);
    addAndMakeVisible (viewport);

    for (auto* box : { &newProjectBox, &singleTrackBox, &tempoBox })
    {
        box->setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
        addAndMakeVisible (*box);
    }
    newProjectBox.setTooltip ("Start a fresh project instead of adding these tracks to the current one.");
    newProjectBox.setToggleState (true, juce::dontSendNotification);
    singleTrackBox.setTooltip ("Collapse every selected MIDI track into one Virodad track.");
    singleTrackBox.onClick = [this] { refreshInstrumentButtonStates(); };
    tempoBox.setTooltip ("Adopt the tempo and time-signature map stored in the MIDI file.");
    if (tempoBpm > 0.0)
    {
        tempoBox.setButtonText ("Use MIDI tempo (" + tempoText (tempoBpm) + " BPM)");
        tempoBox.setToggleState (true, juce::dontSendNotification);
    }
    else
        tempoBox.setEnabled (false);

    // The buttons must exist before suggestions are assigned, as refreshInstrumentButtonStates
    // indexes one for each row without a check.
    buildInstrumentButtons();
    assignSuggestedInstruments();

    Virodad::ThemedDialog::setupPrimaryButton (*this, importButton, "Import", {}, [this] { finish (true); });
    Virodad::ThemedDialog::setupSecondaryButton (*this, cancelButton, "Cancel", {}, [this] { finish (false); });

    const auto visibleRows = juce::jlimit (3, 10, (int) rows.size());
    // Set before setSize, which calls resized and so lays everything out from listHeight. Two
    // tracks still get the height of 3 rows; 14 get that of 10 and scroll.
    listHeight = visibleRows * rowHeight + 2;
    setSize (480, visibleRows * rowHeight + 228);
}

MidiImportDialog::~MidiImportDialog()
{
    // These controls point at look-and-feel objects they do not own, so the pointers are dropped
    // before the members are destroyed. The casts give the list a single element type.
    for (juce::Component* c : { (juce::Component*) &allButton, (juce::Component*) &noneButton, (juce::Component*) &newProjectBox,
                                (juce::Component*) &singleTrackBox, (juce::Component*) &tempoBox })
        c->setLookAndFeel (nullptr);
}

void MidiImportDialog::buildInstrumentButtons()
{
    instrumentButtons.clear();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto button = std::make_unique<juce::TextButton>();
        button->setColour (juce::TextButton::buttonColourId, Colours::field);
        button->setColour (juce::TextButton::buttonOnColourId, Colours::field);
        const auto& track = rows[i].track;
        // The drum flag comes first, so a percussion track shows no program name even when it has
        // one. Other tracks with a negative program get no tooltip.
        if (track.isDrum)
            button->setTooltip ("Percussion (MIDI channel 10)");
        else if (track.program >= 0)
            button->setTooltip ("MIDI program: " + Virodad::generalMidiProgramName (track.program));
        const auto row = (int) i;
        button->onClick = [this, row] { showInstrumentPickerForRow (row); };
        listContent.addAndMakeVisible (*button);
        instrumentButtons.push_back (std::move (button));
    }
}

int MidiImportDialog::findBuiltInOption (const juce::String& builtInId) const
{
    // Only options of kind 2 are matched by id; others are passed over even if their ids are
    // equal.
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].kind == 2 && options[i].builtInId == builtInId)
            return (int) i;
    return -1;
}

void MidiImportDialog::assignSuggestedInstruments()
{
    juce::StringArray available;
    for (const auto& o : options)
        if (o.kind == 2 && o.builtInId.isNotEmpty())
            available.add (o.builtInId);
    // Prefers synth when it is on offer, else the first built-in. With an empty list, StringArray
    // indexing returns an empty string instead of failing.
    const auto fallback = findBuiltInOption ("synth") >= 0 ? juce::String ("synth") : available[0];

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto suggestion = Virodad::suggestInstrumentForTrack (rows[i].track, available, fallback);
        if (const auto index = findBuiltInOption (suggestion.instrumentId); index >= 0)
            applyPickedInstrument ((int) i, options[(size_t) index]);
        refreshInstrumentButton ((int) i);
    }
    refreshInstrumentButtonStates();
}

void MidiImportDialog::applyPickedInstrument (int row, const InstrumentOption& choice)
{
    // A choice of kind 0 leaves the row's earlier instrument in place, so a pick can replace an
    // instrument but not clear it.
    if (choice.kind == 0 || row < 0 || row >= (int) rows.size())
        return;
    auto& r = rows[(size_t) row];
    r.kind = choice.kind;
    r.pluginReference = choice.pluginReference;
    r.builtInId = choice.builtInId;
    r.displayName = choice.displayName;
    r.pluginIndex = choice.pluginIndex;
    refreshInstrumentButton (row);
}

void MidiImportDialog::refreshInstrumentButton (int row)
{
    if (row < 0 || row >= (int) instrumentButtons.size())
        return;
    const auto& r = rows[(size_t) row];
    auto& button = *instrumentButtons[(size_t) row];
    const bool none = r.kind == 0;
    button.setButtonText (none ? juce::String ("(None)") : r.displayName);
    for (auto id : { juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        button.setColour (id, none ? Colours::dimText : Colours::text);
}

void MidiImportDialog::refreshInstrumentButtonStates()
{
    const bool single = singleTrackBox.getToggleState();
    bool firstTaken = false;
    // With the single-track option on, only the first ticked row keeps a live button: with rows 2,
    // 3 and 5 ticked, row 2's is enabled and the others are not. Rows not ticked are disabled in
    // either mode.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        bool enabled = rows[i].selected;
        if (single && enabled)
        {
            enabled = ! firstTaken;
            firstTaken = true;
        }
        instrumentButtons[i]->setEnabled (enabled);
    }
}

void MidiImportDialog::setAllSelected (bool selected)
{
    for (auto& r : rows)
        r.selected = selected;
    refreshInstrumentButtonStates();
    listContent.repaint();
}

void MidiImportDialog::showInstrumentPickerForRow (int row)
{
    // Calling an empty std::function throws, so a click does nothing until a selector has been
    // set.
    if (row < 0 || row >= (int) instrumentButtons.size() || ! showInstrumentSelector)
        return;
    // The selector can outlive the dialog: only a weak reference and the row.
    showInstrumentSelector (options, instrumentButtons[(size_t) row]->getScreenBounds(),
                            [weak = juce::WeakReference<MidiImportDialog> (this), row] (const InstrumentOption& choice)
                            {
                                if (auto* dialog = weak.get())
                                    dialog->applyPickedInstrument (row, choice);
                            });
}

void MidiImportDialog::finish (bool import)
{
    // Held in locals so the last steps use no member: closing the window may destroy the dialog,
    // and the callback runs after that.
    std::function<void (const Result&)> callback;
    Result result;
    // Without onImport, Import still closes the window with code 1 and calls nothing.
    if (import && onImport)
    {
        for (const auto& r : rows)
            if (r.selected)
                result.tracks.push_back ({ r.track, r.kind, r.pluginReference, r.builtInId, r.displayName, r.pluginIndex });
        result.createNewProject = newProjectBox.getToggleState();
        result.importAllIntoSingleTrack = singleTrackBox.getToggleState();
        result.useMidiTempo = tempoBox.getToggleState();
        // With nothing ticked the dialog stays open and no callback is made.
        if (result.tracks.empty())
            return;
        callback = onImport;
    }
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (import ? 1 : 0);
    if (callback)
        callback (result);
}

void MidiImportDialog::resized()
{
    const auto w = getWidth();
    tracksLabel.setBounds (12, 22, 70, 24);
    allButton.setBounds (w - 176, 22, 78, 22);
    noneButton.setBounds (w - 90, 22, 78, 22);
    viewport.setBounds (12, 50, w - 24, listHeight);

    const auto visibleWidth = viewport.getMaximumVisibleWidth();
    // The viewport's visible width can be 0 before it has a size; 200 stands in until then.
    const auto contentWidth = visibleWidth > 0 ? visibleWidth : 200;
    listContent.setSize (contentWidth, std::max (rowHeight, (int) rows.size() * rowHeight));
    for (size_t i = 0; i < instrumentButtons.size(); ++i)
        instrumentButtons[i]->setBounds (contentWidth - 156, (int) i * rowHeight + 3, 150, 20);
    // The scroll bar may have appeared now that the content's height is known.
    if (viewport.getMaximumVisibleWidth() != contentWidth && viewport.getMaximumVisibleWidth() > 0)
    {
        // A scroll bar narrows the visible area, so the content and buttons are laid out once more
        // at the new width. Height depends only on the row count, so one more pass is enough.
        const auto width = viewport.getMaximumVisibleWidth();
        listContent.setSize (width, listContent.getHeight());
        for (size_t i = 0; i < instrumentButtons.size(); ++i)
            instrumentButtons[i]->setBounds (width - 156, (int) i * rowHeight + 3, 150, 20);
    }

    // These offsets follow the headings in paint: the rule is at listHeight + 58, OPTIONS at + 62
    // and the first box at + 78. Move them together.
    newProjectBox.setBounds (12, listHeight + 78, w - 24, 24);
    singleTrackBox.setBounds (12, listHeight + 110, w - 24, 24);
    tempoBox.setBounds (12, listHeight + 142, w - 24, 24);
    Virodad::ThemedDialog::layoutButtonRow (getLocalBounds().reduced (12), importButton, &cancelButton);
}

void MidiImportDialog::paint (juce::Graphics& g)
{
    Virodad::ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);

    g.setFont (juce::Font (9.0f, juce::Font::bold));
    g.setColour (Colours::dimText);
    g.drawText ("TRACKS", 12, 6, 80, 14, juce::Justification::centredLeft, true);
    g.drawText ("OPTIONS", 12, listHeight + 62, 80, 14, juce::Justification::centredLeft, true);

    g.setColour (Colours::outline);
    g.fillRect (0, listHeight + 58, getWidth(), 1);
    // Drawn one pixel outside the viewport, since child components paint over their parent.
    g.drawRect (viewport.getBounds().expanded (1), 1);
}

void MidiImportDialog::TrackListContent::mouseDown (const juce::MouseEvent& e)
{
    const auto row = e.y / rowHeight;
    // A small negative y divides to row 0, so the sign is tested by itself. Clicks on an
    // instrument button go to that button and do not toggle the row.
    if (e.y < 0 || row >= (int) dialog->rows.size())
        return;
    dialog->rows[(size_t) row].selected = ! dialog->rows[(size_t) row].selected;
    dialog->refreshInstrumentButtonStates();
    repaint();
}

void MidiImportDialog::TrackListContent::paint (juce::Graphics& g)
{
    g.fillAll (Colours::field);
    const auto accent = ThemePalette::instance().accent.primary;
    g.setFont (11.0f);
    for (size_t i = 0; i < dialog->rows.size(); ++i)
    {
        const auto y = (int) i * rowHeight;
        const auto& r = dialog->rows[i];
        if (i % 2 == 1)
        {
            g.setColour (oddRow);
            g.fillRect (0, y, getWidth(), rowHeight);
        }
        g.setColour (PanelColours::control);
        g.fillRect (6, y + 7, 12, 12);
        g.setColour (tickOutline);
        g.drawRect (6, y + 7, 12, 12, 1);
        if (r.selected)
        {
            g.setColour (accent);
            g.fillRect (8, y + 9, 8, 8);
        }
        g.setColour (r.selected ? Colours::text : Colours::mutedText);
        // The 186 is the 24 before the label, the 156 taken by the button and its margin, and a
        // gap of 6; a very narrow list still leaves 20 for text.
        g.drawText (r.label, 24, y, std::max (20, getWidth() - 186), rowHeight, juce::Justification::centredLeft, true);
    }
}
