#include "without_application.h"

#include "testmain/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testmain
{

namespace
{
constexpr const char* kVariable = "TESMOCAD_TEST_WITHOUT_APPLICATION";
}

bool WithoutApplication()
{
    const char* value = std::getenv(kVariable);
    return value && *value;
}

void ExpectPassedWithoutApplication(const std::string& testName)
{
    // Everything the child needs is made before the fork: it only replaces itself.
    const std::string filter = "--gtest_filter=" + testName;
    std::vector<std::string> variables{std::string(kVariable) + "=1"};
    for (char** v = environ; *v; ++v)
        variables.emplace_back(*v);
    std::vector<char*> environment;
    for (auto& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);
    char program[] = "/proc/self/exe";
    std::vector<char*> arguments{program, const_cast<char*>(filter.c_str()), nullptr};
    // Tied to this thread: a test program that dies takes the child with it.
    const pid_t child = ForkTiedToThisThread();
    ASSERT_NE(child, -1);
    if (child == 0) {
        execve(program, arguments.data(), environment.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << testName << " ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << testName << " failed without an application (its output is above)";
}

} // namespace testmain
