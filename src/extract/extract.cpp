#include "extract/extract.hpp"

#include <algorithm>

#include "extract/extract_steps.hpp"

namespace estate {
namespace {

// One UTF-8 character folded: ASCII upper case to lower case, U+212A KELVIN
// SIGN to k, U+017F LATIN SMALL LETTER LONG S to s; otherwise its code point
// (or the byte itself, negated, when it does not start valid UTF-8).
int32_t foldNext(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  }
  int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (len == 0 || i + size_t(len) > s.size()) {
    ++i;
    return -int32_t(c);
  }
  int32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return -int32_t(c);
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += size_t(len);
  if (cp == 0x212A) return 'k';
  if (cp == 0x017F) return 's';
  return cp;
}

}  // namespace

bool equalFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (foldNext(a, i) != foldNext(b, j)) return false;
  }
  return i == a.size() && j == b.size();
}

bool hasModule(const std::vector<std::string>& modules, std::string_view name) {
  return std::any_of(modules.begin(), modules.end(),
                     [&](const std::string& m) { return equalFold(m, name); });
}

base::Result<Estate> Extract(const base::Context& ctx, const swis::Client& c, bool redact,
                             const Progress& progress) {
  // Step 1: probe and provenance; the clock is read once, right after the probe.
  auto cap = c.Probe(ctx);
  if (!cap) return std::unexpected(cap.error());
  base::Time now = base::nowUTC();
  std::vector<std::string> modules =
      cap->Modules ? std::move(*cap->Modules) : std::vector<std::string>{};
  std::sort(modules.begin(), modules.end());

  Estate e;
  e.SchemaVersion = kSchemaVersion;
  e.Source.Product = "Orion";
  e.Source.Version = cap->Version;
  e.Source.Modules = modules;
  e.Source.ExtractedAt = now;
  e.Source.Redacted = redact;

  // The module gate: a module the probe does not list becomes a gap.
  auto load = [&](std::string_view name) {
    if (hasModule(modules, name)) return true;
    if (!e.Gaps) e.Gaps.emplace();
    e.Gaps->push_back(Gap{"unsupported_module", std::string(name), "module absent from source"});
    return false;
  };

  Run r{ctx, c, progress, e};
  auto fail = [](const base::Status& st) { return std::unexpected(st.error()); };
  if (auto st = readNodes(r); !st) return fail(st);             // step 2
  if (auto st = readCustomProperties(r); !st) return fail(st);  // steps 3 and 4
  if (load("NPM")) {                                            // steps 5 to 7
    if (auto st = readNPM(r); !st) return fail(st);
  }
  if (auto st = readVolumes(r); !st) return fail(st);           // step 8
  if (auto st = readGroups(r); !st) return fail(st);            // steps 9 and 10
  if (auto st = readAlertDefinitions(r); !st) return fail(st);  // step 11
  if (load("IPAM")) {                                           // step 12
    if (auto st = readSubnets(r); !st) return fail(st);
  }
  if (load("NCM")) {  // step 13
    if (auto st = readInventory(r); !st) return fail(st);
  }
  if (auto st = readAlertHistory(r); !st) return fail(st);  // step 14
  if (redact) {                                             // step 15
    if (auto st = e.redact(); !st) return fail(st);
  }
  return e;
}

}  // namespace estate
