#pragma once

#include <gtest/gtest.h>

#include <string>

#include "PulseServer.h"

// A test against a private sound server: skipped where neither PulseAudio nor PipeWire's pulse
// server is installed, failed where one is but does not start.
class OnPulseServer : public testing::Test {
 protected:
  void SetUp() override {
    if (server_.Missing()) GTEST_SKIP() << server_.Failure();
    ASSERT_TRUE(server_.Running()) << server_.Failure();
  }

  PulseServer server_;
};
