// A document from a FIFO gives its bytes once: it is read whole from the handle
// already open, with the same answer as a file's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "estate/document_json.hpp"
#include "estate/document_read.hpp"
#include "support/run.hpp"

namespace {

TEST(DocumentInPieces, FifoIsReadWholeOnce) {
  support::TempDir tmp;
  const std::string fifo = tmp.file("estate.fifo");
  struct Case {
    const char* name;
    std::string text;
    std::string answer;  // the document written back, or "error: " and the error
  } cases[] = {
      {"Valid", R"({"schema_version": "1.0", "nodes": [{"id": 7}]})", ""},
      {"Truncated", R"({"schema_version": "1.0", "nodes": [{"id": 7})", ""},
      {"Empty", "", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto whole = estate::decodeEstate(c.text);
    c.answer = whole ? estate::encodeEstate(*whole) : "error: " + whole.error().text;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { support::writeFile(fifo, c.text); });
    auto d = estate::readEstateFile(fifo);
    writer.join();
    ::unlink(fifo.c_str());
    if (d) {
      EXPECT_EQ(estate::encodeEstate(*d), c.answer);
    } else {
      EXPECT_FALSE(d.error().reading) << d.error().error.text;
      EXPECT_EQ("error: " + d.error().error.text, c.answer);
    }
  }
}

}  // namespace
