// Temporary files and buffered inputs.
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

// An empty path means there is nothing to remove, so clearing it keeps the file.
TempFile::~TempFile() {
    if (!path.empty()) std::remove(path.c_str());
}

// The path goes into 'temp' only once the file exists, so a failed creation never makes the
// destructor remove a file that was already there. If only the stream fails, the path stays set
// and the empty file is still removed.
std::FILE* CreateTempFile(const std::string& folder, const std::string& stem, TempFile* temp) {
#ifdef _WIN32
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name =
            folder + "/." + stem + "-" + std::to_string(_getpid()) + "-" + std::to_string(counter++) + ".tmp";
        int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, 0666);
        // A taken name moves on to the next counter value; another error would only repeat, so it
        // ends the search.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return nullptr;
        temp->path = name;
        // Readable too, as on POSIX systems: a TIFF writer reads back the
        // directory it links the next page to.
        std::FILE* file = _fdopen(fd, "w+b");
        if (file == nullptr) _close(fd);
        return file;
    }
    return nullptr;
#else
    std::string name = folder + "/." + stem + "-XXXXXX";
    // mkstemp writes the chosen name over the six X's, so the path is copied only afterwards.
    int fd = mkstemp(name.data());
    if (fd < 0) return nullptr;
    temp->path = name;
    // mkstemp makes the file private; the output gets the usual mode.
    static const mode_t mask = [] {
        // The mask can only be read by setting it, so it is put back at once, and the static does
        // this once per process. A mask of 022 gives the file mode 0644.
        mode_t m = umask(0);
        umask(m);
        return m;
    }();
    fchmod(fd, 0666 & ~mask);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) close(fd);
    return file;
#endif
}

std::string SystemTempFolder() {
    std::error_code ec;
    fs::path system = fs::temp_directory_path(ec);
    return ec || system.empty() ? std::string(".") : system.string();
}

// A bare "out.png" gives ".", so that a name can be joined to it with a slash.
std::string FolderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

bool BufferInput(std::FILE* in, TempFile* temp, std::string* error) {
#ifdef _WIN32
    _setmode(_fileno(in), _O_BINARY);
#endif
    std::FILE* out = CreateTempFile(SystemTempFolder(), "fxhost-input", temp);
    if (out == nullptr) {
        *error = std::string("cannot buffer it: ") + std::strerror(errno);
        return false;
    }
    char buffer[1 << 16];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, n, out) != n) ok = false;
    // fread returns 0 at the end and on an error alike; only ferror tells them apart.
    if (std::ferror(in)) ok = false;
    // Closing writes out the last buffered bytes, so a full disk may show only here.
    if (std::fclose(out) != 0) ok = false;
    if (!ok) *error = std::string("cannot buffer it: ") + std::strerror(errno);
    return ok;
}

// The status follows symbolic links, so a link to a pipe counts; a path that cannot be examined
// does not.
bool ReadableOnlyOnce(const std::string& path) {
    std::error_code ec;
    fs::file_type type = fs::status(path, ec).type();
    return !ec && (type == fs::file_type::fifo || type == fs::file_type::character);
}

}  // namespace fxhost
