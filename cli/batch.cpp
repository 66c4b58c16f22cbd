// Running a list of input files on worker threads, each file on its own Model, output in input order.
#include "cli/batch.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <concepts>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <ostream>
#include <sstream>
#include <thread>
#include <type_traits>

#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/progress.hpp"
#include "cli/summary_table.hpp"
#include "input/cif_reader.hpp"
#include "report/report_file.hpp"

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
FileOutcome Guarded(const InputFile& f, const FileProcessor& process) {
    try {
        return process(f);
    } catch (const std::bad_alloc&) {
        // Named as RunOne names it, so that the file is tried again alone (also from a child process).
        return Failed(f, "Not enough memory for this file (std::bad_alloc).");
    } catch (const std::exception& e) {
        return Failed(f, std::string("Internal error: ") + e.what());
    } catch (...) {
        return Failed(f, "Internal error.");
    }
}

// The outcome as bytes for the pipe from a child process, and back. Each record's fields are
// listed once (Fields) and that list drives both directions, so no field can be left behind.
// Texts are bytes here (labels from the file need not be UTF-8), so they travel as arrays of
// byte values; records travel as arrays of their fields in list order.
template <class S, class F>
    requires std::same_as<std::remove_const_t<S>, ShapeMeasure>
void Fields(S& s, F&& f) {
    f(s.code), f(s.measure);
}
template <class S, class F>
    requires std::same_as<std::remove_const_t<S>, PolyhedronShape>
void Fields(S& s, F&& f) {
    f(s.coordination), f(s.measures), f(s.best), f(s.next), f(s.bestMeasure), f(s.nextMeasure),
        f(s.distortionReference), f(s.quadraticElongation), f(s.angleVariance), f(s.offCentring),
        f(s.bondLengthDistortion);
}
template <class S, class F>
    requires std::same_as<std::remove_const_t<S>, ShapeRow>
void Fields(S& s, F&& f) {
    f(s.structure), f(s.cation), f(s.index), f(s.centre), f(s.coordination), f(s.shape), f(s.baur), f(s.econ);
}
template <class S, class F>
    requires std::same_as<std::remove_const_t<S>, TableRow::Oxidation>
void Fields(S& s, F&& f) {
    f(s.label), f(s.element), f(s.state), f(s.source);
}
template <class S, class F>
    requires std::same_as<std::remove_const_t<S>, TableRow>
void Fields(S& t, F&& f) {
    f(t.ok), f(t.message), f(t.formula), f(t.sites), f(t.iterations), f(t.mapdCations), f(t.mapdAnions),
        f(t.mapdBVSCations), f(t.mapdBVSAnions), f(t.gii), f(t.chargeError), f(t.bvSource), f(t.oxidation);
}
// The path and the row's file are not sent: the parent knows them.
template <class S, class F>
    requires std::same_as<std::remove_const_t<S>, FileOutcome>
void Fields(S& r, F&& f) {
    f(r.ok), f(r.error), f(r.warnings), f(r.bvSource), f(r.report), f(r.written), f(r.outOfMemory), f(r.shapes),
        f(r.row);
}

template <class T>
concept Record = requires(T& t) { Fields(t, [](auto&) {}); };

template <class T>
    requires std::is_arithmetic_v<T>
nlohmann::json Encode(const T& v) {
    return v;
}
nlohmann::json Encode(const std::string& s) {
    nlohmann::json a = nlohmann::json::array();
    for (unsigned char c : s) a.push_back(c);
    return a;
}
template <class T>
nlohmann::json Encode(const std::optional<T>& v);
template <class T>
nlohmann::json Encode(const std::vector<T>& v);
template <Record T>
nlohmann::json Encode(const T& r) {
    nlohmann::json a = nlohmann::json::array();
    Fields(r, [&](const auto& x) { a.push_back(Encode(x)); });
    return a;
}
template <class T>
nlohmann::json Encode(const std::optional<T>& v) {
    return v ? Encode(*v) : nlohmann::json(nullptr);
}
template <class T>
nlohmann::json Encode(const std::vector<T>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const T& x : v) a.push_back(Encode(x));
    return a;
}

template <class T>
    requires std::is_arithmetic_v<T>
void Decode(const nlohmann::json& j, T& v) {
    v = j.get<T>();
}
void Decode(const nlohmann::json& a, std::string& s) {
    s.clear();
    for (const auto& c : a) s += static_cast<char>(c.get<int>());
}
template <class T>
void Decode(const nlohmann::json& j, std::optional<T>& v);
template <class T>
void Decode(const nlohmann::json& j, std::vector<T>& v);
template <Record T>
void Decode(const nlohmann::json& a, T& r) {
    std::size_t i = 0;
    Fields(r, [&](auto& x) { Decode(a.at(i++), x); });
    if (i != a.size()) throw std::runtime_error("the outcome of the calculation process is malformed");
}
template <class T>
void Decode(const nlohmann::json& j, std::optional<T>& v) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    T x{};
    Decode(j, x);
    v = std::move(x);
}
template <class T>
void Decode(const nlohmann::json& j, std::vector<T>& v) {
    v.clear();
    for (const auto& e : j) Decode(e, v.emplace_back());
}

std::string Serialize(const FileOutcome& r) {
    const std::vector<std::uint8_t> cbor = nlohmann::json::to_cbor(Encode(r));
    return std::string(cbor.begin(), cbor.end());
}

FileOutcome Deserialize(const InputFile& f, const std::string& bytes) {
    FileOutcome r;
    Decode(nlohmann::json::from_cbor(bytes), r);
    r.path = f.path;
    r.row.file = f.path;
    return r;
}

std::string SecondsText(double s) {
    std::ostringstream t;
    t << s;
    return t.str();
}

// --timeout: the file runs in a child process of its own, which sends its outcome back through a
// pipe. A child that overruns the time is killed; one that dies (a crash) fails only its file.
FileOutcome InChild(const InputFile& f, const FileProcessor& process, double timeout) {
    int fds[2];
    if (pipe(fds) != 0) return Failed(f, "Internal error: no pipe for the calculation process.");
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return Failed(f, "Internal error: the calculation process could not be started.");
    }
    if (pid == 0) {
        // Other threads fork children of their own at the same time: keep only this child's
        // write end (as descriptor 3), so that no child holds another's pipe open past its end.
        int w = fds[1];
        if (w != 3) {
            if (dup2(w, 3) < 0) _exit(3);
            w = 3;
        }
        if (close_range(4, ~0U, 0) != 0)
            for (int fd = 4; fd < 65536; ++fd) close(fd);
        int status = 0;
        try {
            std::string bytes = Serialize(Guarded(f, process));
            for (std::size_t done = 0; done < bytes.size();) {
                ssize_t n = write(w, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    status = 3;
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
        } catch (...) {
            status = 3;
        }
        _exit(status);
    }
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    std::string bytes;
    bool timedOut = false;
    char buf[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000 * 60 * 60)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;  // the loop head decides whether time is up
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the child has closed its end: finished or dead
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return Failed(f, "Time-out: the calculation took longer than " + SecondsText(timeout) + " s.");
    if (WIFSIGNALED(status))
        return Failed(f, "The calculation ended abnormally (signal " + std::to_string(WTERMSIG(status)) + ").");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.empty())
        return Failed(f, "The calculation ended abnormally (exit status " +
                             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ").");
    try {
        return Deserialize(f, bytes);
    } catch (const std::exception& e) {
        return Failed(f, std::string("Internal error: ") + e.what());
    }
}

FileOutcome RunOne(const InputFile& f, const FileProcessor& process, double timeout) {
    if (!f.error.empty()) return Failed(f, f.error);
    if (f.skip) {
        FileOutcome r;
        r.path = r.row.file = f.path;
        r.ok = r.row.ok = r.row.skipped = true;
        r.row.message = "Reports complete; not calculated again (--resume).";
        return r;
    }
    try {
        FileOutcome r = timeout > 0 ? InChild(f, process, timeout) : Guarded(f, process);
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
            FileOutcome r = RunOne(files[i], process, o.timeout);
            gate.LeaveShared();
            if (r.outOfMemory && stopSignal() == 0) {
                gate.EnterAlone();
                r = RunOne(files[i], process, o.timeout);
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
    std::vector<ShapeRow> shapes;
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
        shapes.insert(shapes.end(), std::make_move_iterator(r.shapes.begin()), std::make_move_iterator(r.shapes.end()));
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
    // The shapes of the files finished, also after a stop (as the --table rows).
    if (!o.shapesFile.empty()) {
        std::string msg = WriteFileAtomically(o.shapesFile, BomCrlfText(ShapeCsvLines(shapes, io.csvSeparator)));
        if (!msg.empty()) {
            err << msg << "\n";
            allOk = false;
        }
    }
    if (const int sig = stopSignal(); sig != 0) {
        err << "quarzel-cli: Stopped by signal " << sig << "; " << doneCount << " of " << total
            << " files finished.\n";
        return 128 + sig;
    }
    return allOk ? 0 : 1;
}

}  // namespace quarzel::cli
