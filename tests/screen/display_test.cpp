/*
 * Checks how the monitor type is detected from a simulated adapter and how the option text
 * overrides it. A test gives the machine its adapter, then calls InitDisplay or DetectMonitor and
 * reads the results. A Display remembers what it detected, so each case builds a new one.
 */
#include "screen/console/display.h"

#include <gtest/gtest.h>

#include "support/test_pc.h"

namespace jb {
namespace {

using console::Display;

TEST(DetectMonitor, EveryAdapterGivesItsCodeAndColourPermission) {
  // Permission for colour is -1 for yes and 0 for no. It does not follow from the segment alone:
  // types 8 and 11 use 0xB800 and still get 0. Only type 3 has a retrace port.
  const struct {
    int adapter;
    int16_t code;
    uint16_t segment;
    uint16_t retrace;
    int16_t colour_ok;
  } cases[] = {
      {1, 1, 0xB000, 0, 0},    {2, 2, 0xB000, 0, 0},   {3, 3, 0xB800, 0x3DA, -1},
      {4, 4, 0xB000, 0, 0},    {5, 5, 0xB800, 0, -1},  {6, 6, 0xB000, 0, 0},
      {7, 7, 0xB800, 0, -1},   {8, 8, 0xB800, 0, 0},   {9, 9, 0xB800, 0, -1},
      {10, 10, 0xB800, 0, -1}, {11, 11, 0xB800, 0, 0},
  };
  for (const auto& c : cases) {
    test::TestPc pc;
    pc.machine.SetAdapter(pc::AdapterForMonitorType(c.adapter));
    Display display(pc.machine);
    display.InitDisplay();
    EXPECT_EQ(display.MonType, c.code) << c.adapter;
    EXPECT_EQ(display.DetectedType, c.code) << c.adapter;
    EXPECT_EQ(display.VideoSeg, c.segment) << c.adapter;
    EXPECT_EQ(display.RetracePort, c.retrace) << c.adapter;
    EXPECT_EQ(display.ColorOK, c.colour_ok) << c.adapter;
  }
}

TEST(DetectMonitor, VgaAnswersOnTheOtherPort) {
  // A colour VGA display reported while the monochrome port is active, and the reverse.
  test::TestPc pc;
  pc::AdapterIdentity a = pc::AdapterForMonitorType(7);
  // 0xB4 is the low byte of 0x3B4, the monochrome CRT controller port. With it the adapter of type
  // 7 is detected as 6.
  a.video_port_byte = 0xB4;
  pc.machine.SetAdapter(a);
  Display display(pc.machine);
  EXPECT_EQ(display.DetectMonitor(), 6);
}

TEST(DetectMonitor, EgaBesideAnActiveMonochromeAdapterIsColourButNotAllowed) {
  test::TestPc pc;
  pc::AdapterIdentity a = pc::AdapterForMonitorType(5);
  a.video_port_byte = 0xB4;
  pc.machine.SetAdapter(a);
  Display display(pc.machine);
  display.InitDisplay();
  EXPECT_EQ(display.MonType, 5);
  // On its own port type 5 gets -1, as the table of adapters above shows; here the code stays and
  // only the permission goes.
  EXPECT_EQ(display.ColorOK, 0);
}

TEST(DetectMonitor, EgaWithMonochromeSwitchesFallsThrough) {
  test::TestPc pc;
  pc::AdapterIdentity a = pc::AdapterForMonitorType(4);
  a.ega_switches = 0x06;  // CL AND 6 is 6 with a monochrome mode: go on
  pc.machine.SetAdapter(a);
  Display display(pc.machine);
  // The adapter built for type 4 ends as 1 once its EGA switches are passed over.
  EXPECT_EQ(display.DetectMonitor(), 1);
}

TEST(DetectMonitor, SecondCallReturnsTheCacheWithoutTouchingHardware) {
  test::TestPc pc;
  pc.machine.SetAdapter(pc::AdapterForMonitorType(1));
  Display display(pc.machine);
  EXPECT_EQ(display.DetectMonitor(), 1);
  const uint64_t reads = pc.machine.status_port_reads;
  EXPECT_EQ(reads, 32769u) << "the Hercules test is bounded";
  // A fresh detection would now give 7, so an answer of 1 can only come from the first call.
  pc.machine.SetAdapter(pc::AdapterForMonitorType(7));
  EXPECT_EQ(display.DetectMonitor(), 1);
  EXPECT_EQ(pc.machine.status_port_reads, reads);
}

TEST(InitDisplay, MonTypeOption) {
  // Digits are read up to the first other character, so "3x" gives 3 and an empty value 0. The
  // name is matched with its case, so "/montype=3" is ignored and detection finds 7. A forced type
  // does not grant colour by itself: 7 on adapter 1 still gives 0, and /B takes colour away in
  // either case.
  const struct {
    const char* option;
    int adapter;
    int16_t mon_type;
    int16_t colour_ok;
  } cases[] = {
      {"/MONTYPE=7", 7, 7, -1}, {"/MONTYPE=7 /B", 7, 7, 0},   {"/MONTYPE=7", 1, 7, 0},
      {"/MONTYPE=", 7, 0, 0},   {"x /MONTYPE=10", 7, 10, -1}, {"/MONTYPE=3x", 7, 3, -1},
      {"/montype=3", 7, 7, -1}, {"/MONTYPE=99", 7, 99, 0},    {"/B", 7, 7, 0},
  };
  for (const auto& c : cases) {
    test::TestPc pc;
    pc.machine.SetAdapter(pc::AdapterForMonitorType(c.adapter));
    Display display(pc.machine);
    // Has to be set before InitDisplay, which reads it.
    display.OptionText = c.option;
    display.InitDisplay();
    EXPECT_EQ(display.MonType, c.mon_type) << c.option;
    EXPECT_EQ(display.ColorOK, c.colour_ok) << c.option;
    const bool forced = std::string(c.option).find("/MONTYPE=") != std::string::npos;
    if (forced) {
      // Detection would have left 0xB000 or 0xB800 here.
      EXPECT_EQ(display.VideoSeg, 0) << "detection skipped: " << c.option;
    }
  }
}

}  // namespace
}  // namespace jb
