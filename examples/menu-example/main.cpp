// An item menu from the installed screen library, on the terminal or on plain streams,
// and the choice printed once the screen is given back.
#include <joinbase/app/session.h>
#include <joinbase/pc/machine/program_end.h>
#include <joinbase/screen/library/item_menu.h>
#include <joinbase/screen/library/program_pc.h>
#include <joinbase/screen/message_box.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

int main() {
  // The screen in the locale's characters: the library leaves the locale to the program.
  std::setlocale(LC_CTYPE, "");
  int16_t choice = -1;
  const int status = jb::app::RunOnScreen("menu-example", [&](jb::pc::Backend& backend) {
    jb::library::ProgramPc pc(backend);
    pc.display.InitDisplay();
    if (pc.display.ColorOK) pc.con.SetColors(7, 1);
    const std::vector<std::string> fruit = {"Apples", "Pears", "Plums", "*Quinces (none left)"};
    int end = 0;
    try {
      jb::library::ItemMenu(pc.lib, "PICK A FRUIT", fruit, static_cast<int16_t>(fruit.size()),
                            choice);
      int16_t reply = 0;
      const std::string picked = choice >= 0 ? fruit[static_cast<size_t>(choice)] : "nothing";
      jb::screen::ShowMessage(pc.con, "You picked|" + picked, 1, reply);
    } catch (const jb::pc::ProgramEnd& e) {
      end = e.reason == jb::pc::EndReason::Interrupted ? 130 : 5;  // a signal, or input ended
    }
    pc.machine.Finish();
    return end;
  });
  if (status == 0) std::printf("choice: %d\n", choice);
  return status;
}
