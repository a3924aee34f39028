// A temporary directory for tests that need real files, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include <ftw.h>
#include <unistd.h>

struct TempDir {
    std::string path;

    TempDir() {
        char pattern[] = "/tmp/hearmap-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~TempDir() {
        if (path.empty()) return;
        nftw(
            path.c_str(), [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    void append(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary | std::ios::app) << bytes;
    }
};

// Makes a directory the working directory for the life of this object.
struct WorkingDirectory {
    std::string saved;
    explicit WorkingDirectory(const std::string& path) {
        char* here = getcwd(nullptr, 0);
        saved = here ? here : "/";
        std::free(here);
        if (chdir(path.c_str()) != 0) saved.clear();
    }
    ~WorkingDirectory() {
        if (!saved.empty() && chdir(saved.c_str()) != 0) std::abort();
    }
};
