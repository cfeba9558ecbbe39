// The {"$ref": KIND, "name": NAME} values of proxies.json, maintenance.json
// and actions.json, resolved by name to the ids the server gave.
#pragma once

#include <map>
#include <string>

#include "base/context.hpp"
#include "base/error.hpp"
#include "push/api.hpp"

namespace push {

class Refs {
 public:
  Refs(Api& api, int major) : api_(api), major_(major) {}

  // A known id (after a create).
  void add(const std::string& kind, const std::string& name, const std::string& id) {
    ids_[kind][name] = id;
  }

  // The JSON text of `value` (a JSON text) with every ref replaced by its id
  // as a string; an error names the kind and the name not found.
  base::Result<std::string> resolve(const base::Context& ctx, std::string_view value);

 private:
  base::Result<std::string> id(const base::Context& ctx, const std::string& kind,
                               const std::string& name);
  Api& api_;
  int major_;
  std::map<std::string, std::map<std::string, std::string>> ids_;
};

}  // namespace push
