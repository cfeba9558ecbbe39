// swis_service: a stand-in for the SWIS JSON query endpoint of an Orion server,
// for tests and benchmarks on the loopback address.
//
//   swis_service --fixture FILE [--port N] [--bind ADDR] [--user U --password P]
//                [--cert FILE --key FILE] [--log FILE] [--faults JSON]
//
// The fixture is a JSON object mapping entity names to lists of rows (objects
// keyed by column name). User and password may also come from SWIS_SERVICE_USER
// and SWIS_SERVICE_PASSWORD; without them no authentication is asked for. With
// --cert and --key the service speaks HTTPS. Once listening it prints its port
// and a line feed on standard output (useful with --port 0, the default).
//
// Endpoints:
//   POST /SolarWinds/InformationService/v3/Json/Query   the query endpoint
//   POST /control   fault injection (see faults.hpp)
//   GET  /log       the request log: a JSON array, one object per request to
//                   any path but /control and /log, in arrival order, with
//                   "method", "path", "query" and "parameters" (from the body,
//                   when it is JSON), "body" (the raw body), "content_type",
//                   "auth" (an Authorization header was present), "auth_ok"
//                   (it matched), "peer" (the client's address and port)
//                   and "status" (the answer; 0: closed).
// --log FILE also appends each entry as one line to FILE.
#include <arpa/inet.h>
#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "faults.hpp"
#include "json/writer.hpp"
#include "store.hpp"

namespace swis_service {
namespace {

constexpr const char* kQueryPath = "/SolarWinds/InformationService/v3/Json/Query";
constexpr size_t kWorkers = 32;

// Settings that run() gathers from the environment and the command line. An empty string means not
// given, and port 0 asks for a free port.
struct Options {
  std::string fixture, bind = "127.0.0.1", user, password, cert, key, logPath, faults;
  int port = 0;
};

// Turns three bytes at a time into four characters and pads a rest of one or two bytes with '='.
// "Man" becomes "TWFu" and "M" becomes "TQ==".
std::string base64(std::string_view in) {
  static constexpr char table[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  while (i + 2 < in.size()) {
    // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and overwrite the bits of its neighbours.
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    // Takes the 24 bits six at a time from the top, with shifts of 18, 12, 6 and 0.
    for (int k = 3; k >= 0; --k) out.push_back(table[(v >> (6 * k)) & 63]);
    i += 3;
  }
  if (i + 1 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += {table[(v >> 18) & 63], table[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += {table[(v >> 18) & 63], table[(v >> 12) & 63], table[(v >> 6) & 63], '='};
  }
  return out;
}

// Shuts down the connection of a request, found by its peer address, so the
// client sees the connection closed without an answer.
void closeConnection(const httplib::Request& req) {
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return;
  while (dirent* ent = readdir(d)) {
    int fd = std::atoi(ent->d_name);
    // "." and ".." convert to 0, so this skips them together with the three standard streams.
    if (fd <= 2) continue;
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // Fails for files, the directory being read and the listening socket, which leaves connected
    // sockets.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) continue;
    char addr[INET6_ADDRSTRLEN] = {0};
    int port = -1;
    if (ss.ss_family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&ss);
      inet_ntop(AF_INET, &in->sin_addr, addr, sizeof addr);
      port = ntohs(in->sin_port);
    } else if (ss.ss_family == AF_INET6) {
      auto* in = reinterpret_cast<sockaddr_in6*>(&ss);
      inet_ntop(AF_INET6, &in->sin6_addr, addr, sizeof addr);
      port = ntohs(in->sin6_port);
    }
    if (port == req.remote_port && req.remote_addr == addr) {
      // Lingering for zero seconds makes the later close drop unsent data and reset the
      // connection.
      struct linger lg {
        1, 0
      };
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
      // The descriptor is shut down but not closed, since it still belongs to the HTTP library.
      // Closing it here would let another thread's new connection get the same number, which the
      // library would then close by mistake.
      shutdown(fd, SHUT_RDWR);
    }
  }
  closedir(d);
}

class Service {
 public:
  Service(Options o, Store& store) : opts_(std::move(o)), store_(store) {
    // Either credential alone turns authentication on. User "u" with password "p" expects "Basic
    // dTpw". The body reads opts_ because o has already been moved from.
    if (!opts_.user.empty() || !opts_.password.empty())
      expectedAuth_ = "Basic " + base64(opts_.user + ":" + opts_.password);
    if (!opts_.logPath.empty()) logFile_.open(opts_.logPath, std::ios::app);
  }

  // Serves both --faults and POST /control. A document that is refused leaves the log alone, and
  // clearing empties the list in memory but not the log file.
  std::string control(std::string_view body) {
    bool clearLog = false;
    std::string err = faults_.apply(body, clearLog);
    if (err.empty() && clearLog) {
      std::lock_guard lock(logMu_);
      log_.clear();
    }
    return err;
  }

  // The entries are finished JSON objects, so joining them with commas gives a valid array; an
  // empty log gives "[]". The lock is held throughout, as a request ending meanwhile would change
  // the list.
  std::string logJSON() {
    std::lock_guard lock(logMu_);
    std::string out = "[";
    for (size_t i = 0; i < log_.size(); ++i) {
      if (i > 0) out += ",\n";
      out += log_[i];
    }
    return out + "]\n";
  }

  void other(const httplib::Request& req, httplib::Response& res) {
    res.status = 404;
    record(req, "", "", 404);
  }

  void query(const httplib::Request& req, httplib::Response& res) {
    std::string query, params;
    bool bodyOK = false;
    {
      simdjson::dom::parser p;
      simdjson::dom::element doc;
      std::string_view q;
      if (p.parse(req.body).get(doc) == simdjson::SUCCESS &&
          doc["query"].get_string().get(q) == simdjson::SUCCESS) {
        query = q;
        bodyOK = true;
        simdjson::dom::element pv;
        if (doc["parameters"].get(pv) == simdjson::SUCCESS) params = simdjson::minify(pv);
      }
    }
    auto answer = [&](int status) { record(req, query, params, status); };
    if (!expectedAuth_.empty() && req.get_header_value("Authorization") != expectedAuth_) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"SolarWinds Information Service\"");
      res.set_content("{\"Message\":\"Authentication failed\"}", "application/json");
      return answer(401);
    }
    std::string entity;
    std::vector<std::string> columns;
    int64_t page = 1;
    if (bodyOK) {
      auto parsed = parseSWQL(query);
      if (parsed.statement) {
        entity = parsed.statement->entity;
        columns = parsed.statement->columns;
        if (parsed.statement->rowsFrom) {
          int64_t size = *parsed.statement->rowsTo - *parsed.statement->rowsFrom + 1;
          page = (*parsed.statement->rowsFrom - 1) / (size > 0 ? size : 1) + 1;
        }
      }
    }
    Action a = faults_.next(entity, page, columns);
    int delay = faults_.delayMs() + a.delayMs;
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    switch (a.kind) {
      case Action::Close:
        answer(0);
        closeConnection(req);
        return;
      case Action::Status:
        res.status = a.status;
        if (a.status >= 300 && a.status < 400) res.set_header("Location", "/redirected");
        if (!a.retryAfter.empty()) res.set_header("Retry-After", a.retryAfter);
        res.set_content("{\"Message\":\"injected status\"}", "application/json");
        return answer(a.status);
      case Action::Html:
        res.set_content("<!DOCTYPE html><html><body><h1>Service Unavailable</h1></body></html>",
                        "text/html");
        return answer(200);
      case Action::Empty:
        res.set_content("", "application/json");
        return answer(200);
      case Action::NoResults:
        res.set_content("{\"Message\":\"no results here\"}", "application/json");
        return answer(200);
      case Action::Huge:
        res.set_content(huge(), "application/json");
        return answer(200);
      case Action::HugeHeader:
        res.set_header("X-Padding", std::string(size_t(1) << 20, 'x'));
        res.set_content("{\"results\":[]}", "application/json");
        return answer(200);
      case Action::UnknownEntity:
        res.status = 400;
        res.set_content(fault("Source entity [" + entity + "] not found in catalog",
                              "SolarWinds.Data.Query.ParserException"),
                        "application/json");
        return answer(400);
      case Action::UnknownColumn:
        res.status = 400;
        res.set_content(
            fault("Cannot resolve property " + a.column, "SolarWinds.Data.Query.ParserException"),
            "application/json");
        return answer(400);
      case Action::AccessDenied:
        res.status = 403;
        res.set_content(fault("Access to " + entity + " denied for account '" + opts_.user + "'",
                              "SolarWinds.InformationService.Contract2.InfoServiceFaultContract"),
                        "application/json");
        return answer(403);
      case Action::Ok:
      case Action::IgnoreRows:
      case Action::PaddedRows:
      case Action::AlternateRows:
      case Action::DoubleRows:
      case Action::EndlessRows:
      case Action::UnfitRow:
      case Action::Delay:
        break;
    }
    if (!bodyOK) {
      res.status = 400;
      res.set_content("{\"Message\":\"request body is not a SWIS query\"}", "application/json");
      return answer(400);
    }
    Answer ans = store_.run(query, windowOf(a.kind));
    res.status = ans.status;
    res.set_content(std::move(ans.body), "application/json");
    answer(ans.status);
  }

 private:
  static Window windowOf(Action::Kind k) {
    switch (k) {
      case Action::IgnoreRows:
        return Window::First;
      case Action::PaddedRows:
        return Window::Padded;
      case Action::AlternateRows:
        return Window::Alternate;
      case Action::DoubleRows:
        return Window::Double;
      case Action::EndlessRows:
        return Window::Endless;
      case Action::UnfitRow:
        return Window::UnfitLast;
      default:
        return Window::Honour;
    }
  }

  // SWIS's answer to a statement it refuses: the message, the exception's
  // type, and the exception as text.
  static std::string fault(const std::string& message, const std::string& type) {
    std::string body = "{\"Message\":";
    json::appendString(body, message);
    body += ",\"ExceptionType\":";
    json::appendString(body, type);
    body += ",\"FullException\":";
    json::appendString(body,
                       type + ": " + message + "\r\n   at SolarWinds.InformationService.Core");
    return body + "}";
  }

  // A well-formed envelope just over 64 MiB.
  const std::string& huge() {
    // Built on first use, so a run without this fault does not pay for the memory. call_once makes
    // simultaneous first requests wait for one build, and as the text does not change afterwards,
    // the reference can be read without a lock.
    std::call_once(hugeOnce_, [this] {
      huge_ = "{\"results\":[],\"padding\":\"";
      huge_.append((size_t(64) << 20) + 1024, 'x');
      huge_ += "\"}";
    });
    return huge_;
  }

  // Builds the entry before taking the lock, so threads wait only for the writing. One lock covers
  // both file and list, which keeps their order the same.
  void record(const httplib::Request& req, const std::string& query, const std::string& params,
              int status) {
    std::string e = "{\"method\":";
    json::appendString(e, req.method);
    e += ",\"path\":";
    json::appendString(e, req.path);
    e += ",\"query\":";
    json::appendString(e, query);
    e += ",\"parameters\":";
    // The parameters are already minified JSON and go in unquoted; as a string they would reach
    // the reader escaped.
    e += params.empty() ? "null" : params;
    e += ",\"body\":";
    // Keeps at most the first 65536 bytes, so large requests do not swell the log.
    json::appendString(e, req.body.size() > 65536 ? req.body.substr(0, 65536) : req.body);
    e += ",\"content_type\":";
    json::appendString(e, req.get_header_value("Content-Type"));
    bool auth = req.has_header("Authorization");
    e += ",\"auth\":";
    e += auth ? "true" : "false";
    e += ",\"auth_ok\":";
    // Without configured credentials a header with any content counts as matching, but a missing
    // header still gives false.
    e += (auth && (expectedAuth_.empty() || req.get_header_value("Authorization") == expectedAuth_))
             ? "true"
             : "false";
    e += ",\"peer\":";
    json::appendString(e, req.remote_addr + ":" + std::to_string(req.remote_port));
    e += ",\"status\":" + std::to_string(status) + "}";
    std::lock_guard lock(logMu_);
    // std::endl flushes, so a test can read the line while the service runs. The file comes first
    // because the next line moves the entry away.
    if (logFile_.is_open()) logFile_ << e << std::endl;
    log_.push_back(std::move(e));
  }

  Options opts_;
  // Not owned: the store must outlive the service, which run() ensures by declaring it first.
  Store& store_;
  Faults faults_;
  std::string expectedAuth_;
  // Guards log_ and logFile_.
  std::mutex logMu_;
  std::vector<std::string> log_;
  std::ofstream logFile_;
  std::once_flag hugeOnce_;
  std::string huge_;
};

// Returns 2 for a wrong command line, while failures to start return 1.
int usage(const std::string& why) {
  std::cerr
      << "swis_service: " << why
      << "\nusage: swis_service --fixture FILE [--port N] [--bind ADDR] [--user U --password P] "
         "[--cert FILE --key FILE] [--log FILE] [--faults JSON]\n";
  return 2;
}

int run(int argc, char** argv) {
  Options o;
  if (const char* u = std::getenv("SWIS_SERVICE_USER")) o.user = u;
  if (const char* p = std::getenv("SWIS_SERVICE_PASSWORD")) o.password = p;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage("missing value for " + a);
    std::string v = argv[++i];
    if (a == "--fixture")
      o.fixture = v;
    else if (a == "--port")
      o.port = std::atoi(v.c_str());
    else if (a == "--bind")
      o.bind = v;
    else if (a == "--user")
      o.user = v;
    else if (a == "--password")
      o.password = v;
    else if (a == "--cert")
      o.cert = v;
    else if (a == "--key")
      o.key = v;
    else if (a == "--log")
      o.logPath = v;
    else if (a == "--faults")
      o.faults = v;
    else
      return usage("unknown option " + a);
  }
  if (o.fixture.empty()) return usage("--fixture is required");
  if (o.cert.empty() != o.key.empty()) return usage("--cert and --key go together");

  Store store;
  std::string err;
  if (!store.load(o.fixture, err)) {
    std::cerr << "swis_service: " << err << "\n";
    return 1;
  }
  std::unique_ptr<httplib::Server> server;
  if (!o.cert.empty()) {
    server = std::make_unique<httplib::SSLServer>(o.cert.c_str(), o.key.c_str());
  } else {
    server = std::make_unique<httplib::Server>();
  }
  if (!server->is_valid()) {
    std::cerr << "swis_service: cannot set up the server (certificate or key unreadable?)\n";
    return 1;
  }
  Service svc(o, store);
  if (!o.faults.empty()) {
    err = svc.control(o.faults);
    if (!err.empty()) return usage(err);
  }
  // Without this every response waits for the client's delayed acknowledgement
  // (tens of milliseconds on loopback), which would swamp what is measured.
  server->set_tcp_nodelay(true);
  // A kept-alive connection holds a worker for as long as it stays open: enough
  // of them for the client's eight connections at once, the control and log
  // requests of a test beside them, and a few connections left by earlier runs.
  server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server->set_keep_alive_max_count(1000000);
  server->set_keep_alive_timeout(60);
  server->set_payload_max_length(size_t(16) << 20);
  server->Post(kQueryPath,
               [&](const httplib::Request& req, httplib::Response& res) { svc.query(req, res); });
  server->Post("/control", [&](const httplib::Request& req, httplib::Response& res) {
    std::string e = svc.control(req.body);
    res.status = e.empty() ? 200 : 400;
    res.set_content(e.empty() ? "{}" : e, "application/json");
  });
  server->Get("/log", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(svc.logJSON(), "application/json");
  });
  auto other = [&](const httplib::Request& req, httplib::Response& res) { svc.other(req, res); };
  server->Get(".*", other);
  server->Post(".*", other);
  server->Put(".*", other);
  server->Delete(".*", other);

  int port = o.port;
  if (port == 0) {
    port = server->bind_to_any_port(o.bind);
  } else if (!server->bind_to_port(o.bind, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << "swis_service: cannot listen on " << o.bind << "\n";
    return 1;
  }
  std::printf("%d\n", port);
  std::fflush(stdout);
  return server->listen_after_bind() ? 0 : 1;
}

}  // namespace
}  // namespace swis_service

int main(int argc, char** argv) {
  // Writing to a connection that the client or closeConnection() has shut would otherwise end the
  // whole process; now the write just fails.
  std::signal(SIGPIPE, SIG_IGN);
  return swis_service::run(argc, argv);
}
