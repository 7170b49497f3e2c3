/*
 * Waits for time or for keys by polling the console and idling between polls. GetKey brings
 * letters to upper case, which is what lets ReadYesNo compare with "Y" and "N" alone.
 */
#include "screen/key_waits.h"

#include <cmath>

#include "pc/time/clock.h"

namespace jb::screen {

void WaitSeconds(Console& con, float seconds) {
  static constexpr float kSecondsPerDay =
      static_cast<float>(pc::kTicksPerDay / pc::kTicksPerSecond);
  const float start = con.SecondsSinceMidnight();
  const float end = start + std::fabs(seconds);
  for (;;) {
    float now = con.SecondsSinceMidnight();
    // Without the added day, a wait begun just before midnight would see a time far below its end
    // and go on for nearly a day.
    if (now < start) now += kSecondsPerDay;  // the clock restarted at midnight
    if (!(now < end)) return;
    if (seconds < 0 && !con.PollKey().empty()) return;
    con.IdleForTime();
  }
}

void PressAnyKey(Console& con) {
  con.MoveCursor(console::kStatusRow, 1);
  con.WriteText(std::string(80, ' '));
  con.MoveCursor(console::kStatusRow, 1);
  con.WriteText("Press any key to continue...");
  while (con.PollKey().empty()) con.IdleForKey();
}

void GetKey(Console& con, std::string& key) {
  for (key = con.PollKey(); key.empty(); key = con.PollKey()) con.IdleForKey();
  // Extended keys have two characters and are left alone, so their scan codes are not changed.
  // Clearing bit 32 turns 'a' (97) into 'A' (65).
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] & 95);
}

void AskYesNo(Console& con, int16_t& reply) {
  con.WriteText(kYesNoPrompt);
  ReadYesNo(con, reply);
}

void ReadYesNo(Console& con, int16_t& reply) {
  // Clears whatever the caller passed in; a leftover 1 or 2 would skip the question.
  reply = 0;
  std::string key;
  while (reply == 0) {
    GetKey(con, key);
    if (key == "Y") {
      reply = 1;
    } else if (key == "N") {
      reply = 2;
    } else {
      con.Tone(60, 3);
    }
  }
  con.WriteText(reply == 1 ? "Y" : "N");
}

}  // namespace jb::screen
