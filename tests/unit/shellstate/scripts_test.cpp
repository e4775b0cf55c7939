// Script recognition on files: "#!" lines, the script-header rules line by line, and the
// expansion of a header's command template.
#include "shellstate/scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/local_variables.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class Scripts : public test_support::TempTree {
protected:
    // A file of the tree holding `content` (the same file every time); its host path.
    const char* file(const std::string& content) {
        make_file("script", content);
        name = path("script");
        return name.c_str();
    }
    static std::string text(HeapString s) { return s ? s.get() : "<null>"; }
    // A header file: line 1, line 2 with the mark, lines 3 to 14, line 15 with the template.
    static std::string header(const std::string& line2 = "#soshdr/Qelt", char comment = ';',
                              const std::string& first = "MZ program") {
        std::string s = first + "\n" + line2 + "\n";
        for (int i = 3; i <= 14; ++i)
            s += std::string(1, comment) + " line\n";
        return s + "#perl %0 %@\n\x01binary follows";
    }
    std::string name;
    LocalVariables variables;
};

TEST_F(Scripts, InterpreterLine) {
    EXPECT_EQ(text(read_interpreter(variables, file("#!/usr/bin/perl -w\nprint;\n"))),
              "\\usr\\bin\\perl -w");
    EXPECT_EQ(text(read_interpreter(variables, file("#!sh/x\r\n"))), "sh\\x");
    EXPECT_EQ(text(read_interpreter(variables, file("#!/bin/sh"))), "\\bin\\sh");
    EXPECT_EQ(text(read_interpreter(variables, file("# !/bin/sh\n"))), "<null>");
    EXPECT_EQ(text(read_interpreter(variables, file("#!\n"))), "<null>");
    EXPECT_EQ(text(read_interpreter(variables, file(""))), "<null>");
    EXPECT_EQ(text(read_interpreter(variables, "/tmp/vosku-no-such-script")), "<null>");
    variables.set("SCRIPTDRIVE", "D:");
    EXPECT_EQ(text(read_interpreter(variables, file("#!/usr/bin/perl -w\n"))),
              "D:\\usr\\bin\\perl -w");
    variables.set("SCRIPTDRIVE", "E");
    EXPECT_EQ(text(read_interpreter(variables, file("#!/bin/sh\n"))), "E:\\bin\\sh");
    EXPECT_EQ(text(read_interpreter(variables, file("#!sh\n"))), "sh")
        << "only an absolute path gets a drive";
}

TEST_F(Scripts, HeaderRules) {
    EXPECT_EQ(text(read_script_header(file(header()))), "perl %0 %@");
    EXPECT_EQ(text(read_script_header(file(header("'soshdr/Qelt", '%')))), "perl %0 %@");
    EXPECT_EQ(text(read_script_header(file(header("#soshdr/Qel")))), "<null>");
    EXPECT_EQ(text(read_script_header(file(header("# soshdr/Qelt")))), "<null>");
    EXPECT_EQ(text(read_script_header(file(header("#soshdr/Qelt", 'x')))), "<null>");
    EXPECT_EQ(text(read_script_header(file(header("#soshdr/Qelt", ';', "MZ\x90")))), "<null>");
    EXPECT_EQ(text(read_script_header(file(header("#soshdr/Qelt\t")))), "<null>");
    std::string cut = header();
    cut.resize(cut.find("#perl"));
    EXPECT_EQ(text(read_script_header(file(cut))), "<null>") << "the file ends before line 15";
    EXPECT_EQ(text(read_script_header(file(cut + ":"))), "") << "an empty template";
}

TEST_F(Scripts, HeaderTemplateExpansion) {
    StrBuffer out;
    expand_header_template("perl %0 %@ 100%% %x %", "bin\\tool.com", " a b", out);
    EXPECT_STREQ(out.text, "perl bin/tool.com  a b 100% %x %");
}

} // namespace
} // namespace vosku
