// The directory of the fuzzer's own that a fuzz target writes its settings and log into: made once
// in LLVMFuzzerInitialize (in memory under /dev/shm where there is one, else under /tmp) and
// removed with everything in it when the fuzzer exits. It is the working directory only while an
// input runs, so that the fuzzer's own relative paths (corpus, artifacts) keep working.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

inline std::string work_dir;
inline int starting_dir = -1;

inline void make_work_dir() {
    char pattern[] = "/dev/shm/hearmap-fuzz-XXXXXX";
    char fallback[] = "/tmp/hearmap-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) made = mkdtemp(fallback);
    starting_dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!made || starting_dir < 0) {
        std::perror("hearmap fuzz: working directory");
        std::abort();
    }
    work_dir = made;
    std::atexit([] {
        nftw(
            work_dir.c_str(), [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name); }, 16,
            FTW_DEPTH | FTW_PHYS);
    });
}

// The fuzzer's directory is the working directory for the life of this object.
struct InWorkDir {
    InWorkDir() {
        if (chdir(work_dir.c_str()) != 0) std::abort();
    }
    ~InWorkDir() {
        if (fchdir(starting_dir) != 0) std::abort();
    }
};
