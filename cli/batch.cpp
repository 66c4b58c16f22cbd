// Running a list of input files on worker threads, each file on its own Model, output in input order.
#include "cli/batch.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <new>
#include <ostream>
#include <thread>

#include "cli/progress.hpp"
#include "cli/summary_table.hpp"
#include "input/cif_reader.hpp"

namespace quarzel::cli {

int DefaultJobs(unsigned cores, std::optional<std::uint64_t> availableMemory) {
    std::uint64_t n = std::max(cores, 1u);
    if (availableMemory) n = std::min(n, std::max<std::uint64_t>(*availableMemory / kMemoryPerJob, 1));
    return static_cast<int>(n);
}

int WorkerCount(int jobs, std::size_t files) {
    int n = jobs > 0 ? jobs : static_cast<int>(std::thread::hardware_concurrency());
    if (n < 1) n = 1;
    if (static_cast<std::size_t>(n) > files) n = static_cast<int>(files);
    return n < 1 ? 1 : n;
}

std::optional<std::uint64_t> AvailableMemory() {
    std::optional<std::uint64_t> avail;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    while (meminfo >> key >> kb >> unit) {
        if (key == "MemAvailable:") {
            avail = kb * 1024;
            break;
        }
    }
    // cgroup v2: the limit of this process's group less what it uses.
    std::ifstream maxFile("/sys/fs/cgroup/memory.max"), curFile("/sys/fs/cgroup/memory.current");
    std::string maxText;
    std::uint64_t current = 0;
    if (maxFile >> maxText && maxText != "max" && curFile >> current) {
        try {
            const std::uint64_t limit = std::stoull(maxText);
            const std::uint64_t room = limit > current ? limit - current : 0;
            avail = avail ? std::min(*avail, room) : room;
        } catch (const std::exception&) {
        }
    }
    return avail;
}

namespace {

FileOutcome Failed(const InputFile& f, const std::string& message) {
    FileOutcome r;
    r.path = f.path;
    r.ok = false;
    r.error = message;
    r.row.file = f.path;
    r.row.ok = false;
    r.row.message = message;
    return r;
}

// Runs the processor, turning anything it throws into a failure of that file.
FileOutcome RunOne(const InputFile& f, const FileProcessor& process) {
    if (!f.error.empty()) return Failed(f, f.error);
    try {
        FileOutcome r = process(f);
        r.path = f.path;
        r.row.file = f.path;
        r.row.ok = r.ok;
        if (!r.ok && r.row.message.empty()) r.row.message = r.error;
        if (r.row.bvSource.empty()) r.row.bvSource = r.bvSource;
        // A stage that caught the allocation failure itself names it in its message.
        if (!r.ok && r.error.find("bad_alloc") != std::string::npos) r.outOfMemory = true;
        return r;
    } catch (const std::bad_alloc&) {
        FileOutcome r = Failed(f, "Not enough memory for this file (std::bad_alloc).");
        r.outOfMemory = true;
        return r;
    } catch (const std::exception& e) {
        return Failed(f, std::string("Internal error: ") + e.what());
    } catch (...) {
        return Failed(f, "Internal error.");
    }
}

// Lets jobs run side by side, or one job alone: a file that failed for want of memory is tried
// again when no other file is in progress and none starts meanwhile.
class AloneGate {
public:
    void EnterShared() {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return !exclusive_ && waiting_ == 0; });
        ++running_;
    }
    void LeaveShared() {
        std::lock_guard<std::mutex> lock(mu_);
        --running_;
        cv_.notify_all();
    }
    void EnterAlone() {
        std::unique_lock<std::mutex> lock(mu_);
        ++waiting_;
        cv_.wait(lock, [&] { return running_ == 0 && !exclusive_; });
        --waiting_;
        exclusive_ = true;
    }
    void LeaveAlone() {
        std::lock_guard<std::mutex> lock(mu_);
        exclusive_ = false;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    int running_ = 0, waiting_ = 0;
    bool exclusive_ = false;
};

FileOutcome NotRun(const InputFile& f) {
    FileOutcome r = Failed(f, "Not run: the run was interrupted.");
    r.row.notRun = true;
    return r;
}

std::string ErrnoText(int err) { return err != 0 ? std::strerror(err) : "the output was not accepted"; }

}  // namespace

int RunBatch(const std::vector<InputFile>& files, const CliOptions& o, const FileProcessor& process,
             const BatchIo& io) {
    std::ostream& out = *io.out;
    std::ostream& err = *io.err;
    const std::size_t total = files.size();
    const bool several = total > 1;
    ProgressLine progress(err, (o.progress || io.errIsTerminal) && several, io.errIsTerminal, total);
    auto stopSignal = [&io] { return io.stop ? io.stop->load() : 0; };

    bool allOk = true;
    // The table grows as files finish, in input order, so that even a crash leaves the rows of
    // the finished files (in the table's temporary file).
    TableWriter table;
    bool tableOk = false, tableFailSaid = false;
    if (!o.tableFile.empty()) {
        tableOk = table.Open(o.tableFile, io.csvSeparator);
        if (!tableOk) {
            err << table.Error() << "\n";
            tableFailSaid = true;
            allOk = false;
        }
    }

    int jobs = o.jobs;
    if (jobs <= 0) {
        const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
        jobs = DefaultJobs(cores, io.availableMemory);
        if (static_cast<unsigned>(jobs) < cores && static_cast<std::size_t>(jobs) < total)
            err << "Running " << jobs << (jobs == 1 ? " job" : " jobs") << " instead of " << cores << ": about "
                << *io.availableMemory / (1024 * 1024) << " MB of memory are available (--jobs sets the number).\n";
    }

    std::vector<std::optional<FileOutcome>> results(total);
    std::mutex mu;
    std::condition_variable cv;
    std::size_t doneCount = 0, failedCount = 0, claimed = 0, workersLeft = 0;
    AloneGate gate;

    auto worker = [&]() {
        for (;;) {
            std::size_t i;
            {
                std::lock_guard<std::mutex> lock(mu);
                if (claimed >= total || stopSignal() != 0) break;
                i = claimed++;
            }
            gate.EnterShared();
            FileOutcome r = RunOne(files[i], process);
            gate.LeaveShared();
            if (r.outOfMemory && stopSignal() == 0) {
                gate.EnterAlone();
                r = RunOne(files[i], process);
                gate.LeaveAlone();
            }
            std::lock_guard<std::mutex> lock(mu);
            if (!r.ok) ++failedCount;
            ++doneCount;
            results[i] = std::move(r);
            cv.notify_all();
        }
        std::lock_guard<std::mutex> lock(mu);
        --workersLeft;
        cv.notify_all();
    };
    const int nWorkers = WorkerCount(jobs, total);
    workersLeft = static_cast<std::size_t>(nWorkers);
    std::vector<std::thread> threads;
    for (int t = 0; t < nWorkers; ++t) threads.emplace_back(worker);

    bool outOk = true;
    int outErrno = 0;
    std::string lastSource;
    for (std::size_t i = 0; i < total; ++i) {
        FileOutcome r;
        {
            std::unique_lock<std::mutex> lock(mu);
            // A file nobody took before the stop will not be run.
            while (!results[i] && !(i >= claimed && workersLeft == 0)) {
                progress.Update(doneCount, failedCount);
                cv.wait_for(lock, std::chrono::milliseconds(250));
            }
            if (results[i]) {
                r = std::move(*results[i]);
                results[i].reset();
            } else {
                r = NotRun(files[i]);
            }
        }
        progress.Clear();
        if (r.row.notRun) {
            allOk = false;
            if (tableOk && !table.Add(r.row)) tableOk = false;
            continue;
        }
        const std::string shownPath = EscapeControlChars(r.path);
        const std::string prefix = several ? shownPath + ": " : "";
        for (const auto& w : r.warnings) err << prefix << EscapeControlChars(w) << "\n";
        if (!r.ok) {
            allOk = false;
            // One file: the message alone, as a message box would show it; several: with the file.
            err << prefix << EscapeControlChars(r.error) << "\n";
        }
        if (!r.bvSource.empty() && r.bvSource != lastSource) {
            err << "Bond-valence parameters: " << EscapeControlChars(r.bvSource) << "\n";
            lastSource = r.bvSource;
        }
        err.flush();
        if (!o.quiet && !r.report.empty() && outOk) {
            errno = 0;
            if (several) out << (i ? "\n" : "") << "==> " << shownPath << " <==\n";
            out << r.report;
            out.flush();
            if (!out) {
                outOk = false;
                outErrno = errno;
            }
        }
        if (tableOk && !table.Add(r.row)) tableOk = false;
    }
    for (auto& t : threads) t.join();
    {
        std::lock_guard<std::mutex> lock(mu);
        progress.Finish(doneCount, failedCount);
    }
    if (!outOk) {
        err << "quarzel-cli: Could not write the report to standard output: " << ErrnoText(outErrno) << "\n";
        allOk = false;
    }
    if (tableOk && !table.Finish()) tableOk = false;
    if (!o.tableFile.empty() && !tableOk) {
        if (!tableFailSaid) err << table.Error() << "\n";
        allOk = false;
    }
    if (const int sig = stopSignal(); sig != 0) {
        err << "quarzel-cli: Stopped by signal " << sig << "; " << doneCount << " of " << total
            << " files finished.\n";
        return 128 + sig;
    }
    return allOk ? 0 : 1;
}

}  // namespace quarzel::cli
