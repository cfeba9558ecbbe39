/*
 * Drives Zabbix servers, named by environment variables, through their JSON-RPC API. A request
 * goes from call() or importFile() to tryCall(), which logs in when there is no token, and on to
 * post(), which does the HTTP exchange; the answers are parsed with simdjson and copied into plain
 * strings. Failures of transport or format throw, while a refusal by the API comes back as a value
 * from tryCall() and importFile(). The server's version decides where the token travels and what
 * the host group members are called.
 */
#include "support/zabbix_api.hpp"

#include <curl/curl.h>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/run.hpp"

namespace support {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// number of bytes received would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A string comes without its quotes and any other value as compact JSON, so "1" and 1 both give 1.
// Callers can compare without knowing which form the server chose.
std::string text(simdjson::dom::element e) {
  std::string_view s;
  if (e.get_string().get(s) == simdjson::SUCCESS) return std::string(s);
  return simdjson::minify(e);
}

// A missing key and an empty string both give "".
std::string member(simdjson::dom::object o, std::string_view key) {
  simdjson::dom::element e;
  if (o.at_key(key).get(e) != simdjson::SUCCESS) return "";
  return text(e);
}

// The names listed under `key`: [{"name": ...}] or [{"host": ...}].
std::vector<std::string> names(simdjson::dom::object o, std::string_view key,
                               std::string_view field) {
  std::vector<std::string> out;
  simdjson::dom::array a;
  // A missing key or a value that is no list gives no names.
  if (o.at_key(key).get_array().get(a) != simdjson::SUCCESS) return out;
  for (auto e : a) {
    simdjson::dom::object item;
    if (e.get_object().get(item) == simdjson::SUCCESS) out.push_back(member(item, field));
  }
  return out;
}

}  // namespace

// Lists only the servers whose variable is set, so it may hold one or none.
std::vector<ZabbixServer> zabbixServers() {
  std::vector<ZabbixServer> out;
  if (!env("TARNWICK_ZABBIX_70_URL").empty()) out.push_back({"7.0", env("TARNWICK_ZABBIX_70_URL")});
  if (!env("TARNWICK_ZABBIX_60_URL").empty()) out.push_back({"6.0", env("TARNWICK_ZABBIX_60_URL")});
  return out;
}

// An empty text means that the cases can run; one configured server is enough.
std::string zabbixSkipReason() {
  if (windowsTarget()) return "the import files are checked in the Linux test pass";
  if (zabbixServers().empty())
    return "no Zabbix servers: run `bash scripts/zabbix-servers.sh start` and export the "
           "TARNWICK_ZABBIX_70_URL and TARNWICK_ZABBIX_60_URL it prints (scripts/test.sh does)";
  return "";
}

// Waits for the script to end and throws with its error output if it fails. Tokens from before the
// reset are then stale, which tryCall() handles.
void resetZabbix(const ZabbixServer& server) {
  auto r = run("/bin/bash",
               {std::string(SOURCE_DIR) + "/scripts/zabbix-servers.sh", "reset", server.version});
  if (r.status != 0)
    throw std::runtime_error("zabbix-servers.sh reset " + server.version + ": " + r.err);
}

// A host may carry the same tag several times, so all its values are returned, in the host's
// order.
std::vector<std::string> tagValues(const ZabbixHost& h, const std::string& tag) {
  std::vector<std::string> out;
  for (const auto& [k, v] : h.tags) {
    if (k == tag) out.push_back(v);
  }
  return out;
}

ZabbixApi::ZabbixApi(ZabbixServer server) : server_(std::move(server)) {
  curl_ = curl_easy_init();
  if (curl_ == nullptr) throw std::runtime_error("curl_easy_init");
}

ZabbixApi::~ZabbixApi() {
  curl_easy_cleanup(static_cast<CURL*>(curl_));
}

// Returns the body of an HTTP 200 answer and throws on anything else. A JSON-RPC error also
// arrives with status 200, so the callers have to look for it in the body.
std::string ZabbixApi::post(const std::string& body, bool withToken) {
  CURL* c = static_cast<CURL*>(curl_);
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json-rpc");
  std::string bearer = "Authorization: Bearer " + token_;
  // Here the token goes into a header; for 6.0 tryCall() puts it into the body's "auth" member
  // instead.
  if (withToken && server_.version != "6.0") headers = curl_slist_append(headers, bearer.c_str());
  // Clears the options of the previous request but keeps the handle's open connections for reuse.
  curl_easy_reset(c);
  curl_easy_setopt(c, CURLOPT_URL, server_.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // libcurl does not copy these bytes: `body` must stay unchanged until the transfer is over.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  // An import of 1,000 hosts with stock templates takes minutes.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 900L);
  // Keeps libcurl from using signals for timeouts, which would be unsafe in a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // The list is needed during the transfer, and it is freed here, before the checks below can
  // throw.
  curl_slist_free_all(headers);
  if (rc != CURLE_OK)
    throw std::runtime_error("Zabbix " + server_.version + " at " + server_.url + ": " +
                             curl_easy_strerror(rc));
  if (status != 200)
    throw std::runtime_error("Zabbix " + server_.version + ": HTTP " + std::to_string(status) +
                             ": " + answer.substr(0, 500));
  return answer;
}

void ZabbixApi::login() {
  // Cleared first, so that a failed login leaves no token and the next call tries again.
  token_.clear();
  std::string body =
      R"({"jsonrpc":"2.0","method":"user.login","params":{"username":"Admin","password":"zabbix"},"id":1})";
  std::string answer = post(body, false);
  simdjson::dom::parser p;
  simdjson::dom::element doc;
  std::string_view token;
  if (p.parse(answer).get(doc) != simdjson::SUCCESS ||
      doc["result"].get_string().get(token) != simdjson::SUCCESS)
    throw std::runtime_error("Zabbix " + server_.version + " login: " + answer.substr(0, 500));
  // Copied, as the view points into the parser's memory, which ends with this function.
  token_ = std::string(token);
}

// For calls that must succeed: a refusal throws too, with the server's text.
std::string ZabbixApi::call(const std::string& method, const std::string& params) {
  Answer a = tryCall(method, params);
  if (!a.ok) throw std::runtime_error("Zabbix " + server_.version + " " + method + ": " + a.error);
  return a.result;
}

// Returns the result as compact JSON, or the API's refusal with ok false. It throws when the
// answer is not JSON or has neither "result" nor "error". `params` goes into the request as it is,
// so it must be valid JSON.
ZabbixApi::Answer ZabbixApi::tryCall(const std::string& method, const std::string& params) {
  // A session ends with a reset of the database: log in once more then.
  for (int attempt = 0;; ++attempt) {
    if (token_.empty()) login();
    // The closing brace is left off until the "auth" member has had its chance to be added.
    std::string body = R"({"jsonrpc":"2.0","method":)" + jsonQuote(method) + R"(,"params":)" +
                       params + R"(,"id":2)";
    if (server_.version == "6.0") body += R"(,"auth":)" + jsonQuote(token_);
    body += "}";
    std::string answer = post(body, true);
    simdjson::dom::parser p;
    simdjson::dom::element doc;
    if (p.parse(answer).get(doc) != simdjson::SUCCESS)
      throw std::runtime_error("Zabbix " + server_.version + " " + method +
                               ": not JSON: " + answer.substr(0, 500));
    simdjson::dom::element result, error;
    if (doc["result"].get(result) == simdjson::SUCCESS) return {true, simdjson::minify(result), ""};
    if (doc["error"].get(error) != simdjson::SUCCESS)
      throw std::runtime_error("Zabbix " + server_.version + " " + method + ": " +
                               answer.substr(0, 500));
    simdjson::dom::object e;
    std::string message, data;
    if (error.get_object().get(e) == simdjson::SUCCESS) {
      message = member(e, "message");
      data = member(e, "data");
    }
    // The first letter of "Session" is left out, so the match does not depend on its case.
    bool sessionGone = data.find("ession terminated") != std::string::npos ||
                       data.find("Not authorized") != std::string::npos ||
                       data.find("Not authorised") != std::string::npos;
    // Only the first attempt is repeated. If the new session is refused as well, the refusal is
    // returned, so the loop ends after two requests.
    if (sessionGone && attempt == 0) {
      token_.clear();
      continue;
    }
    return {false, "", message + " " + data};
  }
}

// The rules for configuration.import. Version 6.0 has one "groups" rule where later ones have
// "host_groups" and "template_groups". `updateExisting` reaches hosts, templates, items, discovery
// rules and triggers; groups and template links are only ever created.
std::string importRules(const std::string& version, bool updateExisting) {
  const bool v6 = version == "6.0";
  const std::string create = R"({"createMissing":true})";
  const std::string both = R"({"createMissing":true,"updateExisting":true})";
  const std::string& rule = updateExisting ? both : create;
  return std::string(v6 ? R"({"groups":)" + create + ","
                        : R"({"host_groups":)" + create + R"(,"template_groups":)" + create + ",") +
         R"("hosts":)" + rule + R"(,"templates":)" + rule + R"(,"items":)" + rule +
         R"(,"discoveryRules":)" + rule + R"(,"triggers":)" + rule +
         R"(,"templateLinkage":{"createMissing":true}})";
}

std::string ZabbixApi::importFile(const std::string& source) {
  return importFile(source, importRules(server_.version, false));
}

// Returns an empty text on success and the reason otherwise. The file travels as a JSON string
// inside the request, so it is quoted, while `rules` is JSON already and goes in bare.
std::string ZabbixApi::importFile(const std::string& source, const std::string& rules) {
  std::string params =
      R"({"format":"json","rules":)" + rules + R"(,"source":)" + jsonQuote(source) + "}";
  Answer a = tryCall("configuration.import", params);
  if (!a.ok) return a.error;
  // Any result but a plain true counts as a failure and is reported as it came.
  return a.result == "true" ? "" : "configuration.import answered " + a.result;
}

std::string ZabbixApi::apiVersion() {
  // Sent without a token, so it works before any login.
  std::string answer =
      post(R"({"jsonrpc":"2.0","method":"apiinfo.version","params":{},"id":1})", false);
  simdjson::dom::parser p;
  simdjson::dom::element doc;
  std::string_view v;
  if (p.parse(answer).get(doc) != simdjson::SUCCESS ||
      doc["result"].get_string().get(v) != simdjson::SUCCESS)
    throw std::runtime_error("Zabbix " + server_.version +
                             " apiinfo.version: " + answer.substr(0, 500));
  return std::string(v);
}

long ZabbixApi::count(const std::string& method) {
  std::string r = call(method, R"({"countOutput":true})");
  // The count may come as a JSON string: "42" with its quotes has four characters, and the two in
  // the middle are kept. A bare number passes unchanged.
  if (r.size() >= 2 && r.front() == '"') r = r.substr(1, r.size() - 2);
  return std::stol(r);
}

std::vector<ZabbixHost> ZabbixApi::hosts() {
  // Decides both the member asked for here and the one read below ("groups" or "hostgroups"); the
  // two must change together, or the hosts come back without groups.
  const bool v6 = server_.version == "6.0";
  std::string params =
      std::string(R"({"output":["hostid","host","name","status","description"],)") +
      (v6 ? R"("selectGroups":["name"],)" : R"("selectHostGroups":["name"],)") +
      R"("selectParentTemplates":["host"],)"
      R"("selectInterfaces":["type","ip","dns","port","useip","main"],)"
      R"("selectTags":["tag","value"],)"
      R"("selectInventory":["vendor","hardware","model","serialno_a","os","location"]})";
  std::string result = call("host.get", params);
  // The elements point into the parser, so it has to outlive the loop; what goes into the hosts is
  // copied.
  simdjson::dom::parser p;
  simdjson::dom::array list;
  if (p.parse(result).get_array().get(list) != simdjson::SUCCESS)
    throw std::runtime_error("host.get: not a list");
  std::vector<ZabbixHost> out;
  for (auto e : list) {
    simdjson::dom::object o;
    if (e.get_object().get(o) != simdjson::SUCCESS) continue;
    ZabbixHost h;
    h.id = member(o, "hostid");
    h.host = member(o, "host");
    h.name = member(o, "name");
    // Goes through text because the API may send numbers as strings; a missing status gives 0.
    h.status = std::atoi(member(o, "status").c_str());
    h.description = member(o, "description");
    h.groups = names(o, v6 ? "groups" : "hostgroups", "name");
    h.templates = names(o, "parentTemplates", "host");
    simdjson::dom::array a;
    // A host without this list keeps no interfaces; it is not an error. The same holds for the
    // tags.
    if (o.at_key("interfaces").get_array().get(a) == simdjson::SUCCESS) {
      for (auto i : a) {
        simdjson::dom::object io;
        if (i.get_object().get(io) != simdjson::SUCCESS) continue;
        h.interfaces.push_back({std::atoi(member(io, "type").c_str()), member(io, "ip"),
                                member(io, "dns"), member(io, "port"), member(io, "useip") == "1",
                                member(io, "main") == "1"});
      }
    }
    if (o.at_key("tags").get_array().get(a) == simdjson::SUCCESS) {
      for (auto t : a) {
        simdjson::dom::object to;
        if (t.get_object().get(to) == simdjson::SUCCESS)
          h.tags.emplace_back(member(to, "tag"), member(to, "value"));
      }
    }
    simdjson::dom::object inv;
    // Without an object here, the host's inventory stays empty.
    if (o.at_key("inventory").get_object().get(inv) == simdjson::SUCCESS) {
      for (auto [k, v] : inv) {
        std::string value = text(v);
        // Keeps only the filled fields, so a missing entry means that the server had no value. The
        // two names left out are not among the fields requested above.
        if (!value.empty() && k != "hostid" && k != "inventory_mode")
          h.inventory[std::string(k)] = value;
      }
    }
    out.push_back(std::move(h));
  }
  return out;
}

}  // namespace support
