/*
 * Runs the SWIS test service as a child process and talks to it over HTTP or HTTPS on loopback.
 * The constructor prepares a temporary folder with the fixture, logs and, if needed, a
 * certificate, forks the service and learns its port from the first line it prints. From then on
 * request() carries everything: control() and its shorthands post JSON to /control, while log()
 * and queries() fetch /log. The destructor ends the process before it removes the folder.
 */
#include "support/swis_service.hpp"

#include <httplib.h>
#include <signal.h>
#include <simdjson.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/run.hpp"

namespace support {
namespace {

// A value that is not a boolean counts as false; the overload below extends this to a missing
// member.
bool isTrue(simdjson::dom::element v) {
  bool b = false;
  return v.get_bool().get(b) == simdjson::SUCCESS && b;
}

bool isTrue(simdjson::simdjson_result<simdjson::dom::element> v) {
  simdjson::dom::element e;
  return v.get(e) == simdjson::SUCCESS && isTrue(e);
}

std::string makeTempDir() {
  // mkdtemp replaces the XXXXXX in place, so tmpl holds the real folder name afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarnwick-swis-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return tmpl;
}

std::string field(simdjson::dom::element e, const char* key) {
  std::string_view s;
  // A lookup error passes through the chain, so a missing key and a value that is no string both
  // give "".
  if (e[key].get_string().get(s) != simdjson::SUCCESS) return "";
  return std::string(s);
}

}  // namespace

SwisService::SwisService(const SwisServiceOptions& o)
    : tls_(o.tls), user_(o.user), password_(o.password) {
#ifndef SWIS_SERVICE_BIN
  throw std::runtime_error("the swis_service target is not built");
#else
  // This holds for the whole test process: a write to a connection the service has closed then
  // fails with an error instead of killing the tests.
  signal(SIGPIPE, SIG_IGN);
  dir_ = makeTempDir();
  std::string fixture = o.fixturePath;
  // Fixture text wins over fixturePath. With only a path, both tests are false and that file is
  // served as it is; with neither, "{}" is written.
  if (!o.fixture.empty() || fixture.empty()) {
    fixture = dir_ + "/fixture.json";
    writeFile(fixture, o.fixture.empty() ? "{}" : o.fixture);
  }
  std::vector<std::string> args{"--fixture", fixture, "--port",
                                "0",         "--log", dir_ + "/requests.log"};
  if (!o.user.empty() || !o.password.empty()) {
    args.insert(args.end(), {"--user", o.user, "--password", o.password});
  }
  if (!o.faults.empty()) args.insert(args.end(), {"--faults", o.faults});
  // A caller's certificate is used as given; otherwise openssl signs one with the shared test key,
  // valid for two days. Either way cert_ is what certPath() returns.
  if (o.tls && !o.certFile.empty()) {
    cert_ = o.certFile;
    args.insert(args.end(), {"--cert", o.certFile, "--key", o.keyFile});
  } else if (o.tls) {
    cert_ = dir_ + "/cert.pem";
    // RSA: Wine's certificate chain check refuses some valid ECDSA signatures
    // (now and then, depending on the signature's bytes). The key is made once
    // per build; each service gets a certificate of its own.
    std::vector<std::string> req{"req",   "-x509", "-key", TEST_SERVICE_KEY,
                                 "-days", "2",     "-out", dir_ + "/cert.pem"};
    req.insert(req.end(), {"-subj", "/CN=localhost"});
    if (!o.subjectAltName.empty())
      req.insert(req.end(), {"-addext", "subjectAltName=" + o.subjectAltName});
    auto r = run("/usr/bin/openssl", req);
    if (r.status != 0) throw std::runtime_error("openssl req failed: " + r.err);
    args.insert(args.end(), {"--cert", dir_ + "/cert.pem", "--key", TEST_SERVICE_KEY});
  }

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> argStore{SWIS_SERVICE_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStore) argv.push_back(s.data());
  argv.push_back(nullptr);
  // Standard error goes to a file, so nobody has to drain a pipe while the service runs, and the
  // text is at hand if the start fails.
  std::string errPath = dir_ + "/stderr.log";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    FILE* err = std::fopen(errPath.c_str(), "w");
    if (err != nullptr) dup2(fileno(err), 2);
    execv(argStore[0].c_str(), argv.data());
    _exit(127);
  }
  // With the parent's write end closed, a service that dies early ends the read loop below instead
  // of leaving it waiting.
  close(out[1]);
  pid_ = pid;
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(out[0]);
  // An empty or non-numeric line gives 0, which the next test treats as a failed start.
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) {
    std::string why = readFile(errPath);
    // The destructor does not run when a constructor throws, so the child and the folder are
    // cleared here, after the error log has been read.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    throw std::runtime_error("swis_service did not start: " + why);
  }
#endif
}

SwisService::~SwisService() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (!dir_.empty()) {
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }
}

std::string SwisService::host() const {
  return (tls_ ? "127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::map<std::string, std::string> SwisService::env() const {
  return {{"ORION_USER", user_}, {"ORION_PASSWORD", password_}};
}

std::string SwisService::request(const std::string& method, const std::string& path,
                                 const std::string& body) const {
  httplib::Result res{nullptr, httplib::Error::Unknown};
  // The lambda is generic because the plain and TLS clients are different types.
  auto go = [&](auto& cli) {
    cli.set_read_timeout(30, 0);
    return method == "GET" ? cli.Get(path) : cli.Post(path, body, "application/json");
  };
  if (tls_) {
    httplib::SSLClient cli("127.0.0.1", port_);
    // The certificate is usually self-signed, and these calls only steer the service; they do not
    // test TLS.
    cli.enable_server_certificate_verification(false);
    res = go(cli);
  } else {
    httplib::Client cli("127.0.0.1", port_);
    res = go(cli);
  }
  if (!res)
    throw std::runtime_error("swis_service " + path + ": " + httplib::to_string(res.error()));
  if (res->status != 200) throw std::runtime_error("swis_service " + path + ": " + res->body);
  return res->body;
}

void SwisService::control(const std::string& json) {
  request("POST", "/control", json);
}

void SwisService::next(const std::vector<std::string>& actions) {
  std::string doc = "{\"next\":[";
  // The actions "503" and "\"close\"" become {"next":[503,"close"]}. They are inserted unquoted,
  // so each must already be valid JSON.
  for (size_t i = 0; i < actions.size(); ++i) doc += (i > 0 ? "," : "") + actions[i];
  control(doc + "]}");
}

std::vector<SwisRequest> SwisService::log() const {
  std::string text = request("GET", "/log", "");
  // The parsed elements point into the parser's memory, so it must outlive the loop; field()
  // returns copies.
  simdjson::dom::parser parser;
  simdjson::dom::array arr;
  if (parser.parse(text).get_array().get(arr) != simdjson::SUCCESS)
    throw std::runtime_error("bad log: " + text);
  std::vector<SwisRequest> out;
  for (auto e : arr) {
    SwisRequest r;
    r.method = field(e, "method");
    r.path = field(e, "path");
    r.query = field(e, "query");
    r.body = field(e, "body");
    r.contentType = field(e, "content_type");
    r.peer = field(e, "peer");
    simdjson::dom::element p;
    if (e["parameters"].get(p) == simdjson::SUCCESS && !p.is_null())
      r.parameters = simdjson::minify(p);
    r.auth = isTrue(e["auth"]);
    r.authOK = isTrue(e["auth_ok"]);
    int64_t st = 0;
    // A missing status becomes -1, to keep it apart from the 0 of a closed connection.
    if (e["status"].get_int64().get(st) != simdjson::SUCCESS) st = -1;
    r.status = int(st);
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> SwisService::queries() const {
  std::vector<std::string> out;
  for (auto& r : log()) out.push_back(r.query);
  return out;
}

void SwisService::clearLog() {
  control("{\"clear_log\":true}");
}

}  // namespace support
