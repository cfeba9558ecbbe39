// How a custom poller's values are kept in Zabbix, from what the document
// holds of it: its value type (Orion's format: "Counter", "Rate", "Gauge",
// "Raw Value", "Enum", "Enumeration", "TimeTicks", "Text") and unit, and its
// form, told from its OID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zabbix {

// Items of the generated templates are polled every five minutes when the
// document holds no poll interval of the poller.
inline constexpr std::string_view kPollerDelay = "5m";
// The longest interval an item takes (a day), in minutes.
inline constexpr int64_t kPollerDelayMaxMinutes = 1440;
// What an item prototype's name adds to the poller's name: the row's index.
inline constexpr std::string_view kRowIndex = " [{#SNMPINDEX}]";
// A 6.0 table poller's rows are discovered every hour.
inline constexpr std::string_view kPollerDiscoveryDelay = "1h";

// What one value type becomes.
struct PollerValue {
  std::string_view valueType;   // FLOAT, UNSIGNED, CHAR or TEXT
  bool perSecond = false;       // the item stores change per second
  std::string_view multiplier;  // a MULTIPLIER step's factor, or empty
  std::string_view units;       // units the item is given, or empty
  bool keepUnit = false;        // the poller's own unit is the item's
  std::string_view told;        // how the type was told, for the page
};

// The row for a poller of value type `valueType` and unit `unit` (letter case
// and spaces at the ends ignored), or null when the type is not one of the
// table's: such a poller is listed, not guessed. `comparedAsNumber`: Orion
// holds a threshold of the poller that compares it with a number, which makes
// a Raw Value with no unit a number (one whose unit says text stays text).
const PollerValue* pollerValue(std::string_view valueType, std::string_view unit,
                               bool comparedAsNumber = false);

// The value types the table knows, for the note of a poller it does not.
std::string_view knownPollerValueTypes();

// What a custom poller polls, as Orion's target kind names it.
enum class PollerTarget { Node, Interface };

struct PollerTargetName {
  PollerTarget target;
  std::string_view name;  // lower case; Orion writes either form in any case
};

inline constexpr PollerTargetName kPollerTargets[] = {
    {PollerTarget::Node, "n"},
    {PollerTarget::Node, "node"},
    {PollerTarget::Interface, "i"},
    {PollerTarget::Interface, "interface"},
};

// The target `kind` names (ASCII case and spaces at the ends ignored); none
// for any other kind.
std::optional<PollerTarget> pollerTargetOf(std::string_view kind);

// True when `oid` names a table column, whose rows are discovered: its last
// arc but one is the entry's 1 (TABLE.1.COLUMN, as every conceptual table's
// entry is numbered) and it does not end in the instance ".0". Any other OID
// names an instance, a scalar's ".0" or a row's index, and is polled as it is.
// (The document does not hold Orion's get type, so the OID's shape tells; a
// row of column 1 indexed by one number reads as a column, the one case it
// cannot tell.)
bool columnOid(std::string_view oid);

// What a poller becomes by Orion's SNMP get type and the OID's shape.
enum class PollerForm {
  Scalar,  // one item, a GET of the OID as it is
  Table,   // a discovery rule of the rows below the OID, with an item prototype
  Listed,  // not translated: no Zabbix poll reads what Orion reads
};

struct PollerFormTold {
  PollerForm form = PollerForm::Listed;
  std::string told;  // how it was told, for the page and the template; why, when listed
};

// The form of a poller of get type `getType` (Orion's SNMPGetType: "Get",
// "GetNext", "GetTable", "GetSubtree"; ASCII case, spaces and '_' ignored) on
// `oid` (no leading dot), by this table, the OID's shape told by columnOid:
//   get type           a column (TABLE.1.COLUMN)   any other OID (an instance)
//   Get                Table                       Scalar
//   GetNext            Table                       Listed (Orion reads the next object)
//   GetTable/Subtree   Table                       Listed (the rows below are no column's)
//   empty              Table                       Scalar (told from the OID alone)
//   any other          Listed                      Listed
// A GET of a column without instance finds nothing, so the rows below it are
// discovered whatever the get type says (a scalar whose OID is given without
// its ".0" and shaped as a column becomes one row, index 0).
PollerFormTold pollerForm(std::string_view getType, std::string_view oid);

// The get types pollerForm knows, for the note of a poller it does not.
std::string_view knownPollerGetTypes();

// The item delay of a poll interval of `minutes` ("10m"; kPollerDelay for 0
// or less; a day at most, which is the longest Zabbix takes).
std::string pollerDelay(int64_t minutes);

}  // namespace zabbix
