#pragma once

struct SDL_Window;

namespace engine {

/// The dpi the desktop asks programs to draw at. On X11, which leaves scaling to each program: its Xft.dpi setting
/// (what GNOME, KDE and xrdb set for a scaled desktop), else the X screen's own (`Xvfb -dpi`, `xrandr --dpi`);
/// elsewhere what SDL knows of the display. 0 when nothing says.
float DesktopDpi(SDL_Window* window);

}  // namespace engine
