// quarzel-cli: the command-line front end of the core library (the program lives in cli/app.cpp).
#include <atomic>
#include <clocale>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include "cli/app.hpp"

int main(int argc, char** argv) {
    // The locale's decimal separator only chooses the CSV field separator; numbers stay
    // locale-free, so LC_NUMERIC goes back to "C" at once.
    std::setlocale(LC_ALL, "");
    const std::lconv* lc = std::localeconv();
    std::string decimalSeparator = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
    std::setlocale(LC_NUMERIC, "C");
    // Every file gets a fresh Model of about 85 MB. Served from the heap instead of fresh
    // mappings, a freed model's pages are reused by the next one without page faults, which
    // otherwise dominate a batch and serialise its threads.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    std::ios::sync_with_stdio(false);

    // SIGINT and SIGTERM stop a batch cleanly: they are taken by one waiting thread (blocked in
    // every other thread, which inherit the mask), which asks the batch to stop; the files in
    // progress finish, the table is written, the exit status is 128 + the signal. A second
    // signal ends the program at once.
    static std::atomic<int> stop{0};
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread([stopSignals] {
        for (;;) {
            int sig = 0;
            if (sigwait(&stopSignals, &sig) != 0) continue;
            int expected = 0;
            if (!stop.compare_exchange_strong(expected, sig)) _exit(128 + sig);
        }
    }).detach();

    std::vector<std::string> args(argv + 1, argv + argc);
    return quarzel::cli::RunCli(args, std::cout, std::cerr, decimalSeparator, isatty(STDERR_FILENO) == 1, &stop);
}
