#include "rack/controllers/ControllerRuntimeManager.h"

#include <gtest/gtest.h>

namespace
{
// Driver scripts written by hand, read the way discovery reads them: from the file.
TEST (ControllerScriptHeader, TheHeaderGivesTheNameAndTheHardwareIdsOfItsOwnKeys)
{
    const struct
    {
        const char* text;
        const char* name;
        const char* ids;
    } cases[] = {
        {"# Name   =   My Controller\n# supportedHardwareIds = 0x1234:0x0001\nimport sys\n", "My Controller", "0x1234:0x0001"},
        {"#name=My Controller\n", "My Controller", ""},
        {"# the named controller\n# supportedhardwareids=7\n", "", "7"},
        {"\xef\xbb\xbf# name = Bom\n", "Bom", ""},
        {"import os\n# name = Late\n", "", ""},
        {"# namespace = x\n# name = Real\n", "Real", ""},
        {"\n\n# name = After blanks\n", "After blanks", ""},
        // The header ends once both values are non-empty: an empty one is set by a later line.
        {"# name =\n# supportedHardwareIds = 5\n# name = Later\n", "Later", "5"},
        {"# name = First\n# supportedHardwareIds =\n# supportedHardwareIds = 9\n", "First", "9"},
        {"# name = First\n# supportedHardwareIds = 9\n# name = Later\n", "First", "9"},
    };
    juce::TemporaryFile script (".py");
    for (const auto& c : cases)
    {
        ASSERT_TRUE (script.getFile().replaceWithData (c.text, std::strlen (c.text)));
        const auto header = Virodad::readDriverScriptHeader (script.getFile());
        EXPECT_EQ (header.name, juce::String (c.name)) << c.text;
        EXPECT_EQ (header.supportedHardwareIds, juce::String (c.ids)) << c.text;
    }
    // Only the first thirty lines are looked at.
    juce::String late;
    for (int i = 0; i < 30; ++i)
        late << "# line " << i << "\n";
    late << "# name = Too late\n";
    ASSERT_TRUE (script.getFile().replaceWithText (late));
    EXPECT_TRUE (Virodad::readDriverScriptHeader (script.getFile()).name.isEmpty());
}
} // namespace
