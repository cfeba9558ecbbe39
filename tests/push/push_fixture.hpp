// What the push cases share: a draft written by the real analyze, an API
// token made for the case, the server's counts through its API and its
// database's row counts through psql.
#pragma once

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run.hpp"
#include "support/zabbix_api.hpp"

namespace push_test {

// `estate` analysed with --zabbix for `version` into dir/NAME; the folder
// that holds the report (and its zabbix/ folder).
inline std::string draft(const support::TempDir& dir, const std::string& name,
                         const std::string& estate, const std::string& version,
                         const std::vector<std::string>& more = {}) {
  support::writeFile(dir.file(name + ".json"), estate);
  std::vector<std::string> args{"analyze",      "--in",     dir.file(name + ".json"), "--out",
                                dir.file(name), "--zabbix", "--zabbix-version",       version};
  args.insert(args.end(), more.begin(), more.end());
  auto r = support::tarnwick(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return dir.file(name);
}

// A new API token of Admin (user 1).
inline std::string apiToken(support::ZabbixApi& api) {
  std::string made =
      api.call("token.create",
               R"({"name":"push test )" + std::to_string(std::rand()) + R"(","userid":"1"})");
  simdjson::dom::parser p;
  std::string_view id, token;
  simdjson::dom::element e;
  if (p.parse(made).get(e) || e["tokenids"].at(0).get(id)) throw std::runtime_error(made);
  std::string gen = api.call("token.generate", "[\"" + std::string(id) + "\"]");
  if (p.parse(gen).get(e) || e.at(0)["token"].get(token)) throw std::runtime_error(gen);
  return std::string(token);
}

// Rows of each table in the server's own database (the cluster of
// scripts/zabbix-servers.sh, through its socket).
inline std::map<std::string, long> rowCounts(const support::ZabbixServer& server,
                                             const std::vector<std::string>& tables) {
  const char* dir = std::getenv("TARNWICK_ZABBIX_DIR");
  std::map<std::string, long> out;
  if (dir == nullptr) return out;
  const std::string sock = std::string(dir) + "/pg/sock";
  std::string port;
  for (const auto& e : std::filesystem::directory_iterator(sock)) {
    std::string n = e.path().filename().string();
    if (n.starts_with(".s.PGSQL.") && !n.ends_with(".lock")) port = n.substr(9);
  }
  const std::string db = server.version == "7.0" ? "zabbix70" : "zabbix60";
  for (const auto& t : tables) {
    auto r = support::run("/usr/sbin/runuser",
                          {"-u", "postgres", "--", "/usr/lib/postgresql/15/bin/psql", "-X", "-tA",
                           "-h", sock, "-p", port, "-d", db, "-c", "SELECT count(*) FROM " + t});
    EXPECT_EQ(r.status, 0) << r.err;
    out[t] = std::atol(r.out.c_str());
  }
  return out;
}

// The lines of a text that are not the step lines ("[k/n] ...").
inline std::vector<std::string> messageLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
    if (!line.starts_with("[")) out.push_back(line);
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return out;
}

}  // namespace push_test
