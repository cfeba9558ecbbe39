// The part of makePlan that reads the document's "monitoring" member
// (zabbix/polling.hpp): made before the nodes are planned, told each host once
// its interface, names and status are known, and finished after the last.
// Without the member it does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"

namespace zabbix {

class PollingPlanner {
 public:
  PollingPlanner(const estate::Estate& e, const PlanOptions& o, Plan& plan);

  // The host's SNMP details, proxy or group, unmanage window and notes of
  // what the document lacks for it.
  void host(HostPlan& h, const estate::Node& n);

  // The notes of the macros to set in place of the single community note
  // (false: there is no member, that note stays).
  bool notes(std::vector<Note>& macros);

  // The maintenance periods, in the order of their ends.
  void finish();

 private:
  std::string_view keep(std::string s);
  void why(HostPlan& h, std::string s);
  void engines();
  void pools();
  void partial();
  void snmp(HostPlan& h, const estate::NodePolling& np);
  void v3(HostPlan& h, const estate::NodePolling& np, const estate::Credential* c);
  void proxy(HostPlan& h, const estate::NodePolling& np);
  void window(HostPlan& h, const estate::Node& n, const estate::NodePolling& np);
  void count(std::string macro, std::string text);

  const estate::Estate& e_;
  const PlanOptions& o_;
  Plan& plan_;
  const estate::Monitoring* m_ = nullptr;
  std::unordered_map<int64_t, size_t> nodeOf_;        // node ID to monitoring.nodes index
  std::unordered_map<int64_t, size_t> credentialOf_;  // credential ID to its index
  std::unordered_map<int64_t, size_t> engineOf_;      // engine ID to plan engine index
  // Row notes of what the document lacks, by the rows they concern.
  std::vector<std::string_view> allRows_, snmpRows_, credentialRows_, v3Rows_, unmanagedRows_,
      proxiedRows_, pollerRows_;
  std::string_view limited_;           // the note of the account's limitations, on every row
  int64_t since_ = 0;                  // the extraction, Unix seconds; 0 unknown
  std::map<int64_t, size_t> windows_;  // unmanage end to maintenance index
  // The macros to set: macro text to (what for, hosts), in first-use order.
  std::vector<Note> macros_;
  std::unordered_map<std::string, size_t> macroIndex_;
};

}  // namespace zabbix
