/*
 * Rewrites JSON text so that references by name become the server's ids. Refs::resolve parses the
 * text and writes it out again, handing the references it meets to Refs::id, which looks among the
 * ids already known before it asks the server through idsByName. Ids registered with add and ids
 * found earlier share one store, so an object just created resolves without a call.
 */
#include "push/refs.hpp"

#include <simdjson.h>

#include "json/writer.hpp"
#include "push/state.hpp"

namespace push {
namespace {

namespace dom = simdjson::dom;

struct Kind {
  std::string_view kind, method, idField, field70, field60;
};
// The field that holds the name can depend on the server's major version: a proxy is looked up by
// name from 7 on and by host before, while the other kinds use one field for both.
constexpr Kind kKinds[] = {
    {"host", "host.get", "hostid", "host", "host"},
    {"hostgroup", "hostgroup.get", "groupid", "name", "name"},
    {"template", "template.get", "templateid", "host", "host"},
    {"proxy", "proxy.get", "proxyid", "name", "host"},
    {"proxygroup", "proxygroup.get", "proxy_groupid", "name", "name"},
    {"usergroup", "usergroup.get", "usrgrpid", "name", "name"},
};

}  // namespace

base::Result<std::string> Refs::id(const base::Context& ctx, const std::string& kind,
                                   const std::string& name) {
  auto& known = ids_[kind];
  if (auto it = known.find(name); it != known.end()) return it->second;
  for (const auto& k : kKinds) {
    if (k.kind != kind) continue;
    std::map<std::string, std::string> found;
    auto st = idsByName(ctx, api_, k.method, k.idField, major_ >= 7 ? k.field70 : k.field60, {name},
                        found);
    if (!st) return std::unexpected(st.error());
    auto it = found.find(name);
    // A miss is not remembered, so the same name is asked for again next time and can succeed once
    // the object exists.
    if (it == found.end()) return base::fail("no " + kind + " \"" + name + "\" in Zabbix");
    known[name] = it->second;
    return it->second;
  }
  return base::fail("a reference of an unknown kind \"" + kind + "\"");
}

base::Result<std::string> Refs::resolve(const base::Context& ctx, std::string_view value) {
  // The tree and its string views live in this parser; lookups during the walk parse with their
  // own, which keeps both valid to the end.
  dom::parser parser;
  dom::element root;
  if (auto err = parser.parse(value.data(), value.size()).get(root))
    return base::fail(std::string("not JSON: ") + simdjson::error_message(err));
  std::string out;
  std::function<base::Status(dom::element)> walk = [&](dom::element e) -> base::Status {
    switch (e.type()) {
      case dom::element_type::OBJECT: {
        dom::object o;
        if (e.get(o)) return base::fail("not an object");
        std::string_view kind, name;
        // Only an object of exactly these two string members is a reference:
        // {"$ref":"proxy","name":"p1"} with id 12 becomes "12", quotes included. With a third
        // member it is copied as plain data.
        if (o.size() == 2 && !o["$ref"].get(kind) && !o["name"].get(name)) {
          auto found = id(ctx, std::string(kind), std::string(name));
          if (!found) return std::unexpected(found.error());
          json::appendString(out, *found);
          return {};
        }
        out += '{';
        bool first = true;
        for (auto [k, v] : o) {
          if (!first) out += ',';
          first = false;
          json::appendString(out, k);
          out += ':';
          if (auto st = walk(v); !st) return st;
        }
        out += '}';
        return {};
      }
      case dom::element_type::ARRAY: {
        out += '[';
        bool first = true;
        dom::array list;
        if (e.get(list)) return base::fail("not a list");
        for (dom::element v : list) {
          if (!first) out += ',';
          first = false;
          if (auto st = walk(v); !st) return st;
        }
        out += ']';
        return {};
      }
      case dom::element_type::STRING:
        if (std::string_view text; !e.get(text)) json::appendString(out, text);
        return {};
      default:
        out += simdjson::minify(e);
        return {};
    }
  };
  if (auto st = walk(root); !st) return std::unexpected(st.error());
  return out;
}

}  // namespace push
