/*
 * Turns tab-separated rule text into Rule values, kept in file order, and tests one rule against a
 * node's signals. readRules loads the file and hands its text to parseRules, which adds a rule
 * only after its whole line has passed and stops at the first bad line, so a caller gets either
 * the full list or one error. matches relies on that parsing: a poll rule is compared by its
 * resolved PollMethod, not by its text.
 */
#include "zabbix/rule_file.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "base/text.hpp"
#include "zabbix/naming.hpp"
#include "zabbix/poll_method.hpp"

namespace zabbix {
namespace {

constexpr size_t kRuleFileMax = 1 << 20;

// Empty fields between tabs are kept, so later fields hold their positions: "a<tab><tab>b" gives
// three fields, the second empty. The result has at least one field, even for an empty line.
std::vector<std::string_view> splitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    // Without a further tab, `tab` is npos and the count is huge; substr clamps it to the end of
    // the line.
    fields.push_back(base::trimAsciiSpace(line.substr(start, tab - start)));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Tabs after the last field (an editor's trailing whitespace) make no field.
  while (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  return fields;
}

std::string quoted(std::string_view s) {
  return "\"" + std::string(base::cutChars(s, 80)) + "\"";
}

}  // namespace

base::Result<std::vector<Rule>> parseRules(std::string_view text, std::string_view file) {
  // A leading byte order mark would otherwise become part of the first line's KIND or hide its
  // '#'.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Rule> rules;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end - pos);
    // A last line without '\n' moves `pos` to the end, which stops the loop after that line is
    // handled.
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++lineNo;
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto fail = [&](const std::string& why) {
      return base::fail(std::string(file) + ":" + std::to_string(lineNo) + ": " + why);
    };
    std::string_view body = base::trimAsciiSpace(line);
    if (body.empty() || body.front() == '#') continue;
    // Splits the untrimmed line, so a leading tab gives an empty KIND instead of shifting the
    // fields left.
    auto fields = splitTabs(line);
    if (fields.size() < 4)
      return fail("expected KIND, PATTERN, INTERFACE and at least one TEMPLATE, separated by tabs");
    Rule r;
    r.line = lineNo;
    const std::string kind = clashKey(fields[0]);
    if (kind == "oid") {
      r.kind = Rule::Kind::Oid;
    } else if (kind == "machine") {
      r.kind = Rule::Kind::Machine;
    } else if (kind == "vendor") {
      r.kind = Rule::Kind::Vendor;
    } else if (kind == "poll") {
      r.kind = Rule::Kind::Poll;
    } else {
      return fail("unknown kind " + quoted(fields[0]) + " (oid, machine, vendor or poll)");
    }
    r.pattern = std::string(fields[1]);
    if (r.pattern.empty()) return fail("empty pattern");
    if (r.kind == Rule::Kind::Oid && !oidText(r.pattern))
      return fail(quoted(r.pattern) +
                  " is not a sysObjectID prefix (digits and dots, such as 1.3.6.1.4.1.25461)");
    if (r.kind == Rule::Kind::Poll) {
      std::optional<PollMethod> m = pollMethodOf(r.pattern);
      if (!m)
        return fail("unknown poll method " + quoted(fields[1]) + " (" + pollMethodList() + ")");
      r.poll = *m;
      // Stores the method's own name over the file's spelling; the error above quotes fields[1],
      // as written.
      r.pattern = std::string(pollMethodName(*m));
    }
    const std::string iface = clashKey(fields[2]);
    if (iface == "snmp") {
      r.iface = InterfaceKind::Snmp;
    } else if (iface == "agent") {
      r.iface = InterfaceKind::Agent;
    } else {
      return fail("unknown interface " + quoted(fields[2]) + " (snmp or agent)");
    }
    for (size_t i = 3; i < fields.size(); ++i) {
      std::string_view t = fields[i];
      if (!hostNameOk(t))
        return fail("template " + quoted(t) +
                    " is not a name Zabbix takes (ASCII letters, digits, space, '.', '-', '_'; "
                    "at most 128)");
      // A host may link a template once; names are compared as the plan
      // compares them, without regard to ASCII case.
      auto same = [&](const std::string& x) { return base::asciiEqualFold(x, t); };
      if (std::any_of(r.templates.begin(), r.templates.end(), same))
        return fail("template " + quoted(t) + " listed twice");
      r.templates.emplace_back(t);
    }
    rules.push_back(std::move(r));
  }
  return rules;
}

base::Result<std::vector<Rule>> readRules(const std::string& path) {
  auto text = base::readRegularFile(path, kRuleFileMax);
  // Only read errors are wrapped here; parse errors already start with the path, passed on as
  // `file`.
  if (!text) return std::unexpected(base::wrap("zabbix template rules", text.error()));
  return parseRules(*text, path);
}

// Tests KIND and PATTERN only: r.iface plays no part in the result.
bool matches(const Rule& r, const NodeSignals& node) {
  switch (r.kind) {
    case Rule::Kind::Oid:
      return oidUnder(node.sysObjectID, r.pattern);
    case Rule::Kind::Machine:
      return hasWord(node.machineType, r.pattern);
    case Rule::Kind::Vendor:
      return hasWord(node.vendor, r.pattern);
    case Rule::Kind::Poll:
      // A method pollMethodOf does not know gives an empty optional, which equals no PollMethod,
      // so no poll rule matches.
      return pollMethodOf(node.pollMethod) == r.poll;
  }
  return false;
}

}  // namespace zabbix
