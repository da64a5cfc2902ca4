#pragma once

// The clip editors' face lives with the editors, which implement it.
#include "editors/IContentEditor.h"
