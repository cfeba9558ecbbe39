/*
 * Decides how a custom poller becomes a Zabbix item. Its value type and unit pick a constant row
 * that says how values are stored and scaled, while its get type and the shape of its OID pick a
 * single item, a discovered table or a listing with the reason. Text is trimmed and folded before
 * it is compared with lower-case names, and an unknown name gives null, none or Listed, not a
 * default. The functions keep no state, so they may be called in any order, and the rows
 * pollerValue points to are constants that last as long as the program.
 */
#include "zabbix/poller_values.hpp"

#include <array>
#include <string>

#include "base/text.hpp"
#include "zabbix/naming.hpp"
#include "zabbix/safe_text.hpp"

namespace zabbix {
namespace {

struct Row {
  std::string_view type;  // the value type, lower case
  PollerValue value;
};

// A Raw Value is numeric when its unit names a quantity; with no unit, or a
// unit that says text, it may as well be text (sysName, a serial number), and
// a numeric item would go unsupported on it, so it is kept as characters,
// which hold a number too.
constexpr PollerValue kRawNumber{"FLOAT", false, "", "", true, "a Raw Value with a unit: a number"};
constexpr PollerValue kRawCompared{
    "FLOAT", false,
    "",      "",
    true,    "a Raw Value with no unit that Orion's threshold compares with a number: a number"};
constexpr PollerValue kRawText{
    "CHAR", false, "", "", false, "a Raw Value with no unit, or a unit that says text: characters"};
// Hundredths of a second: whole seconds, shown as an uptime.
constexpr PollerValue kTimeticks{"UNSIGNED", false, "0.01",
                                 "uptime",   false, "timeticks: seconds, shown as an uptime"};

// Matched by the whole folded type, so each spelling needs its own row. Raw values have none here,
// since pollerValue settles them by unit before it searches.
constexpr std::array kTypes{
    Row{"counter", {"FLOAT", true, "", "", true, "a counter: change per second"}},
    Row{"rate", {"FLOAT", true, "", "", true, "a rate: change per second"}},
    Row{"gauge", {"FLOAT", false, "", "", true, "a gauge: a number"}},
    Row{"enum", {"UNSIGNED", false, "", "", false, "an enumeration: its number"}},
    Row{"enumeration", {"UNSIGNED", false, "", "", false, "an enumeration: its number"}},
    Row{"timeticks", kTimeticks},
    Row{"time ticks", kTimeticks},
    Row{"ticks", kTimeticks},
    Row{"text", {"TEXT", false, "", "", false, "text"}},
    Row{"string", {"TEXT", false, "", "", false, "text"}},
};

// Units that say a Raw Value or a gauge is timeticks, or text.
constexpr std::array kTickUnits{std::string_view("timeticks"), std::string_view("time ticks"),
                                std::string_view("ticks"), std::string_view("centiseconds"),
                                std::string_view("hundredths of a second")};
constexpr std::array kTextUnits{std::string_view("text"), std::string_view("string"),
                                std::string_view("characters"), std::string_view("char")};

template <size_t N>
bool among(const std::array<std::string_view, N>& words, std::string_view s) {
  for (auto w : words)
    if (w == s) return true;
  return false;
}

}  // namespace

const PollerValue* pollerValue(std::string_view valueType, std::string_view unit,
                               bool comparedAsNumber) {
  const std::string type = clashKey(base::trimAsciiSpace(valueType));
  const std::string u = clashKey(base::trimAsciiSpace(unit));
  const bool ticks = among(kTickUnits, u);
  // Tick units are tested first, so "Raw Value" with "ticks" becomes timeticks even when
  // comparedAsNumber is set. With no unit the flag decides between number and characters; with
  // "text" it has no effect.
  if (type == "raw value" || type == "raw") {
    if (ticks) return &kTimeticks;
    if (u.empty()) return comparedAsNumber ? &kRawCompared : &kRawText;
    return among(kTextUnits, u) ? &kRawText : &kRawNumber;
  }
  // Only a gauge is moved to timeticks by its unit here: a counter in "ticks" keeps its row and
  // its change per second.
  if (type == "gauge" && ticks) return &kTimeticks;
  for (const Row& r : kTypes)
    if (r.type == type) return &r.value;
  return nullptr;
}

std::string_view knownPollerValueTypes() {
  // Written by hand beside kTypes, so a new type has to be added in both; accepted variants such
  // as "raw" and "ticks" are not named.
  return "Counter, Rate, Gauge, Raw Value, Enum, Enumeration, TimeTicks, Text";
}

std::optional<PollerTarget> pollerTargetOf(std::string_view kind) {
  kind = base::trimAsciiSpace(kind);
  for (const auto& t : kPollerTargets) {
    if (base::asciiEqualFold(kind, t.name)) return t.target;
  }
  return std::nullopt;
}

bool columnOid(std::string_view oid) {
  if (oid.ends_with(".0")) return false;
  const size_t last = oid.rfind('.');
  if (last == std::string_view::npos) return false;
  // For "1.3.6.1.2.1.2.2.1.10" the last dot cuts off 10 and the arc before it is 1, a column. The
  // arc is compared whole, so an 11 there does not pass as 1.
  const std::string_view rest = oid.substr(0, last);
  const size_t before = rest.rfind('.');
  return rest.substr(before == std::string_view::npos ? 0 : before + 1) == "1";
}

namespace {

enum class GetType { Get, GetNext, Walk };

struct GetTypeName {
  std::string_view name;  // lower case, without spaces or '_'
  GetType type;
};

constexpr std::array kGetTypes{
    GetTypeName{"get", GetType::Get},       GetTypeName{"getnext", GetType::GetNext},
    GetTypeName{"gettable", GetType::Walk}, GetTypeName{"getsubtree", GetType::Walk},
    GetTypeName{"getbulk", GetType::Walk},
};

}  // namespace

std::string_view knownPollerGetTypes() {
  return "Get, GetNext, GetTable, GetSubtree, GetBulk";
}

PollerFormTold pollerForm(std::string_view getType, std::string_view oid) {
  const bool column = columnOid(oid);
  getType = base::trimAsciiSpace(getType);
  constexpr std::string_view kRows = "a table column, its rows discovered";
  if (getType.empty()) {
    return {column ? PollerForm::Table : PollerForm::Scalar,
            std::string(column ? kRows : "an instance, polled as it is") +
                " (told from the OID: the poller's get type is empty)"};
  }
  // "Get_Next" and "GET NEXT" both become "getnext", the form kGetTypes holds.
  std::string folded;
  for (char c : getType) {
    if (c != ' ' && c != '_') folded += base::asciiLower(c);
  }
  const GetTypeName* known = nullptr;
  for (const auto& g : kGetTypes) {
    if (g.name == folded) known = &g;
  }
  const std::string quoted = noteQuote(getType);
  // Tested before the OID's shape is used, so an unknown get type is listed even on a column.
  if (known == nullptr) {
    return {PollerForm::Listed, "get type " + quoted + " is not one tarnwick knows (" +
                                    std::string(knownPollerGetTypes()) + ")"};
  }
  if (column) {
    return {PollerForm::Table,
            std::string(kRows) + " (get type " + quoted +
                (known->type == GetType::Get ? " on a column without instance, which a GET finds "
                                               "nothing at"
                                             : "") +
                ")"};
  }
  // Only OIDs that are not columns get here, so a walk has no rows it could claim and leaves the
  // switch for the listing below.
  switch (known->type) {
    case GetType::Get:
      return {PollerForm::Scalar, "an instance, polled as it is (get type " + quoted + ")"};
    case GetType::GetNext:
      return {PollerForm::Listed,
              "get type " + quoted +
                  " on an OID that names an instance: Orion reads the object after it, which "
                  "Zabbix polls neither by GET nor by walk"};
    case GetType::Walk:
      break;
  }
  return {PollerForm::Listed,
          "get type " + quoted +
              " on an OID that names no table column (TABLE.1.COLUMN): its rows are not told "
              "apart from other columns'"};
}

std::string pollerDelay(int64_t minutes) {
  // 0 gives "5m", 10 gives "10m" and 2000 is cut to "1440m".
  if (minutes <= 0) return std::string(kPollerDelay);
  if (minutes > kPollerDelayMaxMinutes) minutes = kPollerDelayMaxMinutes;
  return std::to_string(minutes) + "m";
}

}  // namespace zabbix
