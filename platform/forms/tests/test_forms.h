#pragma once
// Shared set-up of the form runtime tests: an offscreen application per process.

#include "platform/forms/testing/formtester.h"

#include <gtest/gtest.h>

namespace forms::test {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { forms::testing::app(); }
};

inline std::string str(const QString& s) { return s.toStdString(); }

} // namespace forms::test
