// Temporary files, buffered inputs and the output's move into place.
#include "streams.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace fxhost {

// An empty path means nothing was created or the file was moved away, so there is nothing to
// remove.
TempFile::~TempFile() {
    if (!path.empty()) std::remove(path.c_str());
}

// Leaves the new file closed and empty, which reserves its name; callers open it again by path.
// 'temp' is set only on success.
bool MakeTempFile(const std::string& folder, const std::string& stem, TempFile* temp) {
#ifdef _WIN32
    // Shared by all calls in the process, so that threads asking at the same moment try different
    // names.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/." + stem + "-" + std::to_string(_getpid()) + "-" + std::to_string(counter++) + ".tmp";
        int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, 0666);
        if (fd >= 0) {
            _close(fd);
            temp->path = name;
            return true;
        }
        // Only a name already taken is worth another try; a missing folder, for one, would fail
        // all 100 times.
        if (errno != EEXIST) return false;
    }
    return false;
#else
    std::string name = folder + "/." + stem + "-XXXXXX";
    // mkstemp replaces the six X's inside 'name', which afterwards holds the real path.
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; the output gets the usual mode.
    static const mode_t mask = [] { mode_t m = umask(0); umask(m); return m; }();
    // With a umask of 022 this gives 0666 & ~022 = 0644.
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temp->path = name;
    return true;
#endif
}

std::string SystemTempFolder() {
    std::error_code ec;
    fs::path system = fs::temp_directory_path(ec);
    return ec || system.empty() ? std::string(".") : system.string();
}

// A bare "out.bmp" has an empty parent, which would turn folder + "/" into the root folder; "."
// avoids that.
std::string FolderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

// 'in' stays open and belongs to the caller. The path is set before copying starts, so a partial
// copy is removed with 'temp'.
bool BufferInput(std::FILE* in, TempFile* temp, std::string* error) {
    if (!MakeTempFile(SystemTempFolder(), "fxhost-input", temp)) {
        *error = std::string("cannot buffer it: ") + std::strerror(errno);
        return false;
    }
#ifdef _WIN32
    // In text mode Windows would change line ends and stop at a Ctrl-Z byte, which spoils image
    // data.
    _setmode(_fileno(in), _O_BINARY);
#endif
    std::FILE* out = std::fopen(temp->path.c_str(), "wb");
    if (out == nullptr) {
        *error = std::string("cannot buffer it: ") + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, n, out) != n) ok = false;
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(in)) ok = false;
    // Closing writes out the last buffered bytes, so a full disk may show only here.
    if (std::fclose(out) != 0) ok = false;
    if (!ok) *error = std::string("cannot buffer it: ") + std::strerror(errno);
    return ok;
}

// A path that can't be examined gives false, which leaves the error to whoever opens it.
bool ReadableOnlyOnce(const std::string& path) {
    std::error_code ec;
    fs::file_type type = fs::status(path, ec).type();
    return !ec && (type == fs::file_type::fifo || type == fs::file_type::character);
}

bool CopyToStandardOutput(const std::string& path) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    char buffer[1 << 16];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, n, stdout) != n) ok = false;
    std::fclose(in);
    // The flush stands first so that it runs even after a failed write.
    return std::fflush(stdout) == 0 && ok;
}

bool MoveIntoPlace(TempFile* temp, const std::string& target, std::string* error) {
    std::error_code ec;
    // A rename can't cross file systems, so the temporary file has to be on the target's own.
    fs::rename(temp->path, target, ec);
    if (ec) {
        *error = ec.message();
        return false;
    }
    temp->path.clear();
    return true;
}

}  // namespace fxhost
