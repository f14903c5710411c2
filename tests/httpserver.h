// The local server of the operator's draw data (tests/httpserver.cpp) for the
// fetch tests: started once per test suite and ended with it. Its files live
// in a folder the tests fill (Put). Under Wine (radlot_tests.exe) the server
// is the Linux build's, started by tests/windows/run.sh, which names it in
// RADLOT_TEST_SERVER ("PORT REFUSED ROOT"); without it the tests are skipped.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testserver {

struct Server {
    int port = 0;
    int refusedPort = 0;
    std::filesystem::path root;
#ifndef _WIN32
    pid_t pid = -1;
#endif

    bool Started() const { return port > 0; }

    // "http://127.0.0.1:PORT/MODE": the base of the fetch's addresses.
    std::string Base(const std::string& mode) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + mode; }
    std::string RefusedBase() const { return "http://127.0.0.1:" + std::to_string(refusedPort) + "/ok"; }

    // Serves `text` at the path ("draw/1/stryktipset/draws/4969").
    void Put(const std::string& path, const std::string& text) const {
        std::string name = path;
        for (char& c : name)
            if (c == '/') c = '_';
        std::ofstream out(root / name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    void Remove(const std::string& path) const {
        std::string name = path;
        for (char& c : name)
            if (c == '/') c = '_';
        std::error_code ignored;
        std::filesystem::remove(root / name, ignored);
    }

    void Start() {
#ifdef _WIN32
        const char* named = std::getenv("RADLOT_TEST_SERVER");
        if (named == nullptr) return;
        char folder[4096] = "";
        if (std::sscanf(named, "%d %d %4095s", &port, &refusedPort, folder) != 3) port = 0;
        root = std::string("Z:") + folder;
#else
        char folder[] = "/tmp/radlot-server-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        root = folder;
        int out[2];
        if (pipe(out) != 0) return;
        const std::string program = std::string(RADLOT_BINARY_DIR) + "/radlot_test_server";
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the tests
            dup2(out[1], 1);
            close(out[0]);
            execl(program.c_str(), program.c_str(), folder, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char line[64] = "";
        size_t got = 0;
        while (got + 1 < sizeof line) {
            const ssize_t n = read(out[0], line + got, 1);
            if (n <= 0 || line[got] == '\n') break;
            ++got;
        }
        close(out[0]);
        if (std::sscanf(line, "port %d refused %d", &port, &refusedPort) != 2) port = 0;
#endif
    }

    void Stop() {
#ifndef _WIN32
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
#endif
        port = 0;
    }
};

}  // namespace testserver
