// What /proc tells the bench about a process and the processes under it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

std::string ProcFile(pid_t pid, const std::string& name);
// A "Name: value" field of a /proc file; -1 when absent.
long ProcField(pid_t pid, const std::string& file, const std::string& field);

// The write() calls of the process's threads, and the bytes its main
// thread read: a process's own /proc/PID/io also counts the children it
// has reaped.
long OwnWriteCalls(pid_t pid);
long OwnBytesRead(pid_t pid);
long PeakResidentKb(pid_t pid);
long ResidentKb(pid_t pid);
std::string CommandName(pid_t pid);

// `root` and every process under it, parents before children.
std::vector<pid_t> ProcessTree(pid_t root);
// The resident memory of `root` and everything under it but the processes
// named `leftOut`.
long TreeResidentKb(pid_t root, const std::string& leftOut);
// The names of the processes in the tree, as "tdwarden + sh".
std::string TreeNames(pid_t root, const std::string& leftOut);
// The first process named `name` in the tree.
std::optional<pid_t> FindInTree(pid_t root, const std::string& name);

int SharedLibraries(pid_t pid);

// Runs `argv` with standard input and output the files named, in a session
// of its own (no controlling terminal: it meets files only), with `env`
// alone. Its wait status (exit status 127 when it could not be started);
// nullopt when it had not ended within `limitMs`: then it and its process
// group are killed, so that a program that hangs fails the bench instead
// of holding it up for good.
std::optional<int> RunWithin(const std::vector<std::string>& argv,
                             const std::vector<std::string>& env,
                             const std::string& input,
                             const std::string& output, int limitMs);
