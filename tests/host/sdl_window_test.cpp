// The window host's SDL side in-process, on SDL's offscreen video driver
// (named, so the window opens without a display): events pushed in one batch
// as a fast tap or a key would bring them, and the run-time loading of SDL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/host/numbered_file.h"
#include "platform/host/sdl_library.h"
#include "platform/host/sdl_window.h"

namespace host {
namespace {

// Each test gets a fresh fixture, and so its own window. The helpers push into SDL's own event
// queue, and window_.poll() then takes the whole batch at once.
class OffscreenWindow : public ::testing::Test {
 protected:
  // The driver is named before open, because SDL reads the variable when its video side starts.
  // Without a loadable SDL the test is skipped, and the skip returns before open is reached.
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (const std::string error = load_sdl(); !error.empty()) GTEST_SKIP() << error;
    ASSERT_EQ(window_.open(1, false), "");
  }

  static void push_button(Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    // SDL copies the event, so a local one will do. PushEvent returns 1 when the event is queued,
    // 0 when a filter drops it and a negative number on an error.
    ASSERT_EQ(sdl().PushEvent(&event), 1);
  }
  // A nonzero repeat marks the event as the keyboard's auto-repeat of a held key.
  static void push_key(SDL_Keycode key, Uint16 modifiers, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(sdl().PushEvent(&event), 1);
  }

  SdlWindow window_;
};

TEST_F(OffscreenWindow, EveryPressAndReleaseOfABatchIsHandedOver) {
  push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1);  // not a button of the PC's mouse
  const WindowInput& input = window_.poll();
  // One entry for each change, holding the whole button word after it: left down 1, left up 0,
  // right down 2. A poll that kept only the final state would lose the tap. The X1 press adds no
  // entry.
  EXPECT_EQ(input.button_changes, (std::vector<uint16_t>{1, 0, 2}));
  EXPECT_EQ(input.buttons, 2);
  // The next poll tells of its own events only; the held word stays.
  push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  EXPECT_EQ(window_.poll().button_changes, (std::vector<uint16_t>{0}));
  EXPECT_TRUE(window_.poll().button_changes.empty());
  EXPECT_EQ(window_.poll().buttons, 0);
}

TEST_F(OffscreenWindow, AltEnterTogglesFullScreenAndF12AsksForScreenshots) {
  ASSERT_FALSE(window_.fullscreen());
  push_key(SDLK_RETURN, KMOD_LALT);
  push_key(SDLK_F12, KMOD_NONE);
  // If Enter without Alt toggled too, the window would be back out of full screen by the check
  // below.
  push_key(SDLK_RETURN, KMOD_NONE);  // Enter alone does nothing
  push_key(SDLK_F12, KMOD_NONE);
  const WindowInput& input = window_.poll();
  EXPECT_TRUE(window_.fullscreen());
  EXPECT_TRUE(input.redraw);
  EXPECT_EQ(input.screenshots, 2);
  EXPECT_TRUE(input.button_changes.empty());
  // The keypad's Enter and the right Alt count as well. The poll has to come before the
  // full-screen check, as it is what handles the key; its zero shows that screenshots are counted
  // afresh for each poll.
  push_key(SDLK_KP_ENTER, KMOD_RALT);
  EXPECT_EQ(window_.poll().screenshots, 0);
  EXPECT_FALSE(window_.fullscreen());
}

TEST_F(OffscreenWindow, TheKeysThatClickAreHandedOverInOrder) {
  push_key(SDLK_RIGHT, KMOD_NONE);
  push_key(SDLK_RIGHT, KMOD_NONE, 1);  // a repeat
  push_key(SDLK_PAGEUP, KMOD_NONE);
  push_key(SDLK_LEFT, KMOD_LALT);  // a window manager's key
  push_key(SDLK_SPACE, KMOD_LSHIFT);
  push_key(SDLK_ESCAPE, KMOD_NONE);
  push_key(SDLK_BACKSPACE, KMOD_NONE);
  push_key(SDLK_PAGEDOWN, KMOD_LCTRL);
  push_key(SDLK_a, KMOD_NONE);
  push_key(SDLK_LEFT, KMOD_NONE);
  push_key(SDLK_PAGEDOWN, KMOD_NONE);
  // Eleven presses give seven actions: the repeat, Alt+Left, Ctrl+PageDown and A give none, while
  // Shift does not stop Space from turning to the next page.
  EXPECT_EQ(window_.poll().keys,
            (std::vector<KeyAction>{KeyAction::next_page, KeyAction::previous_page,
                                    KeyAction::next_page, KeyAction::back, KeyAction::back,
                                    KeyAction::previous_page, KeyAction::next_page}));
  EXPECT_TRUE(window_.poll().keys.empty());
}

TEST(SdlLibrary, AMissingOrForeignLibraryIsOneClearLine) {
  SdlLibrary table;
  const std::string missing = open_sdl_library("libSDL2-no-such-library.so.0", table);
  EXPECT_NE(missing.find("cannot load SDL2"), std::string::npos) << missing;
  EXPECT_NE(missing.find("libSDL2-no-such-library.so.0"), std::string::npos) << missing;
  EXPECT_NE(missing.find("--headless"), std::string::npos) << missing;
  EXPECT_EQ(missing.find('\n'), std::string::npos) << missing;
  // The maths library does load, so this reaches the symbol lookup, which fails at SDL_GetError;
  // the table must not be left with that entry filled.
  const std::string foreign = open_sdl_library("libm.so.6", table);
  EXPECT_NE(foreign.find("has no SDL_GetError"), std::string::npos) << foreign;
  EXPECT_EQ(table.GetError, nullptr);
}

TEST(NumberedFile, TakesTheFirstFreeNumberAndNeverOverwrites) {
  // The process id keeps test runs going on at the same time apart; clearing the folder first
  // removes what an earlier run with the same id may have left.
  const auto folder =
      std::filesystem::temp_directory_path() / ("diskmag-numbered-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the text is on disk before any
  // number is looked for.
  std::ofstream(folder / "shot-002.png") << "keep";
  const std::string f = folder.string();
  EXPECT_EQ(create_numbered_file(f, "shot", ".png").path, f + "/shot-001.png");
  // Gives 003 only because the call before created shot-001.png as well as naming it, and 002 was
  // taken from the start.
  EXPECT_EQ(create_numbered_file(f, "shot", ".png").path, f + "/shot-003.png");
  std::ifstream kept(folder / "shot-002.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  // A folder that does not exist ends in an error naming the first file tried, not in a search
  // through further numbers.
  const NumberedFile nowhere = create_numbered_file(f + "/no-such-folder", "shot", ".png");
  EXPECT_EQ(nowhere.path, "");
  EXPECT_NE(nowhere.error.find("no-such-folder/shot-001.png"), std::string::npos) << nowhere.error;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace host
