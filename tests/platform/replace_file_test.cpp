// Replacing a file on a real file system: what is not a regular file is refused and
// left as it was; a symbolic link leads the save exactly where open(O_WRONLY |
// O_CREAT) would write; mode and owner stay; a folder or file system that refuses
// says so; no temporary file outlives a killed save; and the bytes go out in blocks.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/hooked_files.h"
#include "support/test_support.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::HookedFiles;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Another user and group for files this test does not own (as root only).
constexpr uid_t otherUser = 12345;
constexpr gid_t otherGroup = 23456;
// The unprivileged user a root test turns into.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

bool isRoot() { return ::geteuid() == 0; }

const std::string newBytes = "new\r\n";

// Everything under `root` a save could change, entry by entry: kind, mode, owner, and
// a link's target or a file's bytes. Link targets name `root` as ROOT, so two copies
// of one layout compare equal.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    const std::string rootText = root.string();
    std::function<void(const fs::path&, const std::string&)> walk = [&](const fs::path& dir, const std::string& at) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = at + entry.path().filename().string();
            struct stat info {};
            ::lstat(entry.path().c_str(), &info);
            std::ostringstream d;
            d << std::oct << (info.st_mode & 07777) << std::dec << ' ' << info.st_uid << ':' << info.st_gid << ' ';
            if (S_ISLNK(info.st_mode)) {
                std::string target = fs::read_symlink(entry.path()).string();
                if (target.starts_with(rootText)) target.replace(0, rootText.size(), "ROOT");
                d << "link " << target;
            } else if (S_ISREG(info.st_mode)) {
                d << "file " << readFile(entry.path());
            } else if (S_ISDIR(info.st_mode)) {
                d << "folder";
                walk(entry.path(), name + "/");
            } else if (S_ISFIFO(info.st_mode)) {
                d << "fifo";
            } else if (S_ISSOCK(info.st_mode)) {
                d << "socket";
            } else {
                d << "device " << ::major(info.st_rdev) << ',' << ::minor(info.st_rdev);
            }
            tree[name] = d.str();
        }
    };
    walk(root, "");
    return tree;
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

Result<> save(FileLayer& files, const fs::path& path, const std::string& bytes = newBytes) {
    return replaceFile(files, path.string(), bytes);
}

void link(const std::string& target, const fs::path& at) { fs::create_symlink(target, at); }

// Runs `body` in a child process and returns what it returned; the child ends there.
std::string inChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        const std::string out = body();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(pipeEnds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process failed";
    return out;
}

// In a child started as root: become an ordinary user, as whom permission bits count.
bool becomeNobody() { return ::setgroups(0, nullptr) == 0 && ::setgid(nogroup) == 0 && ::setuid(nobody) == 0; }

// ---------------------------------------------------------------------------------
// Devices, FIFOs and sockets

TEST(ReplaceFile, RefusesWhatIsNotARegularFileAndNeverOpensIt) {
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<fs::path(const fs::path&)> make;  // the path to save to
    };
    auto device = [](const fs::path& at) {
        // A stand-in with the numbers of the null device, never the machine's own.
        if (::mknod(at.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) throw std::runtime_error("mknod");
    };
    auto fifo = [](const fs::path& at) {
        if (::mkfifo(at.c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
    };
    const Case cases[] = {
        // clang-format off
        {"character device", true, [&](const fs::path& d) { device(d / "null"); return d / "null"; }},
        {"FIFO", false, [&](const fs::path& d) { fifo(d / "pipe"); return d / "pipe"; }},
        {"socket", false,
         [](const fs::path& d) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string at = (d / "socket").string();
             std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
             if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                 throw std::runtime_error("bind");
             }
             ::close(s);
             return d / "socket";
         }},
        {"link to a character device", true,
         [&](const fs::path& d) { device(d / "null"); link("null", d / "link"); return d / "link"; }},
        {"link to a FIFO", false, [&](const fs::path& d) { fifo(d / "pipe"); link("pipe", d / "link"); return d / "link"; }},
        {"chain of links to a FIFO", false,
         [&](const fs::path& d) {
             fs::create_directory(d / "sub");
             fifo(d / "sub" / "pipe");
             link("pipe", d / "sub" / "second");
             link("sub/second", d / "first");
             return d / "first";
         }},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !isRoot()) continue;
        TempDir dir;
        const fs::path path = c.make(dir.path());
        const auto before = treeOf(dir.path());
        HookedFiles files;
        std::vector<std::string> opened;
        files.before = [&](std::string_view kind) {
            if (kind.starts_with("open")) opened.emplace_back(kind);
            return 0;
        };
        const Result<> result = save(files, path);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, "Not a regular file");
        EXPECT_EQ(treeOf(dir.path()), before);
        EXPECT_EQ(opened, std::vector<std::string>{});
    }
}

// ---------------------------------------------------------------------------------
// Symbolic links, mode and owner

// Each layout is made twice: in one copy the path is opened with
// open(O_WRONLY | O_CREAT | O_TRUNC) and written, in the other it is saved to. Both
// copies must end the same, link for link and file for file, mode and owner included;
// where the open fails, the save fails with the same error and changes nothing. The
// kernel decides in both, under whatever protections it has switched on.
TEST(ReplaceFile, WritesExactlyWhereOpeningThePathWould) {
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<fs::path(const fs::path&)> make;
    };
    auto file = [](const fs::path& at, mode_t mode = 0644) {
        writeFile(at, "old contents, longer than the new\r\n");
        ::chmod(at.c_str(), mode);
    };
    // A folder anyone may write, with the sticky bit, as /tmp is.
    auto sticky = [](const fs::path& at) {
        fs::create_directory(at);
        ::chmod(at.c_str(), 01777);
    };
    const Case cases[] = {
        // clang-format off
        {"new file", false, [](const fs::path& d) { return d / "a.sys"; }},
        {"old file, mode 0640", false, [&](const fs::path& d) { file(d / "a.sys", 0640); return d / "a.sys"; }},
        {"another user's set-user-ID file", true,
         [&](const fs::path& d) {
             file(d / "a.sys");
             ::chown((d / "a.sys").c_str(), otherUser, otherGroup);
             ::chmod((d / "a.sys").c_str(), 04754);
             return d / "a.sys";
         }},
        {"link to an old file", false,
         [&](const fs::path& d) { file(d / "a.sys", 0600); link("a.sys", d / "link"); return d / "link"; }},
        {"dangling link, relative", false, [](const fs::path& d) { link("new.sys", d / "link"); return d / "link"; }},
        {"dangling link, absolute", false,
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             link((d / "sub" / "new.sys").string(), d / "link");
             return d / "link";
         }},
        {"link in a subfolder, relative to that folder", false,
         [&](const fs::path& d) {
             fs::create_directory(d / "sub");
             fs::create_directory(d / "other");
             file(d / "other" / "t.sys");
             link("../other/t.sys", d / "sub" / "link");
             return d / "sub" / "link";
         }},
        {"chain of links to an old file", false,
         [&](const fs::path& d) {
             fs::create_directory(d / "sub");
             file(d / "sub" / "real.sys", 0604);
             link("sub/real.sys", d / "second");
             link("second", d / "first");
             return d / "first";
         }},
        {"dangling chain, each link relative to its own folder", false,
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             link("../missing.sys", d / "sub" / "second");
             link("sub/second", d / "first");
             return d / "first";
         }},
        {"loop of links", false,
         [](const fs::path& d) {
             link("b", d / "a");
             link("a", d / "b");
             return d / "a";
         }},
        {"dangling link into a missing folder", false,
         [](const fs::path& d) { link("nowhere/x.sys", d / "link"); return d / "link"; }},
        {"link to a folder", false,
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             link("sub", d / "link");
             return d / "link";
         }},
        {"folder link inside the path", false,
         [&](const fs::path& d) {
             fs::create_directory(d / "sub");
             file(d / "sub" / "a.sys");
             link("sub", d / "dl");
             return d / "dl" / "a.sys";
         }},
        {"another user's link in a sticky world-writable folder", true,
         [&](const fs::path& d) {
             sticky(d / "pub");
             file(d / "target.sys");
             link("../target.sys", d / "pub" / "link");
             ::lchown((d / "pub" / "link").c_str(), otherUser, otherGroup);
             return d / "pub" / "link";
         }},
        {"another user's dangling link in a sticky world-writable folder", true,
         [&](const fs::path& d) {
             sticky(d / "pub");
             link("../made.sys", d / "pub" / "link");
             ::lchown((d / "pub" / "link").c_str(), otherUser, otherGroup);
             return d / "pub" / "link";
         }},
        {"another user's file in a sticky world-writable folder", true,
         [&](const fs::path& d) {
             sticky(d / "pub");
             file(d / "pub" / "f.sys", 0666);
             ::chown((d / "pub" / "f.sys").c_str(), otherUser, otherGroup);
             return d / "pub" / "f.sys";
         }},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !isRoot()) continue;
        TempDir opened;
        TempDir saved;
        const fs::path openedPath = c.make(opened.path());
        const fs::path savedPath = c.make(saved.path());
        const auto before = treeOf(saved.path());

        const int fd = ::open(openedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
        const int openError = errno;
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, newBytes.data(), newBytes.size()), static_cast<ssize_t>(newBytes.size()));
            ::close(fd);
        }

        FileLayer files;
        const Result<> result = save(files, savedPath);
        if (fd >= 0) {
            EXPECT_TRUE(result.ok) << result.reason;
            EXPECT_EQ(treeOf(saved.path()), treeOf(opened.path()));
        } else {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.reason, std::strerror(openError));
            EXPECT_EQ(treeOf(saved.path()), before);
        }
    }
}

TEST(ReplaceFile, GoesOnWithoutTheOwnerWhereItMayNotBeSet) {
    if (!isRoot()) GTEST_SKIP() << "needs a file of another user that this user may write: run as root";
    TempDir dir;
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    ::chmod(dir.path().c_str(), 0755);
    ::chown(folder.c_str(), nobody, nogroup);
    const fs::path path = folder / "f.sys";
    writeFile(path, "old\r\n");
    // Root's, writable by the group; set-group-ID, which must not pass to a file that
    // now belongs to someone else.
    ::chown(path.c_str(), 0, nogroup);
    ::chmod(path.c_str(), 02664);

    const std::string reason = inChild([&] {
        if (!becomeNobody()) return std::string("could not become nobody");
        FileLayer files;
        const Result<> result = save(files, path);
        return result.ok ? std::string("saved") : result.reason;
    });
    ASSERT_EQ(reason, "saved");
    EXPECT_EQ(readFile(path), newBytes);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_EQ(info.st_gid, nogroup);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"f.sys"});
}

// ---------------------------------------------------------------------------------
// Folders and file systems that refuse

TEST(ReplaceFile, SaysWhenTheFolderRefusesANewFile) {
    struct Case {
        const char* name;
        std::string path;  // inside the test folder
    };
    const Case cases[] = {
        {"writable old file in the folder", "locked/old.sys"},
        {"new file in the folder", "locked/new.sys"},
        {"dangling link into the folder", "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path locked = dir / "locked";
        fs::create_directory(locked);
        writeFile(locked / "old.sys", "old\r\n");
        link("locked/new.sys", dir / "link");
        if (isRoot()) {
            // Root writes anywhere: the save runs as an ordinary user who owns it all.
            ::chmod(dir.path().c_str(), 0755);
            for (const fs::path& p : {dir.path(), locked, locked / "old.sys", dir / "link"}) {
                ::lchown(p.c_str(), nobody, nogroup);
            }
        }
        ::chmod(locked.c_str(), 0555);
        const auto before = treeOf(dir.path());

        const std::string reason = inChild([&] {
            if (isRoot() && !becomeNobody()) return std::string("could not become nobody");
            FileLayer files;
            const Result<> result = save(files, dir / c.path);
            return result.ok ? std::string("saved") : result.reason;
        });
        EXPECT_EQ(reason, "cannot create a file in " + fs::canonical(locked).string() + ": Permission denied");
        EXPECT_EQ(treeOf(dir.path()), before);
        ::chmod(locked.c_str(), 0755);
    }
}

// Makes `dir` read-only in a mount namespace of this (child) process alone.
std::string mountReadOnly(const fs::path& dir) {
    if (!isRoot()) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user namespace: ") + std::strerror(errno);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount namespace: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "cannot make mounts private";
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return "cannot bind-mount";
    // A remount must keep the flags the mount it was made from has.
    struct statvfs info {};
    ::statvfs(dir.c_str(), &info);
    unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
    if (info.f_flag & ST_NOSUID) flags |= MS_NOSUID;
    if (info.f_flag & ST_NODEV) flags |= MS_NODEV;
    if (info.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
    if (info.f_flag & ST_NOATIME) flags |= MS_NOATIME;
    if (info.f_flag & ST_RELATIME) flags |= MS_RELATIME;
    if (::mount(nullptr, dir.c_str(), nullptr, flags, nullptr) != 0) {
        return std::string("cannot remount read-only: ") + std::strerror(errno);
    }
    return "";
}

TEST(ReplaceFile, SaysWhenTheFileSystemIsReadOnly) {
    TempDir dir;
    writeFile(dir / "old.sys", "old\r\n");
    const auto before = treeOf(dir.path());
    const std::string reasons = inChild([&] {
        if (const std::string failed = mountReadOnly(dir.path()); !failed.empty()) return "skip: " + failed;
        std::string out;
        for (const char* name : {"old.sys", "new.sys"}) {
            FileLayer files;
            const Result<> result = save(files, dir / name);
            out += std::string(name) + ": " + (result.ok ? "saved" : result.reason) + "\n";
        }
        return out;
    });
    if (reasons.starts_with("skip: ")) GTEST_SKIP() << reasons;
    EXPECT_EQ(reasons, "old.sys: Read-only file system\nnew.sys: Read-only file system\n");
    EXPECT_EQ(treeOf(dir.path()), before);
}

// ---------------------------------------------------------------------------------
// Killed saves and their temporary files

std::string bigFile() {
    std::string bytes;
    for (int line = 0; bytes.size() < 300000; ++line) bytes += "line " + std::to_string(line) + " of a long file\r\n";
    return bytes;
}

// Whether the file system under `dir` makes unnamed temporary files.
bool unnamedTemporariesIn(const fs::path& dir) {
    FileLayer files;
    const int fd = files.createUnnamedTemporary(dir.string());
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

TEST(ReplaceFile, NoTemporaryOutlivesAKilledSave) {
    struct Case {
        const char* name;
        const char* killAt;  // the kind of call, its second occurrence
        bool unnamed;        // whether the file system makes unnamed temporary files
        bool oldFile;
    };
    const Case cases[] = {
        {"killed while writing, unnamed temporary", "write", true, true},
        {"killed while writing a new file, unnamed temporary", "write", true, false},
        {"killed before the rename, unnamed temporary", "rename", true, true},
        {"killed while writing, named temporary", "write", false, true},
        {"killed while writing a new file, named temporary", "write", false, false},
        {"killed before the rename, named temporary", "rename", false, true},
    };
    const std::string bytes = bigFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.unnamed && !unnamedTemporariesIn(dir.path())) continue;
        const fs::path path = dir / "system.sys";
        if (c.oldFile) writeFile(path, "old\r\n");
        const std::vector<std::string> before = namesIn(dir.path());

        const pid_t pid = ::fork();
        if (pid == 0) {
            HookedFiles files;
            files.unnamedTemporaries = c.unnamed;
            int seen = 0;
            files.before = [&](std::string_view kind) {
                if (kind == c.killAt && (kind != "write" || ++seen == 2)) ::raise(SIGKILL);
                return 0;
            };
            save(files, path, bytes);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        if (c.oldFile) {
            EXPECT_EQ(readFile(path), "old\r\n");
        }
        // An unnamed temporary has no name to leave until it is complete.
        if (c.unnamed && std::string_view(c.killAt) == "write") {
            EXPECT_EQ(namesIn(dir.path()), before);
        }
        // Whatever was left, the next save into the folder removes.
        FileLayer files;
        ASSERT_TRUE(save(files, path).ok);
        EXPECT_EQ(readFile(path), newBytes);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"system.sys"});
    }
}

// Gives `path` the mark a save's temporary bears; false where the file system keeps no
// extended attributes.
bool markAsTemporary(const fs::path& path) {
    return ::setxattr(path.c_str(), "user.vantorel.temporary", "", 0, 0) == 0;
}

TEST(ReplaceFile, RemovesOnlyTemporariesThatNoSaveHolds) {
    // The calls the removal makes, each failing in turn (in the removal alone): the
    // save still goes through, and a temporary a live save holds is never removed.
    const char* const failing[] = {"",           "listDirectory", "linkStatus", "openForLocking",
                                   "fileStatus", "lock",          "unlink",     "markedTemporary"};
    for (const char* fail : failing) {
        SCOPED_TRACE(std::string("failing: ") + fail);
        TempDir dir;
        const fs::path path = dir / "system.sys";
        writeFile(path, "old\r\n");
        const std::string stale = ".vantorel-save-St4le1";
        const std::string live = ".vantorel-save-L1ve00";
        writeFile(dir / stale, "left by a killed save");
        writeFile(dir / live, "being written");
        // A save marks its temporary as one; a user's own file under such a name bears
        // no mark and is left alone.
        for (const std::string& name : {stale, live}) {
            if (!markAsTemporary(dir / name)) GTEST_SKIP() << "no extended attributes in " << dir.path();
        }
        const std::string mine = ".vantorel-save-M1ne00";
        writeFile(dir / mine, "a user's own");
        // Lookalikes and other kinds of entry under the prefix are none of its business.
        const std::vector<std::string> others = {".vantorel-save-abc", ".vantorel-save-abcdefg",
                                                 ".vantorel-save-ab_def", "vantorel-save-abcdef",
                                                 ".vantorel-save-abcdef.sys"};
        for (const std::string& name : others) writeFile(dir / name, "keep");
        fs::create_directory(dir / ".vantorel-save-Dir123");
        writeFile(dir / "target.txt", "keep");
        link("target.txt", dir / ".vantorel-save-Lnk123");
        ASSERT_EQ(::mkfifo((dir / ".vantorel-save-Fif123").c_str(), 0600), 0);

        // A running save's lock: another open file of this process holds it.
        const int holder = ::open((dir / live).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

        HookedFiles files;
        bool removing = false;
        files.before = [&](std::string_view kind) {
            if (kind == "listDirectory") removing = true;
            if (kind.starts_with("create")) removing = false;
            return removing && kind == fail ? EIO : 0;
        };
        ASSERT_TRUE(save(files, path).ok);
        ::close(holder);

        std::set<std::string> expected(others.begin(), others.end());
        expected.insert({"system.sys", live, mine, ".vantorel-save-Dir123", "target.txt", ".vantorel-save-Lnk123",
                         ".vantorel-save-Fif123"});
        const std::vector<std::string> names = namesIn(dir.path());
        std::set<std::string> found(names.begin(), names.end());
        if (std::string_view(fail).empty()) {
            EXPECT_EQ(found, expected);
        } else {
            found.erase(stale);  // may stay when a call it needs fails
            EXPECT_EQ(found, expected);
        }
        EXPECT_EQ(readFile(dir / live), "being written");
        EXPECT_EQ(readFile(dir / mine), "a user's own");
        // The saved file keeps no mark of the temporary it was.
        EXPECT_LT(::getxattr(path.c_str(), "user.vantorel.temporary", nullptr, 0), 0);
        EXPECT_EQ(readFile(dir / "target.txt"), "keep");
        EXPECT_EQ(readFile(path), newBytes);
    }
}

// ---------------------------------------------------------------------------------
// Blocks

TEST(ReplaceFile, WritesTheBytesInBlocksAsTheyArrive) {
    class Counting final : public FileLayer {
    public:
        ssize_t write(int fd, const char* data, std::size_t n) override {
            largest = std::max(largest, n);
            written += n;
            return FileLayer::write(fd, data, n);
        }
        std::size_t largest = 0;
        std::size_t written = 0;
    } files;
    TempDir dir;
    const std::string piece(1000, 'x');
    constexpr std::size_t pieces = 4000;
    std::size_t writtenBeforeLastPut = 0;
    const Result<> result = replaceFile(files, (dir / "big").string(), [&](ByteSink& sink) {
        for (std::size_t i = 0; i < pieces; ++i) {
            if (i + 1 == pieces) writtenBeforeLastPut = files.written;
            if (!sink.put(piece)) return false;
        }
        return true;
    });
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(fs::file_size(dir / "big"), piece.size() * pieces);
    EXPECT_LE(files.largest, 64u * 1024u);
    // Most of the file was on its way before the last bytes were made.
    EXPECT_GT(writtenBeforeLastPut, piece.size() * pieces * 9 / 10);
}

// ---------------------------------------------------------------------------------
// Places a file layer keeps no files in

// A layer that keeps files in one folder only (as the web page's does) refuses a save
// elsewhere in its own words, before anything is made or replaced there.
TEST(ReplaceFile, RefusesAPlaceItsLayerKeepsNoFilesIn) {
    TempDir dir;
    class OneFolder final : public FileLayer {
    public:
        explicit OneFolder(fs::path kept) : kept_(std::move(kept)) {}
        std::optional<std::string> placeProblem(const std::string& path) override {
            if (fs::path(path).parent_path() == kept_) return std::nullopt;
            return "only files of the kept folder";
        }

    private:
        fs::path kept_;
    } files(dir / "kept");
    fs::create_directory(dir / "kept");
    fs::create_directory(dir / "other");
    writeFile(dir / "other" / "old.sys", "old");
    for (const fs::path& elsewhere : {dir / "other" / "old.sys", dir / "other" / "new.sys"}) {
        const auto before = treeOf(dir.path());
        const Result<> result = replaceFile(files, elsewhere.string(), newBytes);
        EXPECT_FALSE(result.ok) << elsewhere;
        EXPECT_EQ(result.reason, "only files of the kept folder");
        EXPECT_EQ(treeOf(dir.path()), before) << elsewhere;
    }
    const Result<> kept = replaceFile(files, (dir / "kept" / "new.sys").string(), newBytes);
    ASSERT_TRUE(kept.ok) << kept.reason;
    EXPECT_EQ(readFile(dir / "kept" / "new.sys"), newBytes);
}

}  // namespace
}  // namespace vantorel
