#pragma once

#include <string>

#include "screen_svg/ansi_screen.h"

namespace jb::pictures {

// The screen as an SVG picture: its cells on a PC's screen of 80 x 25, in the PC's
// colours, framed by a thin border so that it stands out on a light page and a dark
// one. Lines, blocks and shades are drawn as shapes; the rest is text in a monospaced
// font, each character at its cell, so the picture keeps its columns whatever font the
// viewer has. The title names the picture for those who cannot see it.
std::string ScreenSvg(const Screen& screen, const std::string& title);

}  // namespace jb::pictures
