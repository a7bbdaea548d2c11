#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

// Widgets, and text drawn on a canvas, need one QApplication for the whole run. It is made in
// SetUp, not at static initialisation, so that listing the tests works without a display; a run
// by hand without a platform named gets the offscreen one, as under CTest.
class QtApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[9] = "ui_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
