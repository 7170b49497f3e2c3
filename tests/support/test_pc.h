#pragma once

#include <string>
#include <vector>

#include "pc/machine/machine.h"
#include "pc/machine/screen_text.h"
#include "pc/testing/test_backend.h"
#include "screen/console/console.h"

namespace jb::test {

// The machine of a test, counting the reads of the adapter's status ports (3BAh, 3DAh), so
// that a test can see whether the hardware was touched.
struct WatchedMachine : pc::Machine {
  using pc::Machine::Machine;
  uint8_t InPort(uint16_t port) override {
    if (port == 0x3BA || port == 0x3DA) ++status_port_reads;
    return pc::Machine::InPort(port);
  }
  uint64_t status_port_reads = 0;
};

// A machine of its own for one test: scripted keys, virtual clock, a colour adapter.
struct TestPc {
  explicit TestPc(uint32_t start_tick = 0) : backend(start_tick) {}
  pc::TestBackend backend;
  WatchedMachine machine{backend, pc::ColourTerminalAdapter()};
  console::Console con{machine};

  // A row as UTF-8 with its trailing blanks dropped.
  std::string Row(int row) const { return pc::RowAsUtf8(machine.Screen(), row); }
  // A row's characters, untrimmed, as code page 437 bytes.
  std::string RawRow(int row) const { return machine.Screen().RowText(row); }
  uint8_t AttributeAt(int row, int column) const {
    return machine.Screen().At(row, column).attribute;
  }
  // The column (1-based) where text starts on a row, 0 when it is not there.
  int ColumnOf(int row, const std::string& text) const {
    const size_t at = RawRow(row).find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }
};

}  // namespace jb::test
