/* The spooler: job directories, temporary page files, publishing under
 * JOBnnnn-Ppp names and the hand-off to lp. See spooler.h. */
#include "spooler.h"

#include "internal/desktop.h"
#include "internal/dospath.h"

#include <windows.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char **environ;

namespace lv {
namespace {

bool IsDir(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PrintedDir() {
  std::string d = HomeDir() + "/printed";
  // The result is not checked, since the directory usually exists already; SpoolOpen tests
  // afterwards whether it is there.
  mkdir(d.c_str(), 0700);
  return d;
}

/* The number of a published name, JOBnnnn-Ppp.EXT or JOBnnnn.EXT; 0 for
 * others. */
int JobNumber(const char *name) {
  if (strncasecmp(name, "JOB", 3) != 0)
    return 0;
  const char *p = name + 3;
  int n = 0, digits = 0;
  // Stopping at nine digits keeps the number within an int; a tenth digit then fails the test for
  // the character that follows.
  for (; *p >= '0' && *p <= '9' && digits < 9; ++p, ++digits)
    n = n * 10 + (*p - '0');
  // JOB0012-P01.PBM gives 12, while JOB12.PS gives 0 because it has fewer than four digits.
  if (digits < 4 || !(p[0] == '.' || (p[0] == '-' && (p[1] == 'P' || p[1] == 'p'))))
    return 0;
  return n;
}

/* Runs lp with the arguments; its exit status 0 is success, else *message
 * holds what it said (or why it could not run). */
bool RunLp(const std::vector<std::string> &args, std::string *message) {
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  // Close-on-exec keeps both original pipe ends out of lp, which gets the write end only as its
  // standard output and error.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *message = strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "lp", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must close its own write end, or the read loop below would wait forever for the end
  // of the data.
  close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[512];
    ssize_t n;
    // Reading goes on after about 4 KB have been kept, so lp cannot block on a full pipe while we
    // wait for it to exit.
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0 && out.size() < 4096)
        out.append(buf, (size_t)n);
  }
  close(fds[0]);
  if (rc != 0) {
    *message = std::string("lp: ") + strerror(rc);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return true;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  *message = out.empty() ? "lp failed." : out;
  return false;
}

/* An lp destination is one word that lp cannot take for an option. */
bool SafeDest(const std::string &d) {
  // A leading dash would read as an option; blanks and control characters are refused below.
  if (d.empty() || d[0] == '-' || d.size() > 127)
    return false;
  for (unsigned char c : d)
    if (c <= ' ' || c == 0x7F)
      return false;
  return true;
}

} // namespace

int SpoolHighestJob(const std::string &dir) {
  // A directory that cannot be opened counts as having no jobs, so numbering starts at 1.
  int best = 0;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      best = std::max(best, JobNumber(e->d_name));
    closedir(d);
  }
  return best;
}

bool SpoolOpen(SpoolJob &job, const char *port, const std::string &title, const char *ext) {
  // Everything from an earlier job is reset, including its lists of files.
  job = SpoolJob();
  job.title = title;
  job.ext = ext;
  std::string p = port ? port : "";
  size_t n = p.size();
  // The prefix matches in either case; "LP:office" gives the destination "office", and a bare
  // "LP:" leaves it empty for lp's default.
  if (n >= 3 && !strncasecmp(p.c_str(), "LP:", 3)) {
    job.lp = true;
    job.dest = p.substr(3);
    job.dir = PrintedDir();
  } else if (n > 1 && p.back() == '\\') {
    job.dir = DosToLinux(p.c_str());
    // Names are later joined with their own slash, so trailing ones are removed, except for the
    // root itself.
    while (job.dir.size() > 1 && job.dir.back() == '/')
      job.dir.pop_back();
  } else {
    job.dir = PrintedDir();
  }
  return IsDir(job.dir);
}

namespace {

/* A new empty file of the job under a temporary name, entered in its
 * list; the open descriptor, -1 on failure. */
int NewTemp(SpoolJob &job) {
  // The temporary file lies in the directory it will be published in, because a hard link cannot
  // cross file systems. Its name does not begin with JOB, so the number search skips it.
  std::string path = job.dir + "/.lvjob-XXXXXX";
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back(0);
  int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd >= 0)
    job.temps.push_back(buf.data());
  return fd;
}

} // namespace

FILE *SpoolNewPage(SpoolJob &job) {
  int fd = NewTemp(job);
  if (fd < 0)
    return nullptr;
  FILE *f = fdopen(fd, "wb");
  if (!f) {
    // When fdopen fails the descriptor is still ours, and the entry NewTemp made must leave the
    // list so that no empty page is published.
    close(fd);
    unlink(job.temps.back().c_str());
    job.temps.pop_back();
  }
  return f;
}

std::string SpoolNewDocument(SpoolJob &job) {
  int fd = NewTemp(job);
  if (fd < 0)
    return std::string();
  // The file only had to be created; the caller opens it again by its path.
  close(fd);
  job.document = true;
  return job.temps.back();
}

bool SpoolCopyLastPage(SpoolJob &job) {
  if (job.temps.empty())
    return false;
  // The path is copied because SpoolNewPage appends to the same list, after which back() names the
  // new file. A copy that fails halfway stays listed for SpoolDrop to remove.
  std::string from = job.temps.back();
  FILE *in = fopen(from.c_str(), "rb");
  FILE *out = in ? SpoolNewPage(job) : nullptr;
  bool ok = in && out;
  char buf[65536];
  size_t n;
  while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0)
    ok = fwrite(buf, 1, n, out) == n;
  ok = ok && !ferror(in);
  if (in)
    fclose(in);
  if (out && fclose(out) != 0)
    ok = false;
  return ok;
}

void SpoolDrop(SpoolJob &job) {
  for (const std::string &t : job.temps)
    unlink(t.c_str());
  job.temps.clear();
}

bool SpoolPublish(SpoolJob &job) {
  /* The job number is taken now, so that jobs finishing in turn number in
   * turn; a name taken meanwhile moves the whole job one number up. */
  for (int n = SpoolHighestJob(job.dir) + 1;; ++n) {
    // Each round tries to give the whole job one number. If 13 is tried and JOB0013-P02 exists,
    // the link already made for P01 is taken back and the round for 14 begins.
    std::vector<std::string> made;
    bool clash = false;
    for (size_t i = 0; i < job.temps.size(); ++i) {
      char name[64];
      if (job.document)
        snprintf(name, sizeof name, "/JOB%04d.%s", n, job.ext.c_str());
      else
        snprintf(name, sizeof name, "/JOB%04d-P%02u.%s", n, (unsigned)(i + 1), job.ext.c_str());
      std::string target = job.dir + name;
      // link fails when the name exists, where a rename would replace the other file.
      if (link(job.temps[i].c_str(), target.c_str()) != 0) {
        clash = errno == EEXIST;
        break;
      }
      made.push_back(target);
    }
    // A job without pages gets here at once and succeeds with nothing published.
    if (made.size() == job.temps.size()) {
      // This removes the temporary names; the pages live on under their published links.
      SpoolDrop(job);
      job.published = made;
      break;
    }
    for (const std::string &m : made)
      unlink(m.c_str());
    // Another number helps only against a taken name; any other error ends the job and deletes its
    // pages.
    if (!clash) {
      SpoolDrop(job);
      return false;
    }
  }
  if (!job.lp || job.published.empty())
    return true;
  std::string message;
  bool ok = job.dest.empty() || SafeDest(job.dest);
  if (!ok)
    message = "\"" + job.dest + "\" is not a printer name that lp takes.";
  if (ok) {
    /* One lp job of every page, as one job of ours. */
    std::vector<std::string> args{"lp"};
    if (!job.dest.empty()) {
      args.push_back("-d");
      args.push_back(job.dest);
    }
    args.push_back("-t");
    args.push_back(job.title);
    args.insert(args.end(), job.published.begin(), job.published.end());
    ok = RunLp(args, &message);
  }
  // The published files are deleted only once lp has exited with status 0; otherwise they stay for
  // the user to find.
  if (ok)
    for (const std::string &f : job.published)
      unlink(f.c_str());
  if (!ok) {
    std::string text = "The job \"" + job.title + "\" could not be handed to the printer; it stays in " +
                       LinuxToDos(job.dir) + ".\n\n" + message;
    MessageBox(0, text.c_str(), "Print Manager", MB_OK | MB_ICONSTOP);
  }
  return ok;
}

} // namespace lv
