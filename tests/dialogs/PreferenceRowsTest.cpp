// Rows driven as a user drives them; the stand-in record's hooks normalise as
// the shell does and save "settings.xml", which is read back.

#include "app/settings/SettingsFile.h"
#include "dialogs/MemoryCredentials.h"
#include "dialogs/preferences/ColourRows.h"
#include "dialogs/preferences/RemoteRows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "widgets/ColorPickerPopup.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::PreferenceRows;

// The shell's part: keep the value, save the file at once.
struct Record
{
    // Order matters here: settings is built from file and credentials, so both must be declared
    // before it. The temporary file is deleted with the record.
    juce::TemporaryFile file{".xml"};
    MemoryCredentials credentials;
    Virodad::SettingsFile settings{file.getFile(), credentials};
    Virodad::SettingsValues values;
    Virodad::SettingsContext context;
    int saves = 0;

    // The counter goes up before the write, so saves counts attempts. ASSERT_TRUE returns from
    // this function only; the calling test runs on.
    void save()
    {
        ++saves;
        ASSERT_TRUE (settings.save (values, context));
    }
    // Reads through a second SettingsFile with its own credentials into new values, so what comes
    // back was on disk and not just in memory.
    Virodad::SettingsValues readBack()
    {
        Virodad::SettingsValues fresh;
        MemoryCredentials other;
        Virodad::SettingsFile reader (file.getFile(), other);
        reader.load (fresh, context);
        return fresh;
    }
};

// The editor tells of Return later, from the message loop.
void typeAndReturn (juce::TextEditor& editor, const juce::String& text)
{
    // The text is set without a change message, so what follows is the work of the Return key
    // alone.
    editor.setText (text, false);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    VirodadTest::pumpMessages (30);
}

TEST (PreferenceRows, EditsReachTheRecordNormalisedAndTheFileHoldsThem)
{
    Record r;
    r.values.remotePort = 8080;
    WebServerPortPropertyComponent port (8080, true,
                                         [&] (int p)
                                         {
                                             // This limit is the record's own. The row refuses bad
                                             // ports before calling it, which the unchanged save
                                             // count below shows.
                                             r.values.remotePort = juce::jlimit (1025, 65535, p);
                                             r.save();
                                         });
    // 80 is below the lowest port, 1025, and 99999 is above 65535. Both are thrown away and the
    // editor goes back to the last accepted port.
    typeAndReturn (port.getEditor(), "80");
    EXPECT_EQ (port.getEditor().getText(), "8080");
    typeAndReturn (port.getEditor(), "99999");
    EXPECT_EQ (port.getEditor().getText(), "8080");
    EXPECT_EQ (r.saves, 0);
    // The lowest accepted value, to pin the edge of the range.
    typeAndReturn (port.getEditor(), "1025");
    EXPECT_EQ (r.readBack().remotePort, 1025);
    typeAndReturn (port.getEditor(), "1025"); // the same port again: nothing
    EXPECT_EQ (r.saves, 1);

    struct DimCase
    {
        int percent, item;
    };
    // Items are 5 percent apart and start at id 1 for 0, so the id is the rounded percentage / 5 +
    // 1. 7 rounds to 5 and gives 2, 8 rounds to 10 and gives 3; -3 and 70 are held to 0 and 50,
    // giving 1 and 11.
    for (const auto& c : {DimCase{7, 2}, DimCase{8, 3}, DimCase{-3, 1}, DimCase{70, 11}})
        EXPECT_EQ (FocusDimPropertyComponent::itemIdFor (c.percent), c.item) << c.percent;
    FocusDimPropertyComponent dim (10, [&] (int p)
                                   {
                                       r.values.focusDimPercent = juce::jlimit (0, 50, p);
                                       r.save();
                                   });
    // The first and last items are the two ends of the range, 0 and 50 percent.
    dim.getCombo().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (r.readBack().focusDimPercent, 0);
    dim.getCombo().setSelectedId (11, juce::sendNotificationSync);
    EXPECT_EQ (r.readBack().focusDimPercent, 50);

    // A drag reports once at its end; typing into the text box at once.
    std::vector<float> scales;
    UiScalePropertyComponent scale (1.0f, [&] (float f)
                                    {
                                        scales.push_back (f);
                                        r.values.uiScaleFactor = juce::jlimit (0.5, 2.0, (double) f);
                                        r.save();
                                    });
    // The drag callbacks are called by hand in place of a mouse. Between start and end the slider
    // moves twice and must report neither value.
    scale.getSlider().onDragStart();
    scale.getSlider().setValue (130.0, juce::sendNotificationSync);
    scale.getSlider().setValue (150.0, juce::sendNotificationSync);
    EXPECT_TRUE (scales.empty());
    scale.getSlider().onDragEnd();
    ASSERT_EQ (scales.size(), 1u);
    // The slider counts in percent and the callback in factors, so 150 arrives as 1.5. The 130
    // passed on the way is never reported.
    EXPECT_FLOAT_EQ (scales[0], 1.5f);
    // No drag is open now, so this counts as typing and is saved at once. The value went through a
    // float, hence the small tolerance.
    scale.getSlider().setValue (120.0, juce::sendNotificationSync);
    EXPECT_NEAR (r.readBack().uiScaleFactor, 1.2, 1e-6);

    MidiRecordOffsetPropertyComponent offset (800, 500, [&] (int ms)
                                              {
                                                  r.values.midiRecordOffsetMs = ms;
                                                  r.save();
                                              });
    EXPECT_EQ (offset.getSlider().getValue(), 500.0); // shown clamped, not reported
    // Negative offsets are allowed and must survive the trip through the file.
    offset.getSlider().setValue (-12.0, juce::sendNotificationSync);
    EXPECT_EQ (r.readBack().midiRecordOffsetMs, -12);

    TrackLaneTintPropertyComponent tint (30, [&] (int p)
                                         {
                                             r.values.trackLaneTintStrength = p;
                                             r.save();
                                         });
    // This hook stores the number without a limit, so the file shows exactly what the row
    // reported.
    tint.getSlider().setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (r.readBack().trackLaneTintStrength, 100);

    BackupIntervalPropertyComponent backup ("every 5 MINUTES", [&] (const juce::String& v)
                                            {
                                                r.values.backupInterval = v;
                                                r.save();
                                            });
    // The stored text is matched without regard to case, and selects the third item.
    EXPECT_EQ (backup.getCombo().getSelectedId(), 3);
    backup.getCombo().setSelectedId (5, juce::sendNotificationSync);
    // The row reports the wording of its own list, so the file gets the list's spelling.
    EXPECT_EQ (r.readBack().backupInterval, "Every 15 minutes");

    juce::StringArray folders;
    ProjectsFolderPropertyComponent folder ({}, [&] (const juce::String& v)
                                            {
                                                folders.add (v);
                                                r.values.projectsFolder = v;
                                                r.save();
                                            });
    // Spaces around the path are trimmed before it is compared and reported. The second entry then
    // equals the first and is not reported again, which leaves one entry in the list.
    typeAndReturn (folder.getEditor(), "  /tmp/songs  ");
    typeAndReturn (folder.getEditor(), "/tmp/songs");
    EXPECT_EQ (folders, juce::StringArray ({"/tmp/songs"}));
    EXPECT_EQ (r.readBack().projectsFolder, "/tmp/songs");

    ClipContentColorPropertyComponent clip ("dark", [&] (const juce::String& v)
                                            {
                                                r.values.clipContentColor = v;
                                                r.save();
                                            });
    // Lower-case "dark" still finds its item; a choice then writes the capitalised name.
    EXPECT_EQ (clip.getCombo().getSelectedId(), 2);
    clip.getCombo().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (r.readBack().clipContentColor, "Light");
}

TEST (PreferenceRows, APasswordShorterThanEightIsRefusedAndTheStoredOneStays)
{
    juce::StringArray reported;
    WebServerPasswordPropertyComponent row ("secret-one", true, [&] (const juce::String& p) { reported.add (p); });
    // An empty entry is refused like a short one: nothing is reported, the stored password returns
    // to the editor and a note appears.
    typeAndReturn (row.getEditor(), "");
    EXPECT_TRUE (reported.isEmpty());
    EXPECT_EQ (row.getEditor().getText(), "secret-one");
    EXPECT_TRUE (row.getNote().getText().isNotEmpty());
    // Five characters are too few. The next entry has eleven, is reported unchanged and clears the
    // note.
    typeAndReturn (row.getEditor(), "short");
    EXPECT_TRUE (reported.isEmpty());
    typeAndReturn (row.getEditor(), "long enough");
    EXPECT_EQ (reported, juce::StringArray ({"long enough"}));
    EXPECT_TRUE (row.getNote().getText().isEmpty());
    EXPECT_EQ (row.getEditor().getPasswordCharacter(), (juce::juce_wchar) 0x2022);
}

TEST (PreferenceRows, AddressesFollowTheNetworkChoiceAndSizeTheRow)
{
    // Without network access just the first address of the list is shown; with it, one line for
    // each address.
    WebServerUrlPropertyComponent local (8443, true, false, {"127.0.0.1", "10.0.0.5"});
    EXPECT_EQ (local.getText(), "https://127.0.0.1:8443");
    WebServerUrlPropertyComponent network (8443, true, true, {"127.0.0.1", "10.0.0.5"});
    EXPECT_EQ (network.getText(), "https://127.0.0.1:8443\nhttps://10.0.0.5:8443");
    // The height comes from the addresses handed in: 28 with none and 128 with six, though network
    // access is off in both.
    EXPECT_EQ (WebServerUrlPropertyComponent (1, true, false, {}).getPreferredHeight(), 28);
    EXPECT_EQ (WebServerUrlPropertyComponent (1, true, false, {"a", "b", "c", "d", "e", "f"}).getPreferredHeight(), 128);

    juce::Value token;
    juce::StringArray tokens;
    // A juce::Value copy refers to the same source, so text typed in the row shows up in token as
    // well as in the callback.
    AssistantApiTokenPropertyComponent tokenRow (token, [&] (const juce::String& t) { tokens.add (t); });
    tokenRow.getEditor().insertTextAtCaret ("abc");
    // The report comes from the message loop, so the test waits for it, up to a limit. Just the
    // last entry is checked, which leaves room for more than one report.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return tokens.size() > 0; }, 2000));
    EXPECT_EQ (tokens.strings.getLast(), "abc");
    EXPECT_EQ (token.toString(), "abc");
}

TEST (PreferenceRows, PlayheadCustomTakesTheShownColourAndTheThemeRowNamesThemes)
{
    std::vector<std::pair<int, juce::Colour>> changes;
    // Source numbers are one below the combo ids: source 2 is item 3, and the custom source 4 is
    // item 5.
    PlayheadColorPropertyComponent row (2, juce::Colour(), [&] (int s, juce::Colour c) { changes.push_back ({s, c}); },
                                        {}, {});
    // Taken before the switch, because the custom colour must start as the colour the row was
    // showing.
    const auto secondary = row.shownColour();
    row.getCombo().setSelectedId (3, juce::sendNotificationSync); // the one already chosen
    EXPECT_TRUE (changes.empty());
    row.getCombo().setSelectedId (5, juce::sendNotificationSync);
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].first, 4);
    EXPECT_EQ (changes[0].second, secondary);
    VirodadTest::pumpMessages (20); // the custom colour popup opens later
    // Counting down keeps the index valid if a box leaves the desktop. dismiss() only posts a
    // message, so the pump after the loop is what closes the box.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    VirodadTest::pumpMessages (20);

    juce::StringArray chosen;
    TrackMixerColorThemePropertyComponent themes ("INFERNO COAST", [&] (const juce::String& t) { chosen.add (t); },
                                                  [&] (const juce::String& t) { chosen.add ("apply " + t); });
    // The stored name is matched without regard to case and shown in the list's own spelling.
    EXPECT_EQ (themes.getCombo().getText(), "Inferno Coast");
    TrackMixerColorThemePropertyComponent older ("desert", {}, {});
    EXPECT_EQ (older.getCombo().getText(), "It's Logical");
    // One choice makes two calls, and the order is checked: the name is reported first and applied
    // second.
    themes.getCombo().setSelectedId (22, juce::sendNotificationSync);
    EXPECT_EQ (chosen, juce::StringArray ({"Halloween", "apply Halloween"}));
}
// Call-outs live on the desktop and not in the row, so a test that opens one has to close it, or
// the next test would find it there.
void dismissCallOuts()
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    VirodadTest::pumpMessages (20);
}

TEST (PreferenceRows, DraggingACustomPlayheadColourPreviewsWithoutChangingTheSource)
{
    std::vector<std::pair<int, juce::Colour>> changes, previews;
    // The first callback receives settled changes and the second previews. Keeping them in
    // separate lists shows which path a colour took.
    PlayheadColorPropertyComponent row (
        1, juce::Colour(),
        [&] (int s, juce::Colour c) {
            changes.push_back ({s, c});
        },
        [&] (int s, juce::Colour c) {
            previews.push_back ({s, c});
        },
        {});
    auto* popup = row.showColorPopup();
    ASSERT_NE (popup, nullptr);
    const juce::Colour dragged (0xff123456);
    // Calls the popup's callback directly, as a drag in the picker would. A preview already names
    // the custom source 4, while the row itself stays on source 1.
    popup->onColourPreview (0, dragged);
    ASSERT_EQ (previews.size(), 1u);
    EXPECT_EQ (previews[0].first, 4);
    EXPECT_EQ (previews[0].second, dragged);
    EXPECT_EQ (row.getSource(), 1);
    EXPECT_TRUE (changes.empty());
    // Choosing is what commits: the row moves to source 4, keeps the colour and reports one
    // change.
    popup->onColourChosen (0, dragged);
    EXPECT_EQ (row.getSource(), 4);
    EXPECT_EQ (row.getCustomColour(), dragged);
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].first, 4);
    // Done while row is still alive, since the popup's callbacks act on it.
    dismissCallOuts();
}

TEST (PreferenceRows, AGradientOfThreeColoursOverAHundredPixelsSplitsThirtyThreeThirtyThreeThirtyFour)
{
    const juce::Colour a (0xffff0000), b (0xff00ff00), c (0xff0000ff);
    ThemeGradientPreviewPropertyComponent preview ([] { return juce::String ("any"); },
                                                   [&] (const juce::String&) {
                                                       return std::vector{a, b, c};
                                                   });
    // 124 less 2 * 2 and 2 * 10 leaves a strip of 100 that starts at x = 12. The first colour
    // covers 12 to 44, the second 45 to 77, and the third takes the odd pixel and covers 78 to
    // 111.
    preview.setSize (124, 44); // the strip: 2 px card inset, then 10 px each side
    juce::Image image (juce::Image::ARGB, 124, 44, true);
    {
        juce::Graphics g (image);
        preview.paint (g);
    }
    // The pairs 44/45 and 77/78 sit on either side of each boundary, so a shift of one pixel
    // fails. The bands are solid: the colours must match exactly.
    EXPECT_EQ (image.getPixelAt (44, 22), a);
    EXPECT_EQ (image.getPixelAt (45, 22), b);
    EXPECT_EQ (image.getPixelAt (77, 22), b);
    EXPECT_EQ (image.getPixelAt (78, 22), c);
    EXPECT_EQ (image.getPixelAt (110, 22), c);
}
} // namespace
