// Tests of what a client process without a Qt application meets (a late-bound client of the
// component libraries has none): the test runs itself again in a child process whose main
// makes no application.
//
//   TEST(Suite, Name)
//   {
//       if (!testmain::WithoutApplication())
//           return testmain::ExpectPassedWithoutApplication("Suite.Name");
//       ... checks, run in the child ...
//   }
#pragma once

#include <string>

namespace testmain
{

// True in the child: this process has no Qt application.
bool WithoutApplication();
// Runs the one test of this program in a child without an application and expects it to pass.
void ExpectPassedWithoutApplication(const std::string& testName);

} // namespace testmain
