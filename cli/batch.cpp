// Running a list of input files on worker threads, each file on its own Model, output in input order.
#include "cli/batch.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/progress.hpp"
#include "cli/summary_table.hpp"

namespace quarzel::cli {

int WorkerCount(int jobs, std::size_t files) {
    int n = jobs > 0 ? jobs : static_cast<int>(std::thread::hardware_concurrency());
    if (n < 1) n = 1;
    if (static_cast<std::size_t>(n) > files) n = static_cast<int>(files);
    return n < 1 ? 1 : n;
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
    } catch (const std::exception& e) {
        return Failed(f, std::string("Internal error: ") + e.what());
    } catch (...) {
        return Failed(f, "Internal error.");
    }
}

nlohmann::json OptNum(const std::optional<double>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }
nlohmann::json OptInt(const std::optional<int>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }
std::optional<double> GetNum(const nlohmann::json& j) {
    return j.is_null() ? std::nullopt : std::optional<double>(j.get<double>());
}
std::optional<int> GetInt(const nlohmann::json& j) {
    return j.is_null() ? std::nullopt : std::optional<int>(j.get<int>());
}

// The outcome as bytes for the pipe from a child process, and back. Texts are bytes here
// (labels from the file need not be UTF-8), so they travel as arrays of byte values.
nlohmann::json Bytes(const std::string& s) {
    nlohmann::json a = nlohmann::json::array();
    for (unsigned char c : s) a.push_back(c);
    return a;
}
std::string FromBytes(const nlohmann::json& a) {
    std::string s;
    for (const auto& c : a) s += static_cast<char>(c.get<int>());
    return s;
}
nlohmann::json BytesList(const std::vector<std::string>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& s : v) a.push_back(Bytes(s));
    return a;
}
std::vector<std::string> FromBytesList(const nlohmann::json& a) {
    std::vector<std::string> v;
    for (const auto& s : a) v.push_back(FromBytes(s));
    return v;
}

std::string Serialize(const FileOutcome& r) {
    const TableRow& t = r.row;
    nlohmann::json j = {
        {"ok", r.ok}, {"error", Bytes(r.error)}, {"warnings", BytesList(r.warnings)},
        {"bvSource", Bytes(r.bvSource)}, {"report", Bytes(r.report)}, {"written", BytesList(r.written)},
        {"rowOk", t.ok}, {"message", Bytes(t.message)}, {"formula", Bytes(t.formula)},
        {"sites", OptInt(t.sites)}, {"iterations", OptInt(t.iterations)},
        {"mapdCations", OptNum(t.mapdCations)}, {"mapdAnions", OptNum(t.mapdAnions)},
        {"mapdBVSCations", OptNum(t.mapdBVSCations)}, {"mapdBVSAnions", OptNum(t.mapdBVSAnions)},
        {"gii", OptNum(t.gii)}, {"chargeError", OptNum(t.chargeError)}, {"rowBvSource", Bytes(t.bvSource)}};
    const std::vector<std::uint8_t> cbor = nlohmann::json::to_cbor(j);
    return std::string(cbor.begin(), cbor.end());
}

FileOutcome Deserialize(const InputFile& f, const std::string& bytes) {
    nlohmann::json j = nlohmann::json::from_cbor(bytes);
    FileOutcome r;
    r.path = f.path;
    r.ok = j.at("ok").get<bool>();
    r.error = FromBytes(j.at("error"));
    r.warnings = FromBytesList(j.at("warnings"));
    r.bvSource = FromBytes(j.at("bvSource"));
    r.report = FromBytes(j.at("report"));
    r.written = FromBytesList(j.at("written"));
    TableRow& t = r.row;
    t.file = f.path;
    t.ok = j.at("rowOk").get<bool>();
    t.message = FromBytes(j.at("message"));
    t.formula = FromBytes(j.at("formula"));
    t.sites = GetInt(j.at("sites"));
    t.iterations = GetInt(j.at("iterations"));
    t.mapdCations = GetNum(j.at("mapdCations"));
    t.mapdAnions = GetNum(j.at("mapdAnions"));
    t.mapdBVSCations = GetNum(j.at("mapdBVSCations"));
    t.mapdBVSAnions = GetNum(j.at("mapdBVSAnions"));
    t.gii = GetNum(j.at("gii"));
    t.chargeError = GetNum(j.at("chargeError"));
    t.bvSource = FromBytes(j.at("rowBvSource"));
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
        return r;
    } catch (const std::exception& e) {
        return Failed(f, std::string("Internal error: ") + e.what());
    } catch (...) {
        return Failed(f, "Internal error.");
    }
}

}  // namespace

int RunBatch(const std::vector<InputFile>& files, const CliOptions& o, const FileProcessor& process,
             const BatchIo& io) {
    std::ostream& out = *io.out;
    std::ostream& err = *io.err;
    const std::size_t total = files.size();
    const bool several = total > 1;
    ProgressLine progress(err, (o.progress || io.errIsTerminal) && several, io.errIsTerminal, total);

    std::vector<std::optional<FileOutcome>> results(total);
    std::mutex mu;
    std::condition_variable cv;
    std::size_t doneCount = 0, failedCount = 0;
    std::atomic<std::size_t> next{0};

    auto worker = [&]() {
        for (;;) {
            std::size_t i = next.fetch_add(1);
            if (i >= total) return;
            FileOutcome r = RunOne(files[i], process, o.timeout);
            std::lock_guard<std::mutex> lock(mu);
            if (!r.ok) ++failedCount;
            ++doneCount;
            results[i] = std::move(r);
            cv.notify_all();
        }
    };
    const int nWorkers = WorkerCount(o.jobs, total);
    std::vector<std::thread> threads;
    for (int t = 0; t < nWorkers; ++t) threads.emplace_back(worker);

    std::vector<TableRow> rows;
    rows.reserve(total);
    bool allOk = true;
    std::string lastSource;
    for (std::size_t i = 0; i < total; ++i) {
        FileOutcome r;
        {
            std::unique_lock<std::mutex> lock(mu);
            while (!results[i]) {
                progress.Update(doneCount, failedCount);
                cv.wait_for(lock, std::chrono::milliseconds(250));
            }
            r = std::move(*results[i]);
            results[i].reset();
        }
        progress.Clear();
        const std::string prefix = several ? r.path + ": " : "";
        for (const auto& w : r.warnings) err << prefix << w << "\n";
        if (!r.ok) {
            allOk = false;
            // One file: the message alone, as a message box would show it; several: with the file.
            err << prefix << r.error << "\n";
        }
        if (!r.bvSource.empty() && r.bvSource != lastSource) {
            err << "Bond-valence parameters: " << r.bvSource << "\n";
            lastSource = r.bvSource;
        }
        err.flush();
        if (!o.quiet && !r.report.empty()) {
            if (several) out << (i ? "\n" : "") << "==> " << r.path << " <==\n";
            out << r.report;
            out.flush();
        }
        rows.push_back(std::move(r.row));
    }
    for (auto& t : threads) t.join();
    {
        std::lock_guard<std::mutex> lock(mu);
        progress.Finish(doneCount, failedCount);
    }
    if (!o.tableFile.empty()) {
        std::string msg = WriteTable(o.tableFile, rows, io.csvSeparator);
        if (!msg.empty()) {
            err << msg << "\n";
            allOk = false;
        }
    }
    return allOk ? 0 : 1;
}

}  // namespace quarzel::cli
