/*
 * Finds the desktop's dpi by trying sources in turn. Under X11 the resource database comes first
 * and the screen's physical size second, with no fall back to SDL; other systems ask SDL.
 */
#include "engine/render/DesktopDpi.h"

// Xlib's macros (None, Status, Bool) would clash with the engine's names: it stays in this file.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cstdlib>

namespace engine {

float DesktopDpi(SDL_Window* w) {
  SDL_SysWMinfo wm;
  // SDL checks this version before it fills in the struct.
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(w, &wm) && wm.subsystem == SDL_SYSWM_X11) {
    ::Display* x = wm.info.x11.display;
    float dpi = 0;
    if (const char* resources = XResourceManagerString(x)) {
      XrmInitialize();
      if (XrmDatabase db = XrmGetStringDatabase(resources)) {
        char* type = nullptr;
        XrmValue value{};
        if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
          dpi = std::strtof(value.addr, nullptr);
        // value.addr points into the database, so the number is parsed before this frees it.
        XrmDestroyDatabase(db);
      }
    }
    const int screen = DefaultScreen(x);
    // 25.4 mm make an inch: 1920 pixels over 508 mm give 96 dpi.
    if (dpi <= 0 && DisplayWidthMM(x, screen) > 0)
      dpi = static_cast<float>(DisplayWidth(x, screen)) * 25.4f / static_cast<float>(DisplayWidthMM(x, screen));
    return dpi;
  }
  float dpi = 0;
  if (SDL_GetDisplayDPI(std::max(0, SDL_GetWindowDisplayIndex(w)), nullptr, &dpi, nullptr) != 0) return 0;
  return dpi;
}

}  // namespace engine
