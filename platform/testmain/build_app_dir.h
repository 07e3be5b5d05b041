// Where the build puts the data folders. Only build_app_dir.cpp is compiled with the build
// folder's path, so that every other object of the test main is the same in each build folder
// and a compiler cache shared between build folders compiles it once.
#pragma once

namespace testmain
{

// The application folder as the build made it, for a test program run by hand.
extern const char* const kBuildAppDir;

} // namespace testmain
