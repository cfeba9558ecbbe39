/*
 * Decides which template fits a node, from its sysObjectID, machine type, vendor and poll method.
 * Constant family records hold a template name for each version, or advice where there is none,
 * and the rows of a constant table point at them. findFamily walks the table from the top and
 * takes the first row that fits, so the order of the rows is part of the logic. The lookups at the
 * end use the same table the other way, from template names to what is known of them. Nothing here
 * changes at run time, and a returned family lives as long as the program.
 */
#include "zabbix/families.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"

namespace zabbix {
namespace {

using enum InterfaceKind;

// The families. A template that already polls icmpping must not get
// "ICMP Ping" beside it: 7.0 refuses the import, 6.0 doubles the items. The
// templates' own icmpping items decide addsPing. Each family's templates are
// {7.0's, 6.0's}, in Version's order.
constexpr Family kCiscoIOS{
    .name = "Cisco IOS",
    .iface = Snmp,
    .templates = {{.name = "Cisco IOS by SNMP"}, {.name = "Cisco IOS by SNMP"}}};
// The template is named for the 9000 series, but the rows for n3k, n5k and n7k and the NX-OS
// sysObjectID subtree lead here too, so those nodes get it as well.
constexpr Family kCiscoNexus{.name = "Cisco Nexus",
                             .iface = Snmp,
                             .templates = {{.name = "Cisco Nexus 9000 Series by SNMP"},
                                           {.name = "Cisco Nexus 9000 Series by SNMP"}}};
// addsPing = true says that the template has no icmpping item of its own and needs "ICMP Ping"
// beside it. Left out, it is false, which for a named template means that it pings by itself. The
// flag has to follow the template's real items: a wrong false leaves the host without a ping item,
// and a wrong true causes the clash described above.
constexpr Family kCiscoASA{.name = "Cisco ASA",
                           .iface = Snmp,
                           .templates = {{.name = "Cisco ASAv by SNMP", .addsPing = true},
                                         {.name = "Cisco ASAv by SNMP", .addsPing = true}}};
// Firepower Threat Defense answers SNMP from its ASA engine: the ASA MIBs.
constexpr Family kCiscoFTD{.name = "Cisco Firepower Threat Defense",
                           .iface = Snmp,
                           .templates = {{.name = "Cisco ASAv by SNMP", .addsPing = true},
                                         {.name = "Cisco ASAv by SNMP", .addsPing = true}}};
constexpr Family kCiscoUCS{
    .name = "Cisco UCS",
    .iface = Snmp,
    .templates = {{.name = "Cisco UCS by SNMP"}, {.name = "Cisco UCS by SNMP"}}};
// The three machine words that lead here stand in the table before the plain "ucs" row. "Cisco UCS
// 6248" holds both "ucs 6" and "ucs", so with the order reversed a fabric interconnect would be
// taken for a UCS server.
constexpr Family kCiscoUCSManager{
    .name = "Cisco UCS fabric interconnect",
    .iface = Snmp,
    .templates = {{.name = "Cisco UCS Manager by SNMP", .addsPing = true},
                  {.name = "Cisco UCS Manager by SNMP", .addsPing = true}}};
// A family without templates is still a match. Both names stay empty, so templateOf returns an
// empty view and the advice in instead is what remains, yet findFamily returns the family and
// stops. That keeps a node with vendor "Cisco" and machine type "Meraki MX" from running on to the
// general Cisco row and getting an IOS template.
constexpr Family kCiscoMeraki{
    .name = "Cisco Meraki",
    .iface = Snmp,
    .instead =
        "no SNMP template: Cisco Meraki organization by HTTP on one host for the "
        "organization (dashboard API), which discovers its devices"};
constexpr Family kJuniper{.name = "Juniper",
                          .iface = Snmp,
                          .templates = {{.name = "Juniper by SNMP"}, {.name = "Juniper by SNMP"}}};
// The two versions name different templates: 7.0 has one for the MX, 6.0 falls back to the general
// Juniper one. A template name is therefore only meaningful together with its version.
constexpr Family kJuniperMX{
    .name = "Juniper MX",
    .iface = Snmp,
    .templates = {{.name = "Juniper MX by SNMP"}, {.name = "Juniper by SNMP"}}};
constexpr Family kArista{.name = "Arista",
                         .iface = Snmp,
                         .templates = {{.name = "Arista by SNMP"}, {.name = "Arista by SNMP"}}};
constexpr Family kHPSwitch{.name = "HP switch",
                           .iface = Snmp,
                           .templates = {{.name = "HP Enterprise Switch by SNMP"},
                                         {.name = "HP Enterprise Switch by SNMP"}}};
constexpr Family kComware{
    .name = "HP Comware / H3C",
    .iface = Snmp,
    .templates = {{.name = "HP Comware HH3C by SNMP"}, {.name = "HP Comware HH3C by SNMP"}}};
// The empty second entry says that 6.0 has no template. In 7.0 this family has both a template and
// an instead text, so a filled instead does not mean that the template is missing; test templateOf
// for the version in hand.
constexpr Family kArubaCX{
    .name = "Aruba CX",
    .iface = Snmp,
    .templates = {{.name = "Aruba CX 8300s by SNMP"}, {}},
    .instead = "Aruba CX 8300s by SNMP in Zabbix 7.0, or a template of your own"};
// By sysObjectID the two Aruba families are told apart by their enterprise, 47196 or 14823. By
// vendor text, a machine type with the word "cx" makes a node Aruba CX, and any other Aruba node
// ends here, which is why the "cx" row comes first.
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
// By sysObjectID only the 12356.101 subtree leads here. Without one, the vendor word "fortinet" is
// enough, so the text rows for FortiSwitch and FortiAP must stay above that row or their nodes
// would get this template in 7.0.
constexpr Family kFortiGate{.name = "FortiGate",
                            .iface = Snmp,
                            .templates = {{.name = "FortiGate by SNMP"}, {}},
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
// Only the bare Fortinet enterprise row leads here, after the rows for 101, 106 and 120. The
// comparison is by whole numbers, so 12356.1010 is not under 12356.101 and ends here.
constexpr Family kFortinetOther{
    .name = "Fortinet (not FortiGate)",
    .iface = Snmp,
    .instead =
        "no stock template (FortiGate by SNMP polls FortiGate's MIB only): a community "
        "template for the product, or one of your own"};
constexpr Family kCheckPoint{
    .name = "Check Point",
    .iface = Snmp,
    .templates = {{.name = "Check Point Next Generation Firewall by SNMP"}, {}},
    .instead =
        "Check Point Next Generation Firewall by SNMP in Zabbix "
        "7.0, or a community template"};
constexpr Family kF5{.name = "F5 BIG-IP",
                     .iface = Snmp,
                     .templates = {{.name = "F5 Big-IP by SNMP", .addsPing = true},
                                   {.name = "F5 Big-IP by SNMP", .addsPing = true}}};
constexpr Family kWindowsSnmp{
    .name = "Windows",
    .iface = Snmp,
    .templates = {{.name = "Windows by SNMP"}, {.name = "Windows by SNMP"}}};
constexpr Family kLinuxSnmp{.name = "Linux",
                            .iface = Snmp,
                            .templates = {{.name = "Linux by SNMP"}, {.name = "Linux by SNMP"}}};
// Hosts and vCenters share this family, since neither gets a template of its own. Code that has to
// tell them apart asks vmwareRole.
constexpr Family kVMware{
    .name = "VMware",
    .iface = Snmp,
    .instead =
        "the VMware template on one host for the vCenter (macros {$VMWARE.URL}, "
        "{$VMWARE.USERNAME}, {$VMWARE.PASSWORD}); it discovers the ESXi hosts and their "
        "guests"};
constexpr Family kAPC{.name = "APC UPS",
                      .iface = Snmp,
                      .templates = {{.name = "APC UPS by SNMP", .addsPing = true},
                                    {.name = "APC UPS by SNMP", .addsPing = true}}};
// APC UPS by SNMP polls the UPS subtree (318.1.1.1): nothing of a rack PDU.
constexpr Family kAPCPDU{
    .name = "APC rack PDU",
    .iface = Snmp,
    .instead =
        "no stock template (APC UPS by SNMP polls the UPS MIB only): a community APC "
        "rack PDU template, or one of your own"};
// The same template name carries different flags: in 7.0 the template needs "ICMP Ping" beside it,
// in 6.0 it pings by itself. This is why addsPing belongs to each version's template and not to
// the family.
constexpr Family kIDRAC{.name = "Dell iDRAC",
                        .iface = Snmp,
                        .templates = {{.name = "Dell iDRAC by SNMP", .addsPing = true},
                                      {.name = "Dell iDRAC by SNMP"}}};
// For 6.0 the model falls back to the iDRAC template, and the flag changes with it, to the false
// that kIDRAC has for 6.0. Families that share a template in one version must agree on its flag
// there, because pingsItself looks templates up by name and takes one pinging row as proof. The
// R750 below follows the same pattern.
constexpr Family kPowerEdgeR660{
    .name = "Dell PowerEdge R660",
    .iface = Snmp,
    .templates = {{.name = "DELL PowerEdge R660 by SNMP", .addsPing = true},
                  {.name = "Dell iDRAC by SNMP"}}};
constexpr Family kPowerEdgeR720{
    .name = "Dell PowerEdge R720",
    .iface = Snmp,
    .templates = {{.name = "DELL PowerEdge R720 by SNMP", .addsPing = true},
                  {.name = "DELL PowerEdge R720 by SNMP", .addsPing = true}}};
constexpr Family kPowerEdgeR740{
    .name = "Dell PowerEdge R740",
    .iface = Snmp,
    .templates = {{.name = "DELL PowerEdge R740 by SNMP", .addsPing = true},
                  {.name = "DELL PowerEdge R740 by SNMP", .addsPing = true}}};
constexpr Family kPowerEdgeR750{
    .name = "Dell PowerEdge R750",
    .iface = Snmp,
    .templates = {{.name = "DELL PowerEdge R750 by SNMP", .addsPing = true},
                  {.name = "Dell iDRAC by SNMP"}}};
constexpr Family kPowerEdgeR820{
    .name = "Dell PowerEdge R820",
    .iface = Snmp,
    .templates = {{.name = "DELL PowerEdge R820 by SNMP", .addsPing = true},
                  {.name = "DELL PowerEdge R820 by SNMP", .addsPing = true}}};
constexpr Family kPowerEdgeR840{
    .name = "Dell PowerEdge R840",
    .iface = Snmp,
    .templates = {{.name = "DELL PowerEdge R840 by SNMP", .addsPing = true},
                  {.name = "DELL PowerEdge R840 by SNMP", .addsPing = true}}};
constexpr Family kDellNetworking{.name = "Dell networking",
                                 .iface = Snmp,
                                 .templates = {{.name = "Dell Force S-Series by SNMP"},
                                               {.name = "Dell Force S-Series by SNMP"}}};
// The general HPE family, behind the rows for single models. The text row "ilo" matches "iLO 5"
// and "iLO5", because a digit may follow a word, but not "silo", where a letter precedes it.
constexpr Family kILO{.name = "HPE server (iLO)",
                      .iface = Snmp,
                      .templates = {{.name = "HP iLO by SNMP"}, {.name = "HP iLO by SNMP"}}};
// The model rows must stay above the general ones. "ProLiant DL360 Gen10" holds both "dl360" and
// "proliant", and the second would give it the iLO template, with the opposite ping flag.
constexpr Family kProLiantBL460{
    .name = "HPE ProLiant BL460",
    .iface = Snmp,
    .templates = {{.name = "HPE ProLiant BL460 by SNMP", .addsPing = true},
                  {.name = "HPE ProLiant BL460 by SNMP", .addsPing = true}}};
constexpr Family kProLiantBL920{
    .name = "HPE ProLiant BL920",
    .iface = Snmp,
    .templates = {{.name = "HPE ProLiant BL920 by SNMP", .addsPing = true},
                  {.name = "HPE ProLiant BL920 by SNMP", .addsPing = true}}};
constexpr Family kProLiantDL360{
    .name = "HPE ProLiant DL360",
    .iface = Snmp,
    .templates = {{.name = "HPE ProLiant DL360 by SNMP", .addsPing = true},
                  {.name = "HPE ProLiant DL360 by SNMP", .addsPing = true}}};
constexpr Family kProLiantDL380{
    .name = "HPE ProLiant DL380",
    .iface = Snmp,
    .templates = {{.name = "HPE ProLiant DL380 by SNMP", .addsPing = true},
                  {.name = "HPE ProLiant DL380 by SNMP", .addsPing = true}}};
constexpr Family kNetApp{
    .name = "NetApp",
    .iface = Snmp,
    .templates = {{.name = "NetApp FAS3220 by SNMP"}, {.name = "NetApp FAS3220 by SNMP"}}};
constexpr Family kIBMIMM{.name = "IBM IMM",
                         .iface = Snmp,
                         .templates = {{.name = "IBM IMM by SNMP"}, {.name = "IBM IMM by SNMP"}}};
constexpr Family kHuaweiVRP{
    .name = "Huawei VRP",
    .iface = Snmp,
    .templates = {{.name = "Huawei VRP by SNMP"}, {.name = "Huawei VRP by SNMP"}}};
// Among the text rows "oceanstor" comes before the vendor "huawei". A storage system carries both
// words, and the vendor row alone would make it a VRP network device.
constexpr Family kHuaweiOceanStor{.name = "Huawei OceanStor",
                                  .iface = Snmp,
                                  .templates = {{.name = "Huawei OceanStor 5300 V5 by SNMP"},
                                                {.name = "Huawei OceanStor 5300 V5 by SNMP"}}};
constexpr Family kHuaweiDorado{
    .name = "Huawei OceanStor Dorado",
    .iface = Snmp,
    .templates = {{.name = "Huawei OceanStor Dorado by SNMP"}, {}},
    .instead = "Huawei OceanStor Dorado by SNMP in Zabbix 7.0, or a template of your own"};
constexpr Family kExtreme{
    .name = "Extreme EXOS",
    .iface = Snmp,
    .templates = {{.name = "Extreme EXOS by SNMP"}, {.name = "Extreme EXOS by SNMP"}}};
constexpr Family kMikroTik{
    .name = "MikroTik",
    .iface = Snmp,
    .templates = {{.name = "Mikrotik by SNMP"}, {.name = "Mikrotik by SNMP"}}};
constexpr Family kBrocadeFC{
    .name = "Brocade FC",
    .iface = Snmp,
    .templates = {{.name = "Brocade FC by SNMP"}, {.name = "Brocade FC by SNMP"}}};
constexpr Family kFoundry{.name = "Ruckus ICX / Brocade FastIron",
                          .iface = Snmp,
                          .templates = {{.name = "Brocade_Foundry Stackable by SNMP"},
                                        {.name = "Brocade_Foundry Stackable by SNMP"}}};
constexpr Family kNetgear{
    .name = "Netgear",
    .iface = Snmp,
    .templates = {{.name = "Netgear Fastpath by SNMP"}, {.name = "Netgear Fastpath by SNMP"}}};
// Two sysObjectID rows lead here: the 171.10.97 subtree, and the machine word "des-72" anywhere
// else under enterprise 171. The word is cut short on purpose of matching a series: a digit may
// follow it, so "DES-7206" and "DES-7210" both fit.
constexpr Family kDLinkDES7200{
    .name = "D-Link DES-7200",
    .iface = Snmp,
    .templates = {{.name = "D-Link DES 7200 by SNMP"}, {.name = "D-Link DES 7200 by SNMP"}}};
constexpr Family kDLink{.name = "D-Link",
                        .iface = Snmp,
                        .templates = {{.name = "D-Link DES_DGS Switch by SNMP"},
                                      {.name = "D-Link DES_DGS Switch by SNMP"}}};
constexpr Family kTPLink{.name = "TP-Link",
                         .iface = Snmp,
                         .templates = {{.name = "TP-LINK by SNMP"}, {.name = "TP-LINK by SNMP"}}};
constexpr Family kNokia{.name = "Nokia / Alcatel-Lucent TiMOS",
                        .iface = Snmp,
                        .templates = {{.name = "Alcatel Timetra TiMOS by SNMP"},
                                      {.name = "Alcatel Timetra TiMOS by SNMP"}}};
constexpr Family kUbiquiti{
    .name = "Ubiquiti",
    .iface = Snmp,
    .templates = {{.name = "Ubiquiti AirOS by SNMP"}, {.name = "Ubiquiti AirOS by SNMP"}}};
constexpr Family kCiena{.name = "Ciena",
                        .iface = Snmp,
                        .templates = {{.name = "Ciena 3906 by SNMP"}, {}},
                        .instead = "Ciena 3906 by SNMP in Zabbix 7.0, or a template of your own"};
constexpr Family kInfiniband{.name = "Intel / QLogic InfiniBand",
                             .iface = Snmp,
                             .templates = {{.name = "Intel_Qlogic Infiniband by SNMP"},
                                           {.name = "Intel_Qlogic Infiniband by SNMP"}}};
constexpr Family kStormshield{
    .name = "Stormshield",
    .iface = Snmp,
    .templates = {{.name = "Stormshield SNS by SNMP"}, {}},
    .instead = "Stormshield SNS by SNMP in Zabbix 7.0, or a community template"};
// OPNsense and pfSense answer under the same enterprise, so the number alone cannot choose between
// them. The rows look for the product's word in the machine type and then in the vendor, and both
// families depend on standing above the bare enterprise row.
constexpr Family kOPNsense{.name = "OPNsense",
                           .iface = Snmp,
                           .templates = {{.name = "OPNsense by SNMP", .addsPing = true},
                                         {.name = "OPNsense by SNMP", .addsPing = true}}};
constexpr Family kPfSense{.name = "pfSense",
                          .iface = Snmp,
                          .templates = {{.name = "PFSense by SNMP", .addsPing = true},
                                        {.name = "PFSense by SNMP", .addsPing = true}}};
// The end of the line for enterprise 12325: a node whose machine type and vendor name neither
// product gets advice and no template, instead of a guess between the two.
constexpr Family kBsnmpd{
    .name = "FreeBSD bsnmpd",
    .iface = Snmp,
    .instead =
        "OPNsense by SNMP or PFSense by SNMP when the node is one (their bsnmpd answers "
        "under this enterprise), else a template of your own"};
constexpr Family kSquid{.name = "Squid",
                        .iface = Snmp,
                        .templates = {{.name = "Squid by SNMP", .addsPing = true},
                                      {.name = "Squid by SNMP", .addsPing = true}}};
constexpr Family kSupermicro{
    .name = "Supermicro (ATEN BMC)",
    .iface = Snmp,
    .templates = {{.name = "Supermicro Aten by SNMP"}, {.name = "Supermicro Aten by SNMP"}}};
constexpr Family kQTech{
    .name = "QTech",
    .iface = Snmp,
    .templates = {{.name = "QTech QSW by SNMP"}, {.name = "QTech QSW by SNMP"}}};
constexpr Family kMellanox{
    .name = "Mellanox",
    .iface = Snmp,
    .templates = {{.name = "Mellanox by SNMP"}, {.name = "Mellanox by SNMP"}}};
// One family under two names. Asked about "TrueNAS CORE by SNMP" for 6.0, pingsItself finds no
// such template and answers false, although it answers true for 7.0.
constexpr Family kTrueNAS{
    .name = "TrueNAS",
    .iface = Snmp,
    .templates = {{.name = "TrueNAS CORE by SNMP"}, {.name = "TrueNAS by SNMP"}}};
// ZyXEL and Morningstar have a template per model and none for the family;
// none of those templates pings.
constexpr Family model(std::string_view name, std::string_view tmpl) {
  // Both versions get the same template name and the same flag, so this helper only suits a model
  // whose template is called alike in both and pings in neither. The family keeps views of the two
  // arguments, so pass string literals, which live as long as the constants built from them.
  return {.name = name,
          .iface = Snmp,
          .templates = {{.name = tmpl, .addsPing = true}, {.name = tmpl, .addsPing = true}}};
}
// Two machine words lead here, "aam1212-51" and "ies-612", as the one template names both models.
constexpr Family kZyxelAAM1212 = model("ZyXEL AAM1212-51", "ZYXEL AAM1212-51 IES-612 by SNMP");
constexpr Family kZyxelES3500 = model("ZyXEL ES3500-8PD", "ZYXEL ES3500-8PD by SNMP");
constexpr Family kZyxelGS4012F = model("ZyXEL GS-4012F", "ZYXEL GS-4012F by SNMP");
// The row looks for "ies-500", and a digit may follow, so "IES-5000" and "IES-5005" both fit.
constexpr Family kZyxelIES500x = model("ZyXEL IES-500x", "ZYXEL IES-500x by SNMP");
constexpr Family kZyxelIES6000 = model("ZyXEL IES-6000", "ZYXEL IES-6000 by SNMP");
constexpr Family kZyxelIES1248 = model("ZyXEL IES1248-51", "ZYXEL IES1248-51 by SNMP");
constexpr Family kZyxelMES3528 = model("ZyXEL MES-3528", "ZYXEL MES-3528 by SNMP");
constexpr Family kZyxelMES3500_10 = model("ZyXEL MES3500-10", "ZYXEL MES3500-10 by SNMP");
// "mes3500-24" is also found in "MES3500-24S": the word ends in a digit, so a letter after it is
// no obstacle. The row for the 24S must therefore come first in the table, or this family would
// take its nodes. The same holds for the MGS-3712 and the MGS-3712F below.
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
// "tristar mppt" is also part of "tristar mppt 600v", so the 600V row has to stand before this
// family's row.
constexpr Family kTriStarMPPT =
    model("Morningstar TriStar MPPT", "Morningstar TriStar MPPT by SNMP");
constexpr Family kTriStarPWM = model("Morningstar TriStar PWM", "Morningstar TriStar PWM by SNMP");
// Taken when the enterprise is ZyXEL's but no model word fits. All rows of this vendor require the
// sysObjectID, so a node known only by the vendor text "ZyXEL" does not get here and findFamily
// returns null for it. Morningstar below works the same way.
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
// Shares its display name with kWindowsSnmp but not its interface. The table lists the two in
// pairs with equal conditions, and the interface asked for decides between them, so the order
// within a pair does not matter.
constexpr Family kWindowsAgent{
    .name = "Windows",
    .iface = Agent,
    .templates = {{.name = "Windows by Zabbix agent", .addsPing = true},
                  {.name = "Windows by Zabbix agent", .addsPing = true}}};
// The vendor word "net-snmp" has a row for the SNMP family only, so it does not make an agent node
// a Linux one; "linux" in the vendor or the machine type does.
constexpr Family kLinuxAgent{.name = "Linux",
                             .iface = Agent,
                             .templates = {{.name = "Linux by Zabbix agent", .addsPing = true},
                                           {.name = "Linux by Zabbix agent", .addsPing = true}}};

// These prefixes are written without a closing dot. oidUnder compares up to a whole number, so
// 1.3.6.1.4.1.9 covers 1.3.6.1.4.1.9.1 but not 1.3.6.1.4.1.99.
constexpr std::string_view kCisco = "1.3.6.1.4.1.9";
constexpr std::string_view kFortinet = "1.3.6.1.4.1.12356";
constexpr std::string_view kHPE = "1.3.6.1.4.1.232";
// Narrower than the enterprise 674 itself. A node elsewhere under 674 is matched only if its
// machine type says "idrac"; otherwise no row fits and, as its enterprise is known, the vendor row
// "dell" is not tried either.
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
    {.oid = kCisco, .machine = "ucs-fi", .family = &kCiscoUCSManager},
    {.oid = kCisco, .machine = "ucs 6", .family = &kCiscoUCSManager},
    {.oid = kCisco, .machine = "fabric interconnect", .family = &kCiscoUCSManager},
    {.oid = kCisco, .machine = "nexus", .family = &kCiscoNexus},
    {.oid = kCisco, .machine = "n9k", .family = &kCiscoNexus},
    {.oid = kCisco, .machine = "n7k", .family = &kCiscoNexus},
    {.oid = kCisco, .machine = "n5k", .family = &kCiscoNexus},
    {.oid = kCisco, .machine = "n3k", .family = &kCiscoNexus},
    {.oid = kCisco, .machine = "firepower", .family = &kCiscoFTD},
    {.oid = kCisco, .machine = "threat defense", .family = &kCiscoFTD},
    {.oid = kCisco, .machine = "ftd", .family = &kCiscoFTD},
    {.oid = kCisco, .machine = "ftdv", .family = &kCiscoFTD},
    {.oid = kCisco, .machine = "asa", .family = &kCiscoASA},
    {.oid = kCisco, .machine = "asav", .family = &kCiscoASA},
    {.oid = kCisco, .machine = "ucs", .family = &kCiscoUCS},
    {.oid = "1.3.6.1.4.1.9.12.3.1.3", .family = &kCiscoNexus},
    {.oid = kCisco, .family = &kCiscoIOS},
    {.oid = "1.3.6.1.4.1.29671", .family = &kCiscoMeraki},
    {.oid = "1.3.6.1.4.1.2636", .machine = "mx", .family = &kJuniperMX},
    {.oid = "1.3.6.1.4.1.2636", .family = &kJuniper},
    {.oid = "1.3.6.1.4.1.30065", .family = &kArista},
    {.oid = "1.3.6.1.4.1.11.2.3.7.11", .family = &kHPSwitch},
    {.oid = "1.3.6.1.4.1.11", .machine = "procurve", .family = &kHPSwitch},
    {.oid = "1.3.6.1.4.1.11", .machine = "comware", .family = &kComware},
    {.oid = "1.3.6.1.4.1.25506", .family = &kComware},
    {.oid = "1.3.6.1.4.1.47196", .family = &kArubaCX},
    {.oid = "1.3.6.1.4.1.14823", .family = &kArubaWireless},
    {.oid = "1.3.6.1.4.1.25461", .family = &kPaloAlto},
    {.oid = "1.3.6.1.4.1.12356.101", .family = &kFortiGate},
    {.oid = "1.3.6.1.4.1.12356.106", .family = &kFortiSwitch},
    {.oid = "1.3.6.1.4.1.12356.120", .family = &kFortiAP},
    {.oid = kFortinet, .family = &kFortinetOther},
    {.oid = "1.3.6.1.4.1.2620", .family = &kCheckPoint},
    {.oid = "1.3.6.1.4.1.3375", .family = &kF5},
    {.oid = "1.3.6.1.4.1.311", .family = &kWindowsSnmp},
    {.oid = "1.3.6.1.4.1.8072", .family = &kLinuxSnmp},
    {.oid = "1.3.6.1.4.1.2021", .family = &kLinuxSnmp},
    {.oid = "1.3.6.1.4.1.6876", .family = &kVMware},
    {.oid = "1.3.6.1.4.1.318.1.3.4", .family = &kAPCPDU},
    {.oid = "1.3.6.1.4.1.318", .family = &kAPC},
    {.oid = kDellServer, .machine = "r660", .family = &kPowerEdgeR660},
    {.oid = kDellServer, .machine = "r720", .family = &kPowerEdgeR720},
    {.oid = kDellServer, .machine = "r740", .family = &kPowerEdgeR740},
    {.oid = kDellServer, .machine = "r750", .family = &kPowerEdgeR750},
    {.oid = kDellServer, .machine = "r820", .family = &kPowerEdgeR820},
    {.oid = kDellServer, .machine = "r840", .family = &kPowerEdgeR840},
    {.oid = kDellServer, .family = &kIDRAC},
    {.oid = "1.3.6.1.4.1.674", .machine = "idrac", .family = &kIDRAC},
    {.oid = "1.3.6.1.4.1.6027", .family = &kDellNetworking},
    {.oid = kHPE, .machine = "bl460", .family = &kProLiantBL460},
    {.oid = kHPE, .machine = "bl920", .family = &kProLiantBL920},
    {.oid = kHPE, .machine = "dl360", .family = &kProLiantDL360},
    {.oid = kHPE, .machine = "dl380", .family = &kProLiantDL380},
    {.oid = kHPE, .family = &kILO},
    {.oid = "1.3.6.1.4.1.789", .family = &kNetApp},
    {.oid = "1.3.6.1.4.1.2.3.51", .family = &kIBMIMM},
    // H3C devices of the Huawei-3Com years answer under Huawei's enterprise.
    {.oid = "1.3.6.1.4.1.2011", .vendor = "h3c", .family = &kComware},
    {.oid = "1.3.6.1.4.1.2011", .machine = "comware", .family = &kComware},
    {.oid = "1.3.6.1.4.1.2011", .family = &kHuaweiVRP},
    {.oid = "1.3.6.1.4.1.34774", .machine = "dorado", .family = &kHuaweiDorado},
    {.oid = "1.3.6.1.4.1.34774", .family = &kHuaweiOceanStor},
    {.oid = "1.3.6.1.4.1.1916", .family = &kExtreme},
    {.oid = "1.3.6.1.4.1.14988", .family = &kMikroTik},
    {.oid = "1.3.6.1.4.1.1588", .family = &kBrocadeFC},
    {.oid = "1.3.6.1.4.1.1991", .family = &kFoundry},
    {.oid = "1.3.6.1.4.1.4526", .family = &kNetgear},
    {.oid = "1.3.6.1.4.1.171.10.97", .family = &kDLinkDES7200},
    {.oid = "1.3.6.1.4.1.171", .machine = "des-72", .family = &kDLinkDES7200},
    {.oid = "1.3.6.1.4.1.171", .family = &kDLink},
    {.oid = "1.3.6.1.4.1.11863", .family = &kTPLink},
    {.oid = "1.3.6.1.4.1.6527", .family = &kNokia},
    {.oid = "1.3.6.1.4.1.41112", .family = &kUbiquiti},
    {.oid = "1.3.6.1.4.1.10002", .family = &kUbiquiti},
    {.oid = "1.3.6.1.4.1.6141", .family = &kCiena},
    {.oid = "1.3.6.1.4.1.10222", .family = &kInfiniband},
    {.oid = "1.3.6.1.4.1.11256", .family = &kStormshield},
    {.oid = kBsnmpdOid, .machine = "opnsense", .family = &kOPNsense},
    {.oid = kBsnmpdOid, .vendor = "opnsense", .family = &kOPNsense},
    {.oid = kBsnmpdOid, .machine = "pfsense", .family = &kPfSense},
    {.oid = kBsnmpdOid, .vendor = "pfsense", .family = &kPfSense},
    {.oid = kBsnmpdOid, .vendor = "netgate", .family = &kPfSense},
    {.oid = kBsnmpdOid, .family = &kBsnmpd},
    {.oid = "1.3.6.1.4.1.3495", .family = &kSquid},
    {.oid = "1.3.6.1.4.1.21317", .family = &kSupermicro},
    {.oid = "1.3.6.1.4.1.27514", .family = &kQTech},
    {.oid = "1.3.6.1.4.1.33049", .family = &kMellanox},
    {.oid = "1.3.6.1.4.1.50536", .family = &kTrueNAS},
    // ZyXEL and Morningstar by model: a longer model name before its prefix.
    {.oid = kZyxelOid, .machine = "aam1212-51", .family = &kZyxelAAM1212},
    {.oid = kZyxelOid, .machine = "ies-612", .family = &kZyxelAAM1212},
    {.oid = kZyxelOid, .machine = "es3500-8pd", .family = &kZyxelES3500},
    {.oid = kZyxelOid, .machine = "gs-4012f", .family = &kZyxelGS4012F},
    {.oid = kZyxelOid, .machine = "ies-500", .family = &kZyxelIES500x},
    {.oid = kZyxelOid, .machine = "ies-6000", .family = &kZyxelIES6000},
    {.oid = kZyxelOid, .machine = "ies1248-51", .family = &kZyxelIES1248},
    {.oid = kZyxelOid, .machine = "mes-3528", .family = &kZyxelMES3528},
    {.oid = kZyxelOid, .machine = "mes3500-10", .family = &kZyxelMES3500_10},
    {.oid = kZyxelOid, .machine = "mes3500-24s", .family = &kZyxelMES3500_24S},
    {.oid = kZyxelOid, .machine = "mes3500-24", .family = &kZyxelMES3500_24},
    {.oid = kZyxelOid, .machine = "mgs-3712f", .family = &kZyxelMGS3712F},
    {.oid = kZyxelOid, .machine = "mgs-3712", .family = &kZyxelMGS3712},
    {.oid = kZyxelOid, .machine = "mgs3520-28", .family = &kZyxelMGS3520},
    {.oid = kZyxelOid, .machine = "xgs-4728f", .family = &kZyxelXGS4728F},
    {.oid = kZyxelOid, .family = &kZyxel},
    {.oid = kMorningstarOid, .machine = "prostar mppt", .family = &kProStarMPPT},
    {.oid = kMorningstarOid, .machine = "prostar pwm", .family = &kProStarPWM},
    {.oid = kMorningstarOid, .machine = "sunsaver mppt", .family = &kSunSaverMPPT},
    {.oid = kMorningstarOid, .machine = "suresine", .family = &kSureSine},
    {.oid = kMorningstarOid, .machine = "tristar mppt 600v", .family = &kTriStarMPPT600V},
    {.oid = kMorningstarOid, .machine = "tristar mppt", .family = &kTriStarMPPT},
    {.oid = kMorningstarOid, .machine = "tristar pwm", .family = &kTriStarPWM},
    {.oid = kMorningstarOid, .family = &kMorningstar},
    // Machine type and vendor texts, for nodes without a known sysObjectID.
    {.vendor = "meraki", .family = &kCiscoMeraki},
    {.machine = "meraki", .family = &kCiscoMeraki},
    {.vendor = "cisco", .machine = "ucs-fi", .family = &kCiscoUCSManager},
    {.vendor = "cisco", .machine = "ucs 6", .family = &kCiscoUCSManager},
    {.vendor = "cisco", .machine = "fabric interconnect", .family = &kCiscoUCSManager},
    {.vendor = "cisco", .machine = "nexus", .family = &kCiscoNexus},
    {.vendor = "cisco", .machine = "n9k", .family = &kCiscoNexus},
    {.vendor = "cisco", .machine = "n7k", .family = &kCiscoNexus},
    {.vendor = "cisco", .machine = "n5k", .family = &kCiscoNexus},
    {.vendor = "cisco", .machine = "n3k", .family = &kCiscoNexus},
    {.vendor = "cisco", .machine = "firepower", .family = &kCiscoFTD},
    {.vendor = "cisco", .machine = "threat defense", .family = &kCiscoFTD},
    {.vendor = "cisco", .machine = "ftd", .family = &kCiscoFTD},
    {.vendor = "cisco", .machine = "ftdv", .family = &kCiscoFTD},
    {.vendor = "cisco", .machine = "asa", .family = &kCiscoASA},
    {.vendor = "cisco", .machine = "asav", .family = &kCiscoASA},
    {.vendor = "cisco", .machine = "ucs", .family = &kCiscoUCS},
    {.vendor = "cisco", .family = &kCiscoIOS},
    {.vendor = "juniper", .machine = "mx", .family = &kJuniperMX},
    {.vendor = "juniper", .family = &kJuniper},
    {.vendor = "arista", .family = &kArista},
    {.vendor = "h3c", .family = &kComware},
    {.machine = "comware", .family = &kComware},
    {.vendor = "aruba", .machine = "cx", .family = &kArubaCX},
    {.vendor = "aruba", .family = &kArubaWireless},
    {.vendor = "palo alto", .family = &kPaloAlto},
    {.machine = "pan-os", .family = &kPaloAlto},
    {.machine = "fortiswitch", .family = &kFortiSwitch},
    {.machine = "fortiap", .family = &kFortiAP},
    {.vendor = "fortinet", .family = &kFortiGate},
    {.machine = "fortigate", .family = &kFortiGate},
    {.vendor = "check point", .family = &kCheckPoint},
    {.vendor = "f5", .family = &kF5},
    {.machine = "big-ip", .family = &kF5},
    {.vendor = "vmware", .family = &kVMware},
    {.machine = "esxi", .family = &kVMware},
    {.vendor = "apc", .machine = "pdu", .family = &kAPCPDU},
    {.vendor = "american power conversion", .machine = "pdu", .family = &kAPCPDU},
    {.vendor = "apc", .family = &kAPC},
    {.vendor = "american power conversion", .family = &kAPC},
    {.machine = "smart-ups", .family = &kAPC},
    {.vendor = "dell", .machine = "r660", .family = &kPowerEdgeR660},
    {.vendor = "dell", .machine = "r720", .family = &kPowerEdgeR720},
    {.vendor = "dell", .machine = "r740", .family = &kPowerEdgeR740},
    {.vendor = "dell", .machine = "r750", .family = &kPowerEdgeR750},
    {.vendor = "dell", .machine = "r820", .family = &kPowerEdgeR820},
    {.vendor = "dell", .machine = "r840", .family = &kPowerEdgeR840},
    {.machine = "idrac", .family = &kIDRAC},
    {.machine = "bl460", .family = &kProLiantBL460},
    {.machine = "bl920", .family = &kProLiantBL920},
    {.machine = "dl360", .family = &kProLiantDL360},
    {.machine = "dl380", .family = &kProLiantDL380},
    {.machine = "proliant", .family = &kILO},
    {.machine = "ilo", .family = &kILO},
    {.vendor = "netapp", .family = &kNetApp},
    {.machine = "procurve", .family = &kHPSwitch},
    {.machine = "oceanstor", .family = &kHuaweiOceanStor},
    {.vendor = "huawei", .family = &kHuaweiVRP},
    {.vendor = "extreme", .family = &kExtreme},
    {.vendor = "mikrotik", .family = &kMikroTik},
    {.machine = "routeros", .family = &kMikroTik},
    {.machine = "icx", .family = &kFoundry},
    {.vendor = "netgear", .family = &kNetgear},
    {.vendor = "d-link", .family = &kDLink},
    {.vendor = "tp-link", .family = &kTPLink},
    {.machine = "timos", .family = &kNokia},
    {.vendor = "ubiquiti", .family = &kUbiquiti},
    {.vendor = "ubnt", .family = &kUbiquiti},
    {.vendor = "mellanox", .family = &kMellanox},
    {.machine = "windows", .family = &kWindowsSnmp},
    {.machine = "windows", .family = &kWindowsAgent},
    {.vendor = "windows", .family = &kWindowsSnmp},
    {.vendor = "windows", .family = &kWindowsAgent},
    {.vendor = "microsoft", .family = &kWindowsSnmp},
    {.vendor = "microsoft", .family = &kWindowsAgent},
    {.machine = "linux", .family = &kLinuxSnmp},
    {.machine = "linux", .family = &kLinuxAgent},
    {.vendor = "net-snmp", .family = &kLinuxSnmp},
    {.vendor = "linux", .family = &kLinuxSnmp},
    {.vendor = "linux", .family = &kLinuxAgent},
    // Poll methods: WMI polls Windows only.
    {.poll = PollMethod::Wmi, .family = &kWindowsAgent},
};

// Ends in a dot, unlike the prefixes of the rows, so that cutting it off leaves the enterprise
// number at the front.
constexpr std::string_view kEnterprises = "1.3.6.1.4.1.";

// findFamily stops at the first text row of a node the sysObjectID decides.
constexpr bool oidRowsFirst() {
  // Turns true at the first row without an oid and stays so; a row with an oid after that point
  // fails the check. The poll method row has no oid and counts as a text row.
  bool text = false;
  for (const auto& m : kTable) {
    if (m.oid.empty()) text = true;
    if (text && !m.oid.empty()) return false;
  }
  return true;
}
// Checked when compiling because the mistake would be silent at run time: a sysObjectID row placed
// below a text row could not be reached by an SNMP node with a known enterprise, which would get a
// wrong family or none.
static_assert(oidRowsFirst(), "a sysObjectID row after a text row");

// ASCII letters only, whatever the locale. Digits, hyphens and the bytes of multibyte characters
// are no letters, and hasWord relies on that to let a model number touch a word.
bool letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view dropDot(std::string_view s) {
  return s.starts_with('.') ? s.substr(1) : s;
}

}  // namespace

// Accepts groups of digits with single dots between them and one optional dot in front: "1.3.6"
// and ".1.3.6" pass, while "", ".", "1..3", "1.3." and "1.3.x" fail. The size of a number is not
// limited, as the groups are only ever handled as text.
bool oidText(std::string_view s) {
  if (s.starts_with('.')) s.remove_prefix(1);
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      // Reading one character ahead stays in range, because a text whose last character is a dot
      // was turned away above.
      if (s[i + 1] == '.') return false;
    } else if (s[i] < '0' || s[i] > '9') {
      return false;
    }
  }
  return true;
}

// True for the prefix itself and for anything below it. A dot in front of either argument makes no
// difference. The arguments are compared as text and not checked, so an oid that is malformed
// behind the prefix still counts.
bool oidUnder(std::string_view oid, std::string_view prefix) {
  oid = dropDot(oid);
  prefix = dropDot(prefix);
  // An empty prefix covers nothing, not everything. A row without an oid thus depends on matches
  // skipping this call.
  if (prefix.empty() || !oid.starts_with(prefix)) return false;
  // When the sizes differ the oid is the longer one, as it starts with the prefix, so the index is
  // valid. The dot is what keeps 1.3.6.1.4.1.25 from covering 1.3.6.1.4.1.25506.
  return oid.size() == prefix.size() || oid[prefix.size()] == '.';
}

// Finds the word regardless of ASCII case. A hit is refused only where a letter of the word
// touches another letter of the text, so "asa" is found in "ASA5506" and "Cisco ASA" but not in
// "NASA" or "ASAv". That is why the table has extra rows for "asav" and "ftdv". Looser boundaries
// would let short words such as "mx" or "cx" match inside longer ones.
bool hasWord(std::string_view text, std::string_view word) {
  if (word.empty() || text.size() < word.size()) return false;
  // Adding on the left avoids an unsigned subtraction. A refused hit does not end the search: in
  // "NASA ASA" the first "asa" is passed over and the second one counts.
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (!base::asciiEqualFold(text.substr(i, word.size()), word)) continue;
    if (i > 0 && letter(text[i - 1]) && letter(word.front())) continue;
    size_t end = i + word.size();
    // Both sides must be letters for a refusal. A word that ends in a digit may be followed by a
    // letter, as "mgs3520-28" is in "MGS3520-28F".
    if (end < text.size() && letter(text[end]) && letter(word.back())) continue;
    return true;
  }
  return false;
}

// Gives the rows in match order as a view of constant storage. A caller that walks them itself has
// to respect the first match and the interface, as findFamily does.
std::span<const FamilyMatch> familyTable() {
  return kTable;
}

// All conditions that a row sets must hold, and those it leaves empty are skipped, so a row with
// no condition at all would match every node. The family's interface is not looked at here; that
// is up to the caller.
bool matches(const FamilyMatch& m, const NodeSignals& node) {
  if (!m.oid.empty() && !oidUnder(node.sysObjectID, m.oid)) return false;
  if (!m.vendor.empty() && !hasWord(node.vendor, m.vendor)) return false;
  if (!m.machine.empty() && !hasWord(node.machineType, m.machine)) return false;
  if (m.poll && pollMethodOf(node.pollMethod) != m.poll) return false;
  return true;
}

// Returns the enterprise number as text: ".1.3.6.1.4.1.9.1.1" gives "9". Malformed text, an OID
// outside the enterprises subtree and the bare subtree "1.3.6.1.4.1" give an empty view, which
// findFamily reads as "not known by sysObjectID". The result points into the argument and must not
// outlive it.
std::string_view enterpriseOf(std::string_view sysObjectID) {
  if (!oidText(sysObjectID)) return {};
  sysObjectID = dropDot(sysObjectID);
  if (!sysObjectID.starts_with(kEnterprises)) return {};
  std::string_view n = sysObjectID.substr(kEnterprises.size());
  // Without a further dot find returns npos and the whole rest is the number. It cannot be empty
  // here, since oidText refused a trailing dot.
  return n.substr(0, n.find('.'));
}

// Returns the family of the first fitting row for the given interface, or null. An SNMP node under
// enterprise 9 with machine type "Cisco ASA 5506" passes the fabric interconnect, Nexus and
// Firepower rows and stops at "asa"; had the general Cisco row come earlier, it would be an IOS
// device. For an agent node the sysObjectID does not end the search, because the agent families
// stand among the later rows.
const Family* findFamily(const NodeSignals& node, InterfaceKind iface) {
  // An SNMP node whose sysObjectID names an enterprise is what that
  // enterprise's rows say, or none: vendor words never overrule it.
  const bool byOid = iface == Snmp && !enterpriseOf(node.sysObjectID).empty();
  for (const auto& m : kTable) {
    // Leaving the loop is right only because the text rows come last, which the static_assert
    // guarantees. An SNMP node with an enterprise that no row lists therefore gets null, even if
    // its vendor says "linux".
    if (byOid && m.oid.empty()) break;
    // A row for the other interface is passed over, not taken as a refusal. An agent node with
    // machine type "Windows" skips the SNMP row and matches the one right after it.
    if (m.family->iface == iface && matches(m, node)) return m.family;
  }
  return nullptr;
}

// The sysObjectID or the machine type is enough for either role; the vendor is not consulted.
// vCenter is tested first, so a node with signs of both, such as an ESXi sysObjectID and the
// machine type "vCenter", counts as a vCenter.
VMwareRole vmwareRole(const NodeSignals& node) {
  if (oidUnder(node.sysObjectID, "1.3.6.1.4.1.6876.4.3") || hasWord(node.machineType, "vCenter") ||
      hasWord(node.machineType, "VCSA"))
    return VMwareRole::VCenter;
  // Both spellings are needed: in "ESXi" the word "ESX" is followed by a letter, so hasWord does
  // not find it there.
  if (oidUnder(node.sysObjectID, "1.3.6.1.4.1.6876.4.1") || hasWord(node.machineType, "ESXi") ||
      hasWord(node.machineType, "ESX"))
    return VMwareRole::Esxi;
  return VMwareRole::None;
}

// An empty view means that the family has no template in this version. The array is read by the
// version's index, so the order of a family's two entries must stay that of Version.
std::string_view templateOf(const Family& f, Version v) {
  return f.templates[index(v)].name;
}

// Also false for a family without a template in this version, so false alone does not prove that
// something pings. Check templateOf for a name first, as pingsItself does.
bool addsPing(const Family& f, Version v) {
  return f.templates[index(v)].addsPing;
}

// Answers for a template given by name, where addsPing needs the family. Case does not matter. A
// name that the table does not have for this version gives false, which means "not known to ping"
// and includes "ICMP Ping" itself as far as the table goes.
bool pingsItself(std::string_view name, Version v) {
  // Both fallbacks poll icmpping (and icmppingloss, icmppingsec) themselves.
  if (base::asciiEqualFold(name, kNetworkFallback) || base::asciiEqualFold(name, kGenericFallback))
    return true;
  for (const auto& m : kTable) {
    const Family& f = *m.family;
    // The empty name is ruled out first, because a family without a template has addsPing false as
    // well and an empty argument would otherwise equal its name.
    if (!templateOf(f, v).empty() && !addsPing(f, v) &&
        base::asciiEqualFold(templateOf(f, v), name))
      return true;
  }
  return false;
}

// Collects the names that can be used in this version: the three fixed ones and those of the
// families in the table. A family that no row points at would be missing, and a template that
// exists in one version only is left out for the other.
std::vector<std::string> templateNames(Version v) {
  std::vector<std::string> names = {std::string(kPingTemplate), std::string(kNetworkFallback),
                                    std::string(kGenericFallback)};
  for (const auto& m : kTable) {
    if (!templateOf(*m.family, v).empty()) names.emplace_back(templateOf(*m.family, v));
  }
  // Sorting has to come first, since unique drops only neighbouring duplicates. There are many:
  // "Cisco IOS by SNMP" is added once for the sysObjectID row and once for the vendor row.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace zabbix
