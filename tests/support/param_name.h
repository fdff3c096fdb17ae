// Names parameterised test cases after the `name` field of their parameter.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test {

struct ParamName {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& testInfo) const {
    return testInfo.param.name;
  }
};

}  // namespace test
