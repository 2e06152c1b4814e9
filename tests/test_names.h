// How every table of cases names its tests: each case carries its name, and a
// case combined with others (a program and a case of a table) is named by the
// names of its parts, joined by "_".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

template <typename Case>
std::string NameOf(const Case& testCase)
{
    return testCase.name;
}

template <typename... Parts>
std::string NameOf(const std::tuple<Parts...>& parts)
{
    std::string name;
    const auto append = [&name](const auto& part) {
        if (!name.empty()) {
            name += '_';
        }
        name += NameOf(part);
    };
    std::apply([&append](const auto&... part) { (append(part), ...); }, parts);
    return name;
}

// The name generator of every INSTANTIATE_TEST_SUITE_P.
template <typename Param>
std::string ParamName(const testing::TestParamInfo<Param>& testCase)
{
    return NameOf(testCase.param);
}
