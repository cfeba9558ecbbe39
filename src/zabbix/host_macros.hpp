// What Orion set per node, as host macros of the templates linked to it: the
// per-node threshold overrides in the templates' own macros and units, and
// the interface and file system discoveries limited, through the templates'
// filter macros, to the interfaces and volumes Orion monitored (the estate
// lists only those). A macro is set only where a linked template defines it
// (zabbix/template_macros.hpp); what no macro can carry is said in a note.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "estate/document.hpp"
#include "zabbix/plan.hpp"
#include "zabbix/template_macros.hpp"

namespace zabbix {

// The longest value a host macro takes (hostmacro.value), in characters.
inline constexpr size_t kMacroValueMax = 2048;
// The longest macro name with its context (hostmacro.macro), in characters.
inline constexpr size_t kMacroNameMax = 255;

// `name` as a regular expression that matches exactly that text: the meta
// characters \ ^ $ . | ? * + ( ) [ ] } escaped with a backslash, '{' written
// \x7B (a '{' in a macro value could read as a macro) and control characters
// as \xHH; every other character as it is.
std::string regexLiteral(std::string_view name);

// "^(a|b|c)$" of alternatives already written as regular expressions.
std::string exactNames(const std::vector<std::string>& alternatives);

// The drive of a Windows volume caption ("C:" of "C:\ Label:OS  Serial
// Number 1a2b3c4d", of "C:\" and of "C:"); empty for any other caption.
std::string_view windowsDrive(std::string_view caption);

// The label of a Windows volume caption ("OS" of "C:\ Label:OS  Serial
// Number 1a2b3c4d"); empty when it has none.
std::string_view windowsLabel(std::string_view caption);

// An Orion value (percent, or milliseconds for a response time) in the
// macro's units, as the macro's value: the shortest decimal form, no exponent
// ("90", "92.5"; 250 ms in seconds "0.25").
std::string macroValue(double orion, MacroUnit unit);

// `macro` ("{$VFS.FS.PUSED.MAX.CRIT}") with the quoted context `context`:
// {$VFS.FS.PUSED.MAX.CRIT:"C:"}, '"' written \". None when Zabbix could not
// read it back as that context (a context ending in '\', holding '{' or a
// control character, not valid UTF-8) or the name is longer than
// kMacroNameMax.
std::optional<std::string> withContext(std::string_view macro, std::string_view context);

// The threshold an Orion name such as "Nodes.Stats.CpuLoad" is; none for a
// name no stock template has a macro for.
std::optional<Threshold> thresholdOf(std::string_view entityType, std::string_view name);

// What the estate says of one node for its macros.
struct NodeFacts {
  // Its per-object overrides (threshold_type 1): its own and its interfaces'.
  std::vector<const estate::Threshold*> thresholds;
  // Its volumes' overrides, each with its volume.
  std::vector<std::pair<const estate::Volume*, const estate::Threshold*>> volumeThresholds;
  std::vector<const estate::Interface*> interfaces;
  std::vector<const estate::Volume*> volumes;
};

// What the macros of one host came to.
struct HostMacrosMade {
  std::vector<HostMacro> macros;
  std::string set;                      // for the mapping: the macros set; empty when none
  std::vector<std::string> notCarried;  // what Orion set that no macro carries, and why
  bool thresholds = false;              // a threshold macro set
  bool interfaceFilter = false;         // an interface discovery filter set
  bool fsFilter = false;                // a file system discovery filter set
};

// The macros of a host linked to `templates` in `v` for what `facts` holds.
HostMacrosMade hostMacros(const NodeFacts& facts, const std::vector<std::string_view>& templates,
                          Version v);

}  // namespace zabbix
