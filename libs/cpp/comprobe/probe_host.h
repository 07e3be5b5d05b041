// The probe's host mode: the class is made as a control inside a window and a script
// drives it (see probe_host.cpp for the steps).
#pragma once

#include <string>
#include <vector>

namespace probe
{
// `args` are what follows "--host": options, the class, then steps split at lone "+".
int runHost(int argc, char** argv, const std::vector<std::string>& args);
} // namespace probe
