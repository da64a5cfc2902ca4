#pragma once

// The tutorial lessons embedded in this program, in lesson order. Parses
// every embedded JSON file on each call: called on user actions only.
#include "remote/tutorial/TutorialLessons.h"

namespace Virodad
{
std::vector<TutorialLessonInfo> loadTutorialLessonIndex();
} // namespace Virodad
