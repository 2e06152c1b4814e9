#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each test of a table of cases by the name its case carries.
template <typename Case>
std::string ParamName(const testing::TestParamInfo<Case>& testCase)
{
    return testCase.param.name;
}
