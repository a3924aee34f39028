// A temporary directory for tests that need real files, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#if defined(_WIN32)
#include <atomic>
#include <filesystem>
#include <random>
#include <system_error>
#else
#include <ftw.h>
#endif
#include <unistd.h>

// Makes a file hold just these bytes (a new file, or one written anew in place).
inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Adds bytes to the end of a file (a writer such as a decoder appending), making it if missing.
inline void append_to_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

struct TempDir {
    std::string path;

#if defined(_WIN32)
    // A new directory of a random name in the user's temporary folder (there is no mkdtemp).
    TempDir() {
        static std::atomic<unsigned> serial{0};
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                base / ("hearmap-test-" + std::to_string(random()) + "-" + std::to_string(serial++));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path = candidate.string();
        }
    }
    ~TempDir() {
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
#else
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
#endif
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const { write_file(file(name), bytes); }
    void append(const std::string& name, const std::string& bytes) const { append_to_file(file(name), bytes); }
};

// The whole of a file's bytes ("" when it can't be read).
inline std::string file_contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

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
