/*
 * Turns the build's TESMOCAD_BUILD_APP_DIR definition into the string the test main falls back on.
 */
#include "build_app_dir.h"

namespace testmain
{

const char* const kBuildAppDir = TESMOCAD_BUILD_APP_DIR;

} // namespace testmain
