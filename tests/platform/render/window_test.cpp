/*
 * Opens windows under a chosen SDL video driver to check two failure paths: no usable display, and
 * a font file that does not exist. The driver is picked through an environment variable, which has
 * to be set before the window is created and is restored when the test ends.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include "platform/render/gl_test_support.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace em {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set at all, which differs from being set to
        // an empty string.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Just the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Window, WithoutADisplayCreateSaysWhyAndReturnsNothing) {
    const ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    std::string error;
    const auto window = Window::Create(WindowOptions{}, &error);
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_NE(error.find("offscreen"), std::string::npos) << "should say how to run without one";
}

TEST(Window, AMissingFontStillGivesAWorkingWindow) {
    const ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    WindowOptions options;
    options.width = 160;
    options.height = 90;
    options.fontPath = testing::TempDir() + "/no-such-font.ttf";
    std::string error;
    const auto window = Window::Create(options, &error);
    // A machine without offscreen OpenGL skips the test instead of failing it.
    if (!window) GTEST_SKIP() << "no OpenGL context offscreen: " << error;
    PinGlDriver();
    EXPECT_FALSE(window->Backend().TextFont().IsLoaded());
    RenderFrame frame;
    frame.AddUiRect({0, 0, 80, 90}, {1, 1, 1, 1});
    frame.AddUiText("no font", glm::vec2(10, 10), 20, {1, 1, 1, 1});
    window->Backend().Render(frame);
    EXPECT_GE(window->Backend().Stats().drawCalls, 1);  // the rectangle still draws
    EXPECT_EQ(window->PixelSize(), glm::ivec2(160, 90));
}

}  // namespace
}  // namespace em
