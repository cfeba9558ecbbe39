// A small estate with the monitoring facts, built in code: nodes of the
// families whose templates carry threshold and filter macros in their own
// names, each with threshold overrides, interfaces and volumes, and the cases
// no macro carries (a WMI node on ICMP Ping, a node whose interface list is
// too long for a macro, a node with nothing to carry), and a filter as long
// as a macro value may be.
#pragma once

#include <string>
#include <vector>

#include "estate/document.hpp"
#include "plan_fixture.hpp"

namespace zabbix_test {

inline estate::Threshold nodeOverride(int64_t node, std::string name, std::optional<double> warning,
                                      std::optional<double> critical) {
  estate::Threshold t;
  t.EntityType = "Orion.Nodes";
  t.InstanceID = node;
  t.Name = std::move(name);
  t.ThresholdType = 1;
  t.Warning = warning;
  t.Critical = critical;
  return t;
}

inline estate::Estate macrosEstate() {
  auto snmp = [](int64_t id, std::string caption, std::string oid, std::string machine) {
    auto n = node(id, std::move(caption));
    n.IPAddress = "10.68.0." + std::to_string(id);
    n.SysObjectID = std::move(oid);
    n.MachineType = std::move(machine);
    return n;
  };
  auto wmi = node(5, "wmi-1");
  wmi.IPAddress = "10.68.0.5";
  wmi.ObjectSubType = "WMI";
  wmi.Vendor = "Windows";
  wmi.MachineType = "Windows 2019 Server";
  estate::Estate e = estateOf({
      snmp(1, "ios-1", "1.3.6.1.4.1.9.1.1208", "Catalyst 2960X"),
      snmp(2, "mx-1", "1.3.6.1.4.1.2636.1.1.1.2.25", "Juniper MX480"),
      snmp(3, "win-snmp-1", "1.3.6.1.4.1.311.1.1.3.1.2", "Windows 2019 Server"),
      snmp(4, "linux-1", "1.3.6.1.4.1.8072.3.2.10", "net-snmp Linux"),
      wmi,
      snmp(6, "plain-1", "1.3.6.1.4.1.9.1.1208", "Catalyst 2960X"),
      snmp(7, "big-1", "1.3.6.1.4.1.9.1.1208", "Catalyst 6509"),
      snmp(8, "edge-1", "1.3.6.1.4.1.9.1.1208", "Catalyst 6509"),
  });
  e.Source.Product = "Orion";
  e.Source.Version = "2024.2";
  int64_t nextID = 1;
  std::vector<estate::Interface> interfaces;
  auto iface = [&](int64_t node, std::string name) {
    estate::Interface i;
    i.ID = nextID++;
    i.NodeID = node;
    i.IfName = std::move(name);
    i.IfIndex = i.ID;
    interfaces.push_back(std::move(i));
  };
  iface(1, "Gi1/0/1");
  iface(1, "Gi1/0/2");
  iface(1, "Po1.100");
  iface(2, "ge-0/0/0");
  iface(2, "xe-1/0/0.0");
  iface(3, "Ethernet0");
  iface(4, "eth0");
  iface(4, "{$SNMP_COMMUNITY}");  // a name no macro may read
  for (int k = 0; k < 300; ++k)
    iface(7, "GigabitEthernet" + std::to_string(k / 48 + 1) + "/0/" + std::to_string(k % 48 + 1));
  // A filter of exactly the 2,048 characters a macro value takes: "^(",
  // 204 names of 9 characters and one of 14 with a bar between each two, ")$".
  for (int k = 0; k < 204; ++k)
    iface(8, "port" + std::to_string(10000 + k) + (k == 0 ? "abcde" : ""));
  e.Interfaces = std::move(interfaces);
  std::vector<estate::Volume> volumes;
  auto volume = [&](int64_t id, int64_t node, std::string name) {
    estate::Volume v;
    v.ID = id;
    v.NodeID = node;
    v.Name = std::move(name);
    v.Type = "Fixed Disk";
    volumes.push_back(std::move(v));
  };
  volume(31, 3, "C:\\ Label:OS  Serial Number 1a2b3c4d");
  volume(32, 3, "D:\\ Label:Data  Serial Number 5e6f7a8b");
  volume(33, 3, "Physical Memory");
  volume(41, 4, "/");
  volume(42, 4, "/var");
  volume(51, 5, "C:\\ Label:System  Serial Number 0c0ffee0");
  e.Volumes = std::move(volumes);

  estate::Monitoring m;
  auto disk = [](int64_t volume, double warning, double critical) {
    estate::Threshold t = nodeOverride(0, "Volumes.Stats.PercentDiskUsed", warning, critical);
    t.EntityType = "Orion.Volumes";
    t.InstanceID = volume;
    return t;
  };
  estate::Threshold global = nodeOverride(0, "Nodes.Stats.CpuLoad", 75, 90);
  global.ThresholdType = 0;  // the general default: no node's own
  m.Thresholds = std::vector<estate::Threshold>{
      global,
      nodeOverride(1, "Nodes.Stats.CpuLoad", 80, 90),
      nodeOverride(1, "Nodes.Stats.PercentMemoryUsed", 85, 95.5),
      nodeOverride(1, "Nodes.Stats.ResponseTime", 250, 800),
      nodeOverride(1, "Nodes.Stats.PercentLoss", 10, 40),
      nodeOverride(2, "Nodes.Stats.CpuLoad", 70, 85),
      nodeOverride(2, "Nodes.Stats.ResponseTime", 120, 300),
      nodeOverride(3, "Nodes.Stats.PercentMemoryUsed", std::nullopt, 92),
      disk(31, 80, 90),
      disk(42, 85, 95),
      nodeOverride(5, "Nodes.Stats.CpuLoad", 80, 90),
      nodeOverride(5, "Nodes.Stats.PercentLoss", 5, 20),
      disk(51, 70, 80),
      nodeOverride(7, "Nodes.Stats.CpuLoad", 60, 70),
      nodeOverride(7, "Interfaces.Stats.PercentUtilization", 70, 90),
  };
  e.Monitoring = std::move(m);
  return e;
}

}  // namespace zabbix_test
