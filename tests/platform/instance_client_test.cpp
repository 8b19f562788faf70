// The command-line tool's end of the instance socket against scripted listeners: the answer
// comes back whole, silence and absence are told apart, and a listener of another user hears
// nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/instance_wire.h"
#include "platform/linux/instance_client.h"
#include "support/needs.h"

namespace qv {
namespace {

constexpr InstanceTags kTags{.tag16 = 0x217B, .tag32 = 0x51563231};
const InstanceMessage kApply3{.number = kInstanceRequestApply, .tags = kTags, .argument = 2};

int Listen(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 1) != 0) {
    return -1;
  }
  return fd;
}

// Reads what a client sends until it stops or `want` bytes came.
std::string ReadUpTo(int fd, std::size_t want) {
  std::string got;
  char buffer[64];
  while (got.size() < want) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Puts a variable back as it was, set or not.
class EnvironmentKept {
 public:
  explicit EnvironmentKept(const char* name) : name_(name) {
    if (const char* value = getenv(name)) old_ = value;
  }
  ~EnvironmentKept() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentKept(const EnvironmentKept&) = delete;
  EnvironmentKept& operator=(const EnvironmentKept&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class InstanceClient : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("qv-instance-client-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    socket_ = (folder_ / "primary.socket").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  std::string socket_;
};

using Bytes = std::vector<std::uint8_t>;

// The messages that existed before requests named files keep their bytes, so a tool and an
// application of different releases still understand each other.
TEST(InstanceWire, earlierMessages_keepTheirBytes) {
  const Bytes apply3{0x73, 0x04, 0x00, 0x00, 0x7B, 0x21, 0x31,
                     0x32, 0x56, 0x51, 0x02, 0x00, 0x00, 0x00};
  const Bytes show{0x71, 0x04, 0x00, 0x00, 0x7B, 0x21, 0x31, 0x32, 0x56, 0x51};
  const auto request = instance_wire::EncodeRequest(kApply3);
  EXPECT_EQ(Bytes(request.begin(), request.end()), apply3);
  EXPECT_EQ(instance_wire::EncodeAny(kApply3), apply3);
  EXPECT_EQ(instance_wire::EncodeAny({.number = kInstanceMessageShow, .tags = kTags}), show);
  EXPECT_EQ(instance_wire::MessageLength(apply3), apply3.size());
  EXPECT_EQ(instance_wire::MessageLength(show), show.size());
  const InstanceMessage decoded = instance_wire::DecodeAny(apply3);
  EXPECT_EQ(decoded.number, kInstanceRequestApply);
  EXPECT_EQ(decoded.tags, kTags);
  EXPECT_EQ(decoded.argument, 2);
  EXPECT_TRUE(decoded.path.empty());
}

TEST(InstanceWire, importRequest_carriesItsPathAfterTheArgument) {
  const InstanceMessage import{
      .number = kInstanceRequestImport, .tags = kTags, .argument = 2, .path = "/tmp/m\xC3\xA9.pro"};
  const auto wire = instance_wire::EncodeAny(import);
  ASSERT_TRUE(wire);
  ASSERT_EQ(wire->size(), 16u + 12u);
  EXPECT_EQ(Bytes(wire->begin() + 10, wire->begin() + 16), (Bytes{0x02, 0, 0, 0, 12, 0}));
  EXPECT_EQ(std::string(wire->begin() + 16, wire->end()), import.path);
  // What the listener needs grows as the parts that tell it arrive, and never goes past.
  for (std::size_t received = 0; received <= wire->size(); ++received) {
    const auto length = instance_wire::MessageLength(std::span(*wire).first(received));
    ASSERT_TRUE(length) << received;
    const std::size_t expected = received < 10 ? 10 : received < 16 ? 16 : 28;
    EXPECT_EQ(*length, expected) << received;
  }
  const InstanceMessage decoded = instance_wire::DecodeAny(*wire);
  EXPECT_EQ(decoded.number, import.number);
  EXPECT_EQ(decoded.tags, kTags);
  EXPECT_EQ(decoded.argument, 2);
  EXPECT_EQ(decoded.path, import.path);
}

TEST(InstanceWire, pathsNoRequestMayCarry_areRefused) {
  for (const std::size_t size : {std::size_t{0}, instance_wire::kMaxPathSize + 1}) {
    InstanceMessage import{.number = kInstanceRequestImport, .tags = kTags, .argument = 0};
    import.path.assign(size, 'a');
    EXPECT_FALSE(instance_wire::EncodeAny(import)) << size;
    Bytes header(16);
    header[0] = static_cast<std::uint8_t>(kInstanceRequestImport & 0xFF);
    header[1] = static_cast<std::uint8_t>(kInstanceRequestImport >> 8);
    header[14] = static_cast<std::uint8_t>(size & 0xFF);
    header[15] = static_cast<std::uint8_t>(size >> 8);
    EXPECT_FALSE(instance_wire::MessageLength(header)) << size;
  }
  InstanceMessage longest{.number = kInstanceRequestImport, .tags = kTags, .argument = 0};
  longest.path.assign(instance_wire::kMaxPathSize, 'a');
  EXPECT_TRUE(instance_wire::EncodeAny(longest));
}

// A stream that hands out its bytes in the pieces asked for, and records the pieces.
struct ScriptedStream {
  explicit ScriptedStream(Bytes all) : bytes(std::move(all)) {}
  Bytes bytes;
  std::size_t at = 0;
  std::vector<std::size_t> pieces;
  instance_wire::ReadExactly Reader() {
    return [this](std::span<std::uint8_t> out) {
      pieces.push_back(out.size());
      if (bytes.size() - at < out.size()) return false;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), out.size(), out.begin());
      at += out.size();
      return true;
    };
  }
};

// As a blocking end (the Windows pipe) reads: part by part, never into the next message.
TEST(InstanceWire, readMessage_takesOnlyItsOwnBytesPartByPart) {
  const InstanceMessage import{
      .number = kInstanceRequestImport, .tags = kTags, .argument = 4, .path = "C:\\p\\mine.pro"};
  ScriptedStream stream(*instance_wire::EncodeAny(import));
  const std::size_t whole = stream.bytes.size();
  stream.bytes.insert(stream.bytes.end(), {0x73, 0x04, 0, 0});  // the start of another message
  const auto read = instance_wire::ReadMessage(stream.Reader());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->path, import.path);
  EXPECT_EQ(read->argument, 4);
  EXPECT_EQ(stream.at, whole);
  EXPECT_EQ(stream.pieces, (std::vector<std::size_t>{10, 6, whole - 16}));

  ScriptedStream apply(*instance_wire::EncodeAny(kApply3));
  EXPECT_EQ(instance_wire::ReadMessage(apply.Reader())->argument, 2);
  EXPECT_EQ(apply.pieces, (std::vector<std::size_t>{10, 4}));

  ScriptedStream cut(Bytes(stream.bytes.begin(), stream.bytes.begin() + 20));
  EXPECT_FALSE(instance_wire::ReadMessage(cut.Reader()));
  ScriptedStream tooLong(Bytes(stream.bytes.begin(), stream.bytes.begin() + 16));
  tooLong.bytes[14] = 0xFF;
  tooLong.bytes[15] = 0xFF;
  EXPECT_FALSE(instance_wire::ReadMessage(tooLong.Reader()));
  EXPECT_EQ(tooLong.pieces.size(), 2u);  // refused before anything of the path is awaited
}

TEST(InstanceWire, readReply_wholeOrNone) {
  const Bytes answer = instance_wire::EncodeReply({.status = 75, .text = "busy"});
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<InstanceReply> expected;
  };
  Bytes announcesTooMuch = answer;
  announcesTooMuch[4] = 0xE9;  // 1001 bytes of text
  announcesTooMuch[5] = 0x03;
  const Case cases[] = {
      {"whole", answer, InstanceReply{.status = 75, .text = "busy"}},
      {"empty text", Bytes{0, 0, 0, 0, 0, 0}, InstanceReply{.status = 0, .text = ""}},
      {"text cut short", Bytes(answer.begin(), answer.end() - 1), std::nullopt},
      {"header cut short", Bytes(answer.begin(), answer.begin() + 5), std::nullopt},
      {"more text than an answer has", announcesTooMuch, std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedStream stream(c.bytes);
    const auto read = instance_wire::ReadReply(stream.Reader());
    ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.name;
    if (!read) continue;
    EXPECT_EQ(read->status, c.expected->status) << c.name;
    EXPECT_EQ(read->text, c.expected->text) << c.name;
  }
}

TEST_F(InstanceClient, request_reachesTheListenerAndItsAnswerComesBackWhole) {
  const int listener = Listen(socket_);
  ASSERT_GE(listener, 0);
  std::string received;
  std::thread primary([&] {
    const int client = accept(listener, nullptr, nullptr);
    received = ReadUpTo(client, instance_wire::kRequestSize);
    const auto reply = instance_wire::EncodeReply(
        {.status = 0, .text = "slot 3 is the active profile; the mouse took it"});
    // In two pieces, as a slow writer would send it.
    (void)!write(client, reply.data(), 3);
    (void)!write(client, reply.data() + 3, reply.size() - 3);
    close(client);
  });
  const InstanceRequestResult result = RequestFromPrimary(socket_, kApply3, 5000);
  primary.join();
  close(listener);

  ASSERT_EQ(result.outcome, InstanceRequestOutcome::Answered);
  EXPECT_EQ(result.reply.status, 0);
  EXPECT_EQ(result.reply.text, "slot 3 is the active profile; the mouse took it");
  const auto expected = instance_wire::EncodeRequest(kApply3);
  EXPECT_EQ(received, std::string(expected.begin(), expected.end()));
}

TEST_F(InstanceClient, noListener_isNoPrimaryAndSilence_isNoAnswer) {
  EXPECT_EQ(RequestFromPrimary(socket_, kApply3, 1000).outcome, InstanceRequestOutcome::NoPrimary);

  // A listener that takes the request and hangs up, and one that never answers in time.
  for (const bool hangUp : {true, false}) {
    std::filesystem::remove(socket_);
    const int listener = Listen(socket_);
    ASSERT_GE(listener, 0);
    std::thread primary([&] {
      const int client = accept(listener, nullptr, nullptr);
      (void)ReadUpTo(client, instance_wire::kRequestSize);
      if (!hangUp) (void)ReadUpTo(client, 1);  // until the client gives up
      close(client);
    });
    EXPECT_EQ(RequestFromPrimary(socket_, kApply3, 300).outcome, InstanceRequestOutcome::NoAnswer)
        << (hangUp ? "hang-up" : "silence");
    primary.join();
    close(listener);
  }
}

TEST_F(InstanceClient, listenerOfAnotherUser_hearsNothing) {
  if (geteuid() != 0) QV_NEEDS("needs root to listen as another user");
  chmod(folder_.c_str(), 0777);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other user's listener: exits with the number of bytes it was sent.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    const int listener = Listen(socket_);
    chmod(socket_.c_str(), 0777);
    (void)!write(ready[1], "x", 1);
    if (listener < 0) _exit(101);
    const int client = accept(listener, nullptr, nullptr);
    _exit(static_cast<int>(ReadUpTo(client, instance_wire::kRequestSize).size()));
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(RequestFromPrimary(socket_, kApply3, 1000).outcome, InstanceRequestOutcome::OtherUser);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bytes the other user's listener received";
  close(ready[0]);
  close(ready[1]);
}

// The tool's view: no copy means it works alone; a copy that took the request and fell silent
// may have acted on it, so the tool must not write to the receiver as well.
TEST_F(InstanceClient, handToRunningCopy_noneWithoutACopyAndAFailureWhenItFallsSilent) {
  const EnvironmentKept runtime("XDG_RUNTIME_DIR");
  const EnvironmentKept display("DISPLAY");
  // A short private folder of its own: the socket path must fit a socket address.
  const std::filesystem::path runtimeFolder =
      std::filesystem::temp_directory_path() / ("qv-ic-" + std::to_string(getpid()));
  std::filesystem::create_directory(runtimeFolder);
  chmod(runtimeFolder.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
  setenv("DISPLAY", ":93", 1);

  EXPECT_FALSE(HandToRunningCopy("qv-client-test", kApply3, 300).has_value());

  const std::string path = (runtimeFolder / "qv-client-test-_93.socket").string();
  ASSERT_EQ(InstancePathStem("qv-client-test").value_or("") + ".socket", path);
  ASSERT_LT(path.size(), sizeof(sockaddr_un::sun_path));
  const int listener = Listen(path);
  ASSERT_GE(listener, 0);
  std::thread primary([&] {
    const int client = accept(listener, nullptr, nullptr);
    (void)ReadUpTo(client, instance_wire::kRequestSize);
    close(client);
  });
  const auto reply = HandToRunningCopy("qv-client-test", kApply3, 1000);
  primary.join();
  close(listener);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 1);
  EXPECT_EQ(reply->text, "the running qv-client-test did not answer");
  std::filesystem::remove_all(runtimeFolder);
}

}  // namespace
}  // namespace qv
