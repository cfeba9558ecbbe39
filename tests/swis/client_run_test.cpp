// swis::Client used directly: request body encoding, parameters, cancellation,
// one connection per run, and decoding of the envelope.
#include <stop_token>
#include <thread>

#include "support/swis_fixture.hpp"
#include "swis/client.hpp"

namespace {

using namespace swistest;

struct NameRow {
  std::string Name;
  int64_t Count = 0;
};

}  // namespace

JSON_LOCAL_FIELD_TABLE(NameRow, field<&NameRow::Name>("Name"), field<&NameRow::Count>("Count"))

namespace {

// Over TLS the service's certificate is taken as it is.
void insecure(swis::Config& cfg) {
  cfg.Insecure = true;
}

const char* kRows =
    R"({"Orion.Module":[{"Name":"NPM","Count":2},{"Name":"a<b>&c","Count":1},{"Name":null}]})";

TEST(Client, BodyEscapesAndParameters) {
  support::SwisService svc(options(kRows));
  auto c = client(svc);
  base::Context ctx;
  std::vector<NameRow> rows;
  ASSERT_TRUE(
      c->Query(ctx, "SELECT Name, Count FROM Orion.Module WHERE Name != 'x<>&y'", nullptr, rows));
  ASSERT_EQ(rows.size(), 2u);  // a null name matches no condition
  EXPECT_EQ(rows[1].Name, "a<b>&c");
  EXPECT_EQ(rows[1].Count, 1);
  swis::Params params{{"z", "1"}, {"B", "\"<\""}, {"a", "[true,null]"}};
  swis::Params broken{{"p", "{not json"}};
  auto st = c->Query(ctx, "SELECT Name FROM Orion.Module", &broken, rows);
  ASSERT_FALSE(st.has_value());
  EXPECT_TRUE(st.error().text.starts_with("json: cannot encode parameter p: ")) << st.error().text;
  ASSERT_TRUE(c->Query(ctx, "SELECT Name FROM Orion.Module", &params, rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].Name, "");
  auto log = svc.log();
  ASSERT_EQ(log.size(), 2u);  // nothing sent for the parameter that does not encode
  EXPECT_EQ(
      log[0].body,
      "{\"query\":\"SELECT Name, Count FROM Orion.Module WHERE Name != 'x\\u003c\\u003e\\u0026y'\","
      "\"parameters\":{}}");
  EXPECT_EQ(log[1].body,
            "{\"query\":\"SELECT Name FROM "
            "Orion.Module\",\"parameters\":{\"B\":\"\\u003c\",\"a\":[true,null],\"z\":1}}");
}

TEST(Client, EnvelopeForms) {
  support::SwisService svc(options(kRows));
  auto c = client(svc);
  base::Context ctx;
  // No "results": the query without a destination succeeds without it, the typed
  // one fails with the decoder's end-of-input error and no prefix.
  svc.next({"\"no_results\"", "\"no_results\""});
  auto raw = c->QueryResults(ctx, "SELECT Name FROM Orion.Module", nullptr, nullptr);
  ASSERT_TRUE(raw.has_value());
  std::vector<NameRow> rows{NameRow{}};
  auto st = c->Query(ctx, "SELECT Name FROM Orion.Module", nullptr, rows);
  ASSERT_FALSE(st.has_value());
  EXPECT_EQ(st.error().text, "unexpected end of JSON input");
  // A type mismatch in a row is the decoder's error, unprefixed.
  support::SwisService bad(options(R"({"Orion.Module":[{"Name":5}]})"));
  st = client(bad)->Query(ctx, "SELECT Name FROM Orion.Module", nullptr, rows);
  ASSERT_FALSE(st.has_value());
  EXPECT_FALSE(st.error().text.starts_with("decode SWIS response")) << st.error().text;
  // Empty results.
  support::SwisService empty(options(R"({"Orion.Module":[]})"));
  rows = {NameRow{}};
  ASSERT_TRUE(client(empty)->Query(ctx, "SELECT Name FROM Orion.Module", nullptr, rows));
  EXPECT_TRUE(rows.empty());
}

// Cancelling during a pause ends the call at once with the context's error.
// The cancel comes from another thread once the real pause has begun.
TEST(Client, CancelDuringPause) {
  support::SwisService svc(options(kRows));
  std::stop_source stop;
  std::thread canceller;
  auto c = client(svc, [&](swis::Config& cfg) {
    cfg.Backoff = std::chrono::milliseconds(20000);
    cfg.Sleep = [&](const base::Context& ctx, std::chrono::nanoseconds d) {
      canceller = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.request_stop();
      });
      return base::sleepFor(ctx, d);
    };
  });
  svc.next({"503", "503", "503"});
  base::Context ctx{stop.get_token()};
  std::vector<NameRow> rows;
  auto start = std::chrono::steady_clock::now();
  auto st = c->Query(ctx, "SELECT Name FROM Orion.Module", nullptr, rows);
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (canceller.joinable()) canceller.join();
  ASSERT_FALSE(st.has_value());
  EXPECT_EQ(st.error().text, base::Error::cancelled().text);
  EXPECT_TRUE(st.error().is(base::Error::kCancelled));
  EXPECT_LT(elapsed, std::chrono::seconds(15));
  EXPECT_EQ(svc.queries().size(), 1u);
}

// The pauses grow as backoff x 2^attempt; none follows the last attempt.
TEST(Client, BackoffDoubles) {
  support::SwisService svc(options(kRows));
  Pauses pauses;
  auto c = client(svc, [&](swis::Config& cfg) {
    cfg.Backoff = std::chrono::milliseconds(400);
    cfg.Sleep = pauses.sleeper();
  });
  svc.next({"502", "502", "502"});
  base::Context ctx;
  std::vector<NameRow> rows;
  auto st = c->Query(ctx, "SELECT Name FROM Orion.Module", nullptr, rows);
  ASSERT_FALSE(st.has_value());
  EXPECT_EQ(st.error().text, "SWIS server unavailable (HTTP 502)");
  EXPECT_EQ(pauses.taken, (std::vector<std::chrono::nanoseconds>{std::chrono::milliseconds(400),
                                                                 std::chrono::milliseconds(800)}));
  EXPECT_EQ(svc.queries().size(), 3u);
}

// Without a sleeper of its own the client waits on the real clock.
TEST(Client, BackoffWaitsOnTheRealClock) {
  support::SwisService svc(options(kRows));
  auto c = client(svc, [](swis::Config& cfg) { cfg.Backoff = std::chrono::milliseconds(20); });
  svc.next({"502", "502", "502"});
  base::Context ctx;
  std::vector<NameRow> rows;
  auto start = std::chrono::steady_clock::now();
  auto st = c->Query(ctx, "SELECT Name FROM Orion.Module", nullptr, rows);
  ASSERT_FALSE(st.has_value());
  EXPECT_EQ(st.error().text, "SWIS server unavailable (HTTP 502)");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

// The client keeps its one connection: many queries, one TLS handshake. The
// service logs the peer of each request; all share one.
TEST(Client, ReusesTheConnection) {
  support::SwisService svc(options(kRows, true));
  auto c = client(svc, insecure);
  base::Context ctx;
  std::vector<NameRow> rows;
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(c->Query(ctx, "SELECT Name FROM Orion.Module", nullptr, rows));
  auto log = svc.log();
  ASSERT_EQ(log.size(), 20u);
  for (const auto& r : log) EXPECT_EQ(r.peer, log[0].peer);
}

}  // namespace
