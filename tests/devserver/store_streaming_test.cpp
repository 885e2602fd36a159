// Large objects through the local server's object store: bodies go to disk as they arrive and
// come back from the file, so the server's memory stays far below an object's size; an upload
// that breaks off or is too large leaves nothing behind.
#include "curl_runner.h"

#include "tests/support/temp_home.h"
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/oss/store_crypto.h"
#include "tools/devserver/oss/store_signature.h"
#include "tools/devserver/server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using devtest::RunCurl;

const fs::path kData = fs::path(QX_SOURCE_DIR) / "tools/devserver/data";
constexpr uint64_t kMiB = 1 << 20;

// The peak resident size of this process since the last ResetPeakMemory(), in bytes.
uint64_t PeakMemory() {
  // The kernel gives this figure in kB after some blanks: std::stoull skips the blanks and stops
  // at the unit, so "VmHWM:  2048 kB" becomes 2048 * 1024 = 2097152 bytes.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  // Without a VmHWM line the result is 0, not an error.
  return 0;
}

// Writing 5 sets the peak back to what is resident now, not to zero. The temporary stream is
// closed at the end of the statement, so the reset has reached the kernel before the function
// returns.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Writes `size` bytes that differ from MiB to MiB; returns their MD5, raw.
std::string WritePattern(const fs::path& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  devserver::oss::Md5Stream md5;
  std::string block(kMiB, '\0');
  // Whole blocks are written, so `size` has to be a multiple of kMiB for the file to have exactly
  // that length.
  for (uint64_t at = 0; at < size; at += kMiB) {
    // One byte in every 4096 is set: block 0 counts up from 0, block 1 from 7, block 2 from 14.
    // Since 7 is odd, the sequence of starting values repeats only after 256 blocks, so a lost,
    // repeated or swapped block in a smaller file changes the MD5.
    for (size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>((at / kMiB) * 7 + i / 4096);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    md5.Update(block.data(), block.size());
  }
  return md5.FinishRaw();
}

std::string Md5OfFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  devserver::oss::Md5Stream md5;
  std::string block(kMiB, '\0');
  // The last read may come up short and set the stream's fail state. Its bytes are still counted
  // by gcount(), so they are hashed before the next read delivers nothing and ends the loop.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    md5.Update(block.data(), static_cast<size_t>(in.gcount()));
  return md5.FinishRaw();
}

// Each test gets its own server, running inside the test process. That is why the process's peak
// memory includes what the server holds.
class StoreStreamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<devserver::Server>(devserver::ServerOptions{0, kData, {}, 4});
    server_->Start();
    account_ = server_->storageAccount();
  }
  void TearDown() override { server_->Stop(); }

  // The bucket is the first label of the host name. Requests connect to the server's own address
  // and name the bucket through this Host header.
  std::string Host() const { return account_.bucket + ".localhost:" + std::to_string(server_->port()); }

  // The headers that sign `verb` on `key` (with the signed sub-resources in `query`).
  std::vector<std::string> SignedHeaders(const std::string& verb, const std::string& key,
                                         const devserver::oss::QueryList& query = {}) const {
    // One date string goes into both the signature and the Date header. Taking the time twice
    // could give two values and a signature that does not match.
    const std::string date = devserver::oss::HttpDateNow();
    const std::string resource = devserver::oss::CanonicalResource(account_.bucket, key, query);
    // The signed text is the verb, an empty line where a body MD5 would stand, the content type,
    // the date and the resource. The content type has to be the same text as in the header below.
    const std::string signature =
        devserver::oss::SignV1(account_.keySecret, verb + "\n\napplication/octet-stream\n" + date + "\n" + resource);
    return {"Host: " + Host(), "Date: " + date, "Content-Type: application/octet-stream",
            "Authorization: OSS " + account_.keyId + ":" + signature};
  }

  std::vector<std::string> CurlArgs(const std::string& verb, const std::string& key,
                                    const devserver::oss::QueryList& query = {}) const {
    // The empty "Expect:" stops curl from waiting for a 100 Continue before it sends a body. With
    // -w the status code is printed, which is what the tests compare as `out`. The caller still
    // has to append the URL and any upload or range option.
    std::vector<std::string> args = {"-X", verb, "-H", "Expect:", "-w", "%{http_code}"};
    for (const auto& header : SignedHeaders(verb, key, query)) {
      args.push_back("-H");
      args.push_back(header);
    }
    return args;
  }

  // `query` is plain text that is not signed here, so the same sub-resources must also be given to
  // CurlArgs.
  std::string Url(const std::string& key, const std::string& query = {}) const {
    return server_->BaseUrl() + "/" + key + (query.empty() ? "" : "?" + query);
  }

  // Files in the bucket's folder that are not stored objects: what an unfinished body leaves.
  std::vector<fs::path> StagedFiles() const {
    std::vector<fs::path> found;
    // The object "x" need not exist: its path only serves to find the folder two levels up, where
    // the search starts.
    const fs::path root = server_->objectStore()->PathOfObject(account_.bucket, "x").parent_path().parent_path();
    std::error_code error;  // a file may go while the folder is read
    // An error ends the walk without an exception, so one call can return fewer files than there
    // are.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
      const auto extension = it->path().extension();
      if (it->is_regular_file(error) && extension != ".obj" && extension != ".meta" && extension != ".part")
        found.push_back(it->path());
    }
    return found;
  }

  // A connection that sends the head of a PUT announcing `length` bytes and `sent` bytes of it.
  int SendUnfinishedPut(const std::string& key, const devserver::oss::QueryList& query, uint64_t length,
                        uint64_t sent) const {
    // The caller gets the open socket and has to close it; closing it early is what breaks the
    // upload off.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server_->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Bounds each recv() to 10 seconds, so a server that neither answers nor closes cannot hang
    // the test.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string target = "/" + key;
    // Gives, for a part, "/key?partNumber=1&uploadId=ID". Names and values are not escaped, so
    // they must be usable in a URL as they are.
    for (size_t i = 0; i < query.size(); ++i) target += (i ? "&" : "?") + query[i].first + "=" + query[i].second;
    std::string head = "PUT " + target + " HTTP/1.1\r\nContent-Length: " + std::to_string(length) + "\r\n";
    for (const auto& header : SignedHeaders("PUT", key, query)) head += header + "\r\n";
    head += "\r\n";
    EXPECT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    const std::string block(kMiB, 'b');
    // send() may accept less than it was offered, so the loop counts what was taken. With `sent`
    // equal to 0 only the head goes out.
    for (uint64_t done = 0; done < sent;) {
      const ssize_t n = ::send(fd, block.data(), std::min<uint64_t>(block.size(), sent - done), MSG_NOSIGNAL);
      // A server that has already closed the connection ends the sending quietly; MSG_NOSIGNAL
      // turns the signal that would kill the process into an error result.
      if (n <= 0) break;
      done += static_cast<uint64_t>(n);
    }
    return fd;
  }

  // Waits (bounded) until the store has let go of every unfinished body.
  bool NothingStagedWithin(std::chrono::seconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The server notices a closed connection in its own time, so the folder is polled. It is
    // looked at before the clock, so even a zero limit gets one look.
    while (!StagedFiles().empty()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  std::unique_ptr<devserver::Server> server_;
  devserver::Server::StorageAccount account_;
  qxtest::TempDir dir_;
};

TEST_F(StoreStreamingTest, ALargeObjectGoesUpAndComesBackWithFlatServerMemory) {
  constexpr uint64_t kSize = 96 * kMiB;
  const fs::path upload = dir_.path() / "upload.bin";
  const std::string md5 = WritePattern(upload, kSize);
  const std::string key = account_.directory + "/large.bin";

  // Reset only after the pattern has been written, so the peak of preparing the file does not
  // count.
  ResetPeakMemory();
  const uint64_t before = PeakMemory();
  auto put = CurlArgs("PUT", key);
  put.insert(put.end(), {"-T", upload.string(), Url(key)});
  const auto stored = RunCurl(put);
  ASSERT_EQ(stored.out, "200") << stored.err << stored.body;
  // WritePattern returns the raw digest, while the ETag holds it in upper-case hex between quotes.
  EXPECT_NE(stored.headers.find("ETag: \"" + devserver::oss::HexUpper(md5) + "\""), std::string::npos)
      << stored.headers;

  const fs::path download = dir_.path() / "download.bin";
  auto get = CurlArgs("GET", key);
  get.push_back(Url(key));
  const auto fetched = RunCurl(get, download);
  ASSERT_EQ(fetched.out, "200") << fetched.err;
  EXPECT_EQ(Md5OfFile(download), md5);

  const fs::path tail = dir_.path() / "tail.bin";
  auto range = CurlArgs("GET", key);
  // An open-ended range from 93 MiB, "97517568-", asks for the last 3 MiB and must be answered
  // with 206.
  range.insert(range.end(), {"-r", std::to_string(kSize - 3 * kMiB) + "-", Url(key)});
  const auto ranged = RunCurl(range, tail);
  ASSERT_EQ(ranged.out, "206") << ranged.err;
  EXPECT_EQ(fs::file_size(tail), 3 * kMiB);
  // The peak cannot fall without another reset, so the difference does not wrap below zero. The
  // bound is 96 / 6 = 16 MiB across the upload, the full download and the ranged one.
  const uint64_t grown = PeakMemory() - before;
  EXPECT_LT(grown, kSize / 6) << "the server held " << grown / kMiB << " MiB for a " << kSize / kMiB << " MiB object";
  EXPECT_TRUE(StagedFiles().empty());
}

TEST_F(StoreStreamingTest, AnUploadThatBreaksOffLeavesNoObjectAndNoFile) {
  const std::string key = account_.directory + "/broken.bin";
  // The sub-resource has no value, yet it must be signed here and also appear in the URL below.
  auto initiate = CurlArgs("POST", key, {{"uploads", ""}});
  initiate.push_back(Url(key, "uploads"));
  const auto started = RunCurl(initiate);
  ASSERT_EQ(started.out, "200") << started.body;
  // 10 is the length of "<UploadId>", so the id starts right behind the tag.
  const auto idStart = started.body.find("<UploadId>") + 10;
  const std::string uploadId = started.body.substr(idStart, started.body.find("</UploadId>") - idStart);

  const devserver::oss::QueryList asObject;
  const devserver::oss::QueryList asPart = {{"partNumber", "1"}, {"uploadId", uploadId}};
  // The same broken upload runs once as a whole object and once as a part, since both kinds of
  // body must be cleaned up.
  for (const auto* query : {&asObject, &asPart}) {
    // 32 MiB are announced and 5 MiB sent, so the server is left waiting for the rest.
    const int fd = SendUnfinishedPut(key, *query, 32 * kMiB, 5 * kMiB);
    // The staged body is there while the upload runs, and gone once it has broken off.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (StagedFiles().empty() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Without this check the next one would also pass if the body had never been staged.
    EXPECT_FALSE(StagedFiles().empty());
    ::close(fd);
    EXPECT_TRUE(NothingStagedWithin(std::chrono::seconds(10))) << StagedFiles().front();
  }
  EXPECT_FALSE(server_->objectStore()->HasObject(account_.bucket, key));

  // A body over the bound is refused before it is read, and the connection ends.
  const int fd = SendUnfinishedPut(key, asObject, devserver::oss::kMaxStreamedBody + 1, 0);
  std::string answer(4096, '\0');
  size_t got = 0;
  // Reads until the server closes, the receive timeout strikes or the buffer is full; a full
  // buffer makes the next recv() ask for 0 bytes and return 0.
  for (ssize_t n; (n = ::recv(fd, answer.data() + got, answer.size() - got, 0)) > 0;) got += static_cast<size_t>(n);
  ::close(fd);
  answer.resize(got);
  EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
  EXPECT_NE(answer.find("<Code>EntityTooLarge</Code>"), std::string::npos) << answer;
  EXPECT_FALSE(server_->objectStore()->HasObject(account_.bucket, key));
  EXPECT_TRUE(StagedFiles().empty());
}

}  // namespace
