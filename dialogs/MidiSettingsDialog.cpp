/*
 * Shows the MIDI inputs and outputs as two tables whose cells edit the dialog's row vectors in
 * place. buildRows merges the connected devices with the saved choices, and each table model
 * refers to one of the resulting vectors and to the driver list. The cell components write back
 * through callbacks that hold a row index. finish() collects the enabled rows before it ends the
 * modal state, and on Cancel it reports nothing.
 */
#include "dialogs/MidiSettingsDialog.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialog.h"

namespace
{
// Each row is taken by value, so raising its port to at least 1 changes the result and not the
// table's row. The check is repeated here because inputRows() and outputRows() let a caller write
// any port.
std::vector<MidiSettingsDialog::DeviceSelection> enabledOf (const std::vector<MidiSettingsDialog::DeviceSelection>& rows)
{
    std::vector<MidiSettingsDialog::DeviceSelection> out;
    for (auto row : rows)
        if (row.enabled)
        {
            row.port = juce::jmax (1, row.port);
            out.push_back (row);
        }
    return out;
}

void styleTable (juce::TableListBox& table)
{
    Virodad::ThemedDialog::styleListBox (table);
    table.setOutlineThickness (1); // the outline colour shows only with a width
    Virodad::ThemedDialog::styleTableHeader (table.getHeader());
}
} // namespace

MidiSettingsDialog::MidiSettingsDialog (const std::vector<DeviceSelection>& savedInputs,
                                        const std::vector<DeviceSelection>& savedOutputs,
                                        const std::vector<DriverOption>& driverList, bool remoteEnabled,
                                        const juce::String& controllersFolder, bool remoteHasPassword,
                                        const Devices& inputDevices, const Devices& outputDevices)
    : drivers (driverList)
{
    // The models already refer to these vectors, so they are filled in place. Outputs pass no
    // driver list, which leaves their driverId empty.
    inputs = buildRows (inputDevices, savedInputs, &drivers);
    outputs = buildRows (outputDevices, savedOutputs, nullptr);

    inputsLabel.setText (TRANS ("MIDI Inputs"), juce::dontSendNotification);
    outputsLabel.setText (TRANS ("MIDI Outputs"), juce::dontSendNotification);
    Virodad::ThemedDialog::styleLabel (inputsLabel, 2);
    Virodad::ThemedDialog::styleLabel (outputsLabel, 2);
    addAndMakeVisible (inputsLabel);
    addAndMakeVisible (outputsLabel);

    addColumns (inputList, true);
    addColumns (outputList, false);
    styleTable (inputList);
    styleTable (outputList);
    addAndMakeVisible (inputList);
    addAndMakeVisible (outputList);

    // The password stops scripts only where the program has no token to hand them.
    const auto& p = ThemePalette::instance();
    juce::String noteText;
    auto colour = p.dialog.titleText.withAlpha (0.65f);
    // The first case that applies wins: no scripts, then remote access off, then a password. If
    // none does, the text stays empty and the note hidden.
    if (drivers.empty())
    {
        noteText = TRANS ("No controller scripts found. Put FL Studio controller scripts in this folder, then restart:");
        if (controllersFolder.isNotEmpty())
            noteText << "\n" << controllersFolder;
    }
    else if (!remoteEnabled)
    {
        noteText = TRANS ("Controller scripts are installed but will not run: set Preferences > Remote > Access to allow "
                          "this computer, and leave the password empty.");
        colour = p.accent.primary;
    }
    else if (remoteHasPassword)
    {
        noteText = TRANS ("Controller scripts will not run while Preferences > Remote has a password: scripts cannot "
                          "send one. Leave the password empty.");
        colour = p.accent.primary;
    }
    note.setText (noteText, juce::dontSendNotification);
    note.setFont (juce::Font (11.0f));
    note.setJustificationType (juce::Justification::topLeft);
    note.setColour (juce::Label::textColourId, colour);
    // Added hidden, then shown only if it has text. This must come before setSize, because
    // resized() reserves room for the note by its visibility.
    addChildComponent (note);
    note.setVisible (noteText.isNotEmpty());

    Virodad::ThemedDialog::setupPrimaryButton (*this, okButton, TRANS ("OK"), {}, [this] { finish (true); });
    Virodad::ThemedDialog::setupSecondaryButton (*this, cancelButton, TRANS ("Cancel"), {}, [this] { finish (false); });
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    // Comes last because it triggers resized(), which places the children added above.
    setSize (675, 560);
}

MidiSettingsDialog::~MidiSettingsDialog()
{
    // The lists let go of their models while both still exist, so no list holds a model pointer
    // during teardown.
    inputList.setModel (nullptr);
    outputList.setModel (nullptr);
}

// The ids, not the positions, tell the model what a cell is: 1 enable, 2 name, 3 port, 4 driver.
// Driver is added before Port and so stands to its left despite the higher id. An output table has
// no column 4 and gets a wider name column.
void MidiSettingsDialog::addColumns (juce::TableListBox& table, bool isInput)
{
    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::defaultFlags;
    header.addColumn (TRANS ("Enable"), 1, 60, 30, -1, flags);
    header.addColumn (isInput ? TRANS ("Input Device") : TRANS ("Output Device"), 2, isInput ? 300 : 470, 30, -1, flags);
    if (isInput)
        header.addColumn (TRANS ("Driver"), 4, 210, 30, -1, flags);
    header.addColumn (TRANS ("Port"), 3, 60, 30, -1, flags);
    header.setStretchToFitActive (true);
}

// Returns the first driver in list order that passes both tests. If it lists vendor ids, one must
// occur in the device identifier: "1234" matches "VID_1234" there. Then one name pattern must
// occur in the device name, so a driver without patterns is not chosen. Only the device's side is
// lowered, so ids and patterns must come in lower case.
juce::String MidiSettingsDialog::chooseDriver (const juce::MidiDeviceInfo& device, const std::vector<DriverOption>& drivers)
{
    const auto identifier = device.identifier.toLowerCase();
    const auto name = device.name.toLowerCase();
    for (const auto& d : drivers)
    {
        bool qualifies = d.vendorIds.isEmpty();
        for (const auto& vid : d.vendorIds)
            qualifies = qualifies || identifier.contains ("vid_" + vid);
        if (!qualifies)
            continue;
        for (const auto& pattern : d.namePatterns)
            if (name.contains (pattern))
                return d.id;
    }
    return {};
}

// Gives one row per connected device, in system order; a saved device that is not connected gets
// no row.
std::vector<MidiSettingsDialog::DeviceSelection> MidiSettingsDialog::buildRows (const Devices& devices,
                                                                                const std::vector<DeviceSelection>& saved,
                                                                                const std::vector<DriverOption>* drivers)
{
    std::vector<DeviceSelection> rows;
    for (int i = 0; i < devices.size(); ++i)
    {
        // A device without a saved entry starts disabled, with its place in the list as port: the
        // third one gets 3.
        DeviceSelection row{devices[i].identifier, devices[i].name, false, i + 1, {}};
        const auto match = std::find_if (saved.begin(), saved.end(),
                                         [&] (const DeviceSelection& s) { return s.identifier == row.identifier; });
        // A saved entry wins even when its driverId is empty. Otherwise a user who chose "Generic"
        // would get the automatic driver back the next time.
        if (match != saved.end())
        {
            row.enabled = match->enabled;
            row.port = juce::jmax (1, match->port);
            if (drivers != nullptr)
                row.driverId = match->driverId;
        }
        else if (drivers != nullptr && !drivers->empty())
            row.driverId = chooseDriver (devices[i], *drivers);
        rows.push_back (row);
    }
    return rows;
}

std::vector<MidiSettingsDialog::DeviceSelection> MidiSettingsDialog::getEnabledInputs() const
{
    return enabledOf (inputs);
}

std::vector<MidiSettingsDialog::DeviceSelection> MidiSettingsDialog::getEnabledOutputs() const
{
    return enabledOf (outputs);
}

// Ending the modal state can lead to the dialog being deleted. The callback and both lists are
// therefore copied to locals first, and no member is used after exitModalState.
void MidiSettingsDialog::finish (bool ok)
{
    auto apply = onApply;
    auto in = getEnabledInputs();
    auto out = getEnabledOutputs();
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (ok ? 1 : 0);
    if (ok && apply)
        apply (std::move (in), std::move (out));
}

void MidiSettingsDialog::paint (juce::Graphics& g)
{
    Virodad::ThemedDialog::fillDialogBackground (g, *this, ThemePalette::instance().dialog.background);
}

void MidiSettingsDialog::resized()
{
    auto area = getLocalBounds().reduced (16);
    Virodad::ThemedDialog::placeRowFromTop (area, inputsLabel, 24);
    const int noteSpace = note.isVisible() ? 34 : 0;
    // Halves what is left after the note and a fixed 56 pixels. With 504 pixels left this gives
    // 224 without a note and (504 - 34 - 56) / 2 = 207 with one.
    inputList.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), (area.getHeight() - noteSpace - 56) / 2)));
    if (note.isVisible())
    {
        area.removeFromTop (juce::jmin (4, area.getHeight()));
        note.setBounds (area.removeFromTop (juce::jmin (34, area.getHeight())));
    }
    area.removeFromTop (juce::jmin (10, area.getHeight()));
    Virodad::ThemedDialog::placeRowFromTop (area, outputsLabel, 24);
    // Leaves the last 40 pixels to the button row.
    outputList.setBounds (area.removeFromTop (juce::jmax (0, area.getHeight() - 40)));
    Virodad::ThemedDialog::layoutButtonRow (area, okButton, &cancelButton);
}

// Keeps references, so both vectors must outlive the model; the dialog declares them before it.
MidiSettingsDialog::DeviceTableModel::DeviceTableModel (std::vector<DeviceSelection>& r,
                                                        const std::vector<DriverOption>& d, bool input)
    : rows (r), drivers (d), isInput (input)
{
}

void MidiSettingsDialog::DeviceTableModel::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll (Virodad::ThemedDialog::rowBackgroundColour (selected, row % 2 == 1));
}

void MidiSettingsDialog::DeviceTableModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // Only the name is painted; the other columns hold components.
    if (column != 2 || row < 0 || row >= (int) rows.size())
        return;
    g.setColour (ThemePalette::instance().dialog.titleText);
    g.setFont (13.0f);
    g.drawText (rows[(size_t) row].name, 6, 0, width - 8, height, juce::Justification::centredLeft, true);
}

// The table hands over the cell's existing component, and this method must return it or delete it.
// A reused one may have served another row, so its value and callbacks are set anew on each call.
// Column 2, and column 4 of an output table, have no component.
juce::Component* MidiSettingsDialog::DeviceTableModel::refreshComponentForCell (int row, int column, bool,
                                                                                juce::Component* existing)
{
    if (row < 0 || row >= (int) rows.size() || column == 2 || (column == 4 && !isInput))
    {
        delete existing;
        return nullptr;
    }
    // The callbacks outlive this call and keep only the row index, so they test it again in case
    // the rows have become fewer.
    auto inRange = [this, row] { return row < (int) rows.size(); };
    if (column == 1)
    {
        auto* toggle = dynamic_cast<juce::ToggleButton*> (existing);
        // Null means there was no component or one of another kind; deleting a null pointer does
        // nothing.
        if (toggle == nullptr)
        {
            delete existing;
            toggle = new juce::ToggleButton();
            toggle->setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
        }
        // Set silently, as a refresh is not a user's edit.
        toggle->setToggleState (rows[(size_t) row].enabled, juce::dontSendNotification);
        toggle->onClick = [this, toggle, row, inRange]
        {
            if (inRange())
                rows[(size_t) row].enabled = toggle->getToggleState();
        };
        return toggle;
    }
    if (column == 3)
    {
        auto* editor = dynamic_cast<PortTextEditor*> (existing);
        if (editor == nullptr)
        {
            delete existing;
            editor = new PortTextEditor();
            editor->setInputRestrictions (4, "0123456789");
            editor->setJustification (juce::Justification::centred);
            Virodad::ThemedDialog::styleTextEditor (*editor, false);
        }
        editor->setText (juce::String (rows[(size_t) row].port), false);
        // While the user types, only the stored port is corrected and the text is left alone, so
        // the field can be emptied and refilled. An empty field or "0" stores 1 and keeps showing
        // what was typed until the focus is lost.
        editor->onTextChange = [this, editor, row, inRange]
        {
            if (inRange())
                rows[(size_t) row].port = juce::jmax (1, editor->getText().getIntValue());
        };
        editor->onFocusLost = [this, editor, row, inRange]
        {
            if (!inRange())
                return;
            rows[(size_t) row].port = juce::jmax (1, editor->getText().getIntValue());
            // Brings the text into line with the stored port; passing false keeps this from
            // calling onTextChange.
            editor->setText (juce::String (rows[(size_t) row].port), false);
        };
        // Steps from the stored port, not from the text. At port 1 a step down stays at 1.
        editor->onStep = [this, editor, row, inRange] (int step)
        {
            if (!inRange())
                return;
            rows[(size_t) row].port = juce::jmax (1, rows[(size_t) row].port + step);
            editor->setText (juce::String (rows[(size_t) row].port), false);
        };
        return editor;
    }
    auto* combo = dynamic_cast<juce::ComboBox*> (existing);
    if (combo == nullptr)
    {
        delete existing;
        combo = new juce::ComboBox();
        Virodad::ThemedDialog::styleComboBox (*combo);
    }
    // Built anew each time. A combo box uses id 0 for no selection, so "Generic" is 1 and driver i
    // is i + 2.
    combo->clear (juce::dontSendNotification);
    combo->addItem (TRANS ("Generic"), 1);
    int selected = 1;
    for (size_t i = 0; i < drivers.size(); ++i)
    {
        combo->addItem (drivers[i].displayName.isNotEmpty() ? drivers[i].displayName : drivers[i].id, (int) i + 2);
        // Keeps the first match. A driverId that is not in the list shows as "Generic", but the
        // row keeps it until the user picks another item.
        if (selected == 1 && drivers[i].id == rows[(size_t) row].driverId)
            selected = (int) i + 2;
    }
    combo->setSelectedId (selected, juce::dontSendNotification);
    combo->onChange = [this, combo, row, inRange]
    {
        if (!inRange())
            return;
        const int id = combo->getSelectedId();
        // No selection counts as "Generic". Id 3, for example, is the driver at index 1.
        if (id <= 1)
            rows[(size_t) row].driverId = {};
        else if (id - 2 < (int) drivers.size())
            rows[(size_t) row].driverId = drivers[(size_t) id - 2].id;
    };
    return combo;
}

void MidiSettingsDialog::DeviceTableModel::PortTextEditor::mouseWheelMove (const juce::MouseEvent& e,
                                                                           const juce::MouseWheelDetails& wheel)
{
    // Handling the wheel may delete this editor, for instance when the table scrolls and refreshes
    // its cells, so onStep is read only if it is still there.
    juce::Component::SafePointer<PortTextEditor> alive (this);
    juce::TextEditor::mouseWheelMove (e, wheel);
    if (alive == nullptr || !onStep)
        return;
    // One event is one step however far the wheel moved; sideways movement counts only when there
    // is no vertical one.
    if (wheel.deltaY != 0.0f)
        onStep (wheel.deltaY > 0.0f ? 1 : -1);
    else if (wheel.deltaX != 0.0f)
        onStep (wheel.deltaX > 0.0f ? 1 : -1);
}
