#include "screen/message_box.h"

#include <cmath>

#include "pc/backend.h"

namespace jb::screen {

void ShowMessage(Console& con, const std::string& text, int16_t mode, int16_t& reply) {
  con.ClearScreen();
  DrawFrame(con, 1, 1, 24, 80, 2);
  int16_t count = 0, longest = 0;
  MeasureLines(text, "|", count, longest);
  const auto column = static_cast<int16_t>(40 - longest / 2);
  auto row = static_cast<int16_t>(12 - count / 2);
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    const std::string line =
        text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (count < 5) {
      PrintCentered(con, line, row, 2, 78);
    } else {
      con.MoveCursor(row, column);
      con.WriteText(line);
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
    ++row;
  }
  if (mode < 0) {
    WaitSeconds(con, static_cast<float>(mode));
  } else if (mode == 1) {
    PressAnyKey(con);
    reply = 1;
  } else if (mode == 2) {
    con.MoveCursor(static_cast<int16_t>(row + 2), 28);
    AskYesNo(con, reply);
  }
}

void DrawFrame(Console& con, int16_t top, int16_t left, int16_t height, int16_t width,
               int16_t style) {
  std::string c;  // top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  switch (style) {
    case 0:
      c = "      ";
      break;
    case 1:
      c = "\xDA\xBF\xC0\xD9\xC4\xB3";
      break;
    case 2:
      c = "\xC9\xBB\xC8\xBC\xCD\xBA";
      break;
    default:
      c = std::string(6, static_cast<char>(style));
      break;
  }
  const std::string across = width >= 2 ? std::string(static_cast<size_t>(width - 2), c[4]) : "";
  int16_t row = top;
  con.MoveCursor(row, left);
  con.WriteText(std::string(1, c[0]) + across + c[1]);
  if (height >= 2) {
    for (int i = 0; i < height - 2; ++i) {
      ++row;
      con.MoveCursor(row, left);
      con.WriteText(std::string(1, c[5]));
      if (width >= 2) con.MoveCursor(row, static_cast<int16_t>(left + width - 1));
      con.WriteText(std::string(1, c[5]));
    }
  }
  ++row;
  con.MoveCursor(row, left);
  con.WriteText(std::string(1, c[2]) + across + c[3]);
}

void MeasureLines(const std::string& text, const std::string& separator, int16_t& count,
                  int16_t& longest) {
  count = 0;
  longest = 0;
  if (text.empty() || separator.empty()) {
    if (!text.empty()) longest = static_cast<int16_t>(text.size());
    return;
  }
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    ++count;
    longest = std::max(longest, static_cast<int16_t>(at - start));
    start = at + 1;
  }
  longest = std::max(longest, static_cast<int16_t>(text.size() - start));
}

void PrintCentered(Console& con, const std::string& text, int16_t row, int16_t column,
                   int16_t width) {
  const auto n = static_cast<int>(text.size());
  if (n >= width) {
    con.MoveCursor(row, column);
    con.WriteText(text.substr(0, static_cast<size_t>(width < 0 ? 0 : width)));
    return;
  }
  int offset = (width - n) / 2 - 1;
  if (offset < 1) offset = 1;
  con.MoveCursor(row, static_cast<int16_t>(column + offset - 1));
  con.WriteText(text);
}

void WaitSeconds(Console& con, float seconds) {
  static constexpr float kSecondsPerDay =
      static_cast<float>(pc::kTicksPerDay / pc::kTicksPerSecond);
  const float start = con.SecondsSinceMidnight();
  const float end = start + std::fabs(seconds);
  for (;;) {
    float now = con.SecondsSinceMidnight();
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
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] & 95);
}

void AskYesNo(Console& con, int16_t& reply) {
  con.WriteText(" (Y=Yes or N=No)? ");
  ReadYesNo(con, reply);
}

void ReadYesNo(Console& con, int16_t& reply) {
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
