// Workplace Shell objects: which names give a handle, and opening through a stand-in xdg-open.
#include "platform/wps_objects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/environment.h"
#include "platform/paths.h"
#include "tests/support/host_programs.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class WpsFixture : public test_support::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        host = root;
        make_dir("home/Desktop");
        make_dir("bin");
        os2_root = os2();
        set_env("HOME", (os2_root + "\\home").c_str());
        std::string usr_bin;
        std::string bin;
        ASSERT_EQ(from_host("/usr/bin", usr_bin), NO_ERROR);
        ASSERT_EQ(from_host("/bin", bin), NO_ERROR);
        set_env("PATH", (os2_root + "\\bin;" + usr_bin + ";" + bin).c_str());
        set_env("XDG_CONFIG_HOME", nullptr);
        set_env("DISPLAY", nullptr);
        set_env("WAYLAND_DISPLAY", nullptr);
    }

    // A stand-in xdg-open that writes its argument into `opened`.
    void install_opener() {
        std::string script = host + "/bin/xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > " << host << "/opened.tmp && mv "
                              << host << "/opened.tmp " << host << "/opened\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    std::string opened() {
        std::string path = host + "/opened";
        int tries = static_cast<int>(2000 * vosku_test::timeout_scale()); // 20 s, scaled
        for (int i = 0; i < tries && !std::filesystem::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string host;     // the tree
    std::string os2_root; // the tree in OS/2 form
};

TEST_F(WpsFixture, PathsAndKnownIdsGiveHandles) {
    HOBJECT home = WinQueryObject((os2_root + "\\home").c_str());
    EXPECT_NE(home, 0u);
    EXPECT_EQ(WinQueryObject((os2_root + "/home").c_str()), home);
    EXPECT_NE(WinQueryObject("<WP_DESKTOP>"), 0u);
    EXPECT_NE(WinQueryObject("<WP_DRIVE>"), 0u);
    EXPECT_EQ(WinQueryObject("<WP_NOSUCH>"), 0u);
    EXPECT_EQ(WinQueryObject((os2_root + "\\missing").c_str()), 0u);
    EXPECT_EQ(WinQueryObject(""), 0u);
}

TEST_F(WpsFixture, OpeningNeedsADisplayAndTheOpener) {
    HOBJECT home = WinQueryObject((os2_root + "\\home").c_str());
    EXPECT_FALSE(WinSetObjectData(home, "OPEN=DEFAULT")); // no display
    sys_setenv("DISPLAY", ":0");
    if (std::filesystem::exists("/usr/bin/xdg-open") || std::filesystem::exists("/bin/xdg-open")) {
        GTEST_SKIP() << "a real xdg-open is on PATH";
    }
    EXPECT_FALSE(WinSetObjectData(home, "OPEN=DEFAULT")); // no xdg-open on PATH
    install_opener();
    EXPECT_FALSE(WinSetObjectData(0, "OPEN=DEFAULT"));
    EXPECT_FALSE(WinSetObjectData(home, "ICONVIEW=NONGRID"));
    EXPECT_TRUE(WinSetObjectData(WinQueryObject("<WP_DESKTOP>"), "OPEN=ICON"));
    EXPECT_EQ(opened(), host + "/home/Desktop");
}

} // namespace
} // namespace vosku
