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
#include "platform/init.h"
#include "platform/paths.h"

namespace vosku {
namespace {

class WpsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform_init();
        char pattern[] = "/tmp/vosku-wps.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        host = pattern;
        std::filesystem::create_directories(host + "/home/Desktop");
        std::filesystem::create_directory(host + "/bin");
        ASSERT_EQ(from_host(host.c_str(), os2), NO_ERROR);
        saved_home = sys_getenv("HOME") ? sys_getenv("HOME") : "";
        saved_path = sys_getenv("PATH") ? sys_getenv("PATH") : "";
        sys_setenv("HOME", (os2 + "\\home").c_str());
        std::string usr_bin;
        std::string bin;
        ASSERT_EQ(from_host("/usr/bin", usr_bin), NO_ERROR);
        ASSERT_EQ(from_host("/bin", bin), NO_ERROR);
        sys_setenv("PATH", (os2 + "\\bin;" + usr_bin + ";" + bin).c_str());
        sys_unsetenv("XDG_CONFIG_HOME");
        sys_unsetenv("DISPLAY");
        sys_unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        sys_setenv("HOME", saved_home.c_str());
        sys_setenv("PATH", saved_path.c_str());
        sys_unsetenv("DISPLAY");
        std::filesystem::remove_all(host);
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
        for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string host;
    std::string os2;
    std::string saved_home;
    std::string saved_path;
};

TEST_F(WpsFixture, PathsAndKnownIdsGiveHandles) {
    HOBJECT home = WinQueryObject((os2 + "\\home").c_str());
    EXPECT_NE(home, 0u);
    EXPECT_EQ(WinQueryObject((os2 + "/home").c_str()), home);
    EXPECT_NE(WinQueryObject("<WP_DESKTOP>"), 0u);
    EXPECT_NE(WinQueryObject("<WP_DRIVE>"), 0u);
    EXPECT_EQ(WinQueryObject("<WP_NOSUCH>"), 0u);
    EXPECT_EQ(WinQueryObject((os2 + "\\missing").c_str()), 0u);
    EXPECT_EQ(WinQueryObject(""), 0u);
}

TEST_F(WpsFixture, OpeningNeedsADisplayAndTheOpener) {
    HOBJECT home = WinQueryObject((os2 + "\\home").c_str());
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
