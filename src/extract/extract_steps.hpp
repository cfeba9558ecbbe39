// What the steps of the extraction driver share; one source file per family.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/time.hpp"
#include "estate/document.hpp"
#include "estate/fields.hpp"
#include "extract/bindings.hpp"
#include "extract/pages.hpp"
#include "swis/client.hpp"

namespace extract {

// The working state of one run.
struct Run {
  const base::Context& ctx;
  const swis::Client& c;
  const Progress& progress;
  estate::Estate& e;

  template <json::Record T>
  base::Result<base::BlockList<T>> read(const Binding& b) const {
    return pages<T>(ctx, c, b, progress);
  }
};

// True when any module name equals `name` under base::equalFold.
bool hasModule(const std::vector<std::string>& modules, std::string_view name);

// A custom property name that may stand in a column list: ^[A-Za-z_][A-Za-z0-9_]*$.
bool safePropertyName(std::string_view name);

// The first instant of the alert history window: one calendar year before
// `extractedAt`, 29 February rolling over to 1 March.
base::Time historyWindowStart(const base::Time& extractedAt);

// An alert history time stamp (RFC 3339), or the parse error naming the text.
base::Result<base::Time> parseHistoryTime(std::string_view text);

base::Status readNodes(Run& r);
base::Status readCustomProperties(Run& r);
base::Status readNPM(Run& r);
base::Status readVolumes(Run& r);
base::Status readGroups(Run& r);
base::Status readAlertDefinitions(Run& r);
base::Status readSubnets(Run& r);
base::Status readInventory(Run& r);
base::Status readAlertHistory(Run& r);
// The document's "monitoring" member (extract --monitoring), after every other step.
base::Status readMonitoring(Run& r);

}  // namespace extract
