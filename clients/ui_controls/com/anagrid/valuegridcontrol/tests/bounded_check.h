// RapidCheck's check of a property with at most a given number of cases (fewer when the
// configuration asks for fewer), for properties whose every case drives the hosted control
// and its servers: each case then checks many generated values at once.
#pragma once

#include <rapidcheck.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>

namespace valuegridtest
{

template <typename Testable> bool CheckCases(const std::string& description, int cases, Testable&& testable)
{
    using namespace rc::detail;
    TestParams params = configuration().testParams;
    params.maxSuccess = std::min(params.maxSuccess, cases);
    TestMetadata metadata;
    metadata.id = description;
    metadata.description = description;
    std::cerr << "\n- " << description << std::endl;
    const TestResult result = checkTestable(std::forward<Testable>(testable), metadata, params);
    printResultMessage(result, std::cerr);
    std::cerr << std::endl;
    return result.template is<SuccessResult>();
}

} // namespace valuegridtest
