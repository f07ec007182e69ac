#pragma once
// Names the cases of a parameterised test after the `Name` member of each case.

#include <string>

#include <gtest/gtest.h>

namespace vortelia::testing {

struct ByName {
  template <class Case> std::string operator()(const ::testing::TestParamInfo<Case> &param) const {
    return param.param.Name;
  }
};

} // namespace vortelia::testing
