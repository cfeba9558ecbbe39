#include "zabbix/families.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"

namespace zabbix {
namespace {

using enum InterfaceKind;

// The families. A template that already polls icmpping must not get
// "ICMP Ping" beside it: 7.0 refuses the import, 6.0 doubles the items. The
// templates' own icmpping items decide ping70 and ping60.
constexpr Family kCiscoIOS{.name = "Cisco IOS",
                           .iface = Snmp,
                           .template70 = "Cisco IOS by SNMP",
                           .template60 = "Cisco IOS by SNMP"};
constexpr Family kCiscoNexus{.name = "Cisco Nexus",
                             .iface = Snmp,
                             .template70 = "Cisco Nexus 9000 Series by SNMP",
                             .template60 = "Cisco Nexus 9000 Series by SNMP"};
constexpr Family kCiscoASA{.name = "Cisco ASA",
                           .iface = Snmp,
                           .template70 = "Cisco ASAv by SNMP",
                           .template60 = "Cisco ASAv by SNMP",
                           .ping70 = true,
                           .ping60 = true};
// Firepower Threat Defense answers SNMP from its ASA engine: the ASA MIBs.
constexpr Family kCiscoFTD{.name = "Cisco Firepower Threat Defense",
                           .iface = Snmp,
                           .template70 = "Cisco ASAv by SNMP",
                           .template60 = "Cisco ASAv by SNMP",
                           .ping70 = true,
                           .ping60 = true};
constexpr Family kCiscoUCS{.name = "Cisco UCS",
                           .iface = Snmp,
                           .template70 = "Cisco UCS by SNMP",
                           .template60 = "Cisco UCS by SNMP"};
constexpr Family kCiscoUCSManager{.name = "Cisco UCS fabric interconnect",
                                  .iface = Snmp,
                                  .template70 = "Cisco UCS Manager by SNMP",
                                  .template60 = "Cisco UCS Manager by SNMP",
                                  .ping70 = true,
                                  .ping60 = true};
constexpr Family kCiscoMeraki{
    .name = "Cisco Meraki",
    .iface = Snmp,
    .instead =
        "no SNMP template: Cisco Meraki organization by HTTP on one host for the "
        "organization (dashboard API), which discovers its devices"};
constexpr Family kJuniper{.name = "Juniper",
                          .iface = Snmp,
                          .template70 = "Juniper by SNMP",
                          .template60 = "Juniper by SNMP"};
constexpr Family kJuniperMX{.name = "Juniper MX",
                            .iface = Snmp,
                            .template70 = "Juniper MX by SNMP",
                            .template60 = "Juniper by SNMP"};
constexpr Family kArista{.name = "Arista",
                         .iface = Snmp,
                         .template70 = "Arista by SNMP",
                         .template60 = "Arista by SNMP"};
constexpr Family kHPSwitch{.name = "HP switch",
                           .iface = Snmp,
                           .template70 = "HP Enterprise Switch by SNMP",
                           .template60 = "HP Enterprise Switch by SNMP"};
constexpr Family kComware{.name = "HP Comware / H3C",
                          .iface = Snmp,
                          .template70 = "HP Comware HH3C by SNMP",
                          .template60 = "HP Comware HH3C by SNMP"};
constexpr Family kArubaCX{
    .name = "Aruba CX",
    .iface = Snmp,
    .template70 = "Aruba CX 8300s by SNMP",
    .instead = "Aruba CX 8300s by SNMP in Zabbix 7.0, or a template of your own"};
constexpr Family kArubaWireless{
    .name = "Aruba wireless",
    .iface = Snmp,
    .instead =
        "no stock template: a community template for Aruba controllers and access points, "
        "or one of your own (AP metrics come from the controller)"};
constexpr Family kPaloAlto{
    .name = "Palo Alto",
    .iface = Snmp,
    .instead = "no stock template: a community PAN-OS SNMP template, or one of your own"};
constexpr Family kFortiGate{.name = "FortiGate",
                            .iface = Snmp,
                            .template70 = "FortiGate by SNMP",
                            .instead = "FortiGate by SNMP in Zabbix 7.0, or a community template"};
// FortiGate by SNMP polls FortiGate's own subtree (12356.101) only.
constexpr Family kFortiSwitch{
    .name = "FortiSwitch",
    .iface = Snmp,
    .instead =
        "no stock template (FortiGate by SNMP polls FortiGate's MIB only): a community "
        "FortiSwitch template, or one of your own"};
constexpr Family kFortiAP{
    .name = "FortiAP",
    .iface = Snmp,
    .instead =
        "no stock template (FortiGate by SNMP polls FortiGate's MIB only): the access "
        "points are seen through their FortiGate, or a template of your own"};
constexpr Family kFortinetOther{
    .name = "Fortinet (not FortiGate)",
    .iface = Snmp,
    .instead =
        "no stock template (FortiGate by SNMP polls FortiGate's MIB only): a community "
        "template for the product, or one of your own"};
constexpr Family kCheckPoint{.name = "Check Point",
                             .iface = Snmp,
                             .template70 = "Check Point Next Generation Firewall by SNMP",
                             .instead =
                                 "Check Point Next Generation Firewall by SNMP in Zabbix "
                                 "7.0, or a community template"};
constexpr Family kF5{.name = "F5 BIG-IP",
                     .iface = Snmp,
                     .template70 = "F5 Big-IP by SNMP",
                     .template60 = "F5 Big-IP by SNMP",
                     .ping70 = true,
                     .ping60 = true};
constexpr Family kWindowsSnmp{.name = "Windows",
                              .iface = Snmp,
                              .template70 = "Windows by SNMP",
                              .template60 = "Windows by SNMP"};
constexpr Family kLinuxSnmp{
    .name = "Linux", .iface = Snmp, .template70 = "Linux by SNMP", .template60 = "Linux by SNMP"};
constexpr Family kVMware{
    .name = "VMware",
    .iface = Snmp,
    .instead =
        "the VMware template on one host for the vCenter (macros {$VMWARE.URL}, "
        "{$VMWARE.USERNAME}, {$VMWARE.PASSWORD}); it discovers the ESXi hosts and their "
        "guests"};
constexpr Family kAPC{.name = "APC UPS",
                      .iface = Snmp,
                      .template70 = "APC UPS by SNMP",
                      .template60 = "APC UPS by SNMP",
                      .ping70 = true,
                      .ping60 = true};
// APC UPS by SNMP polls the UPS subtree (318.1.1.1): nothing of a rack PDU.
constexpr Family kAPCPDU{
    .name = "APC rack PDU",
    .iface = Snmp,
    .instead =
        "no stock template (APC UPS by SNMP polls the UPS MIB only): a community APC "
        "rack PDU template, or one of your own"};
constexpr Family kIDRAC{.name = "Dell iDRAC",
                        .iface = Snmp,
                        .template70 = "Dell iDRAC by SNMP",
                        .template60 = "Dell iDRAC by SNMP",
                        .ping70 = true};
constexpr Family kPowerEdgeR660{.name = "Dell PowerEdge R660",
                                .iface = Snmp,
                                .template70 = "DELL PowerEdge R660 by SNMP",
                                .template60 = "Dell iDRAC by SNMP",
                                .ping70 = true};
constexpr Family kPowerEdgeR720{.name = "Dell PowerEdge R720",
                                .iface = Snmp,
                                .template70 = "DELL PowerEdge R720 by SNMP",
                                .template60 = "DELL PowerEdge R720 by SNMP",
                                .ping70 = true,
                                .ping60 = true};
constexpr Family kPowerEdgeR740{.name = "Dell PowerEdge R740",
                                .iface = Snmp,
                                .template70 = "DELL PowerEdge R740 by SNMP",
                                .template60 = "DELL PowerEdge R740 by SNMP",
                                .ping70 = true,
                                .ping60 = true};
constexpr Family kPowerEdgeR750{.name = "Dell PowerEdge R750",
                                .iface = Snmp,
                                .template70 = "DELL PowerEdge R750 by SNMP",
                                .template60 = "Dell iDRAC by SNMP",
                                .ping70 = true};
constexpr Family kPowerEdgeR820{.name = "Dell PowerEdge R820",
                                .iface = Snmp,
                                .template70 = "DELL PowerEdge R820 by SNMP",
                                .template60 = "DELL PowerEdge R820 by SNMP",
                                .ping70 = true,
                                .ping60 = true};
constexpr Family kPowerEdgeR840{.name = "Dell PowerEdge R840",
                                .iface = Snmp,
                                .template70 = "DELL PowerEdge R840 by SNMP",
                                .template60 = "DELL PowerEdge R840 by SNMP",
                                .ping70 = true,
                                .ping60 = true};
constexpr Family kDellNetworking{.name = "Dell networking",
                                 .iface = Snmp,
                                 .template70 = "Dell Force S-Series by SNMP",
                                 .template60 = "Dell Force S-Series by SNMP"};
constexpr Family kILO{.name = "HPE server (iLO)",
                      .iface = Snmp,
                      .template70 = "HP iLO by SNMP",
                      .template60 = "HP iLO by SNMP"};
constexpr Family kProLiantBL460{.name = "HPE ProLiant BL460",
                                .iface = Snmp,
                                .template70 = "HPE ProLiant BL460 by SNMP",
                                .template60 = "HPE ProLiant BL460 by SNMP",
                                .ping70 = true,
                                .ping60 = true};
constexpr Family kProLiantBL920{.name = "HPE ProLiant BL920",
                                .iface = Snmp,
                                .template70 = "HPE ProLiant BL920 by SNMP",
                                .template60 = "HPE ProLiant BL920 by SNMP",
                                .ping70 = true,
                                .ping60 = true};
constexpr Family kProLiantDL360{.name = "HPE ProLiant DL360",
                                .iface = Snmp,
                                .template70 = "HPE ProLiant DL360 by SNMP",
                                .template60 = "HPE ProLiant DL360 by SNMP",
                                .ping70 = true,
                                .ping60 = true};
constexpr Family kProLiantDL380{.name = "HPE ProLiant DL380",
                                .iface = Snmp,
                                .template70 = "HPE ProLiant DL380 by SNMP",
                                .template60 = "HPE ProLiant DL380 by SNMP",
                                .ping70 = true,
                                .ping60 = true};
constexpr Family kNetApp{.name = "NetApp",
                         .iface = Snmp,
                         .template70 = "NetApp FAS3220 by SNMP",
                         .template60 = "NetApp FAS3220 by SNMP"};
constexpr Family kIBMIMM{.name = "IBM IMM",
                         .iface = Snmp,
                         .template70 = "IBM IMM by SNMP",
                         .template60 = "IBM IMM by SNMP"};
constexpr Family kHuaweiVRP{.name = "Huawei VRP",
                            .iface = Snmp,
                            .template70 = "Huawei VRP by SNMP",
                            .template60 = "Huawei VRP by SNMP"};
constexpr Family kHuaweiOceanStor{.name = "Huawei OceanStor",
                                  .iface = Snmp,
                                  .template70 = "Huawei OceanStor 5300 V5 by SNMP",
                                  .template60 = "Huawei OceanStor 5300 V5 by SNMP"};
constexpr Family kHuaweiDorado{
    .name = "Huawei OceanStor Dorado",
    .iface = Snmp,
    .template70 = "Huawei OceanStor Dorado by SNMP",
    .instead = "Huawei OceanStor Dorado by SNMP in Zabbix 7.0, or a template of your own"};
constexpr Family kExtreme{.name = "Extreme EXOS",
                          .iface = Snmp,
                          .template70 = "Extreme EXOS by SNMP",
                          .template60 = "Extreme EXOS by SNMP"};
constexpr Family kMikroTik{.name = "MikroTik",
                           .iface = Snmp,
                           .template70 = "Mikrotik by SNMP",
                           .template60 = "Mikrotik by SNMP"};
constexpr Family kBrocadeFC{.name = "Brocade FC",
                            .iface = Snmp,
                            .template70 = "Brocade FC by SNMP",
                            .template60 = "Brocade FC by SNMP"};
constexpr Family kFoundry{.name = "Ruckus ICX / Brocade FastIron",
                          .iface = Snmp,
                          .template70 = "Brocade_Foundry Stackable by SNMP",
                          .template60 = "Brocade_Foundry Stackable by SNMP"};
constexpr Family kNetgear{.name = "Netgear",
                          .iface = Snmp,
                          .template70 = "Netgear Fastpath by SNMP",
                          .template60 = "Netgear Fastpath by SNMP"};
constexpr Family kDLinkDES7200{.name = "D-Link DES-7200",
                               .iface = Snmp,
                               .template70 = "D-Link DES 7200 by SNMP",
                               .template60 = "D-Link DES 7200 by SNMP"};
constexpr Family kDLink{.name = "D-Link",
                        .iface = Snmp,
                        .template70 = "D-Link DES_DGS Switch by SNMP",
                        .template60 = "D-Link DES_DGS Switch by SNMP"};
constexpr Family kTPLink{.name = "TP-Link",
                         .iface = Snmp,
                         .template70 = "TP-LINK by SNMP",
                         .template60 = "TP-LINK by SNMP"};
constexpr Family kNokia{.name = "Nokia / Alcatel-Lucent TiMOS",
                        .iface = Snmp,
                        .template70 = "Alcatel Timetra TiMOS by SNMP",
                        .template60 = "Alcatel Timetra TiMOS by SNMP"};
constexpr Family kUbiquiti{.name = "Ubiquiti",
                           .iface = Snmp,
                           .template70 = "Ubiquiti AirOS by SNMP",
                           .template60 = "Ubiquiti AirOS by SNMP"};
constexpr Family kCiena{.name = "Ciena",
                        .iface = Snmp,
                        .template70 = "Ciena 3906 by SNMP",
                        .instead = "Ciena 3906 by SNMP in Zabbix 7.0, or a template of your own"};
constexpr Family kInfiniband{.name = "Intel / QLogic InfiniBand",
                             .iface = Snmp,
                             .template70 = "Intel_Qlogic Infiniband by SNMP",
                             .template60 = "Intel_Qlogic Infiniband by SNMP"};
constexpr Family kStormshield{
    .name = "Stormshield",
    .iface = Snmp,
    .template70 = "Stormshield SNS by SNMP",
    .instead = "Stormshield SNS by SNMP in Zabbix 7.0, or a community template"};
constexpr Family kOPNsense{.name = "OPNsense",
                           .iface = Snmp,
                           .template70 = "OPNsense by SNMP",
                           .template60 = "OPNsense by SNMP",
                           .ping70 = true,
                           .ping60 = true};
constexpr Family kPfSense{.name = "pfSense",
                          .iface = Snmp,
                          .template70 = "PFSense by SNMP",
                          .template60 = "PFSense by SNMP",
                          .ping70 = true,
                          .ping60 = true};
constexpr Family kBsnmpd{
    .name = "FreeBSD bsnmpd",
    .iface = Snmp,
    .instead =
        "OPNsense by SNMP or PFSense by SNMP when the node is one (their bsnmpd answers "
        "under this enterprise), else a template of your own"};
constexpr Family kSquid{.name = "Squid",
                        .iface = Snmp,
                        .template70 = "Squid by SNMP",
                        .template60 = "Squid by SNMP",
                        .ping70 = true,
                        .ping60 = true};
constexpr Family kSupermicro{.name = "Supermicro (ATEN BMC)",
                             .iface = Snmp,
                             .template70 = "Supermicro Aten by SNMP",
                             .template60 = "Supermicro Aten by SNMP"};
constexpr Family kQTech{.name = "QTech",
                        .iface = Snmp,
                        .template70 = "QTech QSW by SNMP",
                        .template60 = "QTech QSW by SNMP"};
constexpr Family kMellanox{.name = "Mellanox",
                           .iface = Snmp,
                           .template70 = "Mellanox by SNMP",
                           .template60 = "Mellanox by SNMP"};
constexpr Family kTrueNAS{.name = "TrueNAS",
                          .iface = Snmp,
                          .template70 = "TrueNAS CORE by SNMP",
                          .template60 = "TrueNAS by SNMP"};
// ZyXEL and Morningstar have a template per model and none for the family;
// none of those templates pings.
constexpr Family model(std::string_view name, std::string_view tmpl) {
  return {.name = name,
          .iface = Snmp,
          .template70 = tmpl,
          .template60 = tmpl,
          .ping70 = true,
          .ping60 = true};
}
constexpr Family kZyxelAAM1212 = model("ZyXEL AAM1212-51", "ZYXEL AAM1212-51 IES-612 by SNMP");
constexpr Family kZyxelES3500 = model("ZyXEL ES3500-8PD", "ZYXEL ES3500-8PD by SNMP");
constexpr Family kZyxelGS4012F = model("ZyXEL GS-4012F", "ZYXEL GS-4012F by SNMP");
constexpr Family kZyxelIES500x = model("ZyXEL IES-500x", "ZYXEL IES-500x by SNMP");
constexpr Family kZyxelIES6000 = model("ZyXEL IES-6000", "ZYXEL IES-6000 by SNMP");
constexpr Family kZyxelIES1248 = model("ZyXEL IES1248-51", "ZYXEL IES1248-51 by SNMP");
constexpr Family kZyxelMES3528 = model("ZyXEL MES-3528", "ZYXEL MES-3528 by SNMP");
constexpr Family kZyxelMES3500_10 = model("ZyXEL MES3500-10", "ZYXEL MES3500-10 by SNMP");
constexpr Family kZyxelMES3500_24 = model("ZyXEL MES3500-24", "ZYXEL MES3500-24 by SNMP");
constexpr Family kZyxelMES3500_24S = model("ZyXEL MES3500-24S", "ZYXEL MES3500-24S by SNMP");
constexpr Family kZyxelMGS3712 = model("ZyXEL MGS-3712", "ZYXEL MGS-3712 by SNMP");
constexpr Family kZyxelMGS3712F = model("ZyXEL MGS-3712F", "ZYXEL MGS-3712F by SNMP");
constexpr Family kZyxelMGS3520 = model("ZyXEL MGS3520-28x", "ZYXEL MGS3520-28x by SNMP");
constexpr Family kZyxelXGS4728F = model("ZyXEL XGS-4728F", "ZYXEL XGS-4728F by SNMP");
constexpr Family kProStarMPPT =
    model("Morningstar ProStar MPPT", "Morningstar ProStar MPPT by SNMP");
constexpr Family kProStarPWM = model("Morningstar ProStar PWM", "Morningstar ProStar PWM by SNMP");
constexpr Family kSunSaverMPPT =
    model("Morningstar SunSaver MPPT", "Morningstar SunSaver MPPT by SNMP");
constexpr Family kSureSine = model("Morningstar SureSine", "Morningstar SureSine by SNMP");
constexpr Family kTriStarMPPT600V =
    model("Morningstar TriStar MPPT 600V", "Morningstar TriStar MPPT 600V by SNMP");
constexpr Family kTriStarMPPT =
    model("Morningstar TriStar MPPT", "Morningstar TriStar MPPT by SNMP");
constexpr Family kTriStarPWM = model("Morningstar TriStar PWM", "Morningstar TriStar PWM by SNMP");
constexpr Family kZyxel{
    .name = "ZyXEL",
    .iface = Snmp,
    .instead =
        "the ZYXEL ... by SNMP template of the model where there is one, else a template "
        "of your own"};
constexpr Family kMorningstar{
    .name = "Morningstar",
    .iface = Snmp,
    .instead =
        "the Morningstar ... by SNMP template of the model where there is one, else a "
        "template of your own"};
constexpr Family kWindowsAgent{.name = "Windows",
                               .iface = Agent,
                               .template70 = "Windows by Zabbix agent",
                               .template60 = "Windows by Zabbix agent",
                               .ping70 = true,
                               .ping60 = true};
constexpr Family kLinuxAgent{.name = "Linux",
                             .iface = Agent,
                             .template70 = "Linux by Zabbix agent",
                             .template60 = "Linux by Zabbix agent",
                             .ping70 = true,
                             .ping60 = true};

constexpr std::string_view kCisco = "1.3.6.1.4.1.9";
constexpr std::string_view kFortinet = "1.3.6.1.4.1.12356";
constexpr std::string_view kHPE = "1.3.6.1.4.1.232";
constexpr std::string_view kDellServer = "1.3.6.1.4.1.674.10892";
constexpr std::string_view kZyxelOid = "1.3.6.1.4.1.890";
constexpr std::string_view kMorningstarOid = "1.3.6.1.4.1.33333";
constexpr std::string_view kBsnmpdOid = "1.3.6.1.4.1.12325";

// The table. Rows of one enterprise go from the most specific to the least; a
// node whose sysObjectID names an enterprise is decided by the sysObjectID
// rows alone (see findFamily).
constexpr FamilyMatch kTable[] = {
    // sysObjectID enterprises and prefixes (1.3.6.1.4.1.N).
    // Cisco: UCS fabric interconnects and Nexus switches run NX-OS, whose
    // sysObjectIDs sit under 9.12.3.1.3 whatever the machine type says.
    {kCisco, "", "ucs-fi", "", &kCiscoUCSManager},
    {kCisco, "", "ucs 6", "", &kCiscoUCSManager},
    {kCisco, "", "fabric interconnect", "", &kCiscoUCSManager},
    {kCisco, "", "nexus", "", &kCiscoNexus},
    {kCisco, "", "n9k", "", &kCiscoNexus},
    {kCisco, "", "n7k", "", &kCiscoNexus},
    {kCisco, "", "n5k", "", &kCiscoNexus},
    {kCisco, "", "n3k", "", &kCiscoNexus},
    {kCisco, "", "firepower", "", &kCiscoFTD},
    {kCisco, "", "threat defense", "", &kCiscoFTD},
    {kCisco, "", "ftd", "", &kCiscoFTD},
    {kCisco, "", "ftdv", "", &kCiscoFTD},
    {kCisco, "", "asa", "", &kCiscoASA},
    {kCisco, "", "asav", "", &kCiscoASA},
    {kCisco, "", "ucs", "", &kCiscoUCS},
    {"1.3.6.1.4.1.9.12.3.1.3", "", "", "", &kCiscoNexus},
    {kCisco, "", "", "", &kCiscoIOS},
    {"1.3.6.1.4.1.29671", "", "", "", &kCiscoMeraki},
    {"1.3.6.1.4.1.2636", "", "mx", "", &kJuniperMX},
    {"1.3.6.1.4.1.2636", "", "", "", &kJuniper},
    {"1.3.6.1.4.1.30065", "", "", "", &kArista},
    {"1.3.6.1.4.1.11.2.3.7.11", "", "", "", &kHPSwitch},
    {"1.3.6.1.4.1.11", "", "procurve", "", &kHPSwitch},
    {"1.3.6.1.4.1.11", "", "comware", "", &kComware},
    {"1.3.6.1.4.1.25506", "", "", "", &kComware},
    {"1.3.6.1.4.1.47196", "", "", "", &kArubaCX},
    {"1.3.6.1.4.1.14823", "", "", "", &kArubaWireless},
    {"1.3.6.1.4.1.25461", "", "", "", &kPaloAlto},
    {"1.3.6.1.4.1.12356.101", "", "", "", &kFortiGate},
    {"1.3.6.1.4.1.12356.106", "", "", "", &kFortiSwitch},
    {"1.3.6.1.4.1.12356.120", "", "", "", &kFortiAP},
    {kFortinet, "", "", "", &kFortinetOther},
    {"1.3.6.1.4.1.2620", "", "", "", &kCheckPoint},
    {"1.3.6.1.4.1.3375", "", "", "", &kF5},
    {"1.3.6.1.4.1.311", "", "", "", &kWindowsSnmp},
    {"1.3.6.1.4.1.8072", "", "", "", &kLinuxSnmp},
    {"1.3.6.1.4.1.2021", "", "", "", &kLinuxSnmp},
    {"1.3.6.1.4.1.6876", "", "", "", &kVMware},
    {"1.3.6.1.4.1.318.1.3.4", "", "", "", &kAPCPDU},
    {"1.3.6.1.4.1.318", "", "", "", &kAPC},
    {kDellServer, "", "r660", "", &kPowerEdgeR660},
    {kDellServer, "", "r720", "", &kPowerEdgeR720},
    {kDellServer, "", "r740", "", &kPowerEdgeR740},
    {kDellServer, "", "r750", "", &kPowerEdgeR750},
    {kDellServer, "", "r820", "", &kPowerEdgeR820},
    {kDellServer, "", "r840", "", &kPowerEdgeR840},
    {kDellServer, "", "", "", &kIDRAC},
    {"1.3.6.1.4.1.674", "", "idrac", "", &kIDRAC},
    {"1.3.6.1.4.1.6027", "", "", "", &kDellNetworking},
    {kHPE, "", "bl460", "", &kProLiantBL460},
    {kHPE, "", "bl920", "", &kProLiantBL920},
    {kHPE, "", "dl360", "", &kProLiantDL360},
    {kHPE, "", "dl380", "", &kProLiantDL380},
    {kHPE, "", "", "", &kILO},
    {"1.3.6.1.4.1.789", "", "", "", &kNetApp},
    {"1.3.6.1.4.1.2.3.51", "", "", "", &kIBMIMM},
    // H3C devices of the Huawei-3Com years answer under Huawei's enterprise.
    {"1.3.6.1.4.1.2011", "h3c", "", "", &kComware},
    {"1.3.6.1.4.1.2011", "", "comware", "", &kComware},
    {"1.3.6.1.4.1.2011", "", "", "", &kHuaweiVRP},
    {"1.3.6.1.4.1.34774", "", "dorado", "", &kHuaweiDorado},
    {"1.3.6.1.4.1.34774", "", "", "", &kHuaweiOceanStor},
    {"1.3.6.1.4.1.1916", "", "", "", &kExtreme},
    {"1.3.6.1.4.1.14988", "", "", "", &kMikroTik},
    {"1.3.6.1.4.1.1588", "", "", "", &kBrocadeFC},
    {"1.3.6.1.4.1.1991", "", "", "", &kFoundry},
    {"1.3.6.1.4.1.4526", "", "", "", &kNetgear},
    {"1.3.6.1.4.1.171.10.97", "", "", "", &kDLinkDES7200},
    {"1.3.6.1.4.1.171", "", "des-72", "", &kDLinkDES7200},
    {"1.3.6.1.4.1.171", "", "", "", &kDLink},
    {"1.3.6.1.4.1.11863", "", "", "", &kTPLink},
    {"1.3.6.1.4.1.6527", "", "", "", &kNokia},
    {"1.3.6.1.4.1.41112", "", "", "", &kUbiquiti},
    {"1.3.6.1.4.1.10002", "", "", "", &kUbiquiti},
    {"1.3.6.1.4.1.6141", "", "", "", &kCiena},
    {"1.3.6.1.4.1.10222", "", "", "", &kInfiniband},
    {"1.3.6.1.4.1.11256", "", "", "", &kStormshield},
    {kBsnmpdOid, "", "opnsense", "", &kOPNsense},
    {kBsnmpdOid, "opnsense", "", "", &kOPNsense},
    {kBsnmpdOid, "", "pfsense", "", &kPfSense},
    {kBsnmpdOid, "pfsense", "", "", &kPfSense},
    {kBsnmpdOid, "netgate", "", "", &kPfSense},
    {kBsnmpdOid, "", "", "", &kBsnmpd},
    {"1.3.6.1.4.1.3495", "", "", "", &kSquid},
    {"1.3.6.1.4.1.21317", "", "", "", &kSupermicro},
    {"1.3.6.1.4.1.27514", "", "", "", &kQTech},
    {"1.3.6.1.4.1.33049", "", "", "", &kMellanox},
    {"1.3.6.1.4.1.50536", "", "", "", &kTrueNAS},
    // ZyXEL and Morningstar by model: a longer model name before its prefix.
    {kZyxelOid, "", "aam1212-51", "", &kZyxelAAM1212},
    {kZyxelOid, "", "ies-612", "", &kZyxelAAM1212},
    {kZyxelOid, "", "es3500-8pd", "", &kZyxelES3500},
    {kZyxelOid, "", "gs-4012f", "", &kZyxelGS4012F},
    {kZyxelOid, "", "ies-500", "", &kZyxelIES500x},
    {kZyxelOid, "", "ies-6000", "", &kZyxelIES6000},
    {kZyxelOid, "", "ies1248-51", "", &kZyxelIES1248},
    {kZyxelOid, "", "mes-3528", "", &kZyxelMES3528},
    {kZyxelOid, "", "mes3500-10", "", &kZyxelMES3500_10},
    {kZyxelOid, "", "mes3500-24s", "", &kZyxelMES3500_24S},
    {kZyxelOid, "", "mes3500-24", "", &kZyxelMES3500_24},
    {kZyxelOid, "", "mgs-3712f", "", &kZyxelMGS3712F},
    {kZyxelOid, "", "mgs-3712", "", &kZyxelMGS3712},
    {kZyxelOid, "", "mgs3520-28", "", &kZyxelMGS3520},
    {kZyxelOid, "", "xgs-4728f", "", &kZyxelXGS4728F},
    {kZyxelOid, "", "", "", &kZyxel},
    {kMorningstarOid, "", "prostar mppt", "", &kProStarMPPT},
    {kMorningstarOid, "", "prostar pwm", "", &kProStarPWM},
    {kMorningstarOid, "", "sunsaver mppt", "", &kSunSaverMPPT},
    {kMorningstarOid, "", "suresine", "", &kSureSine},
    {kMorningstarOid, "", "tristar mppt 600v", "", &kTriStarMPPT600V},
    {kMorningstarOid, "", "tristar mppt", "", &kTriStarMPPT},
    {kMorningstarOid, "", "tristar pwm", "", &kTriStarPWM},
    {kMorningstarOid, "", "", "", &kMorningstar},
    // Machine type and vendor texts, for nodes without a known sysObjectID.
    {"", "meraki", "", "", &kCiscoMeraki},
    {"", "", "meraki", "", &kCiscoMeraki},
    {"", "cisco", "ucs-fi", "", &kCiscoUCSManager},
    {"", "cisco", "ucs 6", "", &kCiscoUCSManager},
    {"", "cisco", "fabric interconnect", "", &kCiscoUCSManager},
    {"", "cisco", "nexus", "", &kCiscoNexus},
    {"", "cisco", "n9k", "", &kCiscoNexus},
    {"", "cisco", "n7k", "", &kCiscoNexus},
    {"", "cisco", "n5k", "", &kCiscoNexus},
    {"", "cisco", "n3k", "", &kCiscoNexus},
    {"", "cisco", "firepower", "", &kCiscoFTD},
    {"", "cisco", "threat defense", "", &kCiscoFTD},
    {"", "cisco", "ftd", "", &kCiscoFTD},
    {"", "cisco", "ftdv", "", &kCiscoFTD},
    {"", "cisco", "asa", "", &kCiscoASA},
    {"", "cisco", "asav", "", &kCiscoASA},
    {"", "cisco", "ucs", "", &kCiscoUCS},
    {"", "cisco", "", "", &kCiscoIOS},
    {"", "juniper", "mx", "", &kJuniperMX},
    {"", "juniper", "", "", &kJuniper},
    {"", "arista", "", "", &kArista},
    {"", "h3c", "", "", &kComware},
    {"", "", "comware", "", &kComware},
    {"", "aruba", "cx", "", &kArubaCX},
    {"", "aruba", "", "", &kArubaWireless},
    {"", "palo alto", "", "", &kPaloAlto},
    {"", "", "pan-os", "", &kPaloAlto},
    {"", "", "fortiswitch", "", &kFortiSwitch},
    {"", "", "fortiap", "", &kFortiAP},
    {"", "fortinet", "", "", &kFortiGate},
    {"", "", "fortigate", "", &kFortiGate},
    {"", "check point", "", "", &kCheckPoint},
    {"", "f5", "", "", &kF5},
    {"", "", "big-ip", "", &kF5},
    {"", "vmware", "", "", &kVMware},
    {"", "", "esxi", "", &kVMware},
    {"", "apc", "pdu", "", &kAPCPDU},
    {"", "american power conversion", "pdu", "", &kAPCPDU},
    {"", "apc", "", "", &kAPC},
    {"", "american power conversion", "", "", &kAPC},
    {"", "", "smart-ups", "", &kAPC},
    {"", "dell", "r660", "", &kPowerEdgeR660},
    {"", "dell", "r720", "", &kPowerEdgeR720},
    {"", "dell", "r740", "", &kPowerEdgeR740},
    {"", "dell", "r750", "", &kPowerEdgeR750},
    {"", "dell", "r820", "", &kPowerEdgeR820},
    {"", "dell", "r840", "", &kPowerEdgeR840},
    {"", "", "idrac", "", &kIDRAC},
    {"", "", "bl460", "", &kProLiantBL460},
    {"", "", "bl920", "", &kProLiantBL920},
    {"", "", "dl360", "", &kProLiantDL360},
    {"", "", "dl380", "", &kProLiantDL380},
    {"", "", "proliant", "", &kILO},
    {"", "", "ilo", "", &kILO},
    {"", "netapp", "", "", &kNetApp},
    {"", "", "procurve", "", &kHPSwitch},
    {"", "", "oceanstor", "", &kHuaweiOceanStor},
    {"", "huawei", "", "", &kHuaweiVRP},
    {"", "extreme", "", "", &kExtreme},
    {"", "mikrotik", "", "", &kMikroTik},
    {"", "", "routeros", "", &kMikroTik},
    {"", "", "icx", "", &kFoundry},
    {"", "netgear", "", "", &kNetgear},
    {"", "d-link", "", "", &kDLink},
    {"", "tp-link", "", "", &kTPLink},
    {"", "", "timos", "", &kNokia},
    {"", "ubiquiti", "", "", &kUbiquiti},
    {"", "ubnt", "", "", &kUbiquiti},
    {"", "mellanox", "", "", &kMellanox},
    {"", "", "windows", "", &kWindowsSnmp},
    {"", "", "windows", "", &kWindowsAgent},
    {"", "windows", "", "", &kWindowsSnmp},
    {"", "windows", "", "", &kWindowsAgent},
    {"", "microsoft", "", "", &kWindowsSnmp},
    {"", "microsoft", "", "", &kWindowsAgent},
    {"", "", "linux", "", &kLinuxSnmp},
    {"", "", "linux", "", &kLinuxAgent},
    {"", "net-snmp", "", "", &kLinuxSnmp},
    {"", "linux", "", "", &kLinuxSnmp},
    {"", "linux", "", "", &kLinuxAgent},
    // Poll methods: WMI polls Windows only.
    {"", "", "", "wmi", &kWindowsAgent},
};

constexpr std::string_view kEnterprises = "1.3.6.1.4.1.";

// findFamily stops at the first text row of a node the sysObjectID decides.
constexpr bool oidRowsFirst() {
  bool text = false;
  for (const auto& m : kTable) {
    if (m.oid.empty()) text = true;
    if (text && !m.oid.empty()) return false;
  }
  return true;
}
static_assert(oidRowsFirst(), "a sysObjectID row after a text row");

constexpr VersionRules kVersionRules[] = {
    {Version::V70, true, true},
    {Version::V60, false, false},
};

bool letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view dropDot(std::string_view s) {
  return s.starts_with('.') ? s.substr(1) : s;
}

}  // namespace

std::string_view versionText(Version v) {
  return v == Version::V70 ? "7.0" : "6.0";
}

const VersionRules& versionRules(Version v) {
  for (const VersionRules& r : kVersionRules) {
    if (r.version == v) return r;
  }
  return kVersionRules[0];
}

bool oidText(std::string_view s) {
  if (s.starts_with('.')) s.remove_prefix(1);
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      if (s[i + 1] == '.') return false;
    } else if (s[i] < '0' || s[i] > '9') {
      return false;
    }
  }
  return true;
}

bool oidUnder(std::string_view oid, std::string_view prefix) {
  oid = dropDot(oid);
  prefix = dropDot(prefix);
  if (prefix.empty() || !oid.starts_with(prefix)) return false;
  return oid.size() == prefix.size() || oid[prefix.size()] == '.';
}

bool hasWord(std::string_view text, std::string_view word) {
  if (word.empty() || text.size() < word.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (!base::asciiEqualFold(text.substr(i, word.size()), word)) continue;
    if (i > 0 && letter(text[i - 1]) && letter(word.front())) continue;
    size_t end = i + word.size();
    if (end < text.size() && letter(text[end]) && letter(word.back())) continue;
    return true;
  }
  return false;
}

std::span<const FamilyMatch> familyTable() {
  return kTable;
}

bool matches(const FamilyMatch& m, const NodeSignals& node) {
  if (!m.oid.empty() && !oidUnder(node.sysObjectID, m.oid)) return false;
  if (!m.vendor.empty() && !hasWord(node.vendor, m.vendor)) return false;
  if (!m.machine.empty() && !hasWord(node.machineType, m.machine)) return false;
  if (!m.poll.empty() && !base::asciiEqualFold(node.pollMethod, m.poll)) return false;
  return true;
}

std::string_view enterpriseOf(std::string_view sysObjectID) {
  if (!oidText(sysObjectID)) return {};
  sysObjectID = dropDot(sysObjectID);
  if (!sysObjectID.starts_with(kEnterprises)) return {};
  std::string_view n = sysObjectID.substr(kEnterprises.size());
  return n.substr(0, n.find('.'));
}

const Family* findFamily(const NodeSignals& node, InterfaceKind iface) {
  // An SNMP node whose sysObjectID names an enterprise is what that
  // enterprise's rows say, or none: vendor words never overrule it.
  const bool byOid = iface == Snmp && !enterpriseOf(node.sysObjectID).empty();
  for (const auto& m : kTable) {
    if (byOid && m.oid.empty()) break;
    if (m.family->iface == iface && matches(m, node)) return m.family;
  }
  return nullptr;
}

VMwareRole vmwareRole(const NodeSignals& node) {
  if (oidUnder(node.sysObjectID, "1.3.6.1.4.1.6876.4.3") || hasWord(node.machineType, "vCenter") ||
      hasWord(node.machineType, "VCSA"))
    return VMwareRole::VCenter;
  if (oidUnder(node.sysObjectID, "1.3.6.1.4.1.6876.4.1") || hasWord(node.machineType, "ESXi") ||
      hasWord(node.machineType, "ESX"))
    return VMwareRole::Esxi;
  return VMwareRole::None;
}

std::string_view templateOf(const Family& f, Version v) {
  return v == Version::V70 ? f.template70 : f.template60;
}

bool addsPing(const Family& f, Version v) {
  return v == Version::V70 ? f.ping70 : f.ping60;
}

bool pingsItself(std::string_view name, Version v) {
  // Both fallbacks poll icmpping (and icmppingloss, icmppingsec) themselves.
  if (base::asciiEqualFold(name, kNetworkFallback) || base::asciiEqualFold(name, kGenericFallback))
    return true;
  for (const auto& m : kTable) {
    const Family& f = *m.family;
    if (!templateOf(f, v).empty() && !addsPing(f, v) &&
        base::asciiEqualFold(templateOf(f, v), name))
      return true;
  }
  return false;
}

std::vector<std::string> templateNames(Version v) {
  std::vector<std::string> names = {std::string(kPingTemplate), std::string(kNetworkFallback),
                                    std::string(kGenericFallback)};
  for (const auto& m : kTable) {
    if (!templateOf(*m.family, v).empty()) names.emplace_back(templateOf(*m.family, v));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace zabbix
