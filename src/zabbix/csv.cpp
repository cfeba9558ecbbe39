/*
 * Renders the plan as a CSV text, one row per planned node, looking each node up in the document
 * by its index. Free text passes through appendCell; the numeric ID and the status text are
 * appended as they are, so a status text must need no quoting.
 */
#include "zabbix/csv.hpp"

#include "base/text.hpp"

#include "zabbix/address.hpp"
#include "zabbix/naming.hpp"
#include "zabbix/safe_text.hpp"

namespace zabbix {

void appendCell(std::string& out, std::string_view raw) {
  // Repair comes first, so that the later tests and the quoting work on the text that is really
  // written.
  std::string text = base::replaceInvalidUTF8(raw);
  if (unsafeParts(text, Field::Plain) != 0) text = safeText(text, Field::Plain);
  const std::string_view s = text;
  const bool formula = !s.empty() && (s.front() == '=' || s.front() == '+' || s.front() == '-' ||
                                      s.front() == '@' || s.front() == '\t' || s.front() == '\r');
  const bool quote = s.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quote) out += '"';
  // The apostrophe goes inside the quotes: =A1,"x" becomes "'=A1,""x""".
  if (formula) out += '\'';
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  if (quote) out += '"';
}

std::string interfaceCell(const HostPlan& h) {
  if (h.status == HostStatus::LeftOut) return {};
  const bool snmp = h.iface == InterfaceKind::Snmp;
  std::string cell = snmp ? "snmp " : "agent ";
  cell += h.useIp ? addressForm(h.ip) : h.dns;
  cell += ':';
  cell += snmp ? h.snmp.port : "10050";
  return cell;
}

std::string mappingCsv(const estate::Estate& e, const Plan& p) {
  std::string out;
  out.reserve(p.nodes.size() * 200 + 128);
  out += kMappingHeader;
  out += "\r\n";
  std::string list;
  for (const HostPlan& h : p.nodes) {
    const estate::Node& n = (*e.Nodes)[h.node];
    out += std::to_string(n.ID);
    out += ',';
    appendCell(out, n.Caption);
    out += ',';
    appendCell(out, h.host);
    out += ',';
    appendCell(out, h.visible);
    out += ',';
    list.clear();
    // The conditional yields the list itself, with a line feed appended unless it is empty, so no
    // separator leads or trails.
    for (auto t : h.templates) (list.empty() ? list : list += '\n') += t;
    for (size_t t : h.pollers) (list.empty() ? list : list += '\n') += p.pollers[t].templateName;
    appendCell(out, list);
    out += ',';
    list.clear();
    for (size_t g : h.groups) (list.empty() ? list : list += '\n') += p.groups[g].name;
    appendCell(out, list);
    out += ',';
    appendCell(out, interfaceCell(h));
    out += ',';
    out += statusText(h.status);
    out += ',';
    list.clear();
    for (auto w : h.why) (list.empty() ? list : list += "; ") += w;
    appendCell(out, list);
    out += "\r\n";
  }
  return out;
}

}  // namespace zabbix
