/*
 * Checks the chat message list, the text formatter, the attachment reader and the songwriting
 * partner panel with its window. The list tests hand over messages and read back bubbles, ids and
 * a layout counter, while the formatter tests read fonts and line ranges out of the returned
 * TextLayout. Two parameterised suites run a single check over a table of inputs. Chips are
 * removed through their real buttons, whose clicks arrive through the message loop, so messages
 * are pumped before the result is read. Expected positions are spelled out as pixel sums, so a
 * changed spacing has to be changed here too.
 */
#include "widgets/SongwritingPartnerPanel.h"
#include "widgets/ChatMessageList.h"

#include "support/GoldenImages.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::WhatsAppChat;
using Virodad::WhatsAppChat::MessageList;
using Message = Virodad::WhatsAppChat::Message;

// An id of 0 stands for a message the server has not numbered yet, which is why it is the default
// here.
Message from (const juce::String& author, const juce::String& text, bool own = false, juce::int64 id = 0)
{
    Message m;
    m.author = author;
    m.text = text;
    m.isOwn = own;
    m.serverId = id;
    return m;
}

TEST (ChatMessageList, RunsOfOneAuthorShareNameAvatarAndGaps)
{
    MessageList list;
    // Both avatar settings are in place before setMessages, whose layout depends on them.
    list.showAvatars = true;
    list.avatarSize = 28.0f;
    list.setMessages ({from ("Ana", "one"), from ("Ana", "two"), from ("Bo", "three")});
    const auto& laid = list.getLaidOut();
    ASSERT_EQ (laid.size(), 3u);
    // In a run the name goes on the first bubble and the avatar beside the last, so with Ana, Ana,
    // Bo the first has a name but no avatar and the second the reverse.
    EXPECT_TRUE (laid[0].showAuthorName);
    EXPECT_FALSE (laid[0].showAvatar);
    EXPECT_FALSE (laid[1].showAuthorName);
    EXPECT_TRUE (laid[1].showAvatar);
    EXPECT_EQ (laid[0].nameHeight, 15.0f);
    EXPECT_EQ (laid[1].nameHeight, 0.0f);
    // Bubbles inside a run are 4 px apart and a change of author makes it 10 px. A hidden name
    // takes no height, otherwise the 4 px could not hold.
    EXPECT_FLOAT_EQ (laid[1].bubble.getY() - laid[0].bubble.getBottom(), 4.0f);
    EXPECT_FLOAT_EQ (laid[2].bubble.getY() - laid[1].bubble.getBottom(), 10.0f);
    EXPECT_FLOAT_EQ (laid[0].bubble.getX(), 28.0f + 8.0f + 8.0f);
    EXPECT_EQ (list.getHeight(), (int)(laid[2].bubble.getBottom() + 10.0f + 4.0f));
}

TEST (ChatMessageList, MinimumWidthsAndAttachmentRows)
{
    MessageList list;
    // At 400 px the bubble limit is 0.75 x 400 = 300, so the 240 px minimum of an attachment
    // bubble still fits and the three minimum widths show unclipped.
    list.contentWidth = 400;
    auto plain = from ("me", "ok", true);
    auto stamped = plain;
    stamped.timestamp = 1700000000;
    auto attached = from ("me", "see", true);
    attached.attachments.push_back ({});
    list.setMessages ({plain, stamped, attached});
    const auto& laid = list.getLaidOut();
    // The texts are short enough for the minimums to decide: 46 px plain, 76 px once there is a
    // timestamp, 240 px with an attachment.
    EXPECT_FLOAT_EQ (laid[0].bubble.getWidth(), 46.0f);
    EXPECT_FLOAT_EQ (laid[1].bubble.getWidth(), 76.0f);
    EXPECT_FLOAT_EQ (laid[2].bubble.getWidth(), 240.0f);
    EXPECT_FLOAT_EQ (laid[0].bubble.getRight(), 400.0f - 8.0f); // own messages sit on the right
    ASSERT_EQ (laid[2].attachmentRows.size(), 1u);
    EXPECT_FLOAT_EQ (laid[2].attachmentRows[0].getHeight(), 50.0f);
    EXPECT_FLOAT_EQ (laid[2].attachmentRows[0].getWidth(), 240.0f - 16.0f);
    // The one attachment adds 54 px to the bubble, 4 more than the 50 px height of its row.
    EXPECT_FLOAT_EQ (laid[2].bubble.getHeight(), laid[2].text.getHeight() + 24.0f + 54.0f + 18.0f);

    list.contentWidth = 200; // the bubble limit 0.75 x 200 = 150 wins over 240
    // contentWidth is a plain field, so writing it moves nothing by itself; relayout has to follow
    // before the bubbles are read.
    list.relayout();
    EXPECT_FLOAT_EQ (list.getLaidOut()[2].bubble.getWidth(), 150.0f);
}

TEST (ChatMessageList, IdsConfirmUpdateAndRemove)
{
    MessageList list;
    list.addMessage (from ("me", "hello", true));
    // A server id of 0 is refused even though the text matches, because the message would still
    // look pending afterwards.
    EXPECT_FALSE (list.confirmPendingMessage ("hello", 0));
    EXPECT_EQ (list.getMessages()[0].serverId, 0);
    // A pending message is found by its text, so a different text confirms nothing and the message
    // stays open for the next call.
    EXPECT_FALSE (list.confirmPendingMessage ("other", 7));
    EXPECT_TRUE (list.confirmPendingMessage ("hello", 7));
    EXPECT_TRUE (list.getMessages()[0].delivered);
    EXPECT_FALSE (list.confirmPendingMessage ("hello", 8)); // no longer pending
    EXPECT_TRUE (list.updateMessageText (7, "hello again"));
    // Bo's message has not been added yet and the first one now has id 7, but 0 would be refused
    // in any case since it names no message.
    EXPECT_FALSE (list.updateMessageText (0, "x"));
    list.addMessage (from ("Bo", "hi", false, 9));
    EXPECT_TRUE (list.removeMessage (7));
    ASSERT_EQ (list.getMessages().size(), 1u);
    EXPECT_EQ (list.getMessages()[0].text, "hi");
    EXPECT_FALSE (list.removeMessage (7));
    // An empty list keeps a height of 10 px rather than collapsing to zero.
    list.setMessages ({});
    EXPECT_EQ (list.getHeight(), 10);
}

TEST (ChatMessageList, UnchangedBubblesKeepTheirTextLayouts)
{
    MessageList list;
    std::vector<Message> many;
    // Ana writes numbers 0, 3, 6 and so on, Bo the two between. The last index is 49 and 49 % 3 =
    // 1, so it is Bo's, and the message added later extends his run.
    for (int i = 0; i < 50; ++i)
        many.push_back (from (i % 3 == 0 ? "Ana" : "Bo", "message " + juce::String (i)));
    list.setMessages (many);
    const int made = list.getTextLayoutCount();
    EXPECT_EQ (made, 50);
    list.addMessage (from ("Bo", "one more"));
    // The counter goes from 50 to 51: the neighbouring bubble now sits inside a longer run, yet
    // its text is not laid out again.
    EXPECT_EQ (list.getTextLayoutCount(), made + 1);
    list.removeMessage (0); // ids 0 are never found
    list.updateMessageText (0, "x");
    EXPECT_EQ (list.getTextLayoutCount(), made + 1);
}

// Appends one entry per run to fonts, line by line: the height with one decimal, a "b" if bold,
// then a blank. "a **b** c" gives "14.0 14.0b 14.0 ", and the caller trims the last blank. Entries
// are added to what the string already holds, so it has to start empty.
juce::String runText (const juce::TextLayout& layout, juce::String& fonts)
{
    juce::String text;
    for (int l = 0; l < layout.getNumLines(); ++l)
        for (auto* run : layout.getLine (l).runs)
        {
            fonts << juce::String (run->font.getHeight(), 1) << (run->font.isBold() ? "b " : " ");
            juce::ignoreUnused (text);
        }
    return fonts;
}

// One row of the formatter table. The pointers refer to string literals, which live as long as the
// program.
struct FormatCase
{
    const char* text;
    const char* runFonts; // height and "b" for bold, per run in order
};

// An empty fixture that carries the parameter. The instantiated tests run under the prefix
// "Chat/", so the plain TESTs named ChatFormatting are a separate suite without parameters.
class ChatFormatting : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P (ChatFormatting, RunsHaveTheirFonts)
{
    juce::String fonts;
    runText (formatMessageText (GetParam().text, 400.0f, juce::Colours::white, 14.0f), fonts);
    EXPECT_EQ (fonts.trim(), juce::String (GetParam().runFonts)) << GetParam().text;
}

// A heading needs a blank after its marks, so "#word" stays body text. Headings change the size,
// not the weight: 18, 16.5 and 15 for one to three marks, and bold inside a heading keeps the
// heading's size. An unclosed "**" leaves a single regular run.
INSTANTIATE_TEST_SUITE_P (Chat, ChatFormatting,
                          ::testing::Values (FormatCase{"plain", "14.0"}, FormatCase{"a **b** c", "14.0 14.0b 14.0"},
                                             FormatCase{"a **open", "14.0"}, FormatCase{"# Title", "18.0"},
                                             FormatCase{"## Sub **x**", "16.5 16.5b"}, FormatCase{"### s", "15.0"},
                                             FormatCase{"#word", "14.0"}));

TEST (ChatFormatting, BulletsAndUnclosedMarkersKeepTheirText)
{
    // Joins the start index of the lines with "|". For the input below, "- one" and its line break
    // take 6 characters, so the second line starts at 6; a bullet that lost its mark would give 4.
    auto textOf = [] (const juce::String& s)
    {
        const auto layout = formatMessageText (s, 400.0f, juce::Colours::white, 14.0f);
        juce::String out;
        for (int l = 0; l < layout.getNumLines(); ++l)
            out << (l > 0 ? "|" : "") << juce::String (layout.getLine (l).stringRange.getStart());
        return out;
    };
    // Line starts in characters: "* " became "- " (same length), the heading lost its "# ".
    EXPECT_EQ (textOf ("* one\n# two"), "0|6");
    // Empty text has to give a layout without lines, not one blank line.
    EXPECT_EQ (formatMessageText ("", 100.0f, juce::Colours::white, 14.0f).getNumLines(), 0);
}

// One row of the attachment table: the JSON to parse and the three values expected from it.
struct AttachmentCase
{
    const char* json;
    int kind;
    juce::int64 contentId;
    double beats;
};

class AttachmentJson : public ::testing::TestWithParam<AttachmentCase>
{
};

TEST_P (AttachmentJson, ReadsKindAndFields)
{
    const auto a = attachmentFromVar (juce::JSON::parse (GetParam().json));
    EXPECT_EQ (a.kind, GetParam().kind);
    EXPECT_EQ (a.contentId, GetParam().contentId);
    EXPECT_DOUBLE_EQ (a.clipLengthBeats, GetParam().beats);
}

// The rows cover odd input as well: an id written as a string is read as a number, while an
// unknown type, or an array instead of an object, ends as kind 0 with zero fields. 1e300 does not
// fit 64 bits and gives id 0, and a text for the length gives 0.0, both without spoiling the kind.
INSTANTIATE_TEST_SUITE_P (
    Chat, AttachmentJson,
    ::testing::Values (AttachmentCase{R"({"type":"lyrics","contentId":12,"clipLengthBeats":4.5})", 7, 12, 4.5},
                       AttachmentCase{R"({"type":"beats_clip","contentId":"99"})", 1, 99, 0.0},
                       AttachmentCase{R"({"type":"unknown"})", 0, 0, 0.0}, AttachmentCase{"[1,2]", 0, 0, 0.0},
                       AttachmentCase{R"({"type":"track","contentId":1e300,"clipLengthBeats":"x"})", 4, 0, 0.0}));

TEST (ChatAttachments, KindLabelsAndColours)
{
    EXPECT_EQ (attachmentKindLabel (0), "MIDI");
    EXPECT_EQ (attachmentKindLabel (7), "LYR");
    // Kind 9 lies outside the known ones and must get a visible fallback, "?" and a grey, instead
    // of failing.
    EXPECT_EQ (attachmentKindLabel (9), "?");
    EXPECT_EQ (attachmentKindColour (9).getARGB(), 0xff888888u);
    EXPECT_EQ (attachmentKindColour (4).getARGB(), 0xff44cc88u);
}

TEST (PendingChips, AddedChipsLayOutAndTheirButtonRemovesThem)
{
    SongwritingPartnerPanel panel;
    panel.setBounds (0, 0, 400, 120);
    Attachment clip;
    clip.kind = 0;
    clip.label = "MIDI clip";
    panel.addPendingAttachment (clip);
    // The second chip has an unknown kind, so its layout and painting go through the fallback
    // label and colour.
    clip.kind = 9;
    panel.addPendingAttachment (clip);
    ASSERT_EQ (panel.getPendingCount(), 2u);
    auto* first = panel.getChip (0);
    auto* second = panel.getChip (1);
    // Chips hang from the bottom edge: 120 - 22 - 8 = 90.
    EXPECT_EQ (first->getY(), 120 - 22 - 8);
    EXPECT_EQ (second->getX(), first->getRight() + 6);

    juce::Image image (juce::Image::ARGB, second->getWidth(), second->getHeight(), true);
    {
        // The inner scope ends the Graphics before the pixels are read.
        juce::Graphics g (image);
        second->paint (g);
    }
    EXPECT_GT (image.getPixelAt (8, second->getHeight() / 2).getAlpha(), 0);

    // The button starts 16 px before the chip's right edge and is 14 wide, which leaves 2 px there
    // and 3 px above and below.
    EXPECT_EQ (first->getRemoveButton().getBounds(),
               juce::Rectangle<int> (first->getWidth() - 16, 3, 14, first->getHeight() - 6));

    // triggerClick posts the click instead of running it, so the count changes during the pumping.
    // After that, first points to a removed chip and must not be used.
    first->getRemoveButton().triggerClick();
    VirodadTest::pumpMessages (50);
    ASSERT_EQ (panel.getPendingCount(), 1u);
    // The same pointer as before shows that the remaining chip was kept, not built anew.
    EXPECT_EQ (panel.getChip (0), second);
}
} // namespace

namespace
{
TEST (ChatFormatting, AWordLongerThanTheBubbleBreaksInsideIt)
{
    // The link is 20 + 8 x 30 = 260 characters without a blank, so wrapping at words alone could
    // not bring it under 200 px. The check allows half a pixel for rounding.
    const juce::String link = "https://example.org/" + juce::String::repeatedString ("abcdefgh", 30);
    const auto layout = formatMessageText ("see " + link, 200.0f, juce::Colours::white, 14.0f);
    EXPECT_LE (layout.getWidth(), 200.5f);
    EXPECT_GT (layout.getNumLines(), 3);
}
} // namespace

namespace
{
TEST (ChatFormatting, ControlCharactersAreDroppedAndTabsBecomeBlanks)
{
    // The form feed is joined in separately because "\x0cc" in one literal would read the letter c
    // as a further hex digit. Of the five characters one is dropped and the tab counts as one
    // blank, leaving "a bc" with four.
    const auto layout = formatMessageText (juce::String ("a\tb") + juce::String::charToString (0x0c) + "c",
                                           200.0f, juce::Colours::white, 14.0f);
    ASSERT_EQ (layout.getNumLines(), 1);
    EXPECT_EQ (layout.getLine (0).stringRange.getLength(), 4); // "a b" and "c"
}
} // namespace

namespace
{
TEST (SongwritingPartnerWindow, FirstShowingPlacesItAndEachCallAddsAChip)
{
    juce::Component main;
    main.setBounds (0, 0, 1000, 700);
    SongwritingPartnerWindow window;
    SongwritingPartnerPanel panel;
    window.panel = &panel;
    window.addAndMakeVisible (panel);
    window.setVisible (false);
    window.setSize (400, 300);
    // The window needs a parent before it is shown, since its place is worked out from the
    // parent's size: (1000 - 400) / 2 = 300 and (700 - 300) / 2 = 200.
    main.addChildComponent (window);

    Attachment clip;
    clip.label = "MIDI clip";
    showSongwritingPartnerWithAttachment (window, clip);
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (300, 200, 400, 300)); // centred: nothing remembered
    EXPECT_EQ (panel.getPendingCount(), 1u);

    window.setVisible (false);
    // From (900, 650) the window would stick out, so it is moved to the last position that fits:
    // 1000 - 400 = 600 and 700 - 300 = 400. It is not centred a second time.
    window.setTopLeftPosition (900, 650); // dragged half outside, then hidden
    showSongwritingPartnerWithAttachment (window, clip);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (600, 400, 400, 300)); // kept inside
    EXPECT_EQ (panel.getPendingCount(), 2u);

    // Remembered bounds win over centring and bring their own size. This window is given no panel,
    // so just its placement is checked.
    SongwritingPartnerWindow remembered;
    remembered.rememberedBounds = {50, 60, 320, 240};
    main.addChildComponent (remembered);
    showSongwritingPartnerWithAttachment (remembered, clip);
    EXPECT_EQ (remembered.getBounds(), juce::Rectangle<int> (50, 60, 320, 240));
}
} // namespace

namespace
{
// The window as the tracks' clip menu leaves it: a beats clip and a notes
// clip waiting on the theme's panel.
TEST (SongwritingPartnerWindow, HoldsItsPanelInsideAThemedFrame)
{
    juce::Component main;
    main.setBounds (0, 0, 800, 600);
    SongwritingPartnerWindow window;
    SongwritingPartnerPanel panel;
    window.panel = &panel;
    window.addAndMakeVisible (panel);
    window.setSize (400, 160);
    main.addChildComponent (window);
    // Checked before the first showing, so the panel's place inside the margin cannot depend on
    // that call.
    EXPECT_EQ (panel.getBounds(), window.getLocalBounds().reduced (SongwritingPartnerWindow::margin));

    Attachment beats;
    beats.kind = 1;
    beats.label = "Pattern 1";
    showSongwritingPartnerWithAttachment (window, beats);
    Attachment notes;
    notes.kind = 0;
    notes.label = "Hook";
    showSongwritingPartnerWithAttachment (window, notes);
    ASSERT_EQ (panel.getPendingCount(), 2u);

    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    {
        juce::Graphics g (image);
        // paintEntireComponent draws the child panel and its chips too, which paint alone would
        // not. Sizes, kinds and labels above are part of the golden picture.
        window.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden/songwriting_partner_window.png")));
}
} // namespace

namespace
{
// Removing chips gives back the list's storage once it is less than half used.
TEST (PendingChips, RemovingMostChipsShrinksTheirStorage)
{
    SongwritingPartnerPanel panel;
    panel.setBounds (0, 0, 900, 120);
    Attachment clip;
    clip.label = "Take";
    for (int i = 0; i < 8; ++i)
        panel.addPendingAttachment (clip);
    const auto full = panel.getChipStorage();
    ASSERT_GE (full, 8u);
    // The chip at index 0 is fetched anew in each round because the former one is gone. Pumping
    // inside the loop lets a removal finish before the next click.
    for (int i = 0; i < 6; ++i)
    {
        panel.getChip (0)->getRemoveButton().triggerClick();
        VirodadTest::pumpMessages (5);
    }
    ASSERT_EQ (panel.getPendingCount(), 2u);
    EXPECT_LT (panel.getChipStorage(), full);
    EXPECT_GE (panel.getChipStorage(), panel.getPendingCount());
    // With two chips left the storage may hold 2 x 2 + 1 = 5 at most, down from at least 8.
    EXPECT_LE (panel.getChipStorage(), 2 * panel.getPendingCount() + 1);
}
} // namespace
