// The serializer of redacted XML conditions: no declaration, no indentation, a
// default namespace declaration on every element in a namespace, attribute
// prefixes taken from the namespace name and declared where first needed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace condition {

struct XMLAttr {
  std::string space;  // namespace name, empty for none
  std::string local;
  std::string value;
};

// Character data with the escapes of the output form; with `attribute`, a line
// feed is escaped as well (attribute values and namespace names).
void escapeXML(std::string& out, std::string_view text, bool attribute);

// The attribute prefix for a namespace name: its last path segment, "_" when
// that is no usable name, with "_" in front of anything starting with xml.
std::string attrPrefix(std::string_view space);

class XMLWriter {
 public:
  void start(std::string_view space, std::string_view local, const std::vector<XMLAttr>& attrs);
  void end(std::string_view local);
  void text(std::string_view data) { escapeXML(out_, data, false); }
  std::string& output() { return out_; }

 private:
  struct Binding {
    std::string prefix;
    std::string space;
  };
  std::string out_;
  std::vector<Binding> bindings_;  // open prefix bindings, innermost last
  std::vector<size_t> marks_;      // bindings_.size() at each open element's start
};

}  // namespace condition
