// SPDX-License-Identifier: MIT
// harness_test.cpp: the rules harness's list of globals holds every global the rules define,
// so that its reset leaves nothing of one test behind for the next.
#include "rules_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// The data symbols with external linkage that the game library defines (nm's types B, D, G and
// S: zeroed, initialised and small data; constants are left out, the reset has no work there).
// Names beginning with "__" are the compiler's own, such as a sanitizer's markers.
std::set<std::string> definedDataSymbols(const std::string& library)
{
    std::set<std::string> names;
    const std::string command = "nm --defined-only --extern-only '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name && type.size() == 1 &&
            std::string("BDGS").find(type[0]) != std::string::npos && name.rfind("__", 0) != 0) {
            names.insert(name);
        }
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

}  // namespace

TEST(RulesHarness, ListsEveryGlobalTheRulesDefine)
{
    const std::set<std::string> defined = definedDataSymbols(GAME_LIBRARY);
    ASSERT_FALSE(defined.empty()) << "nm found no data in " << GAME_LIBRARY;
    const std::set<std::string> listed(rulesGlobalNames, rulesGlobalNames + rulesGlobalCount);
    EXPECT_EQ(listed, defined);
}
