// A test with a window of the SDL back end on the dummy drivers: its scene, its pictures, and
// what it shows after a frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "tests/fixtures/sdl_test_window.h"

namespace bp::sdl::testing {

struct WindowSize {
    int width, height;
    friend std::ostream& operator<<(std::ostream& out, const WindowSize& size) {
        return out << size.width << "x" << size.height;
    }
};

inline std::string windowSizeName(const ::testing::TestParamInfo<WindowSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class DummyWindow : public ::testing::Test {
protected:
    static std::string testName() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        for (char& c : name)
            if (c == '/') c = '-';
        return name;
    }

    // Opens the window; a test asserts `host_` before using it.
    void open(int width, int height) {
        std::string error;
        host_ = SdlHost::open({.width = width, .height = height, .assetDir = pictures_.path(), .vsync = false}, error);
        ASSERT_TRUE(host_) << error;
        host_->poll(0);  // the window's first events
    }
    WindowPixels draw() {
        scene_.fit(host_->canvas());
        host_->draw(scene_);
        return WindowPixels(host_->window(), host_->canvas());
    }

    PictureFolder pictures_{testName()};
    ui::Scene scene_;
    std::unique_ptr<SdlHost> host_;
};

}  // namespace bp::sdl::testing
