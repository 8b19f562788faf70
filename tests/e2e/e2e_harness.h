#pragma once
// Runs the real programs for end-to-end tests: the virtual receiver (FUSE nodes in a folder of
// its own) and qv217r-ctl pointed at that folder, each as a child process with a hard limit.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace qv::e2e {

// Why these tests cannot run here, or empty when they can: they mount FUSE file systems.
[[nodiscard]] std::string MissingPrerequisite();

// A child process; killed when still running at destruction.
class Child {
 public:
  // stdout and stderr go to files beside each other in dir, named by tag.
  [[nodiscard]] static std::optional<Child> Start(const std::vector<std::string>& argv,
                                                  const std::vector<std::string>& extraEnv,
                                                  const std::filesystem::path& dir,
                                                  const std::string& tag);
  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  ~Child();

  // The exit status, or nullopt when it did not end within the limit (it is killed then).
  [[nodiscard]] std::optional<int> Wait(std::chrono::milliseconds limit);
  [[nodiscard]] std::string Out() const;
  [[nodiscard]] std::string Err() const;
  // Waits until the standard output (or error) holds text; false after the limit.
  [[nodiscard]] bool WaitForOut(const std::string& text) const;
  [[nodiscard]] bool WaitForErr(const std::string& text) const;

 private:
  Child() = default;
  int pid_ = -1;
  int pidfd_ = -1;
  std::filesystem::path out_;
  std::filesystem::path err_;
};

struct CtlResult {
  int exitCode = -1;  // -1: it hung and was killed
  std::string out;
  std::string err;
};

// A virtual receiver in a fresh folder, and qv217r-ctl run against it.
class Bench {
 public:
  // Starts the virtual receiver with these options (--base is added); empty on failure, with
  // the reason in error.
  [[nodiscard]] bool Start(const std::vector<std::string>& options, std::string& error);
  ~Bench();

  // One control command; its one-line answer.
  [[nodiscard]] std::string Send(const std::string& command) const;
  // A number field of the state of node n ("written", "commandsTaken", "rejected").
  [[nodiscard]] long StateNumber(int node, const std::string& field) const;
  // The mouse part of the state of node n, as JSON.
  [[nodiscard]] std::string MouseJson(int node) const;
  // Waits until the field of node n reaches at least value; false after the limit.
  [[nodiscard]] bool WaitForNumber(int node, const std::string& field, long value) const;

  [[nodiscard]] std::vector<std::string> CtlArgv(const std::vector<std::string>& args) const;
  [[nodiscard]] std::vector<std::string> CtlEnv() const;
  [[nodiscard]] CtlResult Ctl(const std::vector<std::string>& args) const;
  [[nodiscard]] std::optional<Child> StartCtl(const std::vector<std::string>& args,
                                              const std::string& tag) const;

  [[nodiscard]] const std::filesystem::path& Dir() const { return dir_; }

 private:
  test::TempFolder folder_{"qv-e2e"};
  const std::filesystem::path dir_ = folder_.Path();
  std::optional<Child> receiver_;  // ended before its folder goes
};

}  // namespace qv::e2e
