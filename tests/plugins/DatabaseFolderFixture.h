#pragma once

#include "plugins/PluginCatalog.h"

#include <gtest/gtest.h>

namespace VirodadTest
{
// Points the plug-in database at a temporary folder of its own for one test.
struct DatabaseFolder : ::testing::Test
{
    juce::File folder = juce::File::createTempFile ("plugin-db");
    void SetUp() override { Virodad::PluginCatalog::setFolder (folder); }
    void TearDown() override
    {
        Virodad::PluginCatalog::setFolder ({});
        folder.deleteRecursively();
    }
};
} // namespace VirodadTest
