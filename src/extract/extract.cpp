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
  // Probe and provenance; the clock is read once, right after the probe, and is
  // also where the alert history window is counted from.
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
    e.Gaps->push_back(
        makeGap(GapKind::UnsupportedModule, std::string(name), "module absent from source"));
    return false;
  };

  // The order is part of the contract: the server sees the statements in this
  // order, and the gates add their gaps in the order NPM, IPAM, NCM, before the
  // inventory's own. Later reads complete the records of earlier ones: custom
  // property values and group members go to the nodes already read, poller
  // assignments to the pollers, the alert history to the definitions. The
  // redaction pass runs last, over the finished document.
  Run r{ctx, c, progress, e};
  auto fail = [](const base::Status& st) { return std::unexpected(st.error()); };
  if (auto st = readNodes(r); !st) return fail(st);
  if (auto st = readCustomProperties(r); !st) return fail(st);
  if (load("NPM")) {
    if (auto st = readNPM(r); !st) return fail(st);
  }
  if (auto st = readVolumes(r); !st) return fail(st);
  if (auto st = readGroups(r); !st) return fail(st);
  if (auto st = readAlertDefinitions(r); !st) return fail(st);
  if (load("IPAM")) {
    if (auto st = readSubnets(r); !st) return fail(st);
  }
  if (load("NCM")) {
    if (auto st = readInventory(r); !st) return fail(st);
  }
  if (auto st = readAlertHistory(r); !st) return fail(st);
  if (redact) {
    if (auto st = e.redact(); !st) return fail(st);
  }
  return e;
}

}  // namespace estate
