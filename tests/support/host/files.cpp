// SPDX-License-Identifier: MIT
// files.cpp: scratch folders and whole-file reads and writes for the tests.
#include "files.h"

#include <ftw.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string makeTemporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    // TMPDIR when set and not empty, else /tmp; mkdtemp fills in the X's and creates the folder
    // with mode 0700.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/sphere-snake-e2e-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return "";
    return pattern;
}

namespace {
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}
}  // namespace

void makeFolders(const std::string& path)
{
    // The search starts at 1 so a leading '/' gives no empty prefix; "a/b/c" makes "a", "a/b",
    // then the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        // A folder that exists already makes mkdir fail, which is ignored.
        mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos) break;
    }
}

void removeFolder(const std::string& path)
{
    // Depth-first, without following links, so each folder is emptied before it is removed.
    if (!path.empty()) nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool readFile(const std::string& path, std::string* content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return false;
    *content = all.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}
