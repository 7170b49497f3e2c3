/*
 * Runs a Machine over a PlainBackend on real descriptors: a pipe or pseudo-terminal supplies the
 * keys, and a temporary file or a broken pipe takes the picture. Backend and machine live in an
 * inner block, so both are destroyed before a test checks what was printed or given back. The
 * tests cover when the screen is printed, how a broken output is survived and how terminal
 * settings are changed, lent and restored.
 */
#include "pc/backends/plain_backend.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pc/machine/machine.h"

namespace jb::pc {
namespace {

// Standard input that holds these bytes and then ends.
int InputOf(const std::string& bytes) {
  // The bytes must fit in the pipe's buffer, since nothing reads them yet. Closing the write end
  // is what makes the reader see end of file after them; the caller closes the returned read end.
  int fds[2];
  if (pipe(fds) != 0 || write(fds[1], bytes.data(), bytes.size()) < 0) std::abort();
  close(fds[1]);
  return fds[0];
}

TEST(PlainBackend, PrintsTheScreenWhenItsTextChangedNotWhenOnlyTheCursorMoved) {
  const int input = InputOf("ab");
  std::FILE* output = std::tmpfile();
  {
    PlainBackend plain(input, output, false);
    Machine machine(plain, MonochromeTerminalAdapter());
    machine.Screen().Write(1, 1, "hello", 0x07);
    machine.Idle(WaitKind::Key);
    machine.Screen().SetCursor(5, 5);
    machine.Idle(WaitKind::Key);
    machine.Screen().Write(2, 1, "world", 0x07);
    machine.Finish();
  }
  std::rewind(output);
  std::string printed;
  for (int c = std::fgetc(output); c != EOF; c = std::fgetc(output))
    printed += static_cast<char>(c);
  std::fclose(output);
  close(input);
  // Two pictures of 25 lines each, not three: "hello" with 24 empty rows, then two text rows with
  // 23 empty ones.
  EXPECT_EQ(printed, "hello\n" + std::string(24, '\n') + "hello\nworld\n" + std::string(23, '\n'));
}

TEST(PlainBackend, AClosedOutputLosesOnlyThePicture) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // With no reader left, a flush to this pipe raises SIGPIPE, whose default action ends the
  // process.
  close(fds[0]);
  std::FILE* output = fdopen(fds[1], "w");
  const int input = InputOf("k");
  {
    PlainBackend plain(input, output, false);
    Machine machine(plain, MonochromeTerminalAdapter());
    machine.Screen().Write(1, 1, "picture", 0x07);
    Key key;
    machine.Idle(WaitKind::Key);  // would end this test by SIGPIPE
    EXPECT_TRUE(machine.ReadKey(key));
    EXPECT_EQ(key.character, 'k');
  }
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "given back as it was";
  std::fclose(output);
  close(input);
}

TEST(PlainBackend, ATerminalIsReadKeyByKeyAndLentAndGivenBackAsItWas) {
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  const auto canonical = [terminal] {
    termios now{};
    tcgetattr(terminal, &now);
    return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0;
  };
  ASSERT_TRUE(canonical());
  std::FILE* output = std::tmpfile();
  {
    PlainBackend plain(terminal, output, false);
    Machine machine(plain, MonochromeTerminalAdapter());
    EXPECT_FALSE(canonical()) << "each byte as it is typed, no echo";
    bool lent_as_it_was = false;
    // The settings have to be sampled inside the callback, because they have changed again by the
    // time RunOutside returns.
    machine.RunOutside([&](const pc::ChildStreams&) { lent_as_it_was = canonical(); });
    EXPECT_TRUE(lent_as_it_was) << "another program gets the user's settings";
    EXPECT_FALSE(canonical()) << "and key by key again afterwards";
  }
  EXPECT_TRUE(canonical()) << "given back at the end";
  std::fclose(output);
  close(terminal);
  close(master);
}

}  // namespace
}  // namespace jb::pc
