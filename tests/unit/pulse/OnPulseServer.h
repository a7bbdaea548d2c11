#pragma once

#include <gtest/gtest.h>

#include <string>

#include "PulseServer.h"

// A test against a private PulseAudio server: skipped where PulseAudio is not installed, failed
// where it is but does not start.
class OnPulseServer : public testing::Test {
 protected:
  void SetUp() override {
    if (server_.Missing()) GTEST_SKIP() << "pulseaudio is not installed: " << server_.Failure();
    ASSERT_TRUE(server_.Running()) << server_.Failure();
  }

  PulseServer server_;
};
