// SPDX-License-Identifier: MIT
// files.h: scratch folders and whole-file reads and writes for the tests.
#pragma once

#include <string>

// A new empty folder under the system's temporary folder; "" when it cannot be made.
std::string makeTemporaryFolder();
// Makes a folder and the folders above it that are missing.
void makeFolders(const std::string& path);
// Removes a folder and everything in it.
void removeFolder(const std::string& path);
// Reads a whole file; false when it cannot be read.
bool readFile(const std::string& path, std::string* content);
bool writeFile(const std::string& path, const std::string& content);
