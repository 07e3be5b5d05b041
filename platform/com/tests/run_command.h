// Runs a command line as a user would (the probe, the registry tool) and gives its whole
// output, standard error included; the exit status goes to `status` when asked for.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return output;
    }
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int result = WEXITSTATUS(pclose(pipe));
    if (status)
        *status = result;
    return output;
}
