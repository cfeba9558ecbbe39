// Field tables of the estate records: the one description of their JSON keys,
// used for reading and writing the document and for decoding normalised rows.
#pragma once

#include <span>

#include "estate/document.hpp"
#include "json/mapping.hpp"

namespace json {

#define TARNWICK_FIELDS(T)                          \
  template <>                                       \
  struct Fields<estate::T> {                        \
    static std::span<const Field<estate::T>> get(); \
  };

TARNWICK_FIELDS(Source)
TARNWICK_FIELDS(Node)
TARNWICK_FIELDS(Interface)
TARNWICK_FIELDS(Volume)
TARNWICK_FIELDS(Group)
TARNWICK_FIELDS(CustomPoller)
TARNWICK_FIELDS(Action)
TARNWICK_FIELDS(Alert)
TARNWICK_FIELDS(Subnet)
TARNWICK_FIELDS(Inventory)
TARNWICK_FIELDS(Gap)
TARNWICK_FIELDS(Estate)

#undef TARNWICK_FIELDS

}  // namespace json
