#pragma once
// A new log's start: the built-in districts and the file names, on the headless terminal.
#include "control/app.h"
#include "core/district_table.h"
#include "test_support.h"

namespace kal::test {

class NewLogTest : public InTempDir {
 protected:
  TestApp t;
  App& app = t.app;

  void SetUp() override {
    InTempDir::SetUp();
    app.districts = core::BuiltInDistrictTable();
    app.names.logName = "TEST";
    app.names.logFileName = "TEST.LOG";
    app.names.parFileName = "TEST.PAR";
  }
  platform::HeadlessTerminal& keys() { return t.terminal; }
};

}  // namespace kal::test
