// What the benchmark programs that need Qt share: their main (the offscreen platform unless
// another is asked for, one application object, then the benchmarks) and the sizes they run
// at, read from an environment variable.
#pragma once

#include <QString>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace bench
{

// Runs the benchmarks with an App (QApplication, QGuiApplication) alive; registerAll, when
// given, registers those that depend on run-time sizes first.
template <class App> int runWithQt(int argc, char** argv, const std::function<void()>& registerAll = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    if (registerAll)
        registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The comma-separated sizes of the variable (fallback when unset), those of at least least.
inline std::vector<long> sizesFrom(const char* variable, const char* fallback, long least)
{
    std::vector<long> out;
    std::istringstream in(qEnvironmentVariable(variable, QString::fromLatin1(fallback)).toStdString());
    for (std::string part; std::getline(in, part, ',');)
        if (long n = std::atol(part.c_str()); n >= least)
            out.push_back(n);
    return out;
}

} // namespace bench
