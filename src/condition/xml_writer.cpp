/*
 * Serializes elements by appending to one string, with the escaping and prefix rules that the
 * output needs. XMLWriter::start writes a tag and adds the prefixes it declares to bindings_,
 * while marks_ remembers how many were open before; end cuts the list back to that count.
 * Descendants thus reuse a prefix, and it is forgotten with its element, which requires start and
 * end calls to nest. Local names are written unescaped, so they must already be valid XML names.
 */
#include "condition/xml_writer.hpp"

#include "condition/unicode.hpp"

namespace condition {

namespace {

bool inCharacterRange(char32_t cp) {
  return cp == 0x09 || cp == 0x0A || cp == 0x0D || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool nameStart(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

bool nameChar(char32_t c) {
  return nameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool xmlName(std::string_view s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size();) {
    base::Rune r = decodeRune(s, i);
    // A genuine U+FFFD takes three bytes in UTF-8, so length 1 marks a malformed byte.
    if (r.cp == 0xFFFD && r.len == 1) return false;
    if (i == 0 ? !nameStart(r.cp) : !nameChar(r.cp)) return false;
    i += r.len;
  }
  return true;
}

}  // namespace

void escapeXML(std::string& out, std::string_view text, bool attribute) {
  for (size_t i = 0; i < text.size();) {
    base::Rune r = decodeRune(text, i);
    bool invalid = r.cp == 0xFFFD && r.len == 1;
    switch (r.cp) {
      case '"':
        out.append("&#34;");
        break;
      case '\'':
        out.append("&#39;");
        break;
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '\t':
        out.append("&#x9;");
        break;
      case '\r':
        out.append("&#xD;");
        break;
      case '\n':
        // An XML parser turns a literal line feed in an attribute value into a space; the
        // character reference survives.
        if (attribute) {
          out.append("&#xA;");
        } else {
          out.push_back('\n');
        }
        break;
      default:
        if (invalid || !inCharacterRange(r.cp)) {
          out.append("\xEF\xBF\xBD");
        } else {
          out.append(text.substr(i, r.len));
        }
    }
    i += r.len;
  }
}

std::string attrPrefix(std::string_view space) {
  while (!space.empty() && space.back() == '/') space.remove_suffix(1);
  if (auto slash = space.rfind('/'); slash != std::string_view::npos)
    space.remove_prefix(slash + 1);
  std::string prefix(space);
  // xmlName accepts a colon, but in a prefix it would break the prefix:local split.
  if (prefix.empty() || !xmlName(prefix) || prefix.find(':') != std::string::npos) prefix = "_";
  if (prefix.size() >= 3 && (prefix[0] == 'x' || prefix[0] == 'X') &&
      (prefix[1] == 'm' || prefix[1] == 'M') && (prefix[2] == 'l' || prefix[2] == 'L')) {
    prefix.insert(0, "_");
  }
  return prefix;
}

void XMLWriter::start(std::string_view space, std::string_view local,
                      const std::vector<XMLAttr>& attrs) {
  // Taken before any attribute is handled, so that the bindings added below are dropped by this
  // element's end.
  marks_.push_back(bindings_.size());
  out_.push_back('<');
  out_.append(local);
  if (!space.empty()) {
    out_.append(" xmlns=\"");
    escapeXML(out_, space, true);
    out_.push_back('"');
  }
  for (const auto& attr : attrs) {
    out_.push_back(' ');
    if (!attr.space.empty()) {
      const Binding* bound = nullptr;
      // Default namespaces are not in this list because they do not apply to attributes: an
      // attribute in its element's own namespace still needs a prefix.
      for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
        if (it->space == attr.space) {
          bound = &*it;
          break;
        }
      }
      std::string prefix;
      if (bound != nullptr) {
        prefix = bound->prefix;
      } else {
        prefix = attrPrefix(attr.space);
        // Different namespaces never share a prefix within one scope.
        for (size_t seq = 1;; ++seq) {
          bool taken = false;
          // Compares with the bindings of the ancestors too, so no outer prefix is redeclared.
          // With "a/x" bound to x, "b/x" finds x taken and gets x_1, and "c/x" then gets x_2.
          for (const auto& b : bindings_) taken = taken || b.prefix == prefix;
          if (!taken) break;
          prefix = attrPrefix(attr.space) + "_" + std::to_string(seq);
        }
        out_.append("xmlns:").append(prefix).append("=\"");
        escapeXML(out_, attr.space, true);
        out_.append("\" ");
        // Recorded at once, so a later attribute of the same tag in this namespace reuses the
        // prefix instead of declaring it twice.
        bindings_.push_back({prefix, attr.space});
      }
      out_.append(prefix).push_back(':');
    }
    out_.append(attr.local).append("=\"");
    escapeXML(out_, attr.value, true);
    out_.push_back('"');
  }
  out_.push_back('>');
}

void XMLWriter::end(std::string_view local) {
  out_.append("</").append(local).push_back('>');
  if (!marks_.empty()) {
    bindings_.resize(marks_.back());
    marks_.pop_back();
  }
}

}  // namespace condition
