#include "platform/files/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "common/i18n.h"
#include "platform/system/environment.h"

namespace {

std::atomic<WriteFault> gFault{nullptr};

constexpr std::string_view kTempMark = ".gsx-";
constexpr size_t kTempRandom = 6;  // mkstemp's XXXXXX
constexpr size_t kNameMax = 255;   // a file name's bytes on the file systems written to

// Eight hex digits of this machine's name: a writer's process number speaks only for it.
const std::string& hostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        ::gethostname(name, sizeof name - 1);
        uint32_t h = 2166136261u;
        for (const char* c = name; *c; ++c) h = (h ^ uint8_t(*c)) * 16777619u;
        char out[9];
        std::snprintf(out, sizeof out, "%08x", h);
        return std::string(out);
    }();
    return tag;
}

// The mkstemp template of a temporary file for name in dir: ".NAME.gsx-PID-HOST-XXXXXX", the
// name cut so that the whole fits a file name.
std::string tempTemplate(const std::string& dir, const std::string& name) {
    const std::string tail =
        std::string(kTempMark) + std::to_string(::getpid()) + "-" + hostTag() + "-" + std::string(kTempRandom, 'X');
    std::string lead = "." + name;
    if (lead.size() + tail.size() > kNameMax) lead.resize(kNameMax - tail.size());
    return dir + "/" + lead + tail;
}

bool isAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The writer the part of a temporary file's name before its random part gives: it ends
// ".gsx-" PID "-" HOST "-", after "." and at least one byte of the name.
bool writerOf(std::string_view head, long& pid, std::string_view& host) {
    if (head.size() < 11 || head.back() != '-' || head[head.size() - 10] != '-') return false;
    host = head.substr(head.size() - 9, 8);
    for (const char c : host)
        if (!isHex(c)) return false;
    head.remove_suffix(10);
    size_t digits = 0;
    while (digits < head.size() && digits < 10 && head[head.size() - 1 - digits] >= '0' &&
           head[head.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0) return false;
    pid = 0;
    for (const char c : head.substr(head.size() - digits)) pid = pid * 10 + (c - '0');
    head.remove_suffix(digits);
    return head.size() >= 2 + kTempMark.size() && head[0] == '.' && head.ends_with(kTempMark);
}

// The name without its random part; empty when it has none.
std::string_view headOf(std::string_view n) {
    if (n.size() <= kTempRandom) return {};
    for (const char c : n.substr(n.size() - kTempRandom))
        if (!isAlnum(c)) return {};
    return n.substr(0, n.size() - kTempRandom);
}

// The injected fault of a step: 0 none.
int faultAt(WriteStep step) {
    const WriteFault f = gFault.load();
    return f ? f(step) : 0;
}

WriteResult failed(WriteStep step, int error) { return {false, step, error}; }

// Makes the temporary file tmp names (its random part filled in). A given mode is set on it;
// without one (below 0) the kernel gives it 0666 less the umask, as it does any file made, so
// the umask is never changed to be read: another thread making a file meanwhile would find it
// lifted.
int createTemp(std::string& tmp, int mode) {
    if (mode >= 0) {
        const int fd = ::mkstemp(tmp.data());
        if (fd >= 0) ::fchmod(fd, mode_t(mode));
        return fd;
    }
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = tmp.size() - kTempRandom; i < tmp.size(); ++i) tmp[i] = kChars[random() % 62];
        const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes everything or says why not.
WriteResult writeAll(int fd, const uint8_t* p, size_t n) {
    bool shortened = false;
    while (n > 0) {
        size_t want = n;
        if (const int f = faultAt(WriteStep::Write); f > 0 || (f == kShortWrite && shortened)) {
            return failed(WriteStep::Write, f > 0 ? f : ENOSPC);
        } else if (f == kShortWrite) {
            shortened = true;
            want = n > 1 ? n / 2 : n;
        }
        const ssize_t r = ::write(fd, p, want);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return failed(WriteStep::Write, errno);
        if (r == 0) return failed(WriteStep::Write, EIO);
        p += r;
        n -= size_t(r);
    }
    return {};
}

void syncFolder(const std::string& dir) {
    const int f = faultAt(WriteStep::FolderSync);
    const int error = f > 0 ? f : FPKsyncFolder(dir);
    if (error != 0) SYSdebugOut("Folder %s not flushed: %s\n", dir.c_str(), gsx::errorText(error).c_str());
}

}  // namespace

const char* FPKwriteStepName(WriteStep step) {
    switch (step) {
        case WriteStep::Create: return gsx::trMark("create");
        case WriteStep::Write: return gsx::trMark("write");
        case WriteStep::Sync: return gsx::trMark("flush");
        case WriteStep::Close: return gsx::trMark("close");
        case WriteStep::Rename: return gsx::trMark("rename");
        case WriteStep::FolderSync: return gsx::trMark("folder flush");
        case WriteStep::MakeFolder: return gsx::trMark("make folder");
    }
    return "";
}

namespace {

// FPKreplaceFile with the mode of createTemp.
WriteResult replaceFile(const std::string& dir, const std::string& file, const void* data, size_t size, int mode) {
    std::string tmp = tempTemplate(dir, file);
    if (const int f = faultAt(WriteStep::Create); f > 0) return failed(WriteStep::Create, f);
    const int fd = createTemp(tmp, mode);
    if (fd < 0) return failed(WriteStep::Create, errno);
    WriteResult r = writeAll(fd, static_cast<const uint8_t*>(data), size);
    if (r) {
        if (const int f = faultAt(WriteStep::Sync); f > 0) r = failed(WriteStep::Sync, f);
        else if (::fsync(fd) != 0) r = failed(WriteStep::Sync, errno);
    }
    const int cf = faultAt(WriteStep::Close);
    if (::close(fd) != 0 && r) r = failed(WriteStep::Close, errno);
    if (cf > 0 && r) r = failed(WriteStep::Close, cf);
    if (r) {
        const std::string to = dir + "/" + file;
        if (const int f = faultAt(WriteStep::Rename); f > 0) r = failed(WriteStep::Rename, f);
        else if (::rename(tmp.c_str(), to.c_str()) != 0) r = failed(WriteStep::Rename, errno);
    }
    if (!r) {
        ::unlink(tmp.c_str());
        return r;
    }
    syncFolder(dir);  // the rename itself reaches the disk
    return r;
}

}  // namespace

WriteResult FPKreplaceFile(const std::string& dir, const std::string& file, const void* data, size_t size,
                           unsigned mode) {
    return replaceFile(dir, file, data, size, int(mode & 07777));
}

int FPKsyncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = fd < 0 || ::fsync(fd) != 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    return error;
}

std::string FPKwriteOutput(const std::string& path, const void* data, size_t size) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (leaf.empty() || (exists && S_ISDIR(st.st_mode))) return "cannot write " + path + ": it is a folder";
    if (exists && !S_ISREG(st.st_mode)) {
        // Every write to a device or a pipe is still checked.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
        WriteResult r = writeAll(fd, static_cast<const uint8_t*>(data), size);
        if (::close(fd) != 0 && r) r = failed(WriteStep::Close, errno);
        return r ? std::string() : "cannot write " + path + ": " + std::strerror(r.error);
    }
    const WriteResult r = replaceFile(dir, leaf, data, size, -1);
    return r ? std::string() : "cannot write " + path + ": " + std::strerror(r.error);
}

std::string FPKwriteFailText(const WriteResult& r) {
    if (r.ok) return {};
    if (r.refusal) return gsx::tr(r.refusal);
    return gsx::trFill("%s (%s)", {gsx::errorText(r.error), gsx::tr(FPKwriteStepName(r.step))});
}

int FPKmakeFolder(const std::string& path, unsigned mode) {
    if (const int f = faultAt(WriteStep::MakeFolder); f > 0) return f;
    return ::mkdir(path.c_str(), mode_t(mode)) == 0 || errno == EEXIST ? 0 : errno;
}

std::string FPKmakeTempFile(const std::string& dir, const std::string& name) {
    std::string tmp = tempTemplate(dir, name);
    if (const int f = faultAt(WriteStep::Create); f > 0) {
        errno = f;
        return {};
    }
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return {};
    ::close(fd);
    return tmp;
}

bool FPKisLeftoverTemp(std::string_view n) {
    const std::string_view head = headOf(n);
    if (head.empty()) return false;
    if (head == ".gsx-probe.") return true;  // the write probe of an earlier version
    // "." NAME ".gsx-", the form of an earlier version, without the writer.
    if (head.size() >= 2 + kTempMark.size() && head[0] == '.' && head.ends_with(kTempMark)) return true;
    long pid = 0;
    std::string_view host;
    return writerOf(head, pid, host);
}

bool FPKtempWriterGone(std::string_view n) {
    long pid = 0;
    std::string_view host;
    const std::string_view head = headOf(n);
    if (head.empty() || !writerOf(head, pid, host) || host != hostTag() || pid <= 0) return false;
    // This process has no write in flight while it sweeps: one of its number is an earlier one's.
    if (pid == long(::getpid())) return true;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int32_t FPKremoveLeftoverTemps(const std::string& dir, int32_t depth, TempSweep sweep) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int32_t removed = 0;
    std::vector<std::string> folders;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        // Only a leftover's name or a folder is looked at: a folder of many files costs its listing.
        const bool leftover = sweep == TempSweep::All ? FPKisLeftoverTemp(n) : FPKtempWriterGone(n);
        const bool maybeFolder = depth > 0 && (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN);
        if (!leftover && !maybeFolder) continue;
        struct stat st {};
        const std::string path = dir + "/" + std::string(n);
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth > 0) folders.push_back(path);
        } else if (leftover && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    ::closedir(d);
    for (const std::string& f : folders) removed += FPKremoveLeftoverTemps(f, depth - 1, sweep);
    return removed;
}

void FPKsetWriteFault(WriteFault fault) { gFault.store(fault); }
