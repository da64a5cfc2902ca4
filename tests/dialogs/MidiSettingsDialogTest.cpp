/*
 * Checks how the MIDI settings dialog builds its rows from the connected ports, the saved choices
 * and the known drivers, and what it hands back. Rows follow the ports, so a saved device without
 * a port gets none. The test edits rows in place and calls finish, as the buttons would. The note
 * is checked for each reason that can keep controller scripts from running.
 */
#include "dialogs/MidiSettingsDialog.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using Devices = MidiSettingsDialog::Devices;

Devices devices (std::initializer_list<std::pair<const char*, const char*>> list)
{
    Devices out;
    for (const auto& [name, id] : list)
        out.add (juce::MidiDeviceInfo (name, id));
    return out;
}

// Each entry holds an id, a name, name patterns and vendor ids. The last has a vendor id but no
// pattern, which must never be enough for a match.
const std::vector<MidiSettingsDialog::DriverOption> drivers{
    {"akai", "Akai MPK", {"mpk"}, {"09e8"}}, {"launch", "Launchkey", {"launchkey"}, {}}, {"vidonly", "Vid only", {}, {"1235"}}};

TEST (MidiSettingsDialog, RowsComeFromTheCurrentPortsWithSavedChoicesAndAutomaticDrivers)
{
    // The second port carries the vendor id of "vidonly", yet its name has to win it for "launch",
    // which lists no vendor ids at all.
    const auto ins = devices ({{"MPK mini", "usb-VID_09E8&PID_0071"}, {"Launchkey 49", "usb-vid_1235"}, {"Keys", "k"}});
    const auto outs = devices ({{"Synth", "s"}, {"Gone", "g"}});
    // A saved choice is found by its identifier: "k" belongs to the third port, and "old" to none.
    std::vector<MidiSettingsDialog::DeviceSelection> savedIns{{"k", "Keys", true, 0, "launch"},
                                                              {"old", "Unplugged", true, 3, {}}};
    MidiSettingsDialog dialog (savedIns, {}, drivers, true, "/home/u/Documents/Virodad/Controllers", false, ins, outs);
    const auto& rows = dialog.inputRows();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].driverId, "akai"); // the vendor id matches in capitals
    EXPECT_EQ (rows[1].driverId, "launch");
    EXPECT_TRUE (rows[2].enabled);
    EXPECT_EQ (rows[2].port, 1); // a saved port 0 shows 1
    // The saved driver is kept although no pattern of it fits the name "Keys".
    EXPECT_EQ (rows[2].driverId, "launch");
    EXPECT_FALSE (rows[0].enabled);
    // A port with nothing saved takes its place in the list, counted from 1.
    EXPECT_EQ (rows[1].port, 2);
    ASSERT_EQ (dialog.outputRows().size(), 2u);
    // No driver fits this port, so its id stays empty.
    EXPECT_TRUE (dialog.outputRows()[1].driverId.isEmpty());
    EXPECT_FALSE (dialog.noteLabel().isVisible());
    EXPECT_EQ (dialog.getEnabledInputs().size(), 1u); // the unplugged device is dropped

    // A driver with vendor ids but no patterns is never chosen.
    EXPECT_TRUE (MidiSettingsDialog::chooseDriver (juce::MidiDeviceInfo ("X", "vid_1235"), {drivers[2]}).isEmpty());
}

TEST (MidiSettingsDialog, OkHandsTheEnabledRowsOverAndNotesExplainScripts)
{
    // Without any driver the note appears even though access is allowed, and its last line is the
    // folder for scripts.
    MidiSettingsDialog noScripts ({}, {}, {}, true, "/c", false, devices ({{"Keys", "k"}}), {});
    EXPECT_TRUE (noScripts.noteLabel().isVisible());
    EXPECT_TRUE (noScripts.noteLabel().getText().endsWith ("\n/c"));
    // There are no ports here, so the note depends on the drivers and the access setting, not on
    // rows.
    MidiSettingsDialog remoteOff ({}, {}, drivers, false, {}, false, {}, {});
    EXPECT_EQ (remoteOff.noteLabel().getText(), "Controller scripts are installed but will not run: set Preferences > "
                                                "Remote > Access to allow this computer, and leave the password empty.");
    EXPECT_EQ (remoteOff.noteLabel().findColour (juce::Label::textColourId), ThemePalette::instance().accent.primary);
    // A password the scripts cannot get past (the program had no token to hand them).
    MidiSettingsDialog locked ({}, {}, drivers, true, {}, true, {}, {});
    EXPECT_TRUE (locked.noteLabel().isVisible());
    EXPECT_EQ (locked.noteLabel().getText(), "Controller scripts will not run while Preferences > Remote has a password: "
                                             "scripts cannot send one. Leave the password empty.");
    EXPECT_EQ (locked.noteLabel().findColour (juce::Label::textColourId), ThemePalette::instance().accent.primary);

    int applied = 0;
    std::vector<MidiSettingsDialog::DeviceSelection> in, out;
    // The lists are taken as copies, so they can be examined after finish has returned.
    noScripts.onApply = [&] (auto i, auto o)
    {
        ++applied;
        in = i;
        out = o;
    };
    // The row is changed directly, as its tick box would do, and finish reads the rows as they
    // stand.
    noScripts.inputRows()[0].enabled = true;
    noScripts.finish (true);
    EXPECT_EQ (applied, 1);
    ASSERT_EQ (in.size(), 1u);
    EXPECT_TRUE (out.empty());
    // Cancelling must not call the hook, so the count stays at 1 although the row is still
    // enabled.
    noScripts.finish (false);
    EXPECT_EQ (applied, 1);
}
} // namespace
