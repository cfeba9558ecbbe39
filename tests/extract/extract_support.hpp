// Header only (the test folder compiles *_test.cpp files). Small estates for the extraction tests:
// a fixture built from entity rows, the service serving it, and the extraction run against it,
// in process or through the extract command.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "checkpoint/checkpoint_format.hpp"
#include "estate/document.hpp"
#include "estate/document_json.hpp"
#include "estate/fields.hpp"
#include "extract/bindings.hpp"
#include "extract/extract.hpp"
#include "extract/pages.hpp"
#include "support/run.hpp"
#include "support/swis_service.hpp"
#include "swis/client.hpp"

namespace extract_test {

// Entity name -> JSON array text of its rows. Every entity the extraction may
// read starts as an empty list; the probe answers version 2024.2 and all
// modules unless changed.
struct Fixture {
  std::map<std::string, std::string> entities;

  Fixture();
  Fixture& set(const std::string& entity, const std::string& rows) {
    entities[entity] = rows;
    return *this;
  }
  Fixture& modules(const std::vector<std::string>& names);
  Fixture& customProperties(const std::vector<std::string>& names);
  Fixture& withHistory();
  std::string json() const;
};

// "[{...},{...}]" from a row template where %d is replaced by 1..n.
std::string rows(int n, const std::string& rowTemplate);

struct Extraction {
  support::RunResult run;
  std::string text;  // the written file, empty when none
  std::vector<std::string> queries;
};

inline support::RunOptions withEnv(const std::map<std::string, std::string>& env) {
  support::RunOptions o;
  o.env = env;
  return o;
}

inline support::SwisServiceOptions serving(const std::string& fixture,
                                           const std::string& faults = "") {
  support::SwisServiceOptions o;
  o.fixture = fixture;
  o.faults = faults;
  return o;
}

// Runs `tarnwick extract` against a service on `fixture`, writing into a fresh
// temporary folder.
Extraction extract(const std::string& fixture, const std::vector<std::string>& extra = {},
                   const std::string& faults = "");

// The extraction driver run in process against a service on `fixture`, with
// the pauses between attempts recorded instead of waited.
struct InProcess {
  base::Result<estate::Estate> doc;
  std::vector<std::string> queries;
  std::vector<std::chrono::nanoseconds> pauses;
};
InProcess extractInProcess(const std::string& fixture, const std::string& faults = "");

estate::Estate decode(const std::string& text);

// Implementation.

inline Fixture::Fixture() {
  for (const char* e :
       {"Orion.Nodes", "Metadata.Property", "Orion.NodesCustomProperties", "Orion.NPM.Interfaces",
        "Orion.NPM.CustomPollers", "Orion.NPM.CustomPollerAssignment", "Orion.Volumes",
        "Orion.Container", "Orion.ContainerMembers", "Orion.AlertConfigurations", "Metadata.Entity",
        "Orion.AlertObjects", "Orion.AlertHistory", "IPAM.Subnet", "NCM.Nodes",
        "NCM.EntityPhysical"}) {
    entities[e] = "[]";
  }
  entities["Orion.Engines"] = R"([{"EngineVersion":"2024.2"}])";
  modules({"NPM", "IPAM", "NCM"});
}

inline Fixture& Fixture::modules(const std::vector<std::string>& names) {
  std::string rows = "[";
  for (const auto& n : names)
    rows += (rows.size() > 1 ? "," : "") + std::string(R"({"Name":")") + n + "\"}";
  entities["Orion.Module"] = rows + "]";
  return *this;
}

inline Fixture& Fixture::customProperties(const std::vector<std::string>& names) {
  std::string rows = "[";
  for (const auto& n : names) {
    rows +=
        (rows.size() > 1 ? "," : "") +
        std::string(
            R"({"EntityName":"Orion.NodesCustomProperties","IsNavigable":false,"IsInherited":false,)") +
        R"("Name":")" + n + "\"}";
  }
  entities["Metadata.Property"] = rows + "]";
  return *this;
}

inline Fixture& Fixture::withHistory() {
  entities["Metadata.Entity"] = R"([{"FullName":"Orion.AlertHistory"}])";
  return *this;
}

inline std::string Fixture::json() const {
  std::string out = "{";
  for (const auto& [k, v] : entities) out += (out.size() > 1 ? ",\n" : "") + ("\"" + k + "\":") + v;
  return out + "}";
}

inline std::string rows(int n, const std::string& rowTemplate) {
  std::string out = "[";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) out += ",";
    std::string row = rowTemplate;
    for (size_t p; (p = row.find("%d")) != std::string::npos;) row.replace(p, 2, std::to_string(i));
    out += row;
  }
  return out + "]";
}

inline Extraction extract(const std::string& fixture, const std::vector<std::string>& extra,
                          const std::string& faults) {
  support::SwisService svc(serving(fixture, faults));
  support::TempDir dir;
  std::string out = dir.file("estate.json");
  std::vector<std::string> args{"extract", "--host", svc.host(), "--out", out};
  args.insert(args.end(), extra.begin(), extra.end());
  Extraction x;
  x.run = support::tarnwick(args, withEnv(svc.env()));
  if (support::exists(out)) x.text = support::readFile(out);
  x.queries = svc.queries();
  return x;
}

inline InProcess extractInProcess(const std::string& fixture, const std::string& faults) {
  support::SwisService svc(serving(fixture, faults));
  InProcess x;
  swis::Config cfg;
  cfg.Host = svc.host();
  cfg.User = svc.env()["ORION_USER"];
  cfg.Password = svc.env()["ORION_PASSWORD"];
  cfg.Sleep = [&x](const base::Context& ctx, std::chrono::nanoseconds d) {
    x.pauses.push_back(d);
    return !ctx.cancelled();
  };
  auto client = swis::New(cfg);
  EXPECT_TRUE(client.has_value()) << client.error().text;
  if (!client) return x;
  base::Context ctx;
  x.doc = extract::Extract(ctx, **client, false);
  x.queries = svc.queries();
  return x;
}

inline estate::Estate decode(const std::string& text) {
  std::string copy = text;
  auto doc = estate::decodeEstate(copy);
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().text);
  return doc ? std::move(*doc) : estate::Estate{};
}

// What the paged reader gives for the volumes `rows`, read in this process
// from a service with `faults`: the rows or the error that ended the read,
// the statements the service saw, and the progress told after each page.
struct VolumesRead {
  base::Result<base::BlockList<estate::Volume>> rows;
  std::vector<std::string> queries;
  std::vector<std::pair<int64_t, int64_t>> progress;  // rows and pages after each page
  bool progressElsewhere = false;                     // a progress call came from another thread
};

struct VolumesReading {
  int connections = 1;
  int64_t ceiling = extract::kEntityRowCeiling;
  std::chrono::nanoseconds slowAnswer = extract::kSlowAnswer;
};

inline VolumesRead readVolumes(const std::string& rows, const std::string& faults,
                               const VolumesReading& how) {
  Fixture f;
  f.set("Orion.Volumes", rows);
  support::SwisService svc(serving(f.json(), faults));
  swis::Config cfg;
  cfg.Host = svc.host();
  cfg.User = svc.env()["ORION_USER"];
  cfg.Password = svc.env()["ORION_PASSWORD"];
  cfg.Sleep = [](const base::Context& ctx, std::chrono::nanoseconds) { return !ctx.cancelled(); };
  cfg.Connections = how.connections;
  auto client = swis::New(cfg);
  EXPECT_TRUE(client.has_value());
  VolumesRead out;
  const auto self = std::this_thread::get_id();
  extract::Progress progress;
  progress.page = [&](std::string_view, int64_t rows, int64_t pages) {
    out.progress.emplace_back(rows, pages);
    if (std::this_thread::get_id() != self) out.progressElsewhere = true;
  };
  progress.rowCeiling = how.ceiling;
  progress.slowAnswer = how.slowAnswer;
  base::Context ctx;
  out.rows = extract::pages<estate::Volume>(ctx, **client, extract::bindings::kVolumes, progress);
  out.queries = svc.queries();
  return out;
}

// Volumes 1..n; row `bad` (when not 0) has a type that does not fit its field.
inline std::string volumes(int n, int bad) {
  std::string out = "[";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) out += ",";
    out += "{\"VolumeID\":" + std::to_string(i) + ",\"Caption\":\"v" + std::to_string(i) +
           "\",\"Type\":" + (i == bad ? std::string("5") : std::string("\"NTFS\"")) + "}";
  }
  return out + "]";
}

// The statements of the pages a checkpoint holds, in its order; `whole`: it
// must not end in a torn record (a checkpoint read while it is written, or
// after a kill, may).
inline std::vector<std::string> recordedStatements(const std::string& journal, bool whole = true) {
  std::vector<std::string> out;
  std::string_view rest(journal);
  // A checkpoint read just as it is made may not hold its first line yet.
  if (!rest.starts_with(checkpoint::kCheckpointMagic)) {
    if (whole) ADD_FAILURE() << "no checkpoint's first line";
    return out;
  }
  rest.remove_prefix(checkpoint::kCheckpointMagic.size());
  for (;;) {
    auto r = checkpoint::parseCheckpointRecord(rest, rest.size());
    if (r.found != checkpoint::CheckpointRecord::Found::Whole) break;
    if (r.kind == checkpoint::CheckpointKind::Page) out.emplace_back(r.first);
    rest.remove_prefix(r.size);
  }
  if (whole) {
    EXPECT_TRUE(rest.empty()) << "a torn record in the journal";
  }
  return out;
}

}  // namespace extract_test
