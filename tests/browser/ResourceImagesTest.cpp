#include "browser/ResourceImages.h"

#include <gtest/gtest.h>

namespace
{
TEST (ResourceImages, EmbeddedImagesAreDecodedOnceAndUnknownNamesGiveNone)
{
    const auto icon = Virodad::loadResourceImage ("icon.png");
    ASSERT_TRUE (icon.isValid());
    EXPECT_GT (icon.getWidth(), 0);
    // The cache hands out the same image until it is emptied.
    EXPECT_EQ (Virodad::loadResourceImage ("icon.png"), icon);
    Virodad::clearResourceImageCache();
    const auto again = Virodad::loadResourceImage ("icon.png");
    EXPECT_NE (again, icon);
    EXPECT_EQ (again.getBounds(), icon.getBounds());

    EXPECT_FALSE (Virodad::loadResourceImage ("no_such_image.png").isValid());
    EXPECT_FALSE (Virodad::loadResourceImage ("icon_png").isValid()); // names, not identifiers
}
} // namespace
