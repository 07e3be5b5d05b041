// The probe program and the registry tool, run as a user runs them.
#include "com/tests/registry_fixture.h"
#include "com/tests/run_command.h"

#include <cstdio>
#include <string>

namespace
{

// Adds only `run` to FreshRegistry; the registry the tests write to comes from that fixture.
class comTools : public FreshRegistry
{
  protected:
    // Runs a command line; returns its output, sets the exit status.
    static std::string run(const std::string& command, int& status) { return RunCommand(command, &status); }
};

} // namespace

// The order matters: the probe steps work only after `register`, and the last step checks that
// `unregister` took the ProgID away again.
TEST_F(comTools, RegisterThenCreateByProgIdAndCallByDispid)
{
    int status = -1;
    run(std::string(COMREG) + " register " + SAMPLE_SERVER, status);
    ASSERT_EQ(status, 0);
    // Calls dispid 1 with 20 and 22; the test expects the result 42.
    std::string out = run(std::string(COMPROBE) + " Tesmocad.SampleCounter.1 call 1 20 22", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("result: 42"), std::string::npos) << out;
    out = run(std::string(COMPROBE) + " Tesmocad.SampleCounter.1 call Fail 'out of paper'", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("description: out of paper"), std::string::npos) << out;
    // The unload check reports S_FALSE while the created object lives and S_OK once it is
    // released.
    out = run(std::string(COMPROBE) + " --unload-check Tesmocad.SampleCounter.1", status);
    EXPECT_NE(out.find("DllCanUnloadNow while the object lives: S_FALSE"), std::string::npos) << out;
    EXPECT_NE(out.find("DllCanUnloadNow after release: S_OK"), std::string::npos) << out;
    out = run(std::string(COMPROBE) + " --outer Tesmocad.SampleSealed.1", status);
    EXPECT_NE(out.find("CLASS_E_NOAGGREGATION"), std::string::npos) << out;
    out = run(std::string(COMPROBE) + " Tesmocad.Missing.1", status);
    EXPECT_NE(out.find("CO_E_CLASSSTRING"), std::string::npos) << out;

    out = run(std::string(COMREG) + " dump HKCR", status);
    EXPECT_NE(out.find("[HKEY_CLASSES_ROOT\\Tesmocad.SampleCounter.1\\CLSID]"), std::string::npos) << out;
    // After this, the same ProgID must fail with CO_E_CLASSSTRING, just as the unknown one did.
    run(std::string(COMREG) + " unregister " + SAMPLE_SERVER, status);
    EXPECT_EQ(status, 0);
    out = run(std::string(COMPROBE) + " Tesmocad.SampleCounter.1", status);
    EXPECT_NE(out.find("CO_E_CLASSSTRING"), std::string::npos) << out;
}
