/*
 * Runs a full-screen form whose fields live in the caller's value list and are changed there key
 * by key. EntryForm limits the field count, then has a Form draw, edit and finish, in that order.
 * Draw pads each value to at least 30 places, which the editing code counts on when it indexes by
 * cursor column, and End takes the padding out again. The hardware cursor stays hidden in between,
 * and a blinking underscore marks the place instead.
 */
#include "screen/library/entry_form.h"

#include <algorithm>
#include <cmath>

#include "screen/frame.h"
#include "screen/key_waits.h"
#include "screen/library/direct_video.h"
#include "screen/library/key_codes.h"
#include "screen/library/text_routines.h"

namespace jb::library {
namespace {

constexpr int kLabelWidth = 45, kFieldWidth = 30, kFirstRow = 6;
// Columns 49 to 78 hold the 30 places that can be edited.
constexpr int kLeft = kLabelWidth + 4, kRight = kLabelWidth + 33;

// The length stays the same, so a position found in the copy is also the position in the value.
std::string Blanked(const std::string& value) {
  std::string copy = value;
  TranslateChars(copy, std::string(1, FillChar), " ");
  return copy;
}

class Form {
 public:
  Form(ScreenLibrary& lib, int fields, std::vector<std::string>& values)
      : lib_(lib), con_(lib.con), values_(values), bottom_(fields + kFirstRow - 1) {}

  void Draw(const std::string& title, const std::string& subtitle,
            const std::vector<std::string>& labels);
  void Edit();
  void End();

 private:
  // Valid only while row_ lies between kFirstRow and bottom_; a form without fields has no such
  // row, so Edit keeps its keys away from Handle.
  std::string& Value() { return values_[static_cast<size_t>(row_ - kFirstRow)]; }
  int EndOfText(int row) {
    int16_t e = 0;
    LastNonBlank(Blanked(values_[static_cast<size_t>(row - kFirstRow)]), e);
    return e;
  }
  // Whole: a value longer than its 30 places runs past the frame as the console takes it.
  void Put(int row, int col, const std::string& text) {
    con_.MoveCursor(static_cast<int16_t>(row), static_cast<int16_t>(col));
    con_.WriteText(text);
  }
  void Beep() { con_.Tone(2000, 1); }
  // Tab and Enter: the field's fill becomes blanks, and the cursor goes to its start.
  void LeaveField() {
    Value() = Blanked(Value());
    Put(row_, kLeft, Value());
    col_ = kLeft;
  }
  void Blink();
  // True when the key ends the form.
  bool Handle(int16_t key);

  ScreenLibrary& lib_;
  Console& con_;
  std::vector<std::string>& values_;
  const int bottom_;
  // col_ can reach 79, one past kRight, after the 30th place is typed. Typing then beeps and
  // nothing blinks until a key moves the cursor back.
  int row_ = kFirstRow, col_ = kLeft;
};

void Form::Draw(const std::string& title, const std::string& subtitle,
                const std::vector<std::string>& labels) {
  ShowCursor(lib_, false);
  con_.ClearScreen();
  screen::DrawFrame(con_, 1, 1, 24, 80, 2);
  Put(2, 3, title.substr(0, 76));
  // Centres the subtitle: 10 characters start at column 41 - 5 = 36, and the full 76 start at
  // column 3.
  const auto s = static_cast<int>(std::min<size_t>(subtitle.size(), 76));
  // Halves go to the even neighbour.
  Put(4, static_cast<int>(std::nearbyint(41.0 - s / 2.0)),
      subtitle.substr(0, static_cast<size_t>(s)));
  const int fields = bottom_ - kFirstRow + 1;
  if (fields > 1) {
    Put(22, 10, "Press RETURN to move to the next field.  Press ESC when done.");
  } else {
    Put(22, 30, "Press ESC when done.");
  }
  for (int i = 0; i < fields; ++i) {
    const std::string label =
        i < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(i)].substr(0, 45) : "";
    // The dots run to column 52 and the value written below covers them from 49, so a label of 45
    // characters still has one dot after it, in column 48.
    Put(i + kFirstRow, 3, label + std::string(50 - label.size(), '.'));
    std::string& value = values_[static_cast<size_t>(i)];
    value = TrimBlanks(value);
    if (value.size() < kFieldWidth) value.append(kFieldWidth - value.size(), FillChar);
    Put(i + kFirstRow, kLeft, value);
  }
}

// Needs col_ at most kRight: the character to put back is read from the value, and column 79 would
// be index 30, past the end of a value of 30 places.
void Form::Blink() {
  const std::string under(1, Value()[static_cast<size_t>(col_ - kLeft)]);
  Put(row_, col_, "_");
  screen::WaitSeconds(con_, 0.2f);
  Put(row_, col_, under);
  screen::WaitSeconds(con_, 0.2f);
}

bool Form::Handle(int16_t key) {
  switch (key) {
    case 27:
      return true;
    case kKeyLeft:
      if (col_ > kLeft) {
        --col_;
      } else {
        Beep();
      }
      break;
    case kKeyRight:
      if (col_ < kRight) {
        ++col_;
      } else {
        Beep();
      }
      break;
    case kKeyUp:
      row_ = row_ > kFirstRow ? row_ - 1 : bottom_;
      break;
    case kKeyDown:
      row_ = row_ < bottom_ ? row_ + 1 : kFirstRow;
      break;
    case kKeyEnd: {
      // With "ABC" in the field, End goes to 49 + 3 = 52, the first free place. Pressed again
      // there, it goes to the end of the last field's text. A full field stops the cursor at 78.
      int e = EndOfText(row_);
      if (col_ == kLeft + e || col_ == kRight) {
        row_ = bottom_;
        e = EndOfText(row_);
      }
      col_ = std::min(kLeft + e, kRight);
      break;
    }
    case kKeyHome:
      if (col_ != kLeft) {
        col_ = kLeft;
      } else if (row_ != kFirstRow) {
        row_ = kFirstRow;
      } else {
        Beep();
      }
      break;
    case 9:
      LeaveField();
      row_ = row_ < bottom_ ? row_ + 1 : kFirstRow;
      break;
    case 13:
      // Done before the test for the last row, so that the last field loses its fill on the screen
      // as well.
      LeaveField();
      if (row_ == bottom_) return true;
      ++row_;
      break;
    case 8:
      if (col_ > kLeft) {
        --col_;
        Value()[static_cast<size_t>(col_ - kLeft)] = FillChar;
        Put(row_, col_, std::string(1, FillChar));
      } else {
        Beep();
      }
      break;
    default:
      if (key >= 32 && key <= 127 && col_ <= kRight) {
        const std::string typed(1, static_cast<char>(key));
        Put(row_, col_, typed);
        Value()[static_cast<size_t>(col_ - kLeft)] = typed[0];
        ++col_;
      } else {
        Beep();
      }
      break;
  }
  return false;
}

void Form::Edit() {
  pc::Machine& machine = con_.Machine();
  for (;;) {
    int16_t key = 0;
    ReadKeyCode(lib_, key);
    if (key != 0) {
      // Without fields only the keys that end the form do anything.
      if (bottom_ < kFirstRow && key != 27 && key != 13) {
        Beep();
      } else if (bottom_ < kFirstRow || Handle(key)) {
        return;
      }
      continue;
    }
    // No key: let a key come (or a tick pass), then blink once unless one came. Keys
    // pressed during the blink wait for the next pass.
    machine.Idle(pc::WaitKind::KeyOrTime);
    if (!machine.KeyWaiting() && bottom_ >= kFirstRow && col_ <= kRight) Blink();
  }
}

void Form::End() {
  for (int row = kFirstRow; row <= bottom_; ++row) {
    std::string& value = values_[static_cast<size_t>(row - kFirstRow)];
    // The fill must become blanks before the trim, or it would stay at the end of the value. A gap
    // left between typed characters comes back as blanks.
    value = TrimBlanks(Blanked(value));
    for (char& c : value) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
  }
  Put(4, 2, std::string(78, ' '));
  Put(22, 2, std::string(78, ' '));
  con_.MoveCursor(25, 1);
  ShowCursor(lib_, true);
}

}  // namespace

void EntryForm(ScreenLibrary& lib, const std::string& title, const std::string& subtitle,
               int16_t count, const std::vector<std::string>& labels,
               std::vector<std::string>& values) {
  // The list's size is a limit too, since rows index straight into it: a count of 20 with 5 values
  // gives 5 fields, and a negative count gives none.
  const int fields =
      std::clamp<int>(count, 0, static_cast<int>(std::min<size_t>(values.size(), 17)));
  Form form(lib, fields, values);
  form.Draw(title, subtitle, labels);
  form.Edit();
  form.End();
}

}  // namespace jb::library
