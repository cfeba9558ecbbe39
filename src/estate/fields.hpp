// Field tables of the estate records: the one description of their JSON keys,
// used for reading and writing the document and for decoding normalised rows.
#pragma once

#include <span>

#include "estate/document.hpp"
#include "json/mapping.hpp"

namespace json {

JSON_FIELDS(estate, Source)
JSON_FIELDS(estate, Node)
JSON_FIELDS(estate, Interface)
JSON_FIELDS(estate, Volume)
JSON_FIELDS(estate, Group)
JSON_FIELDS(estate, CustomPoller)
JSON_FIELDS(estate, Action)
JSON_FIELDS(estate, Alert)
JSON_FIELDS(estate, Subnet)
JSON_FIELDS(estate, Inventory)
JSON_FIELDS(estate, Gap)
JSON_FIELDS(estate, NodePolling)
JSON_FIELDS(estate, Engine)
JSON_FIELDS(estate, EnginePool)
JSON_FIELDS(estate, Credential)
JSON_FIELDS(estate, Threshold)
JSON_FIELDS(estate, PollerThreshold)
JSON_FIELDS(estate, PollerDetails)
JSON_FIELDS(estate, Limitation)
JSON_FIELDS(estate, Account)
JSON_FIELDS(estate, MissingPart)
JSON_FIELDS(estate, Monitoring)
JSON_FIELDS(estate, Estate)

}  // namespace json
