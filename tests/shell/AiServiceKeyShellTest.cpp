// The AI service key: a key the user stored wins; without one the key comes
// from the environment, and that key never reaches the settings or the
// preferences' field.

#include "app/settings/SettingsFile.h"
#include "shell/AiServiceKey.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr const char* emptyProject = R"({
  "version": 1, "projectTitle": "Keys", "global": {"bpm": 111.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 5, "nextTrackId": 9, "tracks": [], "contents": []
})";

// Puts the variable back as it was, whatever the test did.
struct ScopedEnvironment
{
    explicit ScopedEnvironment (const char* value)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        hadValue = std::getenv (name) != nullptr;
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }
    static constexpr const char* name = "VIRODAD_OPENAI_APIKEY";
    std::string previous;
    bool hadValue = false;
};

class AiServiceKey : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (AiServiceKey, AStoredKeyWinsAndTheEnvironmentOnlyFillsAnEmptyOne)
{
    ASSERT_TRUE (openWindow (emptyProject));
    struct Case
    {
        const char* environment;
        const char* typed;
        const char* stored;
        const char* used;
    };
    const Case cases[] = {
        {" env-key-41\n", "", "", "env-key-41"},
        {"env-key-41", " \t\n", "", "env-key-41"},
        {"env-key-41", "  typed-key-7 ", "typed-key-7", "typed-key-7"},
        {nullptr, "", "", ""},
        {"   ", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.environment != nullptr ? c.environment : "(unset)") + " / " + c.typed);
        const ScopedEnvironment environment (c.environment);
        shell->setAiServiceToken (c.typed);
        EXPECT_EQ (shell->getAiServiceToken(), c.stored); // what the preferences show
        EXPECT_EQ (Virodad::effectiveAiServiceKey (shell->getAiServiceToken()), c.used);
        EXPECT_FALSE (Virodad::settingsFile().loadFileAsString().contains ("env-key-41"));
    }
}
} // namespace
