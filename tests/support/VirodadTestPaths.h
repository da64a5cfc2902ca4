#pragma once

// Where this build's tests find the checkout and their fixtures. Defined in a
// file the build generates; the test binaries' path macros call these.
const char* virodadTestSourceDir();
const char* virodadTestDemoProject();
const char* virodadTestScannerStandIn();
const char* virodadTestResourceLists();
