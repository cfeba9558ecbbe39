// Stable uuids for what the import files create (host groups, template groups,
// the generated templates and their items): derived from a name, so every file
// and every run gives the same thing the same uuid, and a second import
// updates instead of adding.
#pragma once

#include <string>
#include <string_view>

namespace zabbix {

// What a uuid names; part of the hashed text, so that a group and a template
// of the same name get different uuids.
enum class UuidKind { HostGroup, TemplateGroup, Template, Item, Trigger };

// 32 lower-case hex digits shaped as a version 4 uuid (the 13th digit 4, the
// 17th one of 8, 9, a, b), as Zabbix requires: the first 16 bytes of
// SHA-256("tarnwick zabbix " kind "\n" name) with the version and variant
// bits set.
std::string stableUuid(UuidKind kind, std::string_view name);

// True for 32 lower-case hex digits shaped as a version 4 uuid.
bool uuidShaped(std::string_view s);

}  // namespace zabbix
