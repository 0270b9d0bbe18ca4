// The output's kinds of target, and the moves that complete them.
#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "exit_codes.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace fxhost {

namespace {

std::string Reason() { return std::strerror(errno); }

#ifndef _WIN32

// The file a write to 'path' lands on: 'path' with every symbolic link in
// its last part followed. Links whose text is not a path (the descriptors
// of /proc/self/fd naming pipes and sockets) are left as they are.
bool FollowLinks(std::string path, std::string* target, std::string* error) {
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = path;
            return true;
        }
        std::error_code ec;
        fs::path link = fs::read_symlink(path, ec);
        if (ec) {
            *error = ec.message();
            return false;
        }
        const std::string text = link.string();
        if (text.find(":[") != std::string::npos && text.back() == ']' && text.find('/') == std::string::npos) {
            *target = path;  // "pipe:[123]", "socket:[456]": a descriptor, not a file name
            return true;
        }
        path = link.is_absolute() ? link.string() : (fs::path(FolderOf(path)) / link).string();
    }
    *error = std::strerror(ELOOP);
    return false;
}

// The descriptor N that /proc/self/fd/N or /dev/fd/N names, or -1.
int DescriptorNamed(const std::string& path) {
    for (const char* prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        const std::size_t length = std::strlen(prefix);
        if (path.compare(0, length, prefix) != 0 || path.size() == length || path.size() > length + 9) continue;
        int fd = 0;
        for (std::size_t i = length; i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

// Opens a target that is not a regular file for writing. A socket cannot be
// opened: one of this process's own descriptors is duplicated, and a named
// socket is connected to. -1 with errno set on failure.
int OpenInPlace(const std::string& path, const struct stat& st) {
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO || !S_ISSOCK(st.st_mode)) return fd;
    const int named = DescriptorNamed(path);
    if (named >= 0) return fcntl(named, F_DUPFD_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Gives the new file 'fd' the permission bits, owner and group of 'old'.
// Where the owner or group cannot be kept, the set-user-ID or set-group-ID
// bit that depends on it is dropped rather than granted to someone else.
void KeepModeAndOwner(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return;
    bool ownerKept = now.st_uid == old.st_uid, groupKept = now.st_gid == old.st_gid;
    if (!ownerKept || !groupKept) {
        if (fchown(fd, old.st_uid, old.st_gid) == 0)
            ownerKept = groupKept = true;
        else if (!groupKept && fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0)
            groupKept = true;
    }
    mode_t mode = old.st_mode & 07777;
    if (!ownerKept) mode &= ~static_cast<mode_t>(S_ISUID);
    if (!groupKept) mode &= ~static_cast<mode_t>(S_ISGID);
    fchmod(fd, mode);
}

#endif

}  // namespace

bool CopyFileTo(const std::string& path, int fd) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    char buffer[1 << 16];
    std::size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        for (std::size_t done = 0; ok && done < n;) {
#ifdef _WIN32
            const int wrote = _write(fd, buffer + done, static_cast<unsigned>(n - done));
#else
            const ssize_t wrote = write(fd, buffer + done, n - done);
            if (wrote < 0 && errno == EINTR) continue;
#endif
            if (wrote <= 0)
                ok = false;
            else
                done += static_cast<std::size_t>(wrote);
        }
    }
    const int saved = errno;
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    errno = saved;
    return ok;
}

OutputFile::~OutputFile() {
    if (stream_ != nullptr) std::fclose(stream_);
#ifdef _WIN32
    if (placeFd_ >= 0) _close(placeFd_);
#else
    if (placeFd_ >= 0) close(placeFd_);
#endif
}

int OutputFile::Open(const std::string& path, std::string* error) {
    if (path == "-") {
        kind_ = Kind::StandardOutput;
        return kExitOk;
    }
#ifdef _WIN32
    target_ = path;
#else
    if (!FollowLinks(path, &target_, error)) return kExitWriteFailed;
    struct stat st;
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        *error = Reason();
        return kExitWriteFailed;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        *error = "it is a folder";
        return kExitWriteFailed;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        kind_ = Kind::InPlace;
        placeFd_ = OpenInPlace(target_, st);
        if (placeFd_ < 0) {
            *error = Reason();
            return kExitWriteFailed;
        }
        // A terminal however named (/dev/tty, /dev/stdout, /proc/self/fd/1)
        // would show the image's bytes as text, as "-o -" would.
        if (isatty(placeFd_)) {
            *error = "it is a terminal, which would show image data as text; redirect it or give -o FILE";
            return kExitUsage;
        }
        return kExitOk;
    }
#endif
    kind_ = Kind::Replace;
    std::error_code ec;
    const std::string folder = FolderOf(target_);
    if (!fs::is_directory(folder, ec)) {
        *error = "folder '" + folder + "' does not exist";
        return kExitWriteFailed;
    }
    stream_ = CreateTempFile(folder, NameOf(target_), &temp_);
    if (stream_ == nullptr) {
        *error = Reason();
        return kExitWriteFailed;
    }
#ifndef _WIN32
    if (exists) KeepModeAndOwner(fileno(stream_), st);
#endif
    return kExitOk;
}

int OutputFile::Stream(bool codecSeeks, std::FILE** stream, std::string* error) {
    *stream = nullptr;
    if (kind_ == Kind::InPlace && !codecSeeks) {
#ifndef _WIN32
        *stream = fdopen(placeFd_, "wb");
        if (*stream == nullptr) {
            *error = Reason();
            return kExitWriteFailed;
        }
        placeFd_ = -1;
#endif
        return kExitOk;
    }
    if (kind_ != Kind::Replace) {
        viaTemp_ = true;
        stream_ = CreateTempFile(SystemTempFolder(), "fxhost-output", &temp_);
        if (stream_ == nullptr) {
            *error = Reason();
            return kExitWriteFailed;
        }
    }
    *stream = stream_;
    stream_ = nullptr;
    return kExitOk;
}

int OutputFile::Complete(std::string* error) {
    switch (kind_) {
    case Kind::StandardOutput: {
        std::fflush(stdout);
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        if (!CopyFileTo(temp_.path, fileno(stdout))) {
            *error = Reason();
            return kExitWriteFailed;
        }
        return kExitOk;
    }
    case Kind::InPlace: {
        if (!viaTemp_) return kExitOk;
        bool copied = CopyFileTo(temp_.path, placeFd_);
        int why = copied ? 0 : errno;
#ifndef _WIN32
        if (close(placeFd_) != 0 && copied) {
            copied = false;
            why = errno;
        }
#endif
        placeFd_ = -1;
        if (!copied) {
            *error = std::strerror(why);
            return kExitWriteFailed;
        }
        return kExitOk;
    }
    case Kind::Replace: break;
    }
    if (!ReplaceOutput(temp_.path, target_, error)) return kExitWriteFailed;
    temp_.path.clear();
    return kExitOk;
}

}  // namespace fxhost
