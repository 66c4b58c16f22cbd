// Running a list of input files on worker threads, each file on its own Model, output in input order.
#include "cli/batch.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "cli/progress.hpp"
#include "cli/summary_table.hpp"
#include "cli/text_files.hpp"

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
FileOutcome RunOne(const InputFile& f, const FileProcessor& process) {
    if (!f.error.empty()) return Failed(f, f.error);
    try {
        FileOutcome r = process(f);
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
            FileOutcome r = RunOne(files[i], process);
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
    std::vector<ShapeRow> shapes;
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
        shapes.insert(shapes.end(), std::make_move_iterator(r.shapes.begin()), std::make_move_iterator(r.shapes.end()));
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
    if (!o.shapesFile.empty()) {
        std::string msg = WriteBytes(o.shapesFile, BomCrlf(ShapeCsvLines(shapes, io.csvSeparator)));
        if (!msg.empty()) {
            err << msg << "\n";
            allOk = false;
        }
    }
    return allOk ? 0 : 1;
}

}  // namespace quarzel::cli
