/*
 * Turns one node's Orion settings into Zabbix host macros: threshold overrides become values of
 * the linked templates' macros, and monitored interfaces and volumes become regular expressions
 * for discovery filters. hostMacros builds a Maker, which looks up the macro rows of the linked
 * templates once and then runs its threshold, interface and file system passes over them. The
 * passes share one result: a macro name already set is not set again, and what cannot be carried
 * becomes a note. Taking the result moves it out, so that step comes last. The text functions at
 * the end do the escaping, caption parsing and number formatting.
 */
#include "zabbix/host_macros.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>
#include <unordered_set>

#include "base/text.hpp"
#include "zabbix/safe_text.hpp"

namespace zabbix {
namespace {

// Orion's threshold names and what they are.
struct ThresholdName {
  std::string_view entityType;
  std::string_view name;
  Threshold threshold;
};
// Both texts must match exactly, letter case included. An override whose pair is not listed here
// ends as a note instead of a macro.
constexpr ThresholdName kThresholdNames[] = {
    {"Orion.Nodes", "Nodes.Stats.CpuLoad", Threshold::CpuLoad},
    {"Orion.Nodes", "Nodes.Stats.PercentMemoryUsed", Threshold::MemoryUsed},
    {"Orion.Nodes", "Nodes.Stats.ResponseTime", Threshold::ResponseTime},
    {"Orion.Nodes", "Nodes.Stats.PercentLoss", Threshold::PercentLoss},
    {"Orion.Volumes", "Volumes.Stats.PercentDiskUsed", Threshold::DiskUsed},
};

std::string_view levelText(Level l) {
  return l == Level::Warning ? "warning" : "critical";
}

std::string_view unitText(Threshold t) {
  return t == Threshold::ResponseTime ? " ms" : " %";
}

// Formats with the percent unit even for response times because that unit leaves the number
// unscaled: a note says "250 ms" while a macro in seconds holds "0.25".
std::string orionValue(double v, Threshold t) {
  return macroValue(v, MacroUnit::Percent) + std::string(unitText(t));
}

// The name a template's file system discovery gives the volume, as a
// regular expression for its filter.
std::string fsAlternative(std::string_view caption, FsNames names) {
  const std::string_view drive = windowsDrive(caption);
  if (drive.empty()) return regexLiteral(caption);
  // The SNMP storage description of a Windows volume is its drive, a
  // backslash and then its label and serial number, which change with the
  // volume's label and a new format: the drive and whatever follows.
  if (names == FsNames::Description) return regexLiteral(std::string(drive) + "\\") + ".*";
  return regexLiteral(drive);
}

// The context of a template's disk macros for the volume; empty when the
// template names the volume otherwise than its caption tells.
std::string diskContext(std::string_view caption, const TemplateMacros& t) {
  const std::string_view drive = windowsDrive(caption);
  if (t.fsNames == FsNames::Description) return std::string(caption);
  if (t.diskContext == DiskContext::LabelAndFsName) {
    const std::string_view label = windowsLabel(caption);
    if (drive.empty() || label.empty()) return {};
    return std::string(label) + "(" + std::string(drive) + ")";
  }
  return std::string(drive.empty() ? caption : drive);
}

// A usable name of the estate: valid UTF-8 and not empty.
bool usable(std::string_view s) {
  return !s.empty() && base::validUTF8(s);
}

class Maker {
 public:
  // Rows keep the order of the linked templates, which decides who sets a shared macro name first.
  // Names without a macro row are skipped, and a row reached twice is kept once, so its notes are
  // not repeated.
  Maker(const std::vector<std::string_view>& templates, Version v) {
    for (auto name : templates) {
      const TemplateMacros* t = templateMacros(name, v);
      if (t != nullptr && std::find(rows_.begin(), rows_.end(), t) == rows_.end())
        rows_.push_back(t);
    }
  }

  void thresholds(const NodeFacts& f) {
    // The first override of an object and name counts.
    std::vector<std::tuple<std::string_view, int64_t, std::string_view>> seen;
    for (const estate::Threshold* t : f.thresholds) {
      // The key holds views into the threshold's own strings, so `f` must stay unchanged during
      // the loop. It is recorded before the override is judged, so a repeat adds no second note
      // either.
      const auto key = std::make_tuple(std::string_view(t->EntityType), t->InstanceID,
                                       std::string_view(t->Name));
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      const std::string subject = "threshold " + noteQuote(t->Name) +
                                  (t->EntityType == "Orion.NPM.Interfaces"
                                       ? " of interface " + std::to_string(t->InstanceID)
                                       : std::string());
      const std::optional<Threshold> what = thresholdOf(t->EntityType, t->Name);
      // A disk threshold in this list comes without its volume, and the disk macros need the
      // volume's caption for their context. Those with a volume take the second loop.
      if (!what || *what == Threshold::DiskUsed) {
        notCarried(subject + " not carried: no stock template has a macro for it");
        continue;
      }
      carry(*t, *what, subject, {});
    }
    std::vector<std::pair<int64_t, std::string_view>> seenVolumes;
    for (auto [volume, t] : f.volumeThresholds) {
      const std::pair<int64_t, std::string_view> key{volume->ID, t->Name};
      if (std::find(seenVolumes.begin(), seenVolumes.end(), key) != seenVolumes.end()) continue;
      seenVolumes.push_back(key);
      const std::string subject =
          "threshold " + noteQuote(t->Name) + " of volume " + noteQuote(volume->Name);
      const std::optional<Threshold> what = thresholdOf(t->EntityType, t->Name);
      // Only disk usage may pass: carry() would write any other threshold without a context, as if
      // it applied to the whole host.
      if (!what || *what != Threshold::DiskUsed) {
        notCarried(subject + " not carried: no stock template has a macro for it");
        continue;
      }
      carry(*t, *what, subject, volume->Name);
    }
  }

  void interfaces(const NodeFacts& f) {
    if (f.interfaces.empty()) return;
    for (const TemplateMacros* t : rows_) {
      if (t->interfaceFilter.empty()) continue;
      std::vector<std::string> names;  // each once, in document order
      std::unordered_set<std::string> seen;
      bool all = true;
      for (const estate::Interface* i : f.interfaces) {
        // All or nothing per template: a filter built from the remaining names would hide the
        // unnamed interface from discovery. The first unusable name therefore leaves the macro
        // unset for this row, with one note, and the next row is tried.
        if (!usable(i->IfName)) {
          notCarried("interface " + std::to_string(i->ID) +
                     (i->IfName.empty() ? " has no name" : " has a name that is not UTF-8") + ": " +
                     std::string(t->interfaceFilter) + " not set, " + std::string(t->name) +
                     " discovers every interface");
          all = false;
          break;
        }
        std::string alt = regexLiteral(i->IfName);
        // Interfaces sharing a name add one alternative, but the macro's description counts all of
        // them, as filter() gets the size of the full list.
        if (seen.insert(alt).second) names.push_back(std::move(alt));
      }
      if (!all) continue;
      if (filter(*t, t->interfaceFilter, names, f.interfaces.size(), "interface"))
        made_.interfaceFilter = true;
    }
  }

  void fileSystems(const NodeFacts& f) {
    if (f.volumes.empty()) return;
    for (const TemplateMacros* t : rows_) {
      if (t->fsFilter.empty()) continue;
      std::vector<std::string> names;  // each once, in document order
      std::unordered_set<std::string> seen;
      bool all = true;
      for (const estate::Volume* v : f.volumes) {
        if (!usable(v->Name)) {
          notCarried("volume " + std::to_string(v->ID) +
                     (v->Name.empty() ? " has no name" : " has a name that is not UTF-8") + ": " +
                     std::string(t->fsFilter) + " not set, " + std::string(t->name) +
                     " discovers every file system");
          all = false;
          break;
        }
        std::string alt = fsAlternative(v->Name, t->fsNames);
        // Different captions can give the same alternative, since the drive forms drop label and
        // serial number; the set keeps it once and saves room under the value limit.
        if (seen.insert(alt).second) names.push_back(std::move(alt));
      }
      if (!all) continue;
      if (filter(*t, t->fsFilter, names, f.volumes.size(), "volume")) made_.fsFilter = true;
    }
  }

  HostMacrosMade done() {
    if (!set_.empty())
      made_.set = "Orion's thresholds and monitored interfaces and volumes as host macros: " +
                  base::join(set_, ", ");
    return std::move(made_);
  }

 private:
  // One override: each level it has in the macros of the linked templates
  // that carry that level of that threshold.
  void carry(const estate::Threshold& t, Threshold what, const std::string& subject,
             std::string_view volume) {
    // Levels are judged separately, so one override can be carried in part: with warning 80 and
    // critical 90, and linked templates that have only a critical macro, 90 is set and the note
    // names "warning 80 %". A level Orion left empty is skipped without a note.
    bool carried = false;
    std::vector<std::string> missing;
    for (Level level : {Level::Warning, Level::Critical}) {
      const std::optional<double>& v = level == Level::Warning ? t.Warning : t.Critical;
      if (!v) continue;
      bool here = false;
      for (const TemplateMacros* row : rows_) {
        for (const ThresholdMacro& m : row->thresholds) {
          if (m.threshold != what || m.level != level) continue;
          std::string name(m.macro);
          if (what == Threshold::DiskUsed) {
            if (row->fsNames == FsNames::None) continue;
            const std::string context = diskContext(volume, *row);
            std::optional<std::string> named =
                context.empty() ? std::nullopt : withContext(m.macro, context);
            // This row cannot name the volume, but another may. With the caption "C:\", a row
            // using descriptions gets a context ending in a backslash, which withContext refuses,
            // while a row using plain drive names gets "C:".
            if (!named) continue;
            name = std::move(*named);
          }
          // Set before the isSet check: a macro of this name that an earlier row or override
          // filled still counts as carried, and its first value stays.
          here = true;
          if (!isSet(name)) {
            add({name, macroValue(*v, m.unit),
                 safeText(
                     "Orion threshold " + t.Name + " " + std::string(levelText(level)) + " " +
                         orionValue(*v, what) +
                         (volume.empty() ? std::string() : " on volume " + std::string(volume)),
                     Field::Macros)});
          }
        }
      }
      if (here) {
        carried = true;
      } else {
        missing.push_back(std::string(levelText(level)) + " " + orionValue(*v, what));
      }
    }
    if (carried) made_.thresholds = true;
    if (missing.empty()) return;
    const std::string levels = base::join(missing, ", ");
    if (!carried) {
      notCarried(subject + " (" + levels + ") not carried: no linked template has a macro for " +
                 std::string(thresholdText(what)) +
                 (what == Threshold::DiskUsed ? " that names this volume" : ""));
    } else {
      notCarried(subject + " " + levels + " not carried: the linked templates have no macro for " +
                 std::string(thresholdText(what)) + " at that level");
    }
  }

  // A discovery filter of `names`; false when it is too long for a macro.
  bool filter(const TemplateMacros& t, std::string_view macro,
              const std::vector<std::string>& names, size_t count, std::string_view what) {
    // Rows can share a filter macro name. The value set first stays, and the call still reports
    // the filter as set.
    if (isSet(macro)) return true;
    std::string value = exactNames(names);
    const size_t chars = base::charCount(value);
    // The length is taken after escaping and joining, in characters. 150 names of 14 characters
    // make 2100, plus 149 bars and 4 for the anchors and parentheses: 2253, over 2048. The list is
    // never shortened, as a cut filter would drop monitored objects from discovery.
    if (chars > kMacroValueMax) {
      notCarried(std::string(what) + " discovery filter " + std::string(macro) + " of " +
                 std::to_string(names.size()) + " names would be " + std::to_string(chars) +
                 " characters, more than the " + std::to_string(kMacroValueMax) +
                 " a macro value takes: " + std::string(t.name) + "'s default kept");
      return false;
    }
    add({std::string(macro), std::move(value),
         "The " + std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s") +
             " Orion monitored, matched by name"});
    return true;
  }

  bool isSet(std::string_view name) const {
    return std::any_of(made_.macros.begin(), made_.macros.end(),
                       [&](const HostMacro& m) { return m.macro == name; });
  }
  void add(HostMacro m) {
    // The name is copied before the move below empties `m` of its contents.
    set_.push_back(m.macro);
    made_.macros.push_back(std::move(m));
  }
  void notCarried(std::string note) { made_.notCarried.push_back(std::move(note)); }

  std::vector<const TemplateMacros*> rows_;
  std::vector<std::string> set_;
  HostMacrosMade made_;
};

}  // namespace

std::string regexLiteral(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 8);
  for (char c : name) {
    // Unsigned, because a plain char may be signed: UTF-8 bytes from 0x80 up would then be
    // negative, pass the test for control characters and be written as hex.
    const auto u = static_cast<unsigned char>(c);
    if (c == '{') {
      out += "\\x7B";
    } else if (u < 0x20 || u == 0x7f) {
      out += "\\x";
      base::appendHex(out, u, 2);
    } else {
      if (std::string_view("\\^$.|?*+()[]}").find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
  }
  return out;
}

std::string exactNames(const std::vector<std::string>& alternatives) {
  // The parentheses make both anchors hold for each alternative; "^a|b$" would also match "ab". An
  // empty list would give "^()$", which the callers avoid by returning early when there are no
  // objects.
  return "^(" + base::join(alternatives, "|") + ")$";
}

std::string_view windowsDrive(std::string_view caption) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (caption.size() < 2 || !letter(caption[0]) || caption[1] != ':') return {};
  if (caption.size() == 2) return caption;
  if (caption[2] != '\\') return {};
  // Only the root of a drive qualifies. "C:\Data" has neither an end nor a space after the
  // backslash and gives empty, so a folder path is not taken for drive C:. The result is a view
  // into `caption`.
  if (caption.size() == 3 || caption[3] == ' ') return caption.substr(0, 2);
  return {};
}

std::string_view windowsLabel(std::string_view caption) {
  if (windowsDrive(caption).empty()) return {};
  constexpr std::string_view kLabel = " Label:";
  const size_t at = caption.find(kLabel);
  if (at == std::string_view::npos) return {};
  std::string_view label = caption.substr(at + kLabel.size());
  // The two spaces belong to the separator, so a label may itself contain "Serial Number" after a
  // single space. Without a serial part the rest of the caption is the label.
  const size_t serial = label.find("  Serial Number");
  if (serial != std::string_view::npos) label = label.substr(0, serial);
  return base::trimAsciiSpace(label);
}

std::string macroValue(double orion, MacroUnit unit) {
  const double v = unit == MacroUnit::Seconds ? orion / 1000 : orion;
  if (!std::isfinite(v)) return "0";
  // Fixed notation of a double can be long: the largest has 309 digits, and the smallest need over
  // 320 places after the point. 400 characters hold either with its sign.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  std::string out(buf, r.ptr);
  if (out == "-0") out = "0";
  return out;
}

std::optional<std::string> withContext(std::string_view macro, std::string_view context) {
  // A final backslash would stand right before the closing quote and escape it; backslashes
  // elsewhere in the context are copied as they are.
  if (macro.size() < 3 || !macro.ends_with('}') || context.empty() || context.back() == '\\' ||
      !base::validUTF8(context))
    return std::nullopt;
  std::string out(macro.substr(0, macro.size() - 1));
  out += ":\"";
  for (char c : context) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '{' || u < 0x20 || u == 0x7f) return std::nullopt;
    if (c == '"') out += '\\';
    out += c;
  }
  out += "\"}";
  // Counts the whole name, with braces, quotes and added backslashes, not just the context.
  if (base::charCount(out) > kMacroNameMax) return std::nullopt;
  return out;
}

std::optional<Threshold> thresholdOf(std::string_view entityType, std::string_view name) {
  for (const auto& n : kThresholdNames) {
    if (n.entityType == entityType && n.name == name) return n.threshold;
  }
  return std::nullopt;
}

HostMacrosMade hostMacros(const NodeFacts& facts, const std::vector<std::string_view>& templates,
                          Version v) {
  // The order of the passes is the order of macros and notes in the result: thresholds, then
  // interfaces, then file systems.
  Maker m(templates, v);
  m.thresholds(facts);
  m.interfaces(facts);
  m.fileSystems(facts);
  return m.done();
}

}  // namespace zabbix
