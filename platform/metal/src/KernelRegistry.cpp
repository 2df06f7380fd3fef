/*
 * Keeps one process-wide list of installed kernel programs and looks kernels up in it by exact
 * source text or by name. Installing checks and copies a program, then appends it; lookups and
 * removal walk from newest to oldest, so a later install hides an equal earlier one. One mutex
 * guards the list. Lookups hand out shared kernel records that can outlive their install, so
 * uninstalling also marks them withdrawn, which makes runDispatch abort instead of calling them.
 */
#include "KernelRegistry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "Fail.h"

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

// Names and source are copied, and key is compared but not followed after copyProgram.
struct Install {
    const KernelEntry* key;  // the program's kernels array, to find it again
    std::string source;
    Kernels kernels;
};

struct Registry {
    std::mutex mutex;
    std::vector<Install> installs;  // oldest first
};

// Never deleted, so static destructors that uninstall a program at exit still find it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

Install copyProgram(const KernelProgram& program) {
    if (!program.source) fail("a kernel program has no source text");
    if (program.count > 0 && !program.kernels) fail("a kernel program has no kernel table");
    Install install{program.kernels, program.source, {}};
    std::set<std::string> names;
    for (std::size_t i = 0; i < program.count; ++i) {
        const KernelEntry& e = program.kernels[i];
        if (!e.name || !*e.name) fail("kernel %zu of a program has no name", i);
        if (!e.thread) fail("kernel %s has no thread function", e.name);
        // Bits 0 to kBufferIndexCount - 1 are legal; a bit that survives the shift names an index
        // beyond the binding table.
        if (e.indicesRead >> kBufferIndexCount)
            fail("kernel %s reads a buffer index above %lu", e.name,
                 static_cast<unsigned long>(kBufferIndexCount - 1));
        // Unique names within a program mean that a search by name has at most one answer.
        if (!names.insert(e.name).second) fail("a kernel program names %s twice", e.name);
        install.kernels.push_back(
            std::make_shared<const KernelInfo>(e.name, e.thread, e.indicesRead));
    }
    return install;
}

// Line and column (from 1) of a byte offset, as a compiler reports them.
void lineAndColumn(const std::string& text, std::size_t offset, std::size_t* line,
                   std::size_t* column) {
    *line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++*line;
            lineStart = i + 1;
        }
    *column = offset - lineStart + 1;
}

// When one text is the start of the other, the result is the shorter length, which may equal
// source.size().
std::size_t commonPrefix(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

bool compileSource(const std::string& source, Kernels* kernels, std::string* message) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.installs.rbegin(); it != r.installs.rend(); ++it)
        if (it->source == source) {
            *kernels = it->kernels;
            return true;
        }
    if (r.installs.empty()) {
        *message = "program_source:1:1: error: no kernel program is installed";
        return false;
    }
    // The program that agrees longest with the source decides the position: with matches of 10 and
    // 250 bytes, offset 250 is reported.
    std::size_t offset = 0;
    for (const Install& install : r.installs)
        offset = std::max(offset, commonPrefix(source, install.source));
    std::size_t line = 0, column = 0;
    lineAndColumn(source, offset, &line, &column);
    *message = "program_source:" + std::to_string(line) + ":" + std::to_string(column) +
               ": error: the text differs from the kernel program at byte offset " +
               std::to_string(offset);
    return false;
}

bool resolveKernelNames(const std::vector<std::string>& names, Kernels* kernels,
                        std::string* message) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.installs.rbegin(); it != r.installs.rend(); ++it) {
        // Started afresh for each install, so kernels of two programs are never mixed.
        Kernels found;
        for (const std::string& name : names) {
            const auto k = std::find_if(it->kernels.begin(), it->kernels.end(),
                                        [&](const auto& info) { return info->name == name; });
            if (k == it->kernels.end()) break;
            found.push_back(*k);
        }
        // The sizes differ exactly when the loop broke off at a missing name. An empty name list
        // therefore matches the newest install and yields no kernels.
        if (found.size() == names.size()) {
            *kernels = std::move(found);
            return true;
        }
    }
    *message = "no installed kernel program holds every kernel the file names";
    return false;
}

}  // namespace detail

void installKernelProgram(const KernelProgram& program) {
    // Checked and copied before the lock is taken, so other threads do not wait for it.
    detail::Install install = detail::copyProgram(program);
    detail::Registry& r = detail::registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.installs.push_back(std::move(install));
}

void uninstallKernelProgram(const KernelProgram& program) {
    detail::Registry& r = detail::registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // One call removes one install, the newest match; a program installed twice needs two calls.
    // Without a match nothing happens.
    for (auto it = r.installs.rbegin(); it != r.installs.rend(); ++it)
        if (it->key == program.kernels && it->source == program.source) {
            for (const auto& kernel : it->kernels) kernel->withdrawn.store(true);
            // The base of a reverse iterator points one element further on, so next(it).base() is
            // the forward iterator to the very element it refers to.
            r.installs.erase(std::next(it).base());
            return;
        }
}

}  // namespace StandIn
}  // namespace MTL
